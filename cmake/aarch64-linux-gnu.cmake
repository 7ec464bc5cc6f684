# Cross-building for arm64 Linux on x86-64 Debian (tools/test.sh --arm64):
# Debian's g++-aarch64-linux-gnu, with NTL, GMP and GoogleTest for arm64 from
# Debian's arm64 packages unpacked into POLYGCD_ARM64_SYSROOT
# (tools/arm64-sysroot.sh), since libntl-dev:arm64 cannot be installed beside
# the host's. The built programs and tests run under qemu-aarch64, which
# loads their libraries from the same tree.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Given on the first configure; kept in the environment for the compiler
# checks, which read this file again without the cache.
if(POLYGCD_ARM64_SYSROOT)
    set(ENV{POLYGCD_ARM64_SYSROOT} "${POLYGCD_ARM64_SYSROOT}")
else()
    set(POLYGCD_ARM64_SYSROOT "$ENV{POLYGCD_ARM64_SYSROOT}")
endif()
if(NOT POLYGCD_ARM64_SYSROOT)
    message(FATAL_ERROR "cross-building for arm64 needs -DPOLYGCD_ARM64_SYSROOT=<dir> "
                        "(tools/arm64-sysroot.sh makes one)")
endif()

# Libraries, headers and packages from the arm64 tree only; programs (cmake,
# gzip, dpkg) from the host.
set(CMAKE_FIND_ROOT_PATH "${POLYGCD_ARM64_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# (A caller built against an install outside the tree sets BOTH.)
if(NOT DEFINED CMAKE_FIND_ROOT_PATH_MODE_PACKAGE)
    set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
endif()

# The linker follows NTL's own dependencies (gf2x, GMP) into the tree.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-Wl,-rpath-link,${POLYGCD_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu")
set(CMAKE_SHARED_LINKER_FLAGS_INIT
    "-Wl,-rpath-link,${POLYGCD_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu")

# CTest, gtest_discover_tests and the tests that start a built program run it
# through the emulator, with the arm64 tree as its root for libraries.
# By its full path: some tests run the programs with a PATH of their own.
find_program(POLYGCD_QEMU_AARCH64 qemu-aarch64)
if(NOT POLYGCD_QEMU_AARCH64)
    message(FATAL_ERROR "running the arm64 build needs qemu-aarch64 (Debian's qemu-user)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${POLYGCD_QEMU_AARCH64}" -L "${POLYGCD_ARM64_SYSROOT}")
