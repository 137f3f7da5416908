# Installation layout and the Debian package (make package).
include(GNUInstallDirs)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/zn4-tributacao.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/br.com.zn4.Tributacao.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/assets/zn4-tributacao.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "zn4-tributacao")
set(CPACK_PACKAGE_VERSION "${ZN4_PROGRAM_VERSION}")
set(CPACK_PACKAGE_VENDOR "${ZN4_COMPANY_NAME}")
set(CPACK_PACKAGE_CONTACT "${ZN4_SUPPORT_EMAIL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Consulta tributária de produtos alimentícios (SP)")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6svg6 (>= 6.4), qt6-qpa-plugins, libcurl4, libsqlite3-0, zlib1g, libxlsxwriter4")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "zn4-tributacao")
set(CPACK_COMPONENTS_ALL Unspecified)
include(CPack)
