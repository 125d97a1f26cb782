# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 and runs what it builds under Wine.
#
#     scripts/lib/windows-libraries      # GMP, libmicrohttpd, libcurl, GoogleTest (once)
#     cmake -S . -B build/windows -G Ninja \
#           -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake
#
# The libraries come only from the prefix scripts/lib/windows-libraries fills
# (build/windows-libraries/prefix, or ZENTAVIR_WINDOWS_PREFIX), never from the build machine.
# Every .exe is linked statically (libgcc, libstdc++, winpthread and the libraries above), so
# it needs no DLL beside it: only those Windows itself has.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The -posix variants: std::thread and std::mutex need them (the -win32 ones have neither).
# Called by name, so that update-alternatives' choice for x86_64-w64-mingw32-g++ does not matter.
set(ZENTAVIR_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZENTAVIR_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZENTAVIR_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZENTAVIR_MINGW}-windres)

# -static takes libgcc, libstdc++ and libwinpthread from their archives, not their DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# The prefix of the libraries built from Debian's sources. Read here again by every
# try_compile, hence the environment as well as the cache.
get_filename_component(ZENTAVIR_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(NOT ZENTAVIR_WINDOWS_PREFIX)
  if(DEFINED ENV{ZENTAVIR_WINDOWS_PREFIX})
    set(ZENTAVIR_WINDOWS_PREFIX "$ENV{ZENTAVIR_WINDOWS_PREFIX}")
  else()
    set(ZENTAVIR_WINDOWS_PREFIX "${ZENTAVIR_SOURCE_ROOT}/build/windows-libraries/prefix")
  endif()
endif()
set(ZENTAVIR_WINDOWS_PREFIX "${ZENTAVIR_WINDOWS_PREFIX}" CACHE PATH
    "Prefix of the Windows libraries made by scripts/lib/windows-libraries")
set(ENV{ZENTAVIR_WINDOWS_PREFIX} "${ZENTAVIR_WINDOWS_PREFIX}")

set(CMAKE_FIND_ROOT_PATH "${ZENTAVIR_WINDOWS_PREFIX}" /usr/${ZENTAVIR_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config (gmpxx, libmicrohttpd) reads the prefix's .pc files only, and with --static, so
# that a static library brings what it links against (libmicrohttpd: ws2_32).
set(ENV{PKG_CONFIG_LIBDIR} "${ZENTAVIR_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_ARGN --static CACHE STRING "Arguments to pkg-config: static libraries")

# ctest, gtest_discover_tests and try_run start each .exe under Wine, headless, in a prefix of
# the project's own (build/wine-prefix) made on first use.
set(CMAKE_CROSSCOMPILING_EMULATOR "${ZENTAVIR_SOURCE_ROOT}/scripts/lib/wine-run")
