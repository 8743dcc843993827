// SPDX-License-Identifier: GPL-2.0-or-later
// The soundfont cut down to a tune's instruments: the same file but for its preset and instrument
// lists, which hold only the presets asked for and the instruments they play.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/music/SoundFontSubset.h"
#include "tests/ReadFile.h"

namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

std::uint32_t Le(const std::uint8_t* at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

// The (bank, program) of each preset in a soundfont's bytes, and where its sample data starts.
std::vector<platform::PresetId> PresetsIn(const std::vector<std::uint8_t>& sf2, std::size_t& samples) {
  std::vector<platform::PresetId> presets;
  for (std::size_t at = 12; at + 12 <= sf2.size();) {
    const std::uint32_t size = Le(&sf2[at + 4], 4);
    if (std::memcmp(&sf2[at + 8], "sdta", 4) == 0) samples = at + 20;
    if (std::memcmp(&sf2[at + 8], "pdta", 4) == 0) {
      const std::uint32_t phdr = Le(&sf2[at + 16], 4);
      for (std::size_t p = at + 20; p + 38 < at + 20 + phdr; p += 38)
        presets.push_back({Le(&sf2[p + 22], 2), Le(&sf2[p + 20], 2)});
    }
    at += 8 + size + (size & 1);
  }
  return presets;
}

// The lists of a soundfont's pdta chunk by their ids.
std::map<std::string, std::vector<std::uint8_t>> ListsIn(const std::vector<std::uint8_t>& sf2) {
  std::map<std::string, std::vector<std::uint8_t>> lists;
  for (std::size_t at = 12; at + 12 <= sf2.size();) {
    const std::uint32_t size = Le(&sf2[at + 4], 4);
    if (std::memcmp(&sf2[at + 8], "pdta", 4) == 0) {
      for (std::size_t p = at + 12; p + 8 <= at + 8 + size;) {
        const std::uint32_t length = Le(&sf2[p + 4], 4);
        lists[std::string(reinterpret_cast<const char*>(&sf2[p]), 4)].assign(sf2.begin() + p + 8,
                                                                             sf2.begin() + p + 8 + length);
        p += 8 + length;
      }
    }
    at += 8 + size + (size & 1);
  }
  return lists;
}

// For each preset, "bank:program", the names of the instruments its zones play with the first
// generator of each of their zones: what the synthesizer would play for it.
std::map<std::string, std::multiset<std::string>> InstrumentsPlayed(const std::vector<std::uint8_t>& sf2) {
  auto lists = ListsIn(sf2);
  const auto &phdr = lists["phdr"], &pbag = lists["pbag"], &pgen = lists["pgen"];
  const auto &inst = lists["inst"], &ibag = lists["ibag"], &igen = lists["igen"];
  std::map<std::string, std::multiset<std::string>> played;
  for (std::size_t p = 0; p + 1 < phdr.size() / 38; ++p) {
    const std::string preset =
        std::to_string(Le(&phdr[38 * p + 22], 2)) + ":" + std::to_string(Le(&phdr[38 * p + 20], 2));
    for (std::uint32_t b = Le(&phdr[38 * p + 24], 2); b < Le(&phdr[38 * (p + 1) + 24], 2); ++b) {
      for (std::uint32_t g = Le(&pbag[4 * b], 2); g < Le(&pbag[4 * (b + 1)], 2); ++g) {
        if (Le(&pgen[4 * g], 2) != 41) continue;
        const std::uint32_t i = Le(&pgen[4 * g + 2], 2);
        std::string zones(reinterpret_cast<const char*>(&inst[22 * i]),
                          strnlen(reinterpret_cast<const char*>(&inst[22 * i]), 20));
        for (std::uint32_t z = Le(&inst[22 * i + 20], 2); z < Le(&inst[22 * (i + 1) + 20], 2); ++z)
          zones += " " + std::to_string(Le(&igen[4 * Le(&ibag[4 * z], 2)], 4));
        played[preset].insert(zones);
      }
    }
  }
  return played;
}

TEST(SoundFontSubset, KeepsOnlyThePresetsAskedForAndEverySample) {
  if (!std::filesystem::exists(kSoundFont)) GTEST_SKIP() << "no soundfont here";
  std::string why;
  const auto subset = platform::SoundFontSubset::Make(kSoundFont, {{0, 11}, {128, 0}, {5, 5}}, why);
  ASSERT_TRUE(subset) << why;
  const int fd = ::open(kSoundFont, O_RDONLY);
  ASSERT_GE(fd, 0);
  std::vector<std::uint8_t> cut(subset->Size());
  EXPECT_TRUE(subset->Read(fd, 0, cut.data(), cut.size()));
  std::uint8_t past[8];
  EXPECT_FALSE(subset->Read(fd, cut.size() - 4, past, 8));  // past its end
  ::close(fd);
  const std::vector<std::uint8_t> whole = tests::ReadBytes(kSoundFont);

  ASSERT_EQ(std::memcmp(cut.data(), "RIFF", 4), 0);
  EXPECT_EQ(Le(&cut[4], 4), cut.size() - 8);
  std::size_t cutSamples = 0, wholeSamples = 0;
  // The vibraphone and the standard drum kit; bank 5 has no program 5.
  const std::vector<platform::PresetId> kept = PresetsIn(cut, cutSamples);
  EXPECT_EQ(std::set<platform::PresetId>(kept.begin(), kept.end()), (std::set<platform::PresetId>{{0, 11}, {128, 0}}));
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_GT(PresetsIn(whole, wholeSamples).size(), 128u);
  ASSERT_GT(cutSamples, 0u);
  ASSERT_EQ(cutSamples, wholeSamples);
  EXPECT_EQ(std::memcmp(&cut[cutSamples], &whole[wholeSamples], 1 << 20), 0);
  EXPECT_LT(cut.size(), whole.size());

  // The instruments kept are those the kept presets play, each once, and they play them as before.
  auto played = InstrumentsPlayed(whole);
  const std::map<std::string, std::multiset<std::string>> asked = {{"0:11", played["0:11"]},
                                                                   {"128:0", played["128:0"]}};
  ASSERT_FALSE(asked.at("0:11").empty());
  ASSERT_FALSE(asked.at("128:0").empty());
  EXPECT_EQ(InstrumentsPlayed(cut), asked);
  std::set<std::string> distinct;
  for (const auto& [preset, instruments] : asked) distinct.insert(instruments.begin(), instruments.end());
  EXPECT_EQ(ListsIn(cut)["inst"].size() / 22, distinct.size() + 1);  // and the terminal
  EXPECT_EQ(ListsIn(cut)["shdr"], ListsIn(whole)["shdr"]);
}

TEST(SoundFontSubset, RefusesWhatIsNoSoundFont) {
  const std::string path = std::filesystem::temp_directory_path() / ("tamblix-sf-" + std::to_string(::getpid()));
  for (const std::string& bytes : {std::string("RIFF\x04\0\0\0sfbk", 12),
                                   std::string("RIFF\xff\0\0\0sfbkLIST\x10\0\0\0pdta", 24), std::string(100, 'x')}) {
    std::ofstream(path, std::ios::binary) << bytes;
    std::string why;
    EXPECT_FALSE(platform::SoundFontSubset::Make(path, {{0, 0}}, why));
    EXPECT_FALSE(why.empty());
  }
  std::string why;
  EXPECT_FALSE(platform::SoundFontSubset::Make(path + ".missing", {{0, 0}}, why));
  std::filesystem::remove(path);
}

}  // namespace
