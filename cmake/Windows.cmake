# SPDX-License-Identifier: GPL-2.0-or-later
# The game for Windows, as a player downloads it: a folder with tamblix.exe, tamblix-trace.exe, Data\,
# the catalogues, the fonts and the licences, as a zip and as an installer (NSIS):
#   scripts/build-windows.sh --package   (or: cmake --build build-windows --target package)
# gives build-windows/tamblix-1.0-windows-x64.zip and build-windows/tamblix-1.0-windows-x64-setup.exe.
# Every library is linked into the programs (no DLLs: nothing to mix up with another program's, or
# to have planted beside them), so the folder holds only the game's own files.

# The game is a Windows program of its own (no console window opens with it; its failures show in
# its error window); the runner is a console program, whose trace goes to standard output.
set_target_properties(tamblix PROPERTIES WIN32_EXECUTABLE ON)

# The manifest, the version information and the game's icon (desktop/icons/tamblix.ico, drawn by
# tools/datagen), compiled into each program.
foreach(program tamblix tamblix-trace)
  set(TAMBLIX_RC_NAME ${program})
  set(TAMBLIX_RC_FILE ${program}.exe)
  set(TAMBLIX_RC_MANIFEST ${PROJECT_SOURCE_DIR}/desktop/windows/tamblix.manifest)
  if(program STREQUAL tamblix)
    set(TAMBLIX_RC_DESCRIPTION "Tamblix")
    set(TAMBLIX_RC_ICON "1 ICON \"${PROJECT_SOURCE_DIR}/desktop/icons/tamblix.ico\"")
  else()
    set(TAMBLIX_RC_DESCRIPTION "Tamblix scripted headless runner")
    set(TAMBLIX_RC_ICON "")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/desktop/windows/program.rc.in ${PROJECT_BINARY_DIR}/${program}.rc @ONLY)
  target_sources(${program} PRIVATE ${PROJECT_BINARY_DIR}/${program}.rc)
endforeach()

# The Liberation fonts stand in for the Windows faces the game names (platform/text/), from
# Debian's fonts-liberation2, beside the programs as in the build folder.
set(TAMBLIX_FONT_FOLDER /usr/share/fonts/truetype/liberation2 CACHE PATH "The Liberation fonts shipped with the game")
set(TAMBLIX_FONT_LICENCE /usr/share/doc/fonts-liberation2/copyright CACHE FILEPATH "Their licence")
set(tamblix_fonts)
foreach(family Serif Sans)
  foreach(style Regular Bold Italic BoldItalic)
    list(APPEND tamblix_fonts ${TAMBLIX_FONT_FOLDER}/Liberation${family}-${style}.ttf)
  endforeach()
endforeach()
file(COPY ${tamblix_fonts} DESTINATION ${PROJECT_BINARY_DIR})

# The folder as it is shipped: everything beside the programs (the catalogues install into locale\).
install(TARGETS tamblix tamblix-trace RUNTIME DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Data DESTINATION .)
install(FILES ${tamblix_fonts} DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${TAMBLIX_FONT_LICENCE} DESTINATION licences RENAME liberation-fonts.txt)
file(GLOB tamblix_library_licences ${TAMBLIX_WINDOWS_PREFIX}/licenses/*)
install(FILES ${tamblix_library_licences} DESTINATION licences)

set(tamblix_package tamblix-${PROJECT_VERSION}-windows-x64)
set(tamblix_stage ${PROJECT_BINARY_DIR}/stage/${tamblix_package})
find_program(ZIP_EXECUTABLE zip REQUIRED)  # Debian: zip
find_program(MAKENSIS_EXECUTABLE makensis REQUIRED)  # Debian: nsis
configure_file(${PROJECT_SOURCE_DIR}/desktop/windows/installer.nsi.in ${PROJECT_BINARY_DIR}/installer.nsi @ONLY)
add_custom_target(package
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PROJECT_BINARY_DIR}/stage ${tamblix_package}.zip ${tamblix_package}-setup.exe
  COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${tamblix_stage}
  COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_BINARY_DIR}/stage ${ZIP_EXECUTABLE} -q -r -X ${PROJECT_BINARY_DIR}/${tamblix_package}.zip ${tamblix_package}
  COMMAND ${MAKENSIS_EXECUTABLE} -V2 ${PROJECT_BINARY_DIR}/installer.nsi
  DEPENDS tamblix tamblix-trace tamblix-catalogues
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Making ${tamblix_package}.zip and ${tamblix_package}-setup.exe"
  VERBATIM)
