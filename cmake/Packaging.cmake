# Installation layout and the Debian package (make package).
include(GNUInstallDirs)

set(ZN4_MAINTAINER_NAME "Equipe ZN4" CACHE STRING "Name of the package's maintainer (with ZN4_SUPPORT_EMAIL as the address)")
set(ZN4_PACKAGE_REVISION "1" CACHE STRING "Debian revision of the package of this program version")
set(ZN4_MAINTAINER "${ZN4_MAINTAINER_NAME} <${ZN4_SUPPORT_EMAIL}>")
set(ZN4_PACKAGE_VERSION "${ZN4_PROGRAM_VERSION}-${ZN4_PACKAGE_REVISION}")

# packaging/changelog is written by hand, newest entry first; its date also dates the manual
# page and the copyright notice. cpack refuses a package whose version has no entry.
set(ZN4_CHANGELOG_SOURCE ${CMAKE_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZN4_CHANGELOG_SOURCE})
file(STRINGS ${ZN4_CHANGELOG_SOURCE} _zn4_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT _zn4_trailer MATCHES "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry has no trailer line with a date")
endif()
set(ZN4_RELEASE_YEAR ${CMAKE_MATCH_3})
set(_zn4_day ${CMAKE_MATCH_1})
set(_zn4_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND _zn4_months ${CMAKE_MATCH_2} _zn4_month)
if(_zn4_month LESS 0)
  message(FATAL_ERROR "packaging/changelog: unknown month in the newest entry's date")
endif()
math(EXPR _zn4_month "${_zn4_month} + 1")
string(REGEX REPLACE "^([0-9])$" "0\\1" _zn4_month "${_zn4_month}")
string(REGEX REPLACE "^([0-9])$" "0\\1" _zn4_day "${_zn4_day}")
set(ZN4_RELEASE_DATE "${ZN4_RELEASE_YEAR}-${_zn4_month}-${_zn4_day}")

# Documents of the package, made at build time: gzip -n keeps them byte-identical from one
# build to the next.
set(ZN4_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
configure_file(${ZN4_CHANGELOG_SOURCE} ${ZN4_PACKAGING_DIR}/changelog.Debian @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${ZN4_PACKAGING_DIR}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/zn4-tributacao.1.in ${ZN4_PACKAGING_DIR}/zn4-tributacao.1 @ONLY)
# The AppStream release is the changelog's newest entry, its version and its date.
configure_file(${CMAKE_SOURCE_DIR}/packaging/br.com.zn4.Tributacao.metainfo.xml.in
  ${ZN4_PACKAGING_DIR}/br.com.zn4.Tributacao.metainfo.xml @ONLY)
set(ZN4_PACKAGING_GZ)
foreach(doc changelog.Debian zn4-tributacao.1)
  add_custom_command(OUTPUT ${ZN4_PACKAGING_DIR}/${doc}.gz
    COMMAND gzip -9nc ${doc} > ${doc}.gz
    DEPENDS ${ZN4_PACKAGING_DIR}/${doc}
    WORKING_DIRECTORY ${ZN4_PACKAGING_DIR}
    VERBATIM)
  list(APPEND ZN4_PACKAGING_GZ ${ZN4_PACKAGING_DIR}/${doc}.gz)
endforeach()
add_custom_target(zn4_packaging_docs ALL DEPENDS ${ZN4_PACKAGING_GZ})

install(FILES ${CMAKE_SOURCE_DIR}/packaging/zn4-tributacao.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZN4_PACKAGING_DIR}/br.com.zn4.Tributacao.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/assets/zn4-tributacao.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Beside the scalable icon, the sizes menus and software centres look for as pixels (drawn
# from it by assets/ at build time).
set(ZN4_ICON_PNG_DIR ${CMAKE_BINARY_DIR}/assets/icone-png)
foreach(size 48 256)
  install(FILES ${ZN4_ICON_PNG_DIR}/${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zn4-tributacao.png)
endforeach()
install(FILES ${ZN4_PACKAGING_DIR}/zn4-tributacao.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ZN4_PACKAGING_DIR}/copyright ${ZN4_PACKAGING_DIR}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zn4-tributacao)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zn4-tributacao)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "zn4-tributacao")
set(CPACK_PACKAGE_VERSION "${ZN4_PROGRAM_VERSION}")
set(CPACK_DEBIAN_PACKAGE_RELEASE "${ZN4_PACKAGE_REVISION}")
set(CPACK_PACKAGE_VENDOR "${ZN4_COMPANY_NAME}")
set(CPACK_PACKAGE_CONTACT "${ZN4_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZN4_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZN4_SITE_URL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "consulta tributária de produtos alimentícios em São Paulo")
set(CPACK_PACKAGE_DESCRIPTION
"Para pequenos varejistas de alimentos do estado de São Paulo: digite ou leia
com o leitor o código de barras de um produto e veja NCM, CEST, ICMS, CST,
redução de base e PIS/COFINS e, para o tipo de nota escolhido, o CFOP, o CST,
a alíquota e a redução a lançar na nota.

Traz os catálogos de açougue, hortifrúti e padaria com fotos, a gestão da conta
e uma consulta em lote pela linha de comando (zn4-tributacao --lote), que grava
o resultado em planilha. Os dados vêm do servidor da ${ZN4_COMPANY_NAME}: é
preciso ter uma conta e estar conectado à Internet.")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_SOURCE "zn4-tributacao")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps names the packages of every library the program is linked against (the C
# library and Qt among them). It cannot see what is loaded by name at run time: Qt's
# platform plugins, libcurl (first request), SQLite (first use of the settings file) and
# libxlsxwriter (first XLSX export).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libcurl4, libsqlite3-0, libxlsxwriter4")
# Qt's own Portuguese texts (file dialogs, standard buttons, context menus); without them
# those stay in English and the program still runs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# The installed program is stripped; its debug symbols go to zn4-tributacao-dbgsym, where a
# debugger finds them through the program's build id (/usr/lib/debug/.build-id/). Not part
# of a plain `cmake --install`.
set(CPACK_STRIP_FILES ON)
install(CODE "set(ZN4_PROGRAM \"$<TARGET_FILE:zn4-tributacao>\")
set(ZN4_OBJCOPY \"${CMAKE_OBJCOPY}\")
set(ZN4_READELF \"${CMAKE_READELF}\")
include(\"${CMAKE_CURRENT_LIST_DIR}/InstallDebugSymbols.cmake\")"
  COMPONENT dbgsym EXCLUDE_FROM_ALL)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified dbgsym)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME "zn4-tributacao")
set(CPACK_DEBIAN_UNSPECIFIED_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_DBGSYM_PACKAGE_NAME "zn4-tributacao-dbgsym")
set(CPACK_DEBIAN_DBGSYM_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_DBGSYM_PACKAGE_SECTION "debug")
set(CPACK_DEBIAN_DBGSYM_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DBGSYM_PACKAGE_DEPENDS "zn4-tributacao (= ${ZN4_PACKAGE_VERSION})")
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_DBGSYM_DESCRIPTION
"Símbolos de depuração do programa zn4-tributacao (debug symbols), que o gdb e
outros depuradores encontram pelo build id do programa instalado.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "zn4-tributacao")
set(CPACK_ZN4_PACKAGE_VERSION "${ZN4_PACKAGE_VERSION}")
set(CPACK_ZN4_CHANGELOG "${ZN4_CHANGELOG_SOURCE}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CheckChangelog.cmake)
include(CPack)
