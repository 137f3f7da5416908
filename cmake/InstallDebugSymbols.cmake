# Install-time part of the debug-symbols package: the program's debug information, taken
# from the unstripped program in the build tree, under the path a debugger derives from the
# program's build id. Expects ZN4_PROGRAM, ZN4_OBJCOPY and ZN4_READELF.
execute_process(COMMAND "${ZN4_READELF}" --notes "${ZN4_PROGRAM}"
  OUTPUT_VARIABLE _zn4_notes RESULT_VARIABLE _zn4_rc)
if(NOT _zn4_rc EQUAL 0 OR NOT _zn4_notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
  message(FATAL_ERROR "${ZN4_PROGRAM} has no build id: its debug symbols cannot be found by one")
endif()
set(_zn4_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/debug/.build-id/${CMAKE_MATCH_1}")
set(_zn4_debug "${_zn4_dir}/${CMAKE_MATCH_2}.debug")
file(MAKE_DIRECTORY "${_zn4_dir}")
message(STATUS "Installing: ${_zn4_debug}")
execute_process(COMMAND "${ZN4_OBJCOPY}" --only-keep-debug --compress-debug-sections
                        "${ZN4_PROGRAM}" "${_zn4_debug}"
  RESULT_VARIABLE _zn4_rc)
if(NOT _zn4_rc EQUAL 0)
  message(FATAL_ERROR "objcopy could not take the debug symbols out of ${ZN4_PROGRAM}")
endif()
file(CHMOD "${_zn4_debug}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# Its documentation is the program's (same version: the package depends on it exactly).
file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/doc")
file(CREATE_LINK zn4-tributacao "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/doc/zn4-tributacao-dbgsym" SYMBOLIC)
