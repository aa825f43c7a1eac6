# The plug-in module's own folders, each a static library of its own, layered one way:
#
#   resources  <  hostaccess  <  history  <  documents  <  browsing  <  locations  <  shell
#
# A folder may include and link the folders below it (and platform/ and repository/), never
# one above: vesko_module_folder records what each folder may use, and the build checks every
# include of the folder's sources and tests against it (cmake/CheckLayers.cmake), so an include
# against the layers fails the build.  A folder's tests link only that folder's library (with
# what it links), so a call against the layers fails to link as well.  No module source
# includes platform/host/: that is the stand-in editor's inside, which the real module never
# sees; only the tests drive it.

# The tree's top folders that the build reads: an include whose first folder is one of them
# names a project header, however it is written.
file(GLOB VESKO_TOP_LISTS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/*/CMakeLists.txt)
list(TRANSFORM VESKO_TOP_LISTS REPLACE "/CMakeLists.txt$" "" OUTPUT_VARIABLE VESKO_PROJECT_FOLDERS)

# vesko_check_layers(<target> <folder> ALLOWED <top folders> [DENIED <folders below those>]
#                    SOURCES <files> TEST_FILES <files>)
# Before <target> compiles, checks that the includes of <folder>'s sources and tests name only
# what the folder may use; the tests may also use tests/ and platform/host/.
function(vesko_check_layers target folder)
  cmake_parse_arguments(ARG "" "" "ALLOWED;DENIED;SOURCES;TEST_FILES" ${ARGN})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${folder}.layers-checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -D "FOLDER=${folder}" -D "ALLOWED=${ARG_ALLOWED}" -D "DENIED=${ARG_DENIED}"
            -D "PROJECT_FOLDERS=${VESKO_PROJECT_FOLDERS}" -D "SOURCES=${ARG_SOURCES}"
            -D "TEST_FILES=${ARG_TEST_FILES}" -D "STAMP=${stamp}" -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${ARG_SOURCES} ${ARG_TEST_FILES} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking the includes of ${folder}/ against the layers" VERBATIM)
  add_custom_target(${target}_layers DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layers)
endfunction()

# vesko_module_folder(<folder> [USES <module folders below>] [LINKS <other targets>])
function(vesko_module_folder folder)
  cmake_parse_arguments(ARG "" "" "USES;LINKS" ${ARGN})
  set(target vesko_${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  file(GLOB test_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp
                                         ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)

  # What this folder's code may include: itself, what the folders it uses may, and the
  # top folders of the targets it links.
  set(allowed ${folder} platform)
  foreach(lower IN LISTS ARG_USES)
    get_property(lower_allowed GLOBAL PROPERTY VESKO_LAYER_${lower})
    if(NOT lower_allowed)
      message(FATAL_ERROR "module folder ${folder} uses ${lower}, which is not defined below it")
    endif()
    list(APPEND allowed ${lower_allowed})
  endforeach()
  if(vesko_repository IN_LIST ARG_LINKS)
    list(APPEND allowed repository)
  endif()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY VESKO_LAYER_${folder} ${allowed})

  add_library(${target} STATIC ${sources})
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # Whole archives: a folder's objects go in whether or not something calls them (the resource
  # tables register themselves when the module loads).
  set(libs ${ARG_LINKS})
  foreach(lower IN LISTS ARG_USES)
    list(APPEND libs "$<LINK_LIBRARY:WHOLE_ARCHIVE,vesko_${lower}>")
  endforeach()
  target_link_libraries(${target} PUBLIC ${libs})

  vesko_check_layers(${target} ${folder} ALLOWED ${allowed} DENIED platform/host
                     SOURCES ${sources} ${headers} TEST_FILES ${test_files})

  vesko_add_gtest(NAME ${folder}_tests SOURCES ${test_sources}
                  LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>" vesko_host vesko_test_fixtures)
  if(TARGET ${folder}_tests)
    add_dependencies(${folder}_tests ${target}_layers)
    # Some tests load the built module itself into the stand-in editor.
    add_dependencies(${folder}_tests VeskoArchiveConnector)
  endif()
endfunction()

# The plug-in module: one shared object whose only export is PlugInMain, made of the top
# folder's library and, through it, every folder below.
function(vesko_plugin_module top)
  # A module needs one source of its own; all of its code comes from the folders' libraries.
  # Written only when its text changes, so that a new configure leaves the module built.
  set(source ${CMAKE_BINARY_DIR}/VeskoArchiveConnector.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The plug-in module is linked from the module folders' libraries.\n")
  add_library(VeskoArchiveConnector MODULE ${source})
  target_link_libraries(VeskoArchiveConnector PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,vesko_${top}>")
  target_link_options(VeskoArchiveConnector PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/shell/module.map
                      -Wl,--no-undefined)
  set_target_properties(VeskoArchiveConnector PROPERTIES PREFIX "" SUFFIX ".so"
                        LIBRARY_OUTPUT_DIRECTORY ${VESKO_PLUGIN_DIR}
                        LINK_DEPENDS ${PROJECT_SOURCE_DIR}/shell/module.map)
endfunction()
