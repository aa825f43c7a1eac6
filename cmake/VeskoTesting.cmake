include(CTest)
include(GoogleTest)

# vesko_add_gtest(NAME <exe> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; every test in it becomes its own CTest entry (own process, so the
# module's globals start clean in each test).
function(vesko_add_gtest)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
