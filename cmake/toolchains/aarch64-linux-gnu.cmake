# Cross-builds greldock for 64-bit ARM Linux (Debian's arm64, as on 64-bit
# Raspberry Pi OS) with Debian's cross compiler (g++-aarch64-linux-gnu), and
# runs what it builds on this machine under Debian's qemu-user-static:
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
#
# A native build on an ARM machine needs no toolchain file.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(GRELDOCK_CROSS_TRIPLET aarch64-linux-gnu)
set(GRELDOCK_CROSS_EMULATOR qemu-aarch64-static)
# The Debian architecture of the package (cpack -G DEB).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
