// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/Failure.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <ostream>
#include <typeinfo>
#include <utility>

#include "platform/SafeText.h"

namespace platform {

namespace {

MessageBoxSink& Sink() {
  static MessageBoxSink sink;
  return sink;
}

std::string& Name() {
  static std::string name = "tamblix";
  return name;
}

bool reporting = false;  // set while ReportFailure runs

// Subjects and reasons name files and quote what they hold: whatever of that a terminal must not
// get raw is escaped here, once for every message.
std::string ReportText(const std::string& subject, const std::string& reason) {
  return EscapedForTerminal(subject.empty() ? reason : subject + ": " + reason);
}

// A type as it is written in code ("std::length_error").
std::string TypeName(const std::type_info* type) {
  int status = 0;
  const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                    std::free);
  return status == 0 && name ? name.get() : type->name();
}

}  // namespace

Failure::Failure(FailureKind kind, std::string subject, std::string reason)
    : std::runtime_error(ReportText(subject, reason)),
      kind_(kind),
      subject_(std::move(subject)),
      reason_(std::move(reason)) {}

void Fail(FailureKind kind, std::string subject, std::string reason) {
  throw Failure(kind, std::move(subject), std::move(reason));
}

Failure FailureFrom(const std::exception_ptr& error, const std::string& operation) {
  if (!error) return Failure(FailureKind::Unexpected, operation, "unexpected error");
  try {
    std::rethrow_exception(error);
  } catch (const Failure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return Failure(FailureKind::Unexpected, operation, "out of memory");
  } catch (const std::exception& exception) {
    return Failure(FailureKind::Unexpected, operation,
                   "unexpected error: " + TypeName(&typeid(exception)) + ": " + exception.what());
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return Failure(FailureKind::Unexpected, operation,
                   "unexpected error: an exception of " +
                       (type != nullptr ? "type " + TypeName(type) : std::string("an unknown type")));
  }
}

void Warn(const std::string& subject, const std::string& reason) {
  const std::string line = Name() + ": " + ReportText(subject, reason) + "\n";
  std::fputs(line.c_str(), stderr);
}

void Warn(std::ostream& to, const std::string& subject, const std::string& reason) {
  to << Name() << ": " << ReportText(subject, reason) << "\n";
}

void SetMessageBoxSink(MessageBoxSink sink) { Sink() = std::move(sink); }

void SetProgramName(std::string name) { Name() = std::move(name); }

const std::string& ProgramName() { return Name(); }

int ReportFailure(const Failure& failure) noexcept {
  try {
    const std::string text = ReportText(failure.Subject(), failure.Reason());
    std::fprintf(stderr, "%s: %s\n", Name().c_str(), text.c_str());
    std::fflush(stderr);

    // A failure raised while the report's window is up (the window itself could not be shown, say)
    // is only written to stderr: the report never recurses into itself.
    if (reporting || !Sink()) return 1;
    reporting = true;
    try {
      Sink()("Tamblix", text);
    } catch (...) {
      const Failure inner = FailureFrom(std::current_exception(), "the error report's window");
      std::fprintf(stderr, "%s: %s\n", Name().c_str(), ReportText(inner.Subject(), inner.Reason()).c_str());
    }
    reporting = false;
  } catch (...) {  // no memory even for the text
    std::fprintf(stderr, "%s: out of memory while reporting a failure\n", Name().c_str());
    reporting = false;
  }
  return 1;
}

}  // namespace platform
