# vesko_library(<name> <STATIC|SHARED> <sources...>)
# While a directory has no sources yet, its library is an empty INTERFACE target, so that
# targets linking it still configure.
macro(vesko_library name kind)
  if("${ARGN}" STREQUAL "")
    add_library(${name} INTERFACE)
    set(${name}_IS_INTERFACE TRUE)
  else()
    add_library(${name} ${kind} ${ARGN})
    set(${name}_IS_INTERFACE FALSE)
  endif()
endmacro()
