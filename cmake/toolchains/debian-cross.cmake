# What the Debian cross toolchains in this folder share; each sets
# CMAKE_SYSTEM_NAME, CMAKE_SYSTEM_PROCESSOR, GRELDOCK_CROSS_TRIPLET (the GNU
# triplet of Debian's g++-<triplet> package), GRELDOCK_CROSS_EMULATOR (the
# qemu-*-static program of Debian's qemu-user-static that runs its programs)
# and CPACK_DEBIAN_PACKAGE_ARCHITECTURE, then includes this file.
set(CMAKE_C_COMPILER ${GRELDOCK_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${GRELDOCK_CROSS_TRIPLET}-g++)

# Headers, libraries and CMake packages come from the target's own tree
# (Debian's libc6-dev-<arch>-cross and libstdc++-dev-<arch>-cross), never the
# build machine's; programs that run during the build are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${GRELDOCK_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest, gtest_discover_tests and the test support start the target's
# programs through the emulator. It is a cache entry, so that
# -DCMAKE_CROSSCOMPILING_EMULATOR=... picks another (a list: the program
# and its options).
find_program(CMAKE_CROSSCOMPILING_EMULATOR ${GRELDOCK_CROSS_EMULATOR}
             DOC "The emulator that runs this build's programs on the build machine")

# Every program this toolchain links is static, the tests too: the cross
# compiler's shared libraries lie in /usr/<triplet>, not where an ARM program
# asks its loader to find them, and qemu's -L (or QEMU_LD_PREFIX), which
# would show them there, also lays that directory over every absolute path
# the program opens, "/" included, so that a test would see another tree.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -static")
