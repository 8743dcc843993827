// SPDX-License-Identifier: GPL-2.0-or-later
#include "runner/Streams.h"

#include <cerrno>
#include <cstring>

#include "platform/Failure.h"
#include "platform/core/FileCalls.h"
#include "runner/Script.h"

namespace runner {

namespace {

constexpr std::size_t kBufferBytes = 65536;

std::string ErrnoText(int error) { return std::strerror(error); }

}  // namespace

// No get area is set yet, so the first character asked for goes to underflow().
FdInput::FdInput(int fd, std::string name) : fd_(fd), name_(std::move(name)), buffer_(kBufferBytes) {}

FdInput::int_type FdInput::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    // A signal came before any byte was read: nothing is lost, and the read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) platform::Fail(platform::FailureKind::Script, name_, "cannot be read: " + ErrnoText(errno));
    if (n == 0) return traits_type::eof();
    // A pipe or terminal may give fewer bytes than asked for, so the get area ends after the `n`
    // bytes that came.
    setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
    return traits_type::to_int_type(*gptr());
  }
}

FdOutput::FdOutput(int fd, std::string name) : fd_(fd), name_(std::move(name)), buffer_(kBufferBytes) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

// write() may take only a part: if 4 of 10 bytes go out, the loop goes on with the other 6.
void FdOutput::WriteAll(const char* text, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd_, text, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so EIO stands in for it.
      const int error = n < 0 ? errno : EIO;
      setp(buffer_.data(), buffer_.data() + buffer_.size());  // what could not be written is dropped
      platform::Fail(platform::FailureKind::Output, name_, "cannot be written: " + ErrnoText(error));
    }
    text += n;
    count -= static_cast<std::size_t>(n);
  }
}

int FdOutput::sync() {
  const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
  // Resetting the pointers leaves the bytes in place, so WriteAll can still send them; `pending`
  // has to be counted before. A failure leaves by exception, hence the plain 0 below.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  WriteAll(buffer_.data(), pending);
  return 0;
}

FdOutput::int_type FdOutput::overflow(int_type c) {
  sync();
  // After sync() the buffer is empty, so there is room for `c`. An eof argument asks only for the
  // flush, and not_eof keeps its result from reading as a failure.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize FdOutput::xsputn(const char* text, std::streamsize count) {
  // What fits is at most kBufferBytes long, so the cast to int for pbump loses nothing.
  if (count <= epptr() - pptr()) {
    std::memcpy(pptr(), text, static_cast<std::size_t>(count));
    pbump(static_cast<int>(count));
    return count;
  }
  // The buffered bytes go first to keep the order; the longer text then goes straight to the
  // descriptor.
  sync();
  WriteAll(text, static_cast<std::size_t>(count));
  return count;
}

int OpenScriptFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) platform::Fail(platform::FailureKind::Script, path, "the script cannot be read: " + ErrnoText(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // close() may change errno, so it is saved first.
    const int error = errno;
    ::close(fd);
    platform::Fail(platform::FailureKind::Script, path, "the script cannot be read: " + ErrnoText(error));
  }
  // Opening a folder for reading succeeds; only a later read would fail.
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    platform::Fail(platform::FailureKind::Script, path, "is a folder, not a script");
  }
  return fd;
}

bool LineReader::Next(std::string& line) {
  line.clear();
  int c = in_.sbumpc();
  // Only an end before any character ends the script: "a\nb" gives "a", "b", then false, and an
  // empty line gives true with `line` empty.
  if (c == std::char_traits<char>::eof()) return false;
  ++lineNumber_;
  for (; c != std::char_traits<char>::eof() && c != '\n'; c = in_.sbumpc()) {
    // Tested before the byte is added, so a line of exactly MaxLineBytes passes; its '\n' is not
    // counted.
    if (line.size() == MaxLineBytes) {
      platform::Fail(platform::FailureKind::Script, LineSubject(lineNumber_),
                     "longer than " + std::to_string(MaxLineBytes) + " bytes");
    }
    line.push_back(static_cast<char>(c));
  }
  return true;
}

}  // namespace runner
