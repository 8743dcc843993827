// SPDX-License-Identifier: GPL-2.0-or-later
// Renders a tune offline through the game's own synthesizer, as the audio device would play it,
// and prints what that cost: the processor time as a share of the sound's length, and the peak.
// Then records it as the game does the first time it plays it (SynthRecording: its first two
// rounds into a file of the cache folder, here a temporary one) and prints what that cost.
// Then plays that recording as every later run does, decoded as the device asks for it, and prints
// what that costs. The sound goes to a file of raw 32-bit float stereo frames at 44.1 kHz, and
// the recording's to the same name with ".decoded", to be compared (with
// bench/music/compare_sound.py) or listened to:
//   build/tamblix-render-tune Data/Menu.mid 60 menu.f32
//   python3 bench/music/compare_sound.py menu.f32 f32 menu.f32.decoded f32
//   aplay -f FLOAT_LE -c 2 -r 44100 menu.f32
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/MidiFile.h"
#include "platform/music/SynthRecording.h"
#include "platform/music/ThreadClock.h"
#include "platform/music/TuneCache.h"
#include "platform/music/TuneSynth.h"

using platform::ThreadSeconds;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TUNE.mid SECONDS [OUT.f32] [SOUNDFONT]\n", argv[0]);
    return 2;
  }
  const std::string soundFont = argc > 4 ? argv[4] : "/usr/share/sounds/sf2/TimGM6mb.sf2";
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "%s: cannot be opened: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  auto tune = std::make_shared<platform::Tune>();
  if (const std::string problem = platform::ReadTune(bytes, *tune); !problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], problem.c_str());
    return 1;
  }
  const double loadStart = ThreadSeconds();
  std::string why;
  std::unique_ptr<platform::TuneSynth> synth = platform::TuneSynth::Create(soundFont, why);
  if (!synth) {
    std::fprintf(stderr, "%s: %s\n", soundFont.c_str(), why.c_str());
    return 1;
  }
  const double loaded = ThreadSeconds();
  synth->Start(tune, argv[1]);

  constexpr int kFrames = 2048;  // as the device asks for them
  const long total = static_cast<long>(std::atof(argv[2]) * platform::TuneSynth::kRate);
  std::vector<float> buffer(2 * kFrames);
  std::FILE* out = argc > 3 ? std::fopen(argv[3], "wb") : nullptr;
  float peak = 0;
  const double start = ThreadSeconds();
  for (long done = 0; done < total; done += kFrames) {
    synth->Render(buffer.data(), kFrames, 1e9);
    for (float sample : buffer) peak = std::max(peak, std::fabs(sample));
    if (out != nullptr) std::fwrite(buffer.data(), sizeof(float), buffer.size(), out);
  }
  const double seconds = ThreadSeconds() - start;
  if (out != nullptr) std::fclose(out);
  std::printf(
      "%s: %.1f s of sound in %.3f s of processor time: %.3f %% of one core; peak %.3f of full scale; "
      "synthesizer and soundfont loaded in %.1f ms\n",
      argv[1], static_cast<double>(total) / platform::TuneSynth::kRate, seconds,
      100 * seconds * platform::TuneSynth::kRate / static_cast<double>(total), peak, 1000 * (loaded - loadStart));

  char folder[] = "/tmp/tamblix-render-tune-XXXXXX";
  if (::mkdtemp(folder) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  std::unique_ptr<platform::TuneRecorder> recorder =
      platform::TuneRecorder::Begin(folder, argv[1], platform::ChecksumOf(bytes.data(), bytes.size()), why);
  if (!recorder) {
    std::fprintf(stderr, "%s: %s\n", folder, why.c_str());
    return 1;
  }
  const double recordStart = ThreadSeconds();
  platform::SynthRecording recording(*synth, tune, argv[1], std::move(recorder));
  platform::SynthRecording::Step step;
  while ((step = recording.Next(why)) == platform::SynthRecording::Step::Going) {
  }
  const double recorded = ThreadSeconds() - recordStart;
  if (step != platform::SynthRecording::Step::Whole) {
    std::filesystem::remove_all(folder);
    std::fprintf(stderr, "%s: not recorded: %s\n", argv[1], why.c_str());
    return 1;
  }
  const std::string kept = recording.FinalPath();
  const double plain = static_cast<double>(recording.Frames()) * platform::TuneRecording::kFrameBytes;
  std::error_code error;
  const double compressed = static_cast<double>(std::filesystem::file_size(kept, error));
  std::printf(
      "%s: recorded (rounds of %.3f s and %.3f s, %.1f MB compressed, %.1f MB as plain frames) in %.3f s of processor "
      "time, once a machine\n",
      argv[1], static_cast<double>(recording.Recording()->Round1()) / platform::TuneSynth::kRate,
      static_cast<double>(recording.Recording()->Round2()) / platform::TuneSynth::kRate, compressed / 1e6, plain / 1e6,
      recorded);

  // The recording as every later run plays it: checked, then decoded buffer by buffer as the device
  // asks, for as long as the sound above (round 1, then round 2 over and over).
  const double openStart = ThreadSeconds();
  std::shared_ptr<platform::TuneRecording> whole = platform::OpenRecording(kept, recording.Key(), why);
  const double opened = ThreadSeconds() - openStart;
  std::filesystem::remove_all(folder);  // it plays on from the file it holds open
  if (!whole) {
    std::fprintf(stderr, "%s: %s\n", kept.c_str(), why.c_str());
    return 1;
  }
  platform::RecordingPlayer player;
  player.Start(whole);
  std::FILE* decoded = argc > 3 ? std::fopen((std::string(argv[3]) + ".decoded").c_str(), "wb") : nullptr;
  constexpr int kDeviceFrames = platform::TuneSynth::kDeviceFrames;
  std::vector<float> device(2 * kDeviceFrames);
  double decoding = 0;
  for (long done = 0; done < total; done += kDeviceFrames) {
    const double at = ThreadSeconds();
    if (!player.Render(device.data(), kDeviceFrames, 1.0f)) {
      std::fprintf(stderr, "%s: stopped playing after %ld frames\n", kept.c_str(), done);
      return 1;
    }
    decoding += ThreadSeconds() - at;
    if (decoded != nullptr) std::fwrite(device.data(), sizeof(float), device.size(), decoded);
  }
  if (decoded != nullptr) std::fclose(decoded);
  std::printf(
      "%s: its recording checked in %.1f ms, played for %.1f s in %.3f s of processor time: %.3f %% of one core%s\n",
      argv[1], 1000 * opened, static_cast<double>(total) / platform::TuneSynth::kRate, decoding,
      100 * decoding * platform::TuneSynth::kRate / static_cast<double>(total),
      decoded != nullptr ? (", the sound in " + std::string(argv[3]) + ".decoded").c_str() : "");
  return 0;
}
