// Bad data and bad scripts, seen from outside: tamblix-trace (the same start-up and handlers as the
// game, on the headless backend) runs as a child process from a temporary folder that holds a copy
// of Data/ with one file damaged. Every case must end with its documented exit status and a
// message on stderr that names the file (or the script line) and the reason: never a signal, a
// sanitizer report or a hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  bool Hung = false;
  bool Signalled = false;
  int Signal = 0;
  int Status = -1;
  std::string Out;
  std::string Err;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs `program` with `args` in `workDir`, stdin from /dev/null, stdout and stderr into files of
// workDir. A child that has not ended after a minute is killed and counted as hung.
Outcome RunProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& workDir,
                   const std::vector<const char*>& unsetEnvironment = {}) {
  const fs::path outPath = workDir / "stdout.txt";
  const fs::path errPath = workDir / "stderr.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(workDir.c_str()) != 0) ::_exit(126);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    for (const char* name : unsetEnvironment) ::unsetenv(name);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }

  Outcome outcome;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      outcome.Hung = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!outcome.Hung) {
    outcome.Signalled = WIFSIGNALED(status);
    outcome.Signal = outcome.Signalled ? WTERMSIG(status) : 0;
    outcome.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  outcome.Out = ReadText(outPath);
  outcome.Err = ReadText(errPath);
  return outcome;
}

// The child ended by itself with `status`, and no sanitizer spoke up (AddressSanitizer also ends
// with status 1, so its report must be looked for).
void ExpectCleanEnd(const Outcome& outcome, int status) {
  ASSERT_FALSE(outcome.Hung) << "no end within a minute\nstderr:\n" << outcome.Err;
  ASSERT_FALSE(outcome.Signalled) << "killed by signal " << outcome.Signal << " (" << strsignal(outcome.Signal)
                                  << ")\nstderr:\n"
                                  << outcome.Err;
  EXPECT_EQ(outcome.Status, status) << "stderr:\n" << outcome.Err;
  EXPECT_EQ(outcome.Err.find("Sanitizer"), std::string::npos) << outcome.Err;
  EXPECT_EQ(outcome.Err.find("runtime error"), std::string::npos) << outcome.Err;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A temporary folder of the test's own, with Data/ in it: a copy to damage, or a link to the real
// one.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tamblix-faults-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    dir_ = pattern;
  }
  void TearDown() override {
    if (dir_.empty()) return;
    std::error_code ignored;
    fs::permissions(Data(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }

  fs::path Data() const { return dir_ / "Data"; }
  void CopyData() { fs::copy(TAMBLIX_DATA_DIR, Data(), fs::copy_options::recursive); }
  void LinkData() { fs::create_directory_symlink(TAMBLIX_DATA_DIR, Data()); }

  Outcome RunTrace(const std::string& script) {
    const fs::path file = dir_ / "script.trace";
    WriteBytes(file, script);
    return RunProgram(TAMBLIX_TRACE_BINARY, {file.string()}, dir_);
  }

  fs::path dir_;
};

// ---------------------------------------------------------------------------------------------
// A damaged data file, at start-up or when play first opens it.

enum class Harm {
  Missing,
  Empty,
  Truncated,
  CorruptHeader,
  FrameSizeBehindBadSegment,
  HugeRunLengthHeader,
  MaskOfOtherSize,
  Directory,
};

struct DataFault {
  const char* Name;
  const char* File;  // in Data/
  Harm Damage;
  const char* Script;  // what reaches the file; empty for start-up
  const char* Reason;  // what the message must say of it
};

// Header damage that no decoder can get past: a bitmap's info header of size 0; a JPEG whose
// first quantisation table claims to run on far past the end of the file.
void CorruptHeader(const fs::path& file) {
  std::string bytes = ReadText(file);
  ASSERT_GT(bytes.size(), 64u);
  if (bytes[0] == 'B' && bytes[1] == 'M') {
    std::memset(bytes.data() + 14, 0, 4);
  } else {
    const std::size_t table = bytes.find("\xFF\xDB");
    ASSERT_NE(table, std::string::npos) << file << " has no quantisation table";
    bytes[table + 2] = '\xFF';
    bytes[table + 3] = '\xFF';
  }
  WriteBytes(file, bytes);
}

// A JPEG whose first segment claims a length of 1 and whose frame header gives a width of 0: the
// decoder skips over the bad segment to the next marker, so the size check must too.
void HideFrameSizeBehindBadSegment(const fs::path& file) {
  std::string bytes = ReadText(file);
  ASSERT_EQ(bytes.substr(0, 4), "\xFF\xD8\xFF\xE0") << file << " does not start with SOI and APP0";
  bytes[4] = '\0';
  bytes[5] = '\1';
  const std::size_t frame = bytes.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos) << file << " has no baseline frame header";
  bytes[frame + 7] = '\0';
  bytes[frame + 8] = '\0';
  WriteBytes(file, bytes);
}

