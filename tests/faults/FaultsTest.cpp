// SPDX-License-Identifier: GPL-2.0-or-later
// Bad data and bad scripts, seen from outside: tamblix-trace (the same start-up and handlers as the
// game, on the headless backend) runs as a child process from a temporary folder that holds a copy
// of Data/ with one file damaged. Every case must end with its documented exit status and a
// message on stderr that names the file (or the script line) and the reason: never a signal, a
// sanitizer report or a hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/ReadFile.h"
#include "tests/SafeText.h"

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

using tests::ReadText;

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Where the child's standard input and output come from, and how long it may run.
struct Streams {
  const char* Input = "/dev/null";  // a path to open, or nullptr: left closed
  const char* Output = "";          // "": stdout.txt of the work folder; a path; nullptr: left closed
  std::chrono::seconds Limit{60};
};

// Runs `program` with `args` in `workDir`, stdin and stdout as `streams` say, stderr into a file
// of workDir. A child that has not ended within the limit is killed and counted as hung.
Outcome RunProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& workDir,
                   const std::vector<const char*>& unsetEnvironment = {}, const Streams& streams = {}) {
  const fs::path outPath = workDir / "stdout.txt";
  const fs::path errPath = workDir / "stderr.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(workDir.c_str()) != 0) ::_exit(126);
    // Each stream opened and moved into place before any is closed, so that none takes the
    // number of one meant to stay closed.
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = streams.Input != nullptr ? ::open(streams.Input, O_RDONLY) : -1;
    const int out = streams.Output == nullptr ? -1
                    : *streams.Output == '\0' ? ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                                              : ::open(streams.Output, O_WRONLY);
    if (err < 0 || (in < 0 && streams.Input != nullptr) || (out < 0 && streams.Output != nullptr)) ::_exit(126);
    ::dup2(err, 2);
    if (in >= 0) ::dup2(in, 0);
    if (out >= 0) ::dup2(out, 1);
    if (in < 0) ::close(0);
    if (out < 0) ::close(1);
    for (int fd = 3; fd < 64; ++fd) ::close(fd);
    for (const char* name : unsetEnvironment) ::unsetenv(name);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }

  Outcome outcome;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + streams.Limit;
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
  if (streams.Output != nullptr && *streams.Output == '\0') outcome.Out = ReadText(outPath);
  outcome.Err = ReadText(errPath);
  return outcome;
}

