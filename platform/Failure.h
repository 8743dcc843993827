// SPDX-License-Identifier: GPL-2.0-or-later
// The one error report of the whole program.
//
// Every failure inside a service (a data file that is missing or unreadable, a 16-bit overflow in
// the game's arithmetic, no display) is raised as a platform::Failure through Fail(). Nothing below
// main() catches it: the program's entry point catches every exception, turns one that is not a
// Failure (out of memory, say) into one with FailureFrom(), and hands it to ReportFailure(), which
// names the file or operation and the reason on stderr, shows the error report's window where a
// display is up, and gives the exit status to end with.
#pragma once

#include <exception>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>

namespace platform {

enum class FailureKind {
  DataFile,    // a picture or tune that is missing, empty, truncated or not of its format
  Overflow,    // 16-bit checked arithmetic of the game
  Display,     // no display, or the window could not be made
  Script,      // the scripted runner: a malformed script line
  Random,      // the scripted runner: RandomUnit() with no value queued
  Output,      // what a program writes: the runner's trace on standard output, a screenshot file
  Network,     // online play: a port that cannot be had, a host that cannot be found or reached
  Unexpected,  // an exception that is not a Failure reached an entry point: out of memory, a library's error
};

class Failure : public std::runtime_error {
 public:
  Failure(FailureKind kind, std::string subject, std::string reason);
  FailureKind Kind() const { return kind_; }
  const std::string& Subject() const { return subject_; }  // the file or the operation
  const std::string& Reason() const { return reason_; }

 private:
  FailureKind kind_;
  std::string subject_;
  std::string reason_;
};

// Raises the failure. Never returns.
[[noreturn]] void Fail(FailureKind kind, std::string subject, std::string reason);

// The failure an exception stands for, for the entry points' catch-all: a Failure as it is; any
// other exception an Unexpected failure of `operation` ("the game", "start-up") whose reason says
// what it was ("out of memory" for std::bad_alloc).
Failure FailureFrom(const std::exception_ptr& error, const std::string& operation);

// A problem the program goes on after (a settings file that cannot be kept, a tune played
// unrecorded): one line "<program>: <subject>: <reason>" on stderr (the program's name as
// ProgramName() says), or on `to` for code that hands its warnings to its caller, written as
// ReportFailure writes a failure's subject and reason. With no subject the line is
// "<program>: <reason>".
void Warn(const std::string& subject, const std::string& reason);
void Warn(std::ostream& to, const std::string& subject, const std::string& reason);

// Where a display is up the backend installs a sink that shows the message in a window.
using MessageBoxSink = std::function<void(const std::string& title, const std::string& text)>;
void SetMessageBoxSink(MessageBoxSink sink);

// The program's name, which every message on stderr starts with: "tamblix" unless the entry point
// names itself otherwise (the runner is "tamblix-trace").
void SetProgramName(std::string name);
const std::string& ProgramName();

// Writes "<program>: <subject>: <reason>" to stderr (what of them a terminal must not get raw escaped
// as platform/SafeText.h says, here as in Warn and what()), shows the message in the sink's window if a sink
// is set, and returns the exit status (1). Guarded against being re-entered while it runs; never
// throws (a failure of the window itself is only written to stderr).
int ReportFailure(const Failure& failure) noexcept;

}  // namespace platform
