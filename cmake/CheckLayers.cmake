# Fails when a source of a module folder includes a header of a folder it may not use.
#   -D FOLDER=<folder> -D ALLOWED=<top folders it may include> -D SOURCES=<files>
#   -D TEST_FILES=<files of its tests/> -D STAMP=<file written when all is well>
# Tests may also include the shared test fixtures (tests/) and the stand-in editor (platform/).
cmake_minimum_required(VERSION 3.25)
set(errors "")
function(check_files files allowed)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^/\"]+/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^/\"]+)/.*" "\\1" top "${line}")
      if(NOT top IN_LIST allowed)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
        set(errors "${errors}\n  ${file}: includes ${header}, but ${FOLDER}/ may use only: ${allowed}")
      endif()
    endforeach()
  endforeach()
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

check_files("${SOURCES}" "${ALLOWED}")
set(test_allowed ${ALLOWED} tests)
check_files("${TEST_FILES}" "${test_allowed}")
if(errors)
  message(FATAL_ERROR "Includes against the module's layers:${errors}")
endif()
file(WRITE ${STAMP} "")
