# The game for Windows, as a player downloads it: a folder with tamblix.exe, tamblix-trace.exe, Data\,
# the catalogues, the fonts and the licences, as a zip and as an installer (NSIS).
#   scripts/build-windows.sh --package   (or: cmake --build build-windows --target package)
# Every library is linked into the programs (no DLLs: nothing to lose, mix up or have planted beside
# them), so the folder holds only the game's own files.

# The Liberation fonts stand in for the Windows faces the game names (platform/sdl/SdlText.cpp), from
# Debian's fonts-liberation2, beside the programs as in the build folder.
set(TAMBLIX_FONT_FOLDER /usr/share/fonts/truetype/liberation2 CACHE PATH "The Liberation fonts shipped with the game")
set(tamblix_fonts)
foreach(family Serif Sans)
  foreach(style Regular Bold Italic BoldItalic)
    list(APPEND tamblix_fonts ${TAMBLIX_FONT_FOLDER}/Liberation${family}-${style}.ttf)
  endforeach()
endforeach()
file(COPY ${tamblix_fonts} DESTINATION ${PROJECT_BINARY_DIR})

# The game is a Windows program of its own (no console window opens with it; its failures show in
# its error window); the runner is a console program, whose trace goes to standard output.
set_target_properties(tamblix PROPERTIES WIN32_EXECUTABLE ON)
