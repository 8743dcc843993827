// Files the game writes for the player (settings, replays): a file is replaced whole or not at
// all, so a crash or a full disk never leaves half of one behind.
#pragma once

#include <string>
#include <string_view>

namespace app {

// Writes `contents` to a new temporary file beside `path`, flushes it to the disk, and renames it
// over `path`. Returns an empty string, or what went wrong (the file named) with nothing changed.
std::string WriteFileAtomically(const std::string& path, std::string_view contents);

// The same, but only if no file of that name exists yet: the name is taken or refused at once.
// `taken` is set when the name was in use.
std::string WriteNewFileAtomically(const std::string& path, std::string_view contents, bool& taken);

// Makes the folder and the folders above it. Returns an empty string, or why it cannot.
std::string MakeFolders(const std::string& folder);

// Reads a regular file of at most `limit` bytes whole, in one bounded read. Returns an empty
// string, or why not, without the file's name; `missing` tells "no such file" apart.
std::string ReadSmallFile(const std::string& path, std::size_t limit, std::string& contents, bool& missing);

}  // namespace app
