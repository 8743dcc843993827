# SPDX-License-Identifier: GPL-2.0-or-later
# The SDL backend on Windows: the same window, keys, pads and error window as on Linux, with the
# Windows sides of what is X11 or POSIX there (no X error filter, hints or shared picture: SDL's window
# surface), and the music through the system's MIDI output (sdl/MidiOutMusic.cpp) in place of
# FluidSynth and its recordings.
add_library(tamblix_platform_sdl STATIC
  sdl/SdlApplication.cpp
  sdl/SdlWindow.cpp
  sdl/SdlLoop.cpp
  sdl/SdlWindowSurface.cpp
  sdl/SdlErrorReport.cpp
  sdl/SdlKeys.cpp
  sdl/SdlGamepads.cpp
  sdl/MidiOutMusic.cpp
)
# SDL's own CMake package: the static library with what it needs of Windows, without SDL2main (the
# programs have main() of their own).
find_package(SDL2 REQUIRED CONFIG)
find_package(Threads REQUIRED)
target_link_libraries(tamblix_platform_sdl PUBLIC tamblix_platform_forms SDL2::SDL2-static Threads::Threads winmm)
# Winsock, for the UDP of online play (core/UdpSocket.cpp); the shell's Known Folders and the COM
# memory they are given in (windows/UserFolders.cpp).
target_link_libraries(tamblix_platform_core PUBLIC ws2_32 shell32 ole32)
