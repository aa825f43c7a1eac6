# The module's own code outside repository/ is compiled once into an object library, which the
# plug-in module and the unit tests of shell/, browsing/ and locations/ link.
get_property(VESKO_MODULE_SOURCES GLOBAL PROPERTY VESKO_MODULE_SOURCES)
if(NOT VESKO_MODULE_SOURCES)
  return()
endif()

add_library(vesko_module_objects OBJECT ${VESKO_MODULE_SOURCES})
set_target_properties(vesko_module_objects PROPERTIES CXX_VISIBILITY_PRESET hidden
                                                      VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries(vesko_module_objects PUBLIC vesko_repository vesko_platform)

# The plug-in module: one shared object whose only export is PlugInMain.
add_library(VeskoArchiveConnector MODULE)
target_link_libraries(VeskoArchiveConnector PRIVATE vesko_module_objects)
target_link_options(VeskoArchiveConnector PRIVATE
  -Wl,--version-script=${CMAKE_SOURCE_DIR}/shell/module.map -Wl,--no-undefined)
set_target_properties(VeskoArchiveConnector PROPERTIES PREFIX "" SUFFIX ".so"
                      LIBRARY_OUTPUT_DIRECTORY ${VESKO_PLUGIN_DIR}
                      LINK_DEPENDS ${CMAKE_SOURCE_DIR}/shell/module.map)

get_property(VESKO_MODULE_TEST_SUITES GLOBAL PROPERTY VESKO_MODULE_TEST_SUITES)
foreach(suite IN LISTS VESKO_MODULE_TEST_SUITES)
  string(REPLACE "_tests" "" dir ${suite})
  string(TOUPPER ${dir} DIR)
  get_property(sources GLOBAL PROPERTY VESKO_${DIR}_TEST_SOURCES)
  vesko_add_gtest(NAME ${suite} SOURCES ${sources}
                  LIBS vesko_module_objects vesko_host vesko_test_fixtures)
  # Some tests load the built module itself into the stand-in editor.
  if(TARGET ${suite})
    add_dependencies(${suite} VeskoArchiveConnector)
  endif()
endforeach()
