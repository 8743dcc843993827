// SPDX-License-Identifier: GPL-2.0-or-later
// The platform::Failure an action raises, for the tests of what fails and why:
//   const auto failure = tests::FailureOf([&] { LoadIt(); });
//   ASSERT_TRUE(failure) << "loaded";
//   EXPECT_EQ(failure->Reason(), "...");
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Failure.h"

namespace tests {

// The failure `action` raises; none when it returns. Any other exception goes on to the test.
inline std::optional<platform::Failure> FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const platform::Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

// The same as the error report words it, "subject: reason"; "" when nothing fails.
inline std::string FailureText(const std::function<void()>& action) {
  const std::optional<platform::Failure> failure = FailureOf(action);
  return failure ? failure->what() : "";
}

}  // namespace tests
