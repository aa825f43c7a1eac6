# Fails when a source of a layered folder includes a header of a folder it may not use.
#   -D FOLDER=<folder> -D ALLOWED=<top folders it may include>
#   -D DENIED=<folders below an allowed one that its sources may still not include>
#   -D PROJECT_FOLDERS=<the tree's top folders> -D SOURCES=<files>
#   -D TEST_FILES=<files of its tests/> -D STAMP=<file written when all is well>
# An include names a project header when its first folder is one of the tree's top folders,
# whether it is written "repository/text.h" or <repository/text.h>; a quoted include with a
# folder always names one. Tests may also include the shared test fixtures (tests/) and the
# stand-in editor (platform/host/), which the sources never see.
cmake_minimum_required(VERSION 3.25)
set(errors "")
function(check_files files allowed denied)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^/\">]+/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">].*" "\\1" quote "${line}")
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" header "${line}")
      string(REGEX REPLACE "/.*" "" top "${header}")
      if(quote STREQUAL "<" AND NOT top IN_LIST PROJECT_FOLDERS)
        continue()
      endif()
      if(NOT top IN_LIST allowed)
        set(errors "${errors}\n  ${file}: includes ${header}, but ${FOLDER}/ may use only: ${allowed}")
        continue()
      endif()
      foreach(below IN LISTS denied)
        string(FIND "${header}" "${below}/" at)
        if(at EQUAL 0)
          set(errors "${errors}\n  ${file}: includes ${header}, but ${FOLDER}/ may not use ${below}/")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

check_files("${SOURCES}" "${ALLOWED}" "${DENIED}")
set(test_allowed ${ALLOWED} tests)
set(test_denied ${DENIED})
list(REMOVE_ITEM test_denied platform/host)
check_files("${TEST_FILES}" "${test_allowed}" "${test_denied}")
if(errors)
  message(FATAL_ERROR "Includes against the layers:${errors}")
endif()
file(WRITE ${STAMP} "")
