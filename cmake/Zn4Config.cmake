# Build-time configuration: every address the program talks to or opens.
# The defaults point at the development server (server/, port 8787) so a fresh
# checkout runs end to end on one machine. A release build overrides them with
# -D on the cmake command line (see docs/configuration.md).
set(ZN4_API_HOST "127.0.0.1" CACHE STRING "Host of the tax API server (port 8787 is fixed)")
set(ZN4_PROBE_URL "http://127.0.0.1:8787/" CACHE STRING "Address the connectivity probe sends HEAD to")
set(ZN4_IMAGE_BASE_URL "http://127.0.0.1:8787/imagens/" CACHE STRING "Base of the image store (product photos, advertisements)")
set(ZN4_SITE_URL "https://www.zn4.com.br" CACHE STRING "The maker's web site")
set(ZN4_SITE_TEXT "www.zn4.com.br" CACHE STRING "The maker's web address as shown")
set(ZN4_SCREENSHOT_URL "https://www.zn4.com.br/zn4-tributacao/consulta_produto-2x.png" CACHE STRING
  "Where the maker publishes the program's screenshot (docs/images/consulta_produto-2x.png) for the AppStream metadata")
set(ZN4_COMPANY_NAME "ZN4 Sistemas" CACHE STRING "The maker's company name")
set(ZN4_SOCIAL_NAME "Instagram" CACHE STRING "The maker's social network")
set(ZN4_SOCIAL_HANDLE "@zn4sistemas" CACHE STRING "The maker's handle on the social network")
set(ZN4_SOCIAL_URL "https://www.instagram.com/zn4sistemas" CACHE STRING "The maker's page on the social network")
set(ZN4_PRIVACY_URL "https://www.zn4.com.br/2023/06/privacy-policy-para-idioma-portugues.html" CACHE STRING "Privacy-policy page")
set(ZN4_UPDATE_URL "https://www.zn4.com.br/wp-content/uploads/2023/07/ZN4_Rezova_1.zip" CACHE STRING "Update download")
set(ZN4_SUPPORT_EMAIL "suporte@zn4.com.br" CACHE STRING "Support e-mail address")
set(ZN4_PROGRAM_VERSION "1.10" CACHE STRING "Program version compared with the server's")
# Overall deadlines of one request, in milliseconds (the 20 s idle time-out applies besides).
set(ZN4_API_DEADLINE_MS "30000" CACHE STRING "Longest wait for one API request (lookup, catalogue page, login, save, version, account)")
set(ZN4_PROBE_DEADLINE_MS "8000" CACHE STRING "Longest wait for the connectivity probe")
set(ZN4_IMAGE_DEADLINE_MS "60000" CACHE STRING "Longest wait for one picture from the image store")
foreach(_zn4_deadline ZN4_API_DEADLINE_MS ZN4_PROBE_DEADLINE_MS ZN4_IMAGE_DEADLINE_MS)
  if(NOT ${_zn4_deadline} MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "${_zn4_deadline} must be a positive number of milliseconds, not '${${_zn4_deadline}}'")
  endif()
endforeach()

# Three libraries are loaded when first needed instead of linked (core/RuntimeLibrary.h): libcurl
# by the first request, SQLite by the first use of the settings file, libxlsxwriter (which
# brings OpenSSL's libcrypto and minizip) by the first XLSX export. Each is loaded by the
# run-time name of the library whose headers the build used: libcurl.so.4.8.0 is loaded as
# libcurl.so.4, the name its package promises to keep.
function(zn4_runtime_name out library)
  get_filename_component(name "${library}" REALPATH)
  get_filename_component(name "${name}" NAME)
  string(REGEX REPLACE "(\\.so\\.[0-9]+)\\..*$" "\\1" name "${name}")
  set(${out} "${name}" PARENT_SCOPE)
endfunction()
if(NOT ZN4_CURL_LIBRARY)
  list(GET CURL_LIBRARIES 0 _zn4_library)
  zn4_runtime_name(_zn4_name "${_zn4_library}")
  set(ZN4_CURL_LIBRARY "${_zn4_name}" CACHE STRING "libcurl as the program loads it at run time")
endif()
if(NOT ZN4_SQLITE_LIBRARY)
  list(GET SQLite3_LIBRARIES 0 _zn4_library)
  zn4_runtime_name(_zn4_name "${_zn4_library}")
  set(ZN4_SQLITE_LIBRARY "${_zn4_name}" CACHE STRING "SQLite as the program loads it at run time")
endif()

if(NOT ZN4_XLSX_LIBRARY)
  find_library(_zn4_xlsx_path NAMES xlsxwriter HINTS ${XLSXWRITER_LIBRARY_DIRS} REQUIRED)
  zn4_runtime_name(_zn4_name "${_zn4_xlsx_path}")
  set(ZN4_XLSX_LIBRARY "${_zn4_name}" CACHE STRING "libxlsxwriter as the program loads it at run time")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/zn4_config.h.in ${CMAKE_BINARY_DIR}/generated/zn4_config.h @ONLY)
