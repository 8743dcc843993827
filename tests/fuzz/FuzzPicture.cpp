// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer target: picture loading. The input is written to a file and opened with
// platform::LoadPictureFile. It either gives a picture of a sane size whose pixels are all
// 0x00RRGGBB, or a DataFile failure naming the file; anything else (a crash, another exception,
// a sanitizer report) is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Failure.h"
#include "platform/Picture.h"
#include "tests/fuzz/PictureForm.h"

namespace {

std::string& InputPath() {
  static std::string path;
  return path;
}

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz-picture: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  const char* base = std::getenv("TMPDIR");
  std::string folder = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tamblix-fuzz-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) Finding("no temporary folder");
  InputPath() = folder + "/input.bmp";  // the name only colours the message; the bytes decide the format
  static std::string made = folder;
  std::atexit([] {
    ::unlink(InputPath().c_str());
    ::rmdir(made.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = InputPath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Finding("cannot write the input file");
  if (size > 0 && std::fwrite(data, 1, size, file) != size) Finding("cannot write the input file");
  std::fclose(file);

  try {
    const platform::PictureRef picture = platform::LoadPictureFile(path);
    if (!picture) Finding("no picture and no failure");
    if (const char* fault = PictureFormFault(*picture)) Finding(fault);
    if (picture->Path != path) Finding("the picture forgot its path");
  } catch (const platform::Failure& failure) {
    if (failure.Kind() != platform::FailureKind::DataFile) Finding("a failure other than DataFile");
    if (failure.Subject() != path) Finding("a failure naming another file");
    if (failure.Reason().empty()) Finding("a failure without a reason");
  }
  return 0;
}