// The child ended by itself with `status`, and no sanitizer spoke up (AddressSanitizer also ends
// with status 1, so its report must be looked for).
void ExpectCleanEnd(const Outcome& outcome, int status) {
  ASSERT_FALSE(outcome.Hung) << "no end within its time\nstderr:\n" << outcome.Err;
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
  // Data/ as messages name it: whole, whatever folder the run was started in.
  std::string WholeData() const { return (fs::canonical(dir_) / "Data").string(); }
  void CopyData() { fs::copy(TAMBLIX_DATA_DIR, Data(), fs::copy_options::recursive); }
  void LinkData() { fs::create_directory_symlink(TAMBLIX_DATA_DIR, Data()); }

  Outcome RunTrace(const std::string& script, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const fs::path file = dir_ / "script.trace";
    WriteBytes(file, script);
    Streams streams;
    streams.Limit = limit;
    return RunProgram(TAMBLIX_TRACE_BINARY, {file.string()}, dir_, {}, streams);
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
    case Harm::Missing: fs::remove(file); break;
    case Harm::Empty: fs::resize_file(file, 0); break;
    case Harm::Truncated: fs::resize_file(file, fs::file_size(file) / 2); break;
    case Harm::CorruptHeader: CorruptHeader(file); break;
    case Harm::FrameSizeBehindBadSegment: HideFrameSizeBehindBadSegment(file); break;
    case Harm::HugeRunLengthHeader: WriteBytes(file, HugeRunLengthBitmap()); break;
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
    {"NetIsDirectory", "Net.bmp", Harm::Directory, "", "is a folder, not a file"},
    {"FirstFrameEmpty", "Char20000T.bmp", Harm::Empty, "", "file is empty"},
    {"FrameTruncated", "bomb0004T.bmp", Harm::Truncated, "", "truncated BMP"},
    {"MaskHeaderCorrupt", "exp0006M.bmp", Harm::CorruptHeader, "", "not a BMP picture"},
    {"FrameHugeHeader", "Char20003T.bmp", Harm::HugeRunLengthHeader, "", "16384 x 16384 is larger than the 640 x 480"},
    {"MaskOfOtherSize", "Char10003M.bmp", Harm::MaskOfOtherSize, "", "frame picture"},
    {"MenuMissing", "menu.jpg", Harm::Missing, "", "file not found"},
    {"MenuTruncated", "menu.jpg", Harm::Truncated, "", "truncated JPEG"},
    {"MenuHeaderCorrupt", "menu.jpg", Harm::CorruptHeader, "", "corrupt JPEG"},
    {"MenuFrameSizeBehindBadSegment", "menu.jpg", Harm::FrameSizeBehindBadSegment, "", "corrupt JPEG"},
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
     TWO_PLAYER_MATCH BOTH_ON_THE_LEFT LAST_LIFE("LeftPlayer", "157"), "is a folder, not a file"},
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
  EXPECT_NE(outcome.Err.find("tamblix-trace: " + WholeData() + ": not a folder"), std::string::npos) << outcome.Err;
}

// With no Data/ in the current folder the runner plays the game's own, so a copy of it stands in a
// folder of its own here, where neither it nor its share folder holds one.
TEST_F(DataFolderFaults, NoFolderIsNamedAsTheFolder) {
  fs::create_directory(dir_ / "bin");
  fs::copy_file(TAMBLIX_TRACE_BINARY, dir_ / "bin" / "tamblix-trace");
  WriteBytes(dir_ / "script.trace", "");
  const Outcome outcome = RunProgram((dir_ / "bin" / "tamblix-trace").string(), {"script.trace"}, dir_);
  ExpectCleanEnd(outcome, 1);
  EXPECT_NE(outcome.Err.find("tamblix-trace: " + WholeData() + ": folder not found, nor " +
                             (fs::canonical(dir_) / "share" / "tamblix" / "Data").string() +
                             " of the installed game: run tamblix-trace from the folder that holds the game's Data/\n"),
            std::string::npos)
      << outcome.Err;
}

TEST_F(DataFolderFaults, UnreadableFolder) {
  CopyData();
  fs::permissions(Data(), fs::perms::none);
  if (::access(Data().c_str(), R_OK | X_OK) == 0) GTEST_SKIP() << "this user reads the folder whatever its mode";
  const Outcome outcome = RunTrace("");
  ExpectCleanEnd(outcome, 1);
  EXPECT_NE(outcome.Err.find("Data: folder cannot be read: Permission denied"), std::string::npos) << outcome.Err;
}

// ---------------------------------------------------------------------------------------------
// Hostile data: files that are not files, files that never end or claim to be huge, pictures whose
// inner fields contradict each other, valid pictures far larger than the game can show. Each ends
// within seconds, naming the file read and the reason.

void PutU32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

void MakeFifo(const fs::path& file) {
  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0) << std::strerror(errno);
}

void MakeSocket(const fs::path& file) {
  fs::remove(file);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(file.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, file.c_str());  // NOLINT: length checked above
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ::close(fd);  // the socket file stays
}

void LinkTo(const fs::path& file, const char* target) {
  fs::remove(file);
  fs::create_symlink(target, file);
}

void Sparse(const fs::path& file, std::uintmax_t size) {
  fs::resize_file(file, size);  // the bytes already there, then a hole
}

