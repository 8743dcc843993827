# SPDX-License-Identifier: GPL-2.0-or-later
# Cross-building for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix: the POSIX
# thread model, which std::thread needs). scripts/build-windows.sh passes this file and the folder of
# the libraries it built for Windows as TAMBLIX_WINDOWS_PREFIX; nothing of the Linux system is used.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(tamblix_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${tamblix_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${tamblix_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${tamblix_mingw}-windres)
set(CMAKE_AR ${tamblix_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${tamblix_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

# The libraries, headers and pkg-config files are looked for in the Windows prefix alone; the
# programs the build runs (msgfmt, say) are this machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${tamblix_mingw})
if(TAMBLIX_WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${TAMBLIX_WINDOWS_PREFIX})
  list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAMBLIX_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${TAMBLIX_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Every library is linked in statically, so pkg-config is asked for what they need in turn.
set(PKG_CONFIG_ARGN --static)
