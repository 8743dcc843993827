# SPDX-License-Identifier: GPL-2.0-or-later
# Installing like a desktop game, and the Debian package made from the same rules.
#   cmake --install build                        under /usr/local (or --prefix DIR)
#   cmake --build build --target package         build/tamblix_<version>_<arch>.deb, for /usr
# The programs go in <prefix>/games (TAMBLIX_INSTALL_GAMESDIR), as Debian keeps games; the game finds
# its Data/ in <prefix>/share/tamblix, relative to the program (platform/GameFolder.h).
set(TAMBLIX_DESKTOP_ID io.github.tamblix.Tamblix)
set(TAMBLIX_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tamblix)

# The man pages and the changelog are installed compressed, as Debian has them (gzip -9n: the same
# bytes at every build).
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed)
foreach(source docs/man/tamblix.6 docs/man/tamblix-trace.6 debian/changelog)
  get_filename_component(name ${source} NAME)
  set(copy ${PROJECT_BINARY_DIR}/installed/${name})
  add_custom_command(OUTPUT ${copy}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${copy}
                     COMMAND ${GZIP_PROGRAM} -9nf ${copy}
                     DEPENDS ${PROJECT_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND compressed ${copy}.gz)
endforeach()
add_custom_target(tamblix-compressed-docs ALL DEPENDS ${compressed})

install(TARGETS tamblix tamblix-trace RUNTIME DESTINATION ${TAMBLIX_INSTALL_GAMESDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Data DESTINATION ${CMAKE_INSTALL_DATADIR}/tamblix)
install(CODE "set(TAMBLIX_DESKTOP_ENTRY \"${PROJECT_SOURCE_DIR}/desktop/${TAMBLIX_DESKTOP_ID}.desktop\")
  set(TAMBLIX_GAMESDIR \"${TAMBLIX_INSTALL_GAMESDIR}\")
  set(TAMBLIX_APPLICATIONSDIR \"${CMAKE_INSTALL_DATADIR}/applications\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/DesktopEntry.cmake)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${TAMBLIX_DESKTOP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/desktop/icons/tamblix-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tamblix.png)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/installed/tamblix.6.gz ${PROJECT_BINARY_DIR}/installed/tamblix-trace.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/installed/changelog.gz
              ${PROJECT_SOURCE_DIR}/docs/runner.md
        DESTINATION ${TAMBLIX_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tamblix)
set(CPACK_PACKAGE_VENDOR "The Tamblix developers")
set(CPACK_PACKAGE_CONTACT "The Tamblix developers <tamblix@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player arcade game: keep a bouncing bomb in play over the net")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Two players stand on either side of a net and keep a bouncing bomb in play
by walking and jumping into it; whoever stands on its side of the net when it
explodes loses a life. Play against the computer or two at one keyboard or with
gamepads, in a 640 x 480 window or full screen, with MIDI music.
Includes tamblix-trace, the scripted headless runner of the game.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_STRIP_FILES ON)
# The libraries come from the binaries (dpkg-shlibdeps, of dpkg-dev); the data the game opens at run
# time by name does not: the captions' font (found by its file name), a General MIDI soundfont, and
# FluidSynth and TwoLAME, which the music loads when first wanted (platform/music/FluidSynthLibrary.cpp,
# platform/music/TwoLameLibrary.cpp).
# fontconfig is loaded the same way, only for a font that is not where the Liberation fonts are.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, timgm6mb-soundfont | sf2-soundfont-gm, libfluidsynth3, libtwolame0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libfontconfig1")
include(CPack)
