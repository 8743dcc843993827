// SPDX-License-Identifier: GPL-2.0-or-later
// The runner's own ends of its streams: the script read from a file descriptor, the trace written
// to one, each read or write checked, so that a script that cannot be read or a trace that cannot
// be written (a full disk, /dev/full) is a failure naming the stream, never a silent end.
#pragma once

#include <cstdint>
#include <streambuf>
#include <string>
#include <vector>

namespace runner {

// Reads `fd`; a read error raises a Script failure naming `name`.
class FdInput : public std::streambuf {
 public:
  FdInput(int fd, std::string name);

 protected:
  int_type underflow() override;

 private:
  int fd_;
  std::string name_;
  std::vector<char> buffer_;
};

// Writes `fd`; a write error raises an Output failure naming `name`.
class FdOutput : public std::streambuf {
 public:
  FdOutput(int fd, std::string name);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  void WriteAll(const char* text, std::size_t count);
  int fd_;
  std::string name_;
  std::vector<char> buffer_;
};

// Opens the script file named on the command line: anything that can be read but a folder (a
// file, a pipe, a terminal). Raises a Script failure naming the file otherwise.
int OpenScriptFile(const std::string& path);

// The line a script stops at: a line longer than MaxLineBytes raises a Script failure naming it
// before the rest of it is read; line numbers count in 64 bits.
class LineReader {
 public:
  explicit LineReader(std::streambuf& in) : in_(in) {}
  // The next line without its '\n'; false at the end of the script.
  bool Next(std::string& line);
  std::int64_t LineNumber() const { return lineNumber_; }

 private:
  std::streambuf& in_;
  std::int64_t lineNumber_ = 0;
};

}  // namespace runner
