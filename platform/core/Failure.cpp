#include "platform/Failure.h"

#include <cstdio>
#include <utility>

namespace platform {

namespace {

MessageBoxSink& Sink() {
  static MessageBoxSink sink;
  return sink;
}

bool reporting = false;  // set while ReportFailure runs

std::string ReportText(const std::string& subject, const std::string& reason) {
  if (subject.empty()) return reason;
  return subject + ": " + reason;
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

void SetMessageBoxSink(MessageBoxSink sink) { Sink() = std::move(sink); }

int ReportFailure(const Failure& failure) {
  const std::string text = ReportText(failure.Subject(), failure.Reason());
  std::fprintf(stderr, "tamblix: %s\n", text.c_str());
  std::fflush(stderr);

  // A failure raised while the message box is up (the box itself could not be shown, say) is
  // only written to stderr: the report never recurses into itself.
  if (reporting) return 1;
  reporting = true;
  if (Sink()) {
    try {
      Sink()("Tamblix", text);
    } catch (const Failure& inner) {
      std::fprintf(stderr, "tamblix: %s\n", ReportText(inner.Subject(), inner.Reason()).c_str());
    } catch (const std::exception& inner) {
      std::fprintf(stderr, "tamblix: the message box failed: %s\n", inner.what());
    }
  }
  reporting = false;
  return 1;
}

}  // namespace platform