// A run-length coded bitmap of about a kilobyte whose header claims 16384 x 16384 pixels: gigabytes
// once decoded.
std::string HugeRunLengthBitmap() {
  std::string b = "BM";
  const unsigned palette = 256 * 4, offset = 14 + 40 + palette;
  // File size, reserved, pixel offset; info header size, width, height, planes 1 and 8 bits,
  // run-length coding, image size, resolution, colours used and important.
  for (unsigned v : {offset + 2, 0u, offset, 40u, 16384u, 16384u, 0x00080001u, 1u, 0u, 0u, 0u, 256u, 0u}) {
    for (int byte = 0; byte < 4; ++byte) b += static_cast<char>((v >> (8 * byte)) & 0xFF);
  }
  b.append(palette, '\0');
  b += std::string("\0\1", 2);  // the end of the bitmap, at once
  return b;
}

void Damage(const fs::path& data, const std::string& name, Harm harm) {
  const fs::path file = data / name;
  if (!fs::exists(file)) {
    // A spelling the game opens in play only ("Menu.jpg" after Escape, where start-up opens
    // "menu.jpg"): an exact match wins over a match ignoring case, so a damaged copy under this
    // spelling is what play opens, while start-up still finds the intact file.
    for (const auto& entry : fs::directory_iterator(data)) {
      if (SameIgnoringCase(entry.path().filename().string(), name)) fs::copy_file(entry.path(), file);
    }
  }
  switch (harm) {
    case Harm::Missing:
      fs::remove(file);
      break;
    case Harm::Empty:
      fs::resize_file(file, 0);
      break;
    case Harm::Truncated:
      fs::resize_file(file, fs::file_size(file) / 2);
      break;
    case Harm::CorruptHeader:
      CorruptHeader(file);
      break;
    case Harm::FrameSizeBehindBadSegment:
      HideFrameSizeBehindBadSegment(file);
      break;
    case Harm::HugeRunLengthHeader:
      WriteBytes(file, HugeRunLengthBitmap());
      break;
    case Harm::MaskOfOtherSize:  // a well-formed picture, only not of its frame's size
      fs::copy_file(data / "Net.bmp", file, fs::copy_options::overwrite_existing);
      break;
    case Harm::Directory:
      fs::remove(file);
      fs::create_directory(file);
      break;
  }
}

// Two players (no computer drawing random values), the first tick's extra ResetRally played out.
#define TWO_PLAYER_MATCH "random 0.25 0.25 0.25 0.25\nclick 1\ntick\n"
// The bomb, clear of both players, falls to the floor for its third hit of the rally: the
// explosion takes a player's last life, and the first play tick after the explosion phase opens
// the winner dialog with its picture.
#define LAST_LIFE(who, bombX) "set " who ".Lives 1\nset Bomb.X " bombX "\nset Bomb.Bounces 2\ntick 30\n"
// Both players on the left, each down to his last life: one explosion between them is a draw.
#define BOTH_ON_THE_LEFT "set LeftPlayer.X 50\nset RightPlayer.X 265\nset RightPlayer.Lives 1\n"

const DataFault kDataFaults[] = {
    // Start-up: the net, the sprite sets in the order they are loaded, the menu picture.
    {"NetMissing", "Net.bmp", Harm::Missing, "", "file not found"},
    {"NetIsDirectory", "Net.bmp", Harm::Directory, "", "cannot be read: Is a directory"},
    {"FirstFrameEmpty", "Char20000T.bmp", Harm::Empty, "", "file is empty"},
    {"FrameTruncated", "bomb0004T.bmp", Harm::Truncated, "", "truncated BMP"},
    {"MaskHeaderCorrupt", "exp0006M.bmp", Harm::CorruptHeader, "", "not a BMP picture"},
    {"FrameHugeHeader", "Char20003T.bmp", Harm::HugeRunLengthHeader, "", "more than 16777216 pixels"},
    {"MaskOfOtherSize", "Char10003M.bmp", Harm::MaskOfOtherSize, "", "frame picture"},
    {"MenuMissing", "menu.jpg", Harm::Missing, "", "file not found"},
    {"MenuTruncated", "menu.jpg", Harm::Truncated, "", "truncated JPEG"},
    {"MenuHeaderCorrupt", "menu.jpg", Harm::CorruptHeader, "", "corrupt JPEG"},
    {"MenuFrameSizeBehindBadSegment", "menu.jpg", Harm::FrameSizeBehindBadSegment, "", "picture size 0 x 480"},
    // Play: the match background, the menu picture again after Escape, the winner pictures.
    {"MatchBackgroundMissing", "Fback.jpg", Harm::Missing, "random 0.25\nclick 0\n", "file not found"},
    {"MatchBackgroundHeaderCorrupt", "Fback.jpg", Harm::CorruptHeader, "random 0.25\nclick 1\n", "corrupt JPEG"},
    {"MenuAfterEscapeTruncated", "Menu.jpg", Harm::Truncated, "random 0.25 0.25\nclick 0\ntick 3\nkeydown 27\n",
     "truncated JPEG"},
    {"LeftWinsPictureMissing", "Ewin.jpg", Harm::Missing, TWO_PLAYER_MATCH LAST_LIFE("RightPlayer", "400"),
     "file not found"},
    {"RightWinsPictureEmpty", "Gwin.jpg", Harm::Empty, TWO_PLAYER_MATCH LAST_LIFE("LeftPlayer", "200"),
     "file is empty"},
    {"DrawPictureIsDirectory", "Nwin.jpg", Harm::Directory,
     TWO_PLAYER_MATCH BOTH_ON_THE_LEFT LAST_LIFE("LeftPlayer", "157"), "Is a directory"},
};