// A JPEG cut in the middle of its scan, with its end-of-image marker put back.
void CutJpegKeepingEnd(const fs::path& file) {
  std::string b = ReadText(file);
  b.resize(b.size() / 2);
  b += "\xFF\xD9";
  WriteBytes(file, b);
}

// Scan data with markers in it that do not belong there: restart markers in a picture without
// restart intervals.
void DamageJpegScan(const fs::path& file) {
  std::string b = ReadText(file);
  const std::size_t scan = b.find("\xFF\xDA");
  ASSERT_NE(scan, std::string::npos);
  for (std::size_t i = 0; i < 16; ++i) {
    b[(scan + b.size()) / 2 + 2 * i] = '\xFF';
    b[(scan + b.size()) / 2 + 2 * i + 1] = static_cast<char>(0xD0 + i % 8);
  }
  WriteBytes(file, b);
}

void BmpField(const fs::path& file, std::size_t at, std::uint32_t value) {
  std::string b = ReadText(file);
  PutU32(b, at, value);
  WriteBytes(file, b);
}

// A valid 1-bit bitmap of 4096 x 4096 (2 MB): the game could never show it.
void Absurd(const fs::path& file) {
  const std::uint32_t side = 4096, stride = side / 8, offset = 14 + 40 + 8;
  std::string b(offset + std::size_t{stride} * side, '\0');
  b[0] = 'B', b[1] = 'M';
  PutU32(b, 2, static_cast<std::uint32_t>(b.size()));
  PutU32(b, 10, offset);
  PutU32(b, 14, 40);
  PutU32(b, 18, side);
  PutU32(b, 22, side);
  PutU32(b, 26, 0x00010001u);  // one plane, 1 bit a pixel
  PutU32(b, 46, 2);            // two colours
  PutU32(b, 58, 0x00FFFFFFu);  // black and white
  WriteBytes(file, b);
}

struct HostileData {
  const char* Name;
  const char* File;  // in Data/
  void (*Spoil)(const fs::path& file);
  const char* Script;  // what reaches the file; empty for start-up
  const char* Reason;
};

#define ESCAPE_TO_THE_MENU "random 0.25 0.25\nclick 0\ntick 3\nkeydown 27\n"

const HostileData kHostileData[] = {
    {"NetIsANamedPipe", "Net.bmp", MakeFifo, "", "is a named pipe, not a file"},
    {"MatchBackgroundIsANamedPipe", "Fback.jpg", MakeFifo, "random 0.25\nclick 0\n", "is a named pipe, not a file"},
    {"MenuIsASocket", "menu.jpg", MakeSocket, "", "is a socket, not a file"},
    {"FrameIsADevice", "Char10000T.bmp", [](const fs::path& f) { LinkTo(f, "/dev/zero"); }, "",
     "is a device, not a file"},
    {"MaskIsALinkLoop", "Char10001M.bmp", [](const fs::path& f) { LinkTo(f, "Char10001M.bmp"); }, "",
     "Too many levels of symbolic links"},
    {"NetOf20GB", "Net.bmp", [](const fs::path& f) { Sparse(f, std::uintmax_t{20} << 30); }, "",
     "is 21474836480 bytes, more than the 16777216"},
    {"WinnerPictureOf100GB", "Ewin.jpg", [](const fs::path& f) { Sparse(f, std::uintmax_t{100} << 30); },
     TWO_PLAYER_MATCH LAST_LIFE("RightPlayer", "400"), "is 107374182400 bytes"},
    {"MenuCutWithItsEndMarkerBack", "menu.jpg", CutJpegKeepingEnd, "", "corrupt JPEG"},
    {"MatchBackgroundScanDamaged", "Fback.jpg", DamageJpegScan, "random 0.25\nclick 1\n", "corrupt JPEG"},
    {"PixelsStartInsideTheHeader", "bomb0002T.bmp", [](const fs::path& f) { BmpField(f, 10, 20); }, "",
     "pixel data at byte 20 starts inside the headers"},
    {"EightBitsWithoutAPalette", "exp0003M.bmp", [](const fs::path& f) { BmpField(f, 28, 8); }, "",
     "no room for its palette"},
    {"UnknownCompression", "Char20001T.bmp", [](const fs::path& f) { BmpField(f, 30, 7); }, "",
     "unknown compression 7"},
    {"FrameOf4096By4096", "Char20000T.bmp", Absurd, "", "4096 x 4096 is larger than the 640 x 480"},
};

