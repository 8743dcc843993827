// SPDX-License-Identifier: GPL-2.0-or-later
// Files the game writes for the player (settings, replays): a file is replaced whole or not at
// all, so a crash or a full disk never leaves half of one behind.
//
// A file is first written as PATH.new-XXXXXX beside its place. Writers hold a lock on the folder
// while such a file exists (platform::FolderLock, shared among writers of new files, exclusive for a file
// that is read, changed and written back), so a later run that gets the lock alone knows that
// the temporary files still there are the leftovers of writers that died, and removes them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace app {

// Writes `contents` to a new temporary file beside `path`, flushes it to the disk, and renames it
// over `path`. Returns an empty string, or what went wrong (the file named) with nothing changed.
std::string WriteFileAtomically(const std::string& path, std::string_view contents);

// The same, but only if no file of that name exists yet: the name is taken or refused at once.
// `taken` is set when the name was in use. Where the file system has no hard links (FAT, some
// network mounts), the name is taken by a rename that refuses to replace, or else by creating
// the file itself exclusively; an existing file is never overwritten.
std::string WriteNewFileAtomically(const std::string& path, std::string_view contents, bool& taken);

// Makes the folder and the folders above it. Returns an empty string, or why it cannot.
std::string MakeFolders(const std::string& folder);

// Reads a regular file of at most `limit` bytes whole, in one bounded read. Returns an empty
// string, or why not, without the file's name; `missing` tells "no such file" apart.
std::string ReadSmallFile(const std::string& path, std::size_t limit, std::string& contents, bool& missing);

// The file a symbolic link at `path` leads to, through every link on the way, whether that file
// exists or not; `path` itself when it is no link. Empty, with the reason in `why`, when the links
// go round in a circle or cannot be read.
std::string FollowLinks(const std::string& path, std::string& why);

// The folder of a path ("." for a bare name).
std::string FolderOf(const std::string& path);

// Removes the temporary files of dead writers in `folder`: named FILE.new-XXXXXX for a FILE that
// `isOurs` accepts, a regular file of this user, a minute old or more, and only while no writer
// holds the folder's lock (it is tried, never waited for). Returns how many went.
int RemoveLeftovers(const std::string& folder, const std::function<bool(std::string_view file)>& isOurs);

// The calls that take a new file's name (link, and renameat2 with RENAME_NOREPLACE), replaceable
// by a test to play a file system that lacks one of them.
namespace calls {
extern int (*Link)(const char* from, const char* to);
extern int (*RenameNoReplace)(const char* from, const char* to);
}  // namespace calls

}  // namespace app
