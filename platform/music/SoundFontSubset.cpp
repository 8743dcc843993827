// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/music/SoundFontSubset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <span>

namespace platform {

namespace {

// The preset lists of a soundfont are a few hundred kilobytes; anything past this is no soundfont
// to cut down.
constexpr std::uint64_t kMaxPresetData = std::uint64_t{64} << 20;

// Reads `count` bytes, at most 4, as a little-endian number, going from the last byte down: 34 12
// (hex) gives 0x1234.
std::uint32_t Le(const std::uint8_t* at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

// The inverse of Le: appends the low `count` bytes of the value, lowest first. Higher bytes are
// dropped.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads all `count` bytes or fails. pread may return fewer than asked, so it loops; an interrupted
// call is tried again, and the end of the file counts as failure. The descriptor's own position is
// not used or moved.
bool ReadAt(int fd, std::uint64_t at, void* into, std::uint64_t count) {
  auto* bytes = static_cast<std::uint8_t*>(into);
  while (count > 0) {
    const ssize_t n = ::pread(fd, bytes, count, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    at += static_cast<std::uint64_t>(n);
    count -= static_cast<std::uint64_t>(n);
  }
  return true;
}

// Closes the descriptor on every return path of Make. A negative value means the open failed and
// there is nothing to close.
struct Fd {
  int Value;
  ~Fd() {
    if (Value >= 0) ::close(Value);
  }
};

// One level of a soundfont's hierarchy, presets or instruments: its header records, their bags
// (zones), and the bags' modulators and generators.
struct Level {
  // Raw records back to back: a header takes 38 or 22 bytes, a bag 4, a modulator 10, a generator
  // 4. Dividing a list's size by that gives the index of the next record to be added.
  std::vector<std::uint8_t> Headers, Bags, Mods, Gens;
};

// The ids of a level's four lists and the shape of its header records: their size and where in one
// the index of its first bag is.
struct LevelShape {
  // The order is headers, bags, modulators, generators; CutLevel picks the lists by position.
  const char* Ids[4];
  std::size_t Size;
  std::size_t BagAt;
};
constexpr LevelShape kPresets{{"phdr", "pbag", "pmod", "pgen"}, 38, 24};
constexpr LevelShape kInstruments{{"inst", "ibag", "imod", "igen"}, 22, 20};

// The lists of a soundfont's preset data by their ids: views into the bytes read from the file.
using Lists = std::map<std::string, std::span<const std::uint8_t>>;

// The level's records for which keep(record) holds, in the file's order, with their bags,
// modulators and generators renumbered; the terminal records as the file has them. False when the
// lists do not add up.
template <typename Keep>
bool CutLevel(const Lists& lists, const LevelShape& shape, Keep keep, Level& out) {
  std::span<const std::uint8_t> list[4];
  for (int i = 0; i < 4; ++i) {
    auto it = lists.find(shape.Ids[i]);
    if (it == lists.end()) return false;
    list[i] = it->second;
  }
  const auto &headers = list[0], &bags = list[1], &mods = list[2], &gens = list[3];
  const std::size_t size = shape.Size, bagAt = shape.BagAt;
  // A list that is not a whole number of records is refused, so the index arithmetic below stays
  // on record boundaries.
  if (headers.size() % size || bags.size() % 4 || mods.size() % 10 || gens.size() % 4) return false;
  const std::size_t count = headers.size() / size, bagCount = bags.size() / 4;
  const std::size_t modCount = mods.size() / 10, genCount = gens.size() / 4;
  if (count < 1 || bagCount < 1 || modCount < 1 || genCount < 1) return false;  // each ends with a terminal
  // A record stores only where its bags start; they end where the next record's begin. The same
  // holds for a bag's generators and modulators, which is why each list needs its terminal record.
  auto bagOf = [&](std::size_t record) { return Le(headers.data() + size * record + bagAt, 2); };
  auto genOf = [&](std::size_t bag) { return Le(bags.data() + 4 * bag, 2); };
  auto modOf = [&](std::size_t bag) { return Le(bags.data() + 4 * bag + 2, 2); };
  auto copyHeader = [&](std::size_t record) {
    const auto at = headers.begin() + static_cast<std::ptrdiff_t>(size * record);
    out.Headers.insert(out.Headers.end(), at, at + static_cast<std::ptrdiff_t>(bagAt));
    // Bags not yet copied will land at this index, so a header must be copied before its own bags.
    // All other header bytes stay as they were.
    PutLe(out.Headers, static_cast<std::uint32_t>(out.Bags.size() / 4), 2);
    out.Headers.insert(out.Headers.end(), at + static_cast<std::ptrdiff_t>(bagAt + 2),
                       at + static_cast<std::ptrdiff_t>(size));
  };

  for (std::size_t r = 0; r + 1 < count; ++r) {
    const std::uint32_t firstBag = bagOf(r), endBag = bagOf(r + 1);
    // endBag may equal the index of the terminal bag but not pass it, so reading bag b + 1 below
    // stays inside the list. Dropped records are checked here too. With first bags 0, 2, 3 and
    // only record 1 kept, bag 2 is copied and becomes bag 0.
    if (firstBag > endBag || endBag >= bagCount) return false;
    if (!keep(r, headers.data() + size * r)) continue;
    copyHeader(r);
    for (std::uint32_t b = firstBag; b < endBag; ++b) {
      const std::uint32_t g0 = genOf(b), g1 = genOf(b + 1), m0 = modOf(b), m1 = modOf(b + 1);
      if (g0 > g1 || g1 >= genCount || m0 > m1 || m1 >= modCount) return false;
      // The start indexes are taken before this bag's generators and modulators are appended, so
      // they point at the first of them.
      PutLe(out.Bags, static_cast<std::uint32_t>(out.Gens.size() / 4), 2);
      PutLe(out.Bags, static_cast<std::uint32_t>(out.Mods.size() / 10), 2);
      out.Gens.insert(out.Gens.end(), gens.begin() + 4 * g0, gens.begin() + 4 * g1);
      out.Mods.insert(out.Mods.end(), mods.begin() + 10 * m0, mods.begin() + 10 * m1);
    }
  }
  // The order matters: the terminal header takes the index of the terminal bag before that bag is
  // added, and the terminal bag takes the indexes of the terminal generator and modulator before
  // those are. The last kept record thus ends in the right place.
  copyHeader(count - 1);  // the terminal records
  PutLe(out.Bags, static_cast<std::uint32_t>(out.Gens.size() / 4), 2);
  PutLe(out.Bags, static_cast<std::uint32_t>(out.Mods.size() / 10), 2);
  out.Mods.insert(out.Mods.end(), mods.end() - 10, mods.end());
  out.Gens.insert(out.Gens.end(), gens.end() - 4, gens.end());
  return true;
}

// The presets asked for.
bool CutPresets(const Lists& lists, const std::set<PresetId>& presets, Level& out) {
  return CutLevel(
      lists, kPresets,
      [&](std::size_t, const std::uint8_t* record) {
        // The id is built from the number at byte 22, the bank, followed by the one at byte 20,
        // the preset number within it.
        return presets.count({static_cast<int>(Le(record + 22, 2)), static_cast<int>(Le(record + 20, 2))}) > 0;
      },
      out);
}

// The instruments the kept presets play, renumbered in the order the file has them, and the kept
// presets' instrument generators pointed at their new numbers. FluidSynth reads every instrument
// of a soundfont into memory, played or not (about 2 MB of TimGM6mb's lists), so the cut-down file
// leaves the others out. The samples are left alone: an instrument's zones name them as the file
// numbers them.
constexpr std::uint32_t kInstrumentGenerator = 41;

// Runs after CutPresets, since it works from the generators of the kept presets and changes them
// in place. The first pass collects the instrument numbers, the second writes the new ones, which
// are known only once the whole set is.
bool CutInstruments(const Lists& lists, Level& presets, Level& out) {
  auto it = lists.find("inst");
  if (it == lists.end() || it->second.size() % kInstruments.Size) return false;
  const std::size_t instCount = it->second.size() / kInstruments.Size;
  std::map<std::uint32_t, std::uint32_t> renumbered;  // the file's number -> the cut-down file's
  for (std::size_t g = 0; g + 4 <= presets.Gens.size(); g += 4) {
    if (Le(presets.Gens.data() + g, 2) != kInstrumentGenerator) continue;
    const std::uint32_t number = Le(presets.Gens.data() + g + 2, 2);
    // With an instrument list of 3 records, 0 and 1 are valid and 2 is the terminal: 2 + 1 >= 3
    // fails.
    if (number + 1 >= instCount) return false;  // no such instrument (the terminal is none)
    renumbered.emplace(number, 0);
  }
  std::uint32_t next = 0;
  // The map runs in ascending order, the order in which CutLevel writes the instruments, so the
  // numbers agree. Generators naming 7, 2 and 7 give 2 -> 0 and 7 -> 1.
  for (auto& [number, now] : renumbered) now = next++;
  for (std::size_t g = 0; g + 4 <= presets.Gens.size(); g += 4) {
    if (Le(presets.Gens.data() + g, 2) != kInstrumentGenerator) continue;
    const std::uint32_t now = renumbered.at(Le(presets.Gens.data() + g + 2, 2));
    presets.Gens[g + 2] = static_cast<std::uint8_t>(now);
    presets.Gens[g + 3] = static_cast<std::uint8_t>(now >> 8);
  }
  return CutLevel(
      lists, kInstruments, [&](std::size_t r, const std::uint8_t*) { return renumbered.count(r) > 0; }, out);
}

// What FluidSynth opens: a cut-down soundfont (by its registered name) or, for any other name, the
// file itself.
std::mutex registryLock;
// Guarded by registryLock. Entries are never removed, so a registered name stays valid for the
// rest of the run.
std::map<std::string, std::shared_ptr<const SoundFontSubset>> registry;

// The state of one opened soundfont. Subset is null for a plain file; Size is the length
// FluidSynth sees, and At the read position within it, not a position in the file on disk.
struct Handle {
  std::shared_ptr<const SoundFontSubset> Subset;
  int Fd = -1;
  std::uint64_t Size = 0;
  std::uint64_t At = 0;
};

// The lock covers only the lookup; the shared pointer copied into the handle keeps the subset
// alive while it is read. Null tells FluidSynth that the open failed.
void* Open(const char* name) {
  auto handle = std::make_unique<Handle>();
  std::string path = name != nullptr ? name : "";
  {
    std::lock_guard<std::mutex> hold(registryLock);
    if (auto it = registry.find(path); it != registry.end()) handle->Subset = it->second;
  }
  if (handle->Subset) path = handle->Subset->Path();
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; the regular
  // file check below then turns it away.
  handle->Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (handle->Fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(handle->Fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(handle->Fd);
    return nullptr;
  }
  // For a subset this is the length of the assembled soundfont, so seeking from the end and the
  // bounds check in Read work on the cut-down layout.
  handle->Size = handle->Subset ? handle->Subset->Size() : static_cast<std::uint64_t>(info.st_size);
  return handle.release();
}

int Read(void* into, fluid_long_long_t count, void* opened) {
  auto& h = *static_cast<Handle*>(opened);
  // Subtracting only after At <= Size is known avoids wrapping. With Size 100 and At 90, a count
  // of 10 passes and 11 fails; a request past the end is refused whole, not shortened.
  if (count < 0 || h.At > h.Size || static_cast<std::uint64_t>(count) > h.Size - h.At) return FLUID_FAILED;
  const bool ok = h.Subset ? h.Subset->Read(h.Fd, h.At, into, static_cast<std::uint64_t>(count))
                           : ReadAt(h.Fd, h.At, into, static_cast<std::uint64_t>(count));
  if (!ok) return FLUID_FAILED;
  h.At += static_cast<std::uint64_t>(count);
  return FLUID_OK;
}

// An unknown origin gives the base -1 and fails. A position past the end is accepted here, and the
// next Read from it fails.
int Seek(void* opened, fluid_long_long_t offset, int origin) {
  auto& h = *static_cast<Handle*>(opened);
  const fluid_long_long_t base = origin == SEEK_SET   ? 0
                                 : origin == SEEK_CUR ? static_cast<fluid_long_long_t>(h.At)
                                 : origin == SEEK_END ? static_cast<fluid_long_long_t>(h.Size)
                                                      : -1;
  if (base < 0 || base + offset < 0) return FLUID_FAILED;
  h.At = static_cast<std::uint64_t>(base + offset);
  return FLUID_OK;
}

fluid_long_long_t Tell(void* opened) { return static_cast<fluid_long_long_t>(static_cast<Handle*>(opened)->At); }

int Close(void* opened) {
  auto* h = static_cast<Handle*>(opened);
  ::close(h->Fd);
  delete h;  // made by Open, which hands FluidSynth a raw pointer
  return FLUID_OK;
}

}  // namespace

// Appends bytes held in memory at the current end of the subset. The length is taken before the
// move empties the vector. The bytes must not be empty, because Read takes a piece without bytes
// for a range of the file.
void SoundFontSubset::AddBytes(std::vector<std::uint8_t> bytes) {
  const std::uint64_t length = bytes.size();
  pieces_.push_back({size_, length, 0, std::move(bytes)});
  size_ += length;
}

// Appends a range of the original file without reading it, so the samples need not be held in
// memory.
void SoundFontSubset::AddFile(std::uint64_t at, std::uint64_t length) {
  pieces_.push_back({size_, length, at, {}});
  size_ += length;
}

// `at` is where the LIST chunk starts and `size` the length in its header, at least 4, as Make
// checks. Pieces are added only after both cuts have succeeded, so a failure leaves the subset
// unchanged.
bool SoundFontSubset::AddCutPresetData(int fd, std::uint64_t at, std::uint64_t size,
                                       const std::set<PresetId>& presets) {
  if (size > kMaxPresetData) return false;
  // The size counts the four bytes of "pdta" too, and the lists start 12 bytes in, after "LIST",
  // the size and that id. The spans in `lists` point into this vector, so it must not be resized.
  std::vector<std::uint8_t> pdta(size - 4);
  if (!ReadAt(fd, at + 12, pdta.data(), pdta.size())) return false;
  Lists lists;
  std::vector<std::pair<std::string, std::pair<std::uint64_t, std::uint64_t>>> order;  // id, its place in the file
  for (std::size_t p = 0; p + 8 <= pdta.size();) {
    const std::string id(reinterpret_cast<const char*>(pdta.data() + p), 4);
    const std::uint64_t length = Le(pdta.data() + p + 4, 4);
    if (length > pdta.size() - p - 8) return false;
    lists[id] = std::span<const std::uint8_t>(pdta).subspan(p + 8, length);
    // Chunks are padded to an even length and the pad is not in their stated size: a length of 5
    // takes 8 + 5 + 1 = 14 bytes. The minimum allows for a last chunk without its pad.
    const std::uint64_t span = std::min<std::uint64_t>(8 + length + (length & 1), pdta.size() - p);
    order.push_back({id, {at + 12 + p, span}});
    p += span;
  }
  Level kept;
  Level played;
  if (!CutPresets(lists, presets, kept) || !CutInstruments(lists, kept, played)) return false;
  std::map<std::string, const std::vector<std::uint8_t>*> rewritten = {
      {"phdr", &kept.Headers},   {"pbag", &kept.Bags},   {"pmod", &kept.Mods},   {"pgen", &kept.Gens},
      {"inst", &played.Headers}, {"ibag", &played.Bags}, {"imod", &played.Mods}, {"igen", &played.Gens}};
  // Starts at 4 for the "pdta" id. The total has to be known before the pieces are added, since
  // the list's header comes first. A header list of one kept preset and its terminal adds 8 + 2 *
  // 38 = 84.
  std::uint64_t listSize = 4;
  for (const auto& [id, place] : order) {
    auto it = rewritten.find(id);
    listSize += it != rewritten.end() ? 8 + it->second->size() : place.second;
  }
  std::vector<std::uint8_t> listHead = {'L', 'I', 'S', 'T'};
  PutLe(listHead, static_cast<std::uint32_t>(listSize), 4);
  listHead.insert(listHead.end(), {'p', 'd', 't', 'a'});
  AddBytes(std::move(listHead));
  for (const auto& [id, place] : order) {
    auto it = rewritten.find(id);
    if (it == rewritten.end()) {
      AddFile(place.first, place.second);
      continue;
    }
    std::vector<std::uint8_t> chunk(id.begin(), id.end());
    PutLe(chunk, static_cast<std::uint32_t>(it->second->size()), 4);
    chunk.insert(chunk.end(), it->second->begin(), it->second->end());  // records of 38, 22, 4 and 10: even
    AddBytes(std::move(chunk));
  }
  return true;
}

std::shared_ptr<const SoundFontSubset> SoundFontSubset::Make(const std::string& path, const std::set<PresetId>& presets,
                                                             std::string& why) {
  // Set up front so that every early return carries it; cleared on success.
  why = "not a soundfont whose presets can be read";
  Fd fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  struct stat info {};
  if (fd.Value < 0 || ::fstat(fd.Value, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  const std::uint64_t fileSize = static_cast<std::uint64_t>(info.st_size);
  std::uint8_t riff[12];
  if (!ReadAt(fd.Value, 0, riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "sfbk", 4) != 0)
    return nullptr;
  // The file may be shorter than its header states or have bytes after the RIFF data; the smaller
  // end bounds the walk. The sum is made in 64 bits so that a large stated size cannot wrap.
  const std::uint64_t end = std::min<std::uint64_t>(fileSize, 8 + std::uint64_t{Le(riff + 4, 4)});

  auto subset = std::make_shared<SoundFontSubset>();
  subset->path_ = path;
  subset->AddBytes(std::vector<std::uint8_t>(riff, riff + 12));  // its size is set at the end
  bool cut = false;
  for (std::uint64_t at = 12; at + 8 <= end;) {
    std::uint8_t head[12];
    // The last chunk can have fewer than 12 bytes left. Its size is then under 4, so the test
    // below stops before it looks at the bytes that were not read.
    if (!ReadAt(fd.Value, at, head, std::min<std::uint64_t>(12, end - at))) return nullptr;
    const std::uint64_t size = Le(head + 4, 4);
    const std::uint64_t whole = 8 + size + (size & 1);
    if (size > end - at - 8) return nullptr;
    if (std::memcmp(head, "LIST", 4) != 0 || size < 4 || std::memcmp(head + 8, "pdta", 4) != 0) {
      // Every other chunk, the samples included, is passed through from the file, without a pad
      // byte the file does not have.
      subset->AddFile(at, std::min(whole, end - at));
    } else if (subset->AddCutPresetData(fd.Value, at, size, presets)) {
      cut = true;
    } else {
      return nullptr;
    }
    at += whole;
  }
  if (!cut) return nullptr;
  // The total is known only now. The header is rebuilt to the same 12 bytes, so the length of this
  // piece and the starts of the later ones still hold. The RIFF size leaves out its own first 8
  // bytes.
  std::vector<std::uint8_t>& header = subset->pieces_.front().Bytes;
  header.resize(4);
  PutLe(header, static_cast<std::uint32_t>(subset->size_ - 8), 4);
  header.insert(header.end(), {'s', 'f', 'b', 'k'});
  why.clear();
  return subset;
}

// Fills `into` from as many pieces as the range covers; `at` must not lie past the subset's end,
// which the Read callback checks first. The pieces lie end to end in ascending order, so the one
// before the first that starts after `at` holds it. With starts 0, 12 and 500, position 20 is byte
// 8 of the second piece, and each later piece is read from its beginning.
bool SoundFontSubset::Read(int fd, std::uint64_t at, void* into, std::uint64_t count) const {
  auto* out = static_cast<std::uint8_t*>(into);
  auto piece =
      std::upper_bound(pieces_.begin(), pieces_.end(), at, [](std::uint64_t a, const Piece& p) { return a < p.At; });
  if (piece == pieces_.begin()) return false;
  for (--piece; count > 0 && piece != pieces_.end(); ++piece) {
    const std::uint64_t from = at - piece->At;
    const std::uint64_t n = std::min(count, piece->Length - from);
    if (piece->Bytes.empty()) {
      if (!ReadAt(fd, piece->FileAt + from, out, n)) return false;
    } else {
      std::memcpy(out, piece->Bytes.data() + from, n);
    }
    out += n;
    at += n;
    count -= n;
  }
  return count == 0;
}

// Takes FluidSynth's default loader and replaces only its file access, so parsing stays the
// library's own. All five callbacks share the Handle that Open returns.
bool InstallSubsetLoader(const FluidSynthLibrary& fluid, fluid_settings_t* settings, fluid_synth_t* synth) {
  fluid_sfloader_t* loader = fluid.new_fluid_defsfloader(settings);
  if (loader == nullptr) return false;
  fluid.fluid_sfloader_set_callbacks(loader, Open, Read, Seek, Tell, Close);
  fluid.fluid_synth_add_sfloader(synth, loader);  // the synthesizer owns it from here
  return true;
}

// The returned name is what to give FluidSynth in place of a path; Open looks it up. Counting
// entries under the lock gives each call its own number, as none are removed.
std::string RegisterSubset(std::shared_ptr<const SoundFontSubset> subset) {
  std::lock_guard<std::mutex> hold(registryLock);
  std::string name = "tamblix-soundfont-subset-" + std::to_string(registry.size() + 1);
  registry[name] = std::move(subset);
  return name;
}

}  // namespace platform