void PrintTo(const DataFault& fault, std::ostream* out) { *out << fault.Name; }

class DataFaults : public TempFolder, public ::testing::WithParamInterface<DataFault> {};

TEST_P(DataFaults, EndWithStatus1NamingTheFileAndTheReason) {
  const DataFault& fault = GetParam();
  CopyData();
  Damage(Data(), fault.File, fault.Damage);
  if (HasFatalFailure()) return;
  const Outcome outcome = RunTrace(fault.Script);
  ExpectCleanEnd(outcome, 1);
  EXPECT_NE(outcome.Err.find("Data/" + std::string(fault.File) + ": "), std::string::npos) << outcome.Err;
  EXPECT_NE(outcome.Err.find(fault.Reason), std::string::npos) << outcome.Err;
}

INSTANTIATE_TEST_SUITE_P(Faults, DataFaults, ::testing::ValuesIn(kDataFaults),
                         [](const auto& info) { return std::string(info.param.Name); });

// The folder itself: a plain file where Data/ should be, and a folder that cannot be read.
using DataFolderFaults = TempFolder;

TEST_F(DataFolderFaults, FileInPlaceOfTheFolder) {
  WriteBytes(Data(), "not a folder\n");
  const Outcome outcome = RunTrace("");
  ExpectCleanEnd(outcome, 1);
  EXPECT_NE(outcome.Err.find("Data/Net.bmp: file not found"), std::string::npos) << outcome.Err;
}

TEST_F(DataFolderFaults, UnreadableFolder) {
  CopyData();
  fs::permissions(Data(), fs::perms::none);
  if (::access(Data().c_str(), R_OK | X_OK) == 0) GTEST_SKIP() << "this user reads the folder whatever its mode";
  const Outcome outcome = RunTrace("");
  ExpectCleanEnd(outcome, 1);
  EXPECT_NE(outcome.Err.find("Data/Net.bmp: cannot be read: Permission denied"), std::string::npos) << outcome.Err;
}

// ---------------------------------------------------------------------------------------------
// Bad scripts and what the game cannot hold, on the intact data.

struct ScriptFault {
  const char* Name;
  const char* Script;
  int Status;
  const char* Subject;  // what the message names
  const char* Reason;
};

const ScriptFault kScriptFaults[] = {
    {"UnknownCommand", "random 0.5\njump 3\n", 2, "script line 2", "unknown command 'jump'"},
    {"ValueOutOfItsType", "# a comment\n\nset Bomb.X 40000\n", 2, "script line 3", "out of range"},
    {"RandomValueOfOne", "random 0.5 1.0\n", 2, "script line 1", "not in [0, 1)"},
    {"NoRandomValueQueued", "click 0\n", 3, "RandomUnit", "random"},
    {"BombMovedPastTheRightEnd", TWO_PLAYER_MATCH "set Bomb.X 32767\nset Bomb.VX 100\ntick\n", 4,
     "rounding to a 16-bit position", "outside the 16-bit range"},
    {"BombMovedPastTheTop", TWO_PLAYER_MATCH "set Bomb.Y -32700\nset Bomb.VY -100\ntick\n", 4,
     "rounding to a 16-bit position", "outside the 16-bit range"},
};

void PrintTo(const ScriptFault& fault, std::ostream* out) { *out << fault.Name; }

class ScriptFaults : public TempFolder, public ::testing::WithParamInterface<ScriptFault> {};

TEST_P(ScriptFaults, EndWithTheirStatusNamingTheCause) {
  const ScriptFault& fault = GetParam();
  LinkData();
  const Outcome outcome = RunTrace(fault.Script);
  ExpectCleanEnd(outcome, fault.Status);
  EXPECT_NE(outcome.Err.find(fault.Subject), std::string::npos) << outcome.Err;
  EXPECT_NE(outcome.Err.find(fault.Reason), std::string::npos) << outcome.Err;
}

INSTANTIATE_TEST_SUITE_P(Faults, ScriptFaults, ::testing::ValuesIn(kScriptFaults),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------
// The real game with no display to open its window on.

using GameFaults = TempFolder;

TEST_F(GameFaults, NoDisplayIsSaidAndEndsWithStatus1) {
  LinkData();
  const Outcome outcome = RunProgram(TAMBLIX_GAME_BINARY, {}, dir_, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  ExpectCleanEnd(outcome, 1);
  EXPECT_NE(outcome.Err.find("no display"), std::string::npos) << outcome.Err;
}

}  // namespace
