// SPDX-License-Identifier: GPL-2.0-or-later
// Data files (pictures, tunes): found by name without regard to letter case, opened only when they
// are plain files, and read whole with one bounded read. Nothing here blocks: a named pipe, a
// socket, a device or a folder in place of a file is refused at once, by name and kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// No data file of this game can be larger. The largest picture the game takes is 640 x 480 (what
// its window shows): 1.2 MB as a 32-bit bitmap with the largest headers and palette, a megabyte or
// two as a JPEG at top quality; its tunes are tens of kilobytes. 16 MiB leaves a wide margin for
// metadata and still reads in milliseconds, where a file of gigabytes would take the memory and
// half a minute to say no.
constexpr std::int64_t MaxDataFileBytes = std::int64_t{16} << 20;

struct DataFile {
  std::string Path;                 // the file read, whole: as asked, or as found when only its case differs
  std::vector<std::uint8_t> Bytes;  // never empty
};

// Reads the file that `path` names (ResolvePathIgnoringCase). Every name it gives, in Path and in
// its failures, is whole: a relative one comes after the current folder, so that a message says
// which folder was read. Raises a DataFile failure naming the folder when a folder on the way is missing, is not a
// folder or cannot be searched, and naming the file found (or asked for, when there is none) when it is missing, is no
// plain file after links, is larger than `maxBytes`, is empty or cannot be read.
DataFile ReadDataFile(const std::string& path, std::int64_t maxBytes = MaxDataFileBytes);

// The existing entry that `path` names when each of its components is compared without regard to
// ASCII letter case ("Data/Menu.jpg" finds "Data/menu.jpg"). An exact match wins; among several
// others the first in byte order ("MENU.JPG" before "menu.jpg"), so the choice never depends on
// the order a folder lists its entries in. Returns an empty string when there is none.
std::string ResolvePathIgnoringCase(const std::string& path);

// Whether `a` and `b` are the same without regard to ASCII letter case, and whether `text` ends
// in `suffix` so.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);
bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix);

}  // namespace platform
