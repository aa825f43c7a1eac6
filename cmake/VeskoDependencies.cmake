# Debian packages the build uses; scripts/setup installs them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
find_package(OpenSSL REQUIRED)
find_package(Boost REQUIRED)
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(LIBCMIS_FLAGS REQUIRED libcmis-0.5)

# libcmis is linked from its static archive so that the module's transport rules can be put
# around the libcurl calls it makes (see repository/ and the --wrap options there).
find_library(LIBCMIS_STATIC_ARCHIVE NAMES libcmis-0.5.a REQUIRED)
add_library(vesko_libcmis INTERFACE)
target_include_directories(vesko_libcmis SYSTEM INTERFACE ${LIBCMIS_FLAGS_INCLUDE_DIRS})
target_link_libraries(vesko_libcmis INTERFACE ${LIBCMIS_STATIC_ARCHIVE} PkgConfig::LIBCURL PkgConfig::LIBXML2)

find_path(HTTPLIB_INCLUDE_DIR httplib.h REQUIRED)
add_library(vesko_httplib INTERFACE)
target_include_directories(vesko_httplib SYSTEM INTERFACE ${HTTPLIB_INCLUDE_DIR})
target_compile_definitions(vesko_httplib INTERFACE CPPHTTPLIB_OPENSSL_SUPPORT)
# Debian builds cpp-httplib as a shared library: the header only declares it.
find_library(HTTPLIB_LIBRARY NAMES cpp-httplib REQUIRED)
target_link_libraries(vesko_httplib INTERFACE ${HTTPLIB_LIBRARY} OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
