include(CTest)
include(GoogleTest)

# vesko_add_gtest(NAME <exe> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; every test in it becomes its own CTest entry (own process, so the
# module's globals start clean in each test), and the whole program is one more entry.
function(vesko_add_gtest)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  # The whole program in one process, in an order of its own each run (the seed is printed):
  # every test must leave the process as it found it, so that a developer's run of the program
  # means what it says. It runs alone, as a developer runs it: beside the one-process entries it
  # would run each of its tests a second time at once, and the scenarios that start the demo and
  # its servers on kept ports would meet their own copies.
  add_test(NAME ${ARG_NAME}.WholeShuffled COMMAND ${ARG_NAME} --gtest_shuffle
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${ARG_NAME}.WholeShuffled PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)
endfunction()
