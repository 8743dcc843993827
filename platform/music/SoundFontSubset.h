// SPDX-License-Identifier: GPL-2.0-or-later
// A General MIDI soundfont cut down to the instruments a tune chooses. FluidSynth keeps every
// preset's and every instrument's zones in memory once a soundfont is loaded (6 MB for TimGM6mb's
// 128 instruments and drum kits, of which a tune plays half a dozen), so the synthesizer is given
// a soundfont that holds only the presets asked for and the instruments they play: the same file,
// with its preset and instrument lists rewritten, served to FluidSynth through its loader's file
// callbacks. Samples and the instruments' zones are the file's own, so the presets kept sound
// exactly as in the whole soundfont.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/music/FluidSynthLibrary.h"

namespace platform {

using PresetId = std::pair<int, int>;  // bank, program

class SoundFontSubset {
 public:
  // The soundfont at `path` with only the presets in `presets` (those it has). Null, with the
  // reason in `why`, when the file is not a soundfont this can read.
  static std::shared_ptr<const SoundFontSubset> Make(const std::string& path, const std::set<PresetId>& presets,
                                                     std::string& why);

  std::uint64_t Size() const { return size_; }
  // Reads `count` bytes at `at` of the cut-down file; `fd` is the original file, open. False
  // when they are not all there.
  bool Read(int fd, std::uint64_t at, void* into, std::uint64_t count) const;
  const std::string& Path() const { return path_; }

 private:
  struct Piece {
    std::uint64_t At;  // where it starts in the cut-down file
    std::uint64_t Length;
    std::uint64_t FileAt;  // where it comes from in the original, unless Bytes holds it
    std::vector<std::uint8_t> Bytes;
  };
  void AddBytes(std::vector<std::uint8_t> bytes);
  void AddFile(std::uint64_t at, std::uint64_t length);
  // The preset data (the pdta list of `size` bytes at `at` of the file) with only the presets
  // wanted and the instruments they play; false when it cannot be read.
  bool AddCutPresetData(int fd, std::uint64_t at, std::uint64_t size, const std::set<PresetId>& presets);

  std::string path_;
  std::vector<Piece> pieces_;
  std::uint64_t size_ = 0;
};

// Makes FluidSynth read soundfonts through SoundFontSubset: `name` is what to give
// fluid_synth_sfload. Install once on a synthesizer, before it loads a soundfont.
bool InstallSubsetLoader(const FluidSynthLibrary& fluid, fluid_settings_t* settings, fluid_synth_t* synth);
std::string RegisterSubset(std::shared_ptr<const SoundFontSubset> subset);

}  // namespace platform
