// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/MessageCatalogue.h"

#include "platform/DataFile.h"
#include "platform/Failure.h"

namespace ui {

namespace {

// Turns the bytes of a compiled gettext catalogue into a map from original to translated text.
// Reader checks the size, signature and revision when it is made, then reads numbers in the file's
// own byte order and strings through their tables. ParseMessageCatalogue walks the two parallel
// tables with it, and a fault found on the way goes to Damaged, which does not return, so no
// partial map comes out.
constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::int64_t kMaxSize = 1 << 20;  // a catalogue of the game's few captions is a few kilobytes
constexpr std::size_t kHeaderSize = 28;

[[noreturn]] void Damaged(const std::string& name, const std::string& why) {
  platform::Fail(platform::FailureKind::DataFile, name, "not a usable message catalogue: " + why);
}

class Reader {
 public:
  Reader(const std::vector<std::uint8_t>& bytes, const std::string& name) : bytes_(bytes), name_(name) {
    if (bytes.size() < kHeaderSize) Damaged(name, "shorter than its header");
    // swapped_ is still false here, so this is the plain little-endian reading.
    const std::uint32_t magic = Word(0);
    if (magic == kMagic) {
      swapped_ = false;
    } else if (Swap(magic) == kMagic) {
      swapped_ = true;
    } else {
      Damaged(name, "no catalogue signature");
    }
    if ((Word(4) >> 16) > 1) Damaged(name, "revision " + std::to_string(Word(4) >> 16) + " is not known");
  }

  std::uint32_t Word(std::size_t at) const {
    std::uint32_t v = 0;
    // Builds the value from the highest byte down, whatever the machine's own order. There is no
    // bounds check: the caller must know that four bytes follow.
    for (int i = 3; i >= 0; --i) v = v << 8 | bytes_[at + static_cast<std::size_t>(i)];
    return swapped_ ? Swap(v) : v;
  }

  // The string described by the (length, offset) pair of `table`'s entry `index`.
  std::string Text(std::uint32_t table, std::uint32_t index) const {
    // cppcheck-suppress cppcheckError ; cppcheck 2.10 loses its way in its own analysis of this line
    const std::uint64_t entry = std::uint64_t{table} + std::uint64_t{index} * 8;
    // Summed in 64 bits, so a huge table offset cannot wrap round and pass.
    if (entry + 8 > bytes_.size()) Damaged(name_, "its string table runs past the end");
    const std::uint64_t length = Word(static_cast<std::size_t>(entry));
    const std::uint64_t offset = Word(static_cast<std::size_t>(entry + 4));
    // The terminating zero must lie inside the file too: in 100 bytes, offset 90 with length 9 can
    // pass, length 10 cannot.
    if (offset + length >= bytes_.size() || bytes_[static_cast<std::size_t>(offset + length)] != 0)
      Damaged(name_, "string " + std::to_string(index) + " runs past the end");
    return std::string(bytes_.begin() + static_cast<std::ptrdiff_t>(offset),
                       bytes_.begin() + static_cast<std::ptrdiff_t>(offset + length));
  }

 private:
  static std::uint32_t Swap(std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
  }

  // Held by reference: the bytes and the name must outlive the reader.
  const std::vector<std::uint8_t>& bytes_;
  const std::string& name_;
  bool swapped_ = false;
};

}  // namespace

MessageCatalogue ParseMessageCatalogue(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  const Reader reader(bytes, name);
  const std::uint32_t count = reader.Word(8);
  const std::uint32_t originals = reader.Word(12);
  const std::uint32_t translations = reader.Word(16);
  // A text takes 8 bytes in each of two tables, so 1600 bytes can hold at most 100.
  if (std::uint64_t{count} * 16 > bytes.size()) Damaged(name, "it claims " + std::to_string(count) + " texts");
  MessageCatalogue catalogue;
  bool utf8 = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string original = reader.Text(originals, i);
    std::string translation = reader.Text(translations, i);
    if (original.empty()) {  // the header
      utf8 = translation.find("charset=UTF-8") != std::string::npos;
      continue;
    }
    // Untranslated texts are left out, so a lookup misses them; of duplicates the first stays.
    if (!translation.empty()) catalogue.emplace(std::move(original), std::move(translation));
  }
  // A catalogue with no header entry, even an empty one, ends here too.
  if (!utf8) Damaged(name, "its header does not say charset=UTF-8");
  return catalogue;
}

MessageCatalogue ReadMessageCatalogue(const std::string& path) {
  const platform::DataFile file = platform::ReadDataFile(path, kMaxSize);
  return ParseMessageCatalogue(file.Bytes, file.Path);
}

}  // namespace ui
