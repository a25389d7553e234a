# Cross build for Linux aarch64 with Debian's g++-aarch64-linux-gnu; the tests
# run under qemu-aarch64 (Debian's qemu-user) with the target's libraries from
# the cross sysroot.
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(LISSELMARK_TARGET_SYSROOT /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH "${LISSELMARK_TARGET_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(LISSELMARK_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(LISSELMARK_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${LISSELMARK_QEMU_AARCH64};-L;${LISSELMARK_TARGET_SYSROOT}")
endif()
