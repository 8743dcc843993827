// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer target: a tune's recording in the cache folder, whose sound is damaged under a header
// that fits it (its checksum and length right, so that the sound itself is read). The input is
// round 1's and round 2's frames (8 bytes each, little-endian) and then the sound. A recording is
// refused or plays: every frame heard is finite and within full scale, and playing ends. Anything
// else (a crash, a sanitizer report, a hang) is a finding.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/music/TuneCache.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz-tune-recording: %s\n", what);
  std::abort();
}

void Put64(unsigned char* at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint64_t Get64(const std::uint8_t* at) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 16) return 0;
  constexpr std::uint64_t kKey = 42;
  const std::uint8_t* sound = data + 16;
  const std::size_t soundBytes = size - 16;
  unsigned char header[platform::TuneRecording::kHeaderBytes] = {'T', 'A', 'M', 'B', 'T', 'U', 'N', 'E'};
  header[8] = platform::TuneRecording::kVersion;
  Put64(header + 16, kKey);
  Put64(header + 24, Get64(data));
  Put64(header + 32, Get64(data + 8));
  Put64(header + 40, soundBytes);
  Put64(header + 48, platform::ChecksumOf(sound, soundBytes));
  static const std::string path = "/tmp/fuzz-tune-recording-" + std::to_string(::getpid()) + ".tune";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Finding("the recording cannot be written");
  std::fwrite(header, 1, sizeof header, file);
  std::fwrite(sound, 1, soundBytes, file);
  std::fclose(file);

  std::string why;
  const auto recording = platform::OpenRecording(path, kKey, why);
  ::unlink(path.c_str());
  if (!recording) {
    if (why.empty()) Finding("a refused recording says no reason");
    return 0;
  }
  // Both rounds and round 2 once again, in the device's buffers.
  platform::RecordingPlayer player;
  player.Start(recording);
  const std::int64_t frames = recording->Round1() + 2 * recording->Round2();
  std::vector<float> buffer(2 * 8192);
  for (std::int64_t at = 0; at < frames && player.Playing(); at += 8192) {
    player.Render(buffer.data(), 8192, 1.0f);
    for (float sample : buffer)
      if (!std::isfinite(sample) || std::fabs(sample) > 1.0f)
        Finding("a sample heard is not finite or past full scale");
  }
  return 0;
}
