# Cross-builds greldock for 32-bit ARM Linux with the hard-float ABI (Debian's
# armhf, as on 32-bit Raspberry Pi OS) with Debian's cross compiler
# (g++-arm-linux-gnueabihf), and runs what it builds on this machine under
# Debian's qemu-user-static:
#
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
#
# Debian's armhf compiler makes ARMv7-A code with VFPv3-D16 and Thumb-2, which
# every Raspberry Pi from the Pi 2 on runs (Raspberry Pi OS's own armhf
# targets ARMv6 for the Pi 1 and Zero as well; build natively there).
# A native build on an ARM machine needs no toolchain file.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(GRELDOCK_CROSS_TRIPLET arm-linux-gnueabihf)
set(GRELDOCK_CROSS_EMULATOR qemu-arm-static)
# The Debian architecture of the package (cpack -G DEB).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
# GCC notes at each function that passes certain structures by value that
# the ARM EABI's way of passing them changed in GCC 7.1: it matters only when
# linking code an older GCC built, and everything here is built by one GCC.
string(APPEND CMAKE_CXX_FLAGS_INIT " -Wno-psabi")
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
