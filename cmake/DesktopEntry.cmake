# SPDX-License-Identifier: GPL-2.0-or-later
# Run by `cmake --install` (and by the package's install): writes the desktop entry with Exec naming
# the installed game by its whole path. /usr/games is in a player's PATH in a login shell, but not
# always in the environment a desktop session starts its programs with.
#   TAMBLIX_DESKTOP_ENTRY   the entry of desktop/, whose Exec names the program alone
#   TAMBLIX_GAMESDIR        where the programs are, relative to the prefix
#   TAMBLIX_APPLICATIONSDIR where desktop entries go, relative to the prefix
# Exec is quoted as the Desktop Entry Specification says: an argument with a reserved character in
# double quotes, with " ` $ \ escaped inside them; then, as in every string value, \ doubled and
# % (a field code) as %%.
set(program "${CMAKE_INSTALL_PREFIX}/${TAMBLIX_GAMESDIR}/tamblix")
if(program MATCHES "[\n\r]")
  message(FATAL_ERROR "the desktop entry cannot name a program whose path holds a line break: ${program}")
endif()
set(exec "${program}")
if(exec MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
file(READ "${TAMBLIX_DESKTOP_ENTRY}" entry)
string(REPLACE "\nExec=tamblix\n" "\nExec=${exec}\n" installed "${entry}")
if(installed STREQUAL entry)
  message(FATAL_ERROR "${TAMBLIX_DESKTOP_ENTRY}: no line Exec=tamblix to name the installed game in")
endif()
get_filename_component(name "${TAMBLIX_DESKTOP_ENTRY}" NAME)
set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${TAMBLIX_APPLICATIONSDIR}")
message(STATUS "Installing: ${folder}/${name}")
file(MAKE_DIRECTORY "${folder}")
file(WRITE "${folder}/${name}" "${installed}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/${TAMBLIX_APPLICATIONSDIR}/${name}")
