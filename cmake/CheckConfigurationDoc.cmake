# Keeps docs/configuration.md's tables and the build's cache variables in step: every
# option() and set(... CACHE ...) of the top-level CMakeLists.txt and cmake/*.cmake is a
# row of the document, and every name a row starts with is such a variable.
# Run as: cmake -DSOURCE_DIR=<tree> -P cmake/CheckConfigurationDoc.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

file(GLOB cmake_files ${SOURCE_DIR}/CMakeLists.txt ${SOURCE_DIR}/cmake/*.cmake)
set(in_build "")
foreach(f IN LISTS cmake_files)
  file(READ ${f} text)
  string(REGEX MATCHALL "(^|\n)[ \t]*(option|set)\\([ \t]*[A-Za-z0-9_]+[^)]*" calls "${text}")
  foreach(call IN LISTS calls)
    string(REGEX REPLACE "^[\n \t]*(option|set)\\([ \t]*([A-Za-z0-9_]+).*$" "\\1;\\2" parts "${call}")
    list(GET parts 0 command)
    list(GET parts 1 name)
    if(command STREQUAL "option" OR call MATCHES "[ \t\n]CACHE[ \t\n]")
      list(APPEND in_build ${name})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES in_build)

# The first cell of each table row, e.g. "| `ZN4_SITE_URL`, `ZN4_SITE_TEXT` | ...".
file(STRINGS ${SOURCE_DIR}/docs/configuration.md rows REGEX "^\\| `")
set(in_doc "")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\\|([^|]*)\\|.*$" "\\1" first "${row}")
  string(REGEX MATCHALL "`[A-Za-z0-9_]+`" names "${first}")
  foreach(n IN LISTS names)
    string(REPLACE "`" "" n "${n}")
    list(APPEND in_doc ${n})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES in_doc)

if(NOT in_build OR NOT in_doc)
  message(FATAL_ERROR "no cache variables (${in_build}) or no table rows (${in_doc}) found")
endif()

set(undocumented ${in_build})
list(REMOVE_ITEM undocumented ${in_doc})
set(unknown ${in_doc})
list(REMOVE_ITEM unknown ${in_build})
if(undocumented OR unknown)
  message(FATAL_ERROR "docs/configuration.md and the build's cache variables differ.\n"
    "  In the build, missing from the document: ${undocumented}\n"
    "  In the document, unknown to the build: ${unknown}")
endif()
list(LENGTH in_build count)
message(STATUS "docs/configuration.md names all ${count} cache variables of the build")
