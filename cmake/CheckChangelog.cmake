# Run by cpack before it builds the package: the newest entry of packaging/changelog must be
# the entry of the version being packaged (a new program version needs its own entry).
file(STRINGS "${CPACK_ZN4_CHANGELOG}" _zn4_first LIMIT_COUNT 1)
if(NOT _zn4_first MATCHES "^zn4-tributacao \\(([^)]+)\\) ")
  message(FATAL_ERROR "${CPACK_ZN4_CHANGELOG}: the first line is not a Debian changelog entry: ${_zn4_first}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL CPACK_ZN4_PACKAGE_VERSION)
  message(FATAL_ERROR "${CPACK_ZN4_CHANGELOG}: the newest entry is for ${CMAKE_MATCH_1}, the package is "
                      "${CPACK_ZN4_PACKAGE_VERSION}: add an entry for this version")
endif()
