# The GoogleTest the tests link, as the targets GTest::gtest, GTest::gtest_main
# and GTest::gmock. A native build takes Debian's libgtest-dev and
# libgmock-dev. A cross build cannot link those (they are the build machine's),
# so it builds Debian's own GoogleTest sources for the target, from the
# googletest package that libgtest-dev brings (/usr/src/googletest), inside its
# build tree.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
  return()
endif()

set(GRELDOCK_GOOGLETEST_SOURCE_DIR /usr/src/googletest
    CACHE PATH "The GoogleTest sources a cross build builds for its target")
if(NOT EXISTS ${GRELDOCK_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "a cross build's tests need the GoogleTest sources in "
                      "${GRELDOCK_GOOGLETEST_SOURCE_DIR} (Debian's googletest package)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "GoogleTest is built for the tests only, never installed" FORCE)
# Built as it is meant to be: without this project's warnings, and with its
# own silenced (GCC 12 warns inside std::string there as it does here).
get_directory_property(saved_compile_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS -w)
add_subdirectory(${GRELDOCK_GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${saved_compile_options}")
# GoogleTest's own CMake names its libraries GTest::gtest, GTest::gtest_main
# and GTest::gmock, as Debian's packages do.