void PrintTo(const HostileData& fault, std::ostream* out) { *out << fault.Name; }

class HostileDataFolders : public TempFolder, public ::testing::WithParamInterface<HostileData> {};

TEST_P(HostileDataFolders, EndWithinSecondsNamingTheFileAndTheReason) {
  const HostileData& fault = GetParam();
  CopyData();
  fault.Spoil(Data() / fault.File);
  if (HasFatalFailure()) return;
  const Outcome outcome = RunTrace(fault.Script, std::chrono::seconds(10));
  ExpectCleanEnd(outcome, 1);
  EXPECT_NE(outcome.Err.find("tamblix-trace: " + WholeData() + "/" + fault.File + ": "), std::string::npos)
      << outcome.Err;
  EXPECT_NE(outcome.Err.find(fault.Reason), std::string::npos) << outcome.Err;
}

INSTANTIATE_TEST_SUITE_P(Faults, HostileDataFolders, ::testing::ValuesIn(kHostileData),
                         [](const auto& info) { return std::string(info.param.Name); });

// Two names that differ only in case: the exact one is read; with no exact one the first in byte
// order ("MENU.JPG" before "menu.jpg"), and a failure names the file that was read.
TEST_F(HostileDataFolders, TheFileNamedIsTheFileRead) {
  CopyData();
  WriteBytes(Data() / "NET.BMP", "broken");
  WriteBytes(Data() / "MENU.JPG", "broken");
  const Outcome outcome = RunTrace(ESCAPE_TO_THE_MENU);
  ExpectCleanEnd(outcome, 1);  // "Net.bmp" and "menu.jpg" at start-up, as asked; "Menu.jpg" after Escape
  EXPECT_NE(outcome.Err.find("tamblix-trace: " + WholeData() + "/MENU.JPG: not a JPEG picture"), std::string::npos)
      << outcome.Err;
}

