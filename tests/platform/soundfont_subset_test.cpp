// The soundfont cut down to a tune's instruments: the same file but for its preset lists, which
// hold only the presets asked for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/sdl/SoundFontSubset.h"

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
  std::ifstream file(kSoundFont, std::ios::binary);
  const std::vector<std::uint8_t> whole{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};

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
