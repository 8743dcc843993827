// SPDX-License-Identifier: GPL-2.0-or-later
// The user's folders on POSIX, after the XDG base directory rules: the variable when it is an
// absolute path, else the folder under $HOME, else none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/UserFolders.h"

namespace {

// Sets (or, for nullopt, unsets) an environment variable while it lives, and puts it back.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before;
    Set(value);
  }
  ~EnvironmentVariable() { Set(before_); }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  void Set(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> before_;
};

TEST(UserFolders, TheVariableWhenAbsoluteElseUnderHomeElseNone) {
  struct Case {
    const char* what;
    std::optional<std::string> home, config, data;
    std::string settingsFolder, dataFolder;
  } cases[] = {
      {"both variables set", "/home/ann", "/cfg", "/share", "/cfg", "/share"},
      {"unset: under the home folder", "/home/ann", std::nullopt, std::nullopt, "/home/ann/.config",
       "/home/ann/.local/share"},
      {"empty or relative: under the home folder", "/home/ann", "", "rel/data", "/home/ann/.config",
       "/home/ann/.local/share"},
      {"no home folder: only the variables", std::nullopt, "/cfg", std::nullopt, "/cfg", ""},
      {"a relative home folder is none", "home/ann", std::nullopt, std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    const EnvironmentVariable home("HOME", c.home), config("XDG_CONFIG_HOME", c.config), data("XDG_DATA_HOME", c.data);
    EXPECT_EQ(platform::UserSettingsFolder(), c.settingsFolder) << c.what;
    EXPECT_EQ(platform::UserDataFolder(), c.dataFolder) << c.what;
  }
}

}  // namespace