// Bytes after a JPEG's end-of-image marker are not part of the picture: it is whole and shown.
TEST_F(HostileDataFolders, BytesAfterTheEndOfAJpegAreLeftAlone) {
  CopyData();
  std::string menu = ReadText(Data() / "menu.jpg");
  WriteBytes(Data() / "menu.jpg", menu + "trailing bytes of some tool");
  const Outcome outcome = RunTrace("ui\n", std::chrono::seconds(10));
  ExpectCleanEnd(outcome, 0);
  EXPECT_NE(outcome.Out.find("background menu.jpg"), std::string::npos) << outcome.Out;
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
// The runner's own streams: a script that cannot be read or never ends, a trace that cannot be
// written, messages that could flood or garble the terminal.

struct StreamFault {
  const char* Name;
  const char* Input;     // standard input: a path, or nullptr for closed
  const char* Output;    // standard output: "" a file, a path, or nullptr for closed
  const char* Argument;  // the script argument: nullptr for none, "@" for a file holding Script
  const char* Script;
  int Status;
  const char* Subject;
  const char* Reason;
};

const StreamFault kStreamFaults[] = {
    {"LineWithoutEnd", "/dev/zero", "", nullptr, "", 2, "script line 1", "longer than 65536 bytes"},
    {"StandardInputClosed", nullptr, "", nullptr, "", 2, "standard input", "is closed"},
    {"StandardInputClosedScriptGiven", nullptr, "", "@", "tick\n", 0, "", ""},
    {"OutputFull", "/dev/null", "/dev/full", "@", "tick 3\n", 5, "standard output",
     "cannot be written: No space left on device"},
    {"OutputClosed", "/dev/null", nullptr, "@", "tick\n", 5, "standard output", "is closed"},
    {"HelpToAFullDevice", "/dev/null", "/dev/full", "--help", "", 5, "standard output",
     "cannot be written: No space left on device"},
    {"ScriptIsAFolder", "/dev/null", "", ".", "", 2, ".: ", "is a folder, not a script"},
    {"ScriptMissing", "/dev/null", "", "nothing.trace", "", 2, "nothing.trace", "cannot be read: No such file"},
};

void PrintTo(const StreamFault& fault, std::ostream* out) { *out << fault.Name; }

class StreamFaults : public TempFolder, public ::testing::WithParamInterface<StreamFault> {};

TEST_P(StreamFaults, EndWithTheirStatusNamingTheStream) {
  const StreamFault& fault = GetParam();
  LinkData();
  std::vector<std::string> args;
  if (fault.Argument != nullptr && std::string(fault.Argument) == "@") {
    WriteBytes(dir_ / "script.trace", fault.Script);
    args.push_back((dir_ / "script.trace").string());
  } else if (fault.Argument != nullptr) {
    args.push_back(fault.Argument);
  }
  Streams streams;
  streams.Input = fault.Input;
  streams.Output = fault.Output;
  streams.Limit = std::chrono::seconds(10);
  const Outcome outcome = RunProgram(TAMBLIX_TRACE_BINARY, args, dir_, {}, streams);
  ExpectCleanEnd(outcome, fault.Status);
  EXPECT_NE(outcome.Err.find(fault.Subject), std::string::npos) << outcome.Err;
  EXPECT_NE(outcome.Err.find(fault.Reason), std::string::npos) << outcome.Err;
  if (fault.Status == 0) {
    EXPECT_EQ(outcome.Err, "");
    EXPECT_EQ(outcome.Out.substr(0, 17), "music Menu.mid\nba") << outcome.Out;  // the trace, not a font's bytes
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, StreamFaults, ::testing::ValuesIn(kStreamFaults),
                         [](const auto& info) { return std::string(info.param.Name); });

using ScriptMessages = TempFolder;

// A bad word is quoted short and escaped: a long one cut with its length said, control bytes and
// invalid UTF-8 written as \xNN, so a script can neither flood nor drive the terminal.
TEST_F(ScriptMessages, QuoteAShortEscapedExcerpt) {
  LinkData();
  struct Case {
    std::string Script, Shown;
  } cases[] = {
      {"jump" + std::string(60000, 'x') + "\n", "'jump" + std::string(36, 'x') + "'... (60004 bytes)"},
      {"tick 1\njump\x1B[2J\x07\xFF\xFE\n", "script line 2: unknown command 'jump\\x1B[2J\\x07\\xFF\\xFE'"},
      {"set Bomb.X \xD0\x9F\xE2\x80\xAE"
       "1\n",
       "'\xD0\x9F\\u{202E}1'"},  // Cyrillic kept; a text-reversing mark not
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunTrace(c.Script, std::chrono::seconds(10));
    ExpectCleanEnd(outcome, 2);
    EXPECT_NE(outcome.Err.find(c.Shown), std::string::npos) << outcome.Err;
    EXPECT_LT(outcome.Err.size(), 200u) << outcome.Err;
    EXPECT_TRUE(tests::SafeForTerminal(outcome.Err, true)) << outcome.Err;
  }
}

// `shot`: a new PNG file or over an existing PNG file, through a temporary file and a rename;
// never into the data folder, never over anything else.
using ShotFiles = TempFolder;

TEST_F(ShotFiles, WritesOnlyPngFilesOutsideTheDataFolder) {
  CopyData();
  const std::string net = ReadText(Data() / "Net.bmp");
  WriteBytes(dir_ / "notes.png", "not a picture");
  fs::create_symlink("notes.png", dir_ / "link.png");
  fs::create_directory(dir_ / "folder.png");
  struct Case {
    const char* Script;
    int Status;
    const char* Message;
  } cases[] = {
      {"shot Data/Net.png\n", 5, "Data/Net.png: a shot is never written into the data folder"},
      {"shot ./Data/../Data/shot.png\n", 5, "never written into the data folder"},
      {"shot Data/Net.bmp\n", 2, "must end in .png"},
      {"shot notes.png\n", 5, "notes.png: exists and is not a PNG picture"},
      {"shot link.png\n", 5, "link.png: exists and is not a plain file"},
      {"shot folder.png\n", 5, "folder.png: exists and is not a plain file"},
      {"shot nowhere/x.png\n", 5, "nowhere/x.png: cannot be written: its folder nowhere"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunTrace(c.Script, std::chrono::seconds(10));
    ExpectCleanEnd(outcome, c.Status);
    EXPECT_NE(outcome.Err.find(c.Message), std::string::npos) << c.Script << outcome.Err;
  }
  EXPECT_EQ(ReadText(Data() / "Net.bmp"), net);
  EXPECT_EQ(ReadText(dir_ / "notes.png"), "not a picture");
  EXPECT_EQ(std::distance(fs::directory_iterator(Data()), fs::directory_iterator()), 66);

  // A new file, then the same file again: a PNG each time, and nothing else left in the folder.
  const Outcome outcome = RunTrace("shot menu.png\nrandom 0.25\nclick 1\nshot menu.png\n", std::chrono::seconds(10));
  ExpectCleanEnd(outcome, 0);
  EXPECT_EQ(ReadText(dir_ / "menu.png").substr(0, 8), "\x89PNG\r\n\x1A\n");
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_NE(entry.path().filename().string().rfind(".menu", 0), 0u) << entry.path();
  }
}

// ---------------------------------------------------------------------------------------------
// The real game with no display to open its window on.

using GameFaults = TempFolder;

TEST_F(GameFaults, NoDisplayIsSaidAndEndsWithStatus1) {
  LinkData();
  const Outcome outcome = RunProgram(TAMBLIX_GAME_BINARY, {}, dir_, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  ExpectCleanEnd(outcome, 1);
  EXPECT_NE(outcome.Err.find("no display"), std::string::npos) << outcome.Err;
}

// ---------------------------------------------------------------------------------------------
// An exception that is not one of the game's failures reaching the runner's entry point: operator
// new fails for every request above 256 KiB (the test library tamblix_failing_new, preloaded), so
// the first picture of the run cannot be decoded (the forms make their canvases when first composed).

class OutOfMemory : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    const char* asan = std::getenv("ASAN_OPTIONS");
    savedAsan_ = asan != nullptr ? asan : "";
    hadAsan_ = asan != nullptr;
    ::setenv("LD_PRELOAD", TAMBLIX_FAILING_NEW, 1);
    ::setenv("TAMBLIX_FAIL_NEW_ABOVE", "262144", 1);
    // A sanitizer's runtime wants to come first among the libraries; this one only takes operator new.
    ::setenv("ASAN_OPTIONS", (savedAsan_ + ":verify_asan_link_order=0").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("LD_PRELOAD");
    ::unsetenv("TAMBLIX_FAIL_NEW_ABOVE");
    if (hadAsan_) ::setenv("ASAN_OPTIONS", savedAsan_.c_str(), 1);
    else ::unsetenv("ASAN_OPTIONS");
    TempFolder::TearDown();
  }
  std::string savedAsan_;
  bool hadAsan_ = false;
};

TEST_F(OutOfMemory, TheRunnerReportsItOnceWithStatus1) {
  LinkData();
  const Outcome outcome = RunTrace("tick\n");
  ExpectCleanEnd(outcome, 1);
  EXPECT_EQ(outcome.Err, "tamblix-trace: the run: out of memory\n");
}

}  // namespace
