// SPDX-License-Identifier: GPL-2.0-or-later
// The recordings of the tunes (TuneCache.h): their names and folder, the checksum, the writer and
// the reader of the file with its Ogg Vorbis sound, and the player that streams it.
// Longer than 600 lines: the writer, the reader and the checks of one file format, which must
// agree byte for byte, are kept in one file.
#include "platform/music/TuneCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

namespace platform {

namespace {

constexpr char kMagic[8] = {'T', 'A', 'M', 'B', 'T', 'U', 'N', 'E'};
constexpr const char* kSuffix = ".tune";
constexpr const char* kPlainSuffix = ".pcm";  // the earlier format's recordings, of plain frames
// A temporary file younger than this may be one whose writer has not locked it yet.
constexpr time_t kLockSeconds = 10;
// Where the file system has no locks, a temporary file untouched this long has no writer: one
// writes it every few milliseconds.
constexpr time_t kStaleSeconds = 600;
// The sound's quality (Vorbis's scale of -0.1 to 1): about 120 kbit/s for the game's tunes, the
// level that listeners cannot tell from the original.
constexpr float kQuality = 0.5f;

std::uint64_t Rotate(std::uint64_t value, int bits) { return value << bits | value >> (64 - bits); }

std::uint64_t Mix(std::uint64_t value) {  // every bit of the result depends on every bit given
  value ^= value >> 33;
  value *= 0xFF51AFD7ED558CCDu;
  value ^= value >> 33;
  value *= 0xC4CEB9FE1A85EC53u;
  value ^= value >> 33;
  return value;
}

std::string Reason(int error) { return std::strerror(error); }

// Writes all the bytes at `offset`; false with errno set when it cannot.
bool WriteAll(int fd, const void* data, std::size_t bytes, off_t offset) {
  const char* at = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t done = ::pwrite(fd, at, bytes, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      if (done == 0) errno = EIO;
      return false;
    }
    at += done;
    bytes -= static_cast<std::size_t>(done);
    offset += done;
  }
  return true;
}

bool ReadAll(int fd, void* data, std::size_t bytes, off_t offset) {
  char* at = static_cast<char*>(data);
  while (bytes > 0) {
    const ssize_t done = ::pread(fd, at, bytes, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    at += done;
    bytes -= static_cast<std::size_t>(done);
    offset += done;
  }
  return true;
}

void Put32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}
void Put64(unsigned char* at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}
std::uint32_t Get32(const unsigned char* at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | at[i];
  return value;
}
std::uint64_t Get64(const unsigned char* at) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

// The tune's file name without its folder and its extension.
std::string StemOf(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return name.empty() ? "tune" : name;
}

std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

bool IsHex16(std::string_view text) {
  return text.size() == 16 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// "STEM-KEY" + suffix, with a key of 16 hexadecimal digits.
bool IsRecordingName(std::string_view name, std::string_view suffix) {
  if (!EndsWith(name, suffix)) return false;
  name.remove_suffix(suffix.size());
  return name.size() > 17 && name[name.size() - 17] == '-' && IsHex16(name.substr(name.size() - 16));
}

// ".STEM-KEY.PID-N.tmp" (the plain frames) or ".STEM-KEY.PID-N.tune.tmp" (the compressed sound).
bool IsTemporaryName(std::string_view name) {
  if (name.empty() || name[0] != '.') return false;
  if (EndsWith(name, ".tune.tmp")) name.remove_suffix(9);
  else if (EndsWith(name, ".tmp")) name.remove_suffix(4);
  else return false;
  const std::size_t dash = name.rfind('-');
  if (dash == std::string_view::npos || !IsDigits(name.substr(dash + 1))) return false;
  const std::size_t dot = name.rfind('.', dash);
  if (dot == std::string_view::npos || !IsDigits(name.substr(dot + 1, dash - dot - 1))) return false;
  return IsRecordingName(name.substr(1, dot - 1), "");
}

// Creates a temporary file and locks it for its writer; -1 with errno set when it cannot.
int CreateLocked(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);  // where locks are not known, the files' age tells
  return fd;
}

}  // namespace

// The compressed sound as it is written: an Ogg Vorbis stream, after the header's room.
struct VorbisWriter {
  vorbis_info Info;
  vorbis_comment Comment;
  vorbis_dsp_state Dsp;
  vorbis_block Block;
  ogg_stream_state Stream;
  bool Ready = false;
  int Fd = -1;
  std::int64_t Bytes = 0;
  Checksum64 Sum;

  ~VorbisWriter() {
    if (!Ready) return;
    ogg_stream_clear(&Stream);
    vorbis_block_clear(&Block);
    vorbis_dsp_clear(&Dsp);
    vorbis_comment_clear(&Comment);
    vorbis_info_clear(&Info);
  }

  bool Begin(int fd) {
    Fd = fd;
    vorbis_info_init(&Info);
    if (vorbis_encode_init_vbr(&Info, 2, 44100, kQuality) != 0) {
      vorbis_info_clear(&Info);
      errno = EINVAL;
      return false;
    }
    vorbis_comment_init(&Comment);
    vorbis_analysis_init(&Dsp, &Info);
    vorbis_block_init(&Dsp, &Block);
    ogg_stream_init(&Stream, 1);
    Ready = true;
    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&Dsp, &Comment, &identification, &comments, &codebooks);
    ogg_stream_packetin(&Stream, &identification);
    ogg_stream_packetin(&Stream, &comments);
    ogg_stream_packetin(&Stream, &codebooks);
    return Pages(true);  // the sound begins on a page of its own
  }

  bool Page(const ogg_page& page) {
    for (const auto& [data, bytes] : {std::pair{page.header, page.header_len}, std::pair{page.body, page.body_len}}) {
      if (!WriteAll(Fd, data, static_cast<std::size_t>(bytes), TuneRecording::kHeaderBytes + Bytes)) return false;
      Sum.Add(data, static_cast<std::size_t>(bytes));
      Bytes += bytes;
    }
    if (Bytes > kMostSoundBytes) {
      errno = EFBIG;
      return false;
    }
    return true;
  }

  bool Pages(bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&Stream, &page) : ogg_stream_pageout(&Stream, &page))
      if (!Page(page)) return false;
    return true;
  }

  // Analyses what was handed over (frames, or the end when none) and writes the pages made.
  bool Analyse(int frames) {
    vorbis_analysis_wrote(&Dsp, frames);
    while (vorbis_analysis_blockout(&Dsp, &Block) == 1) {
      vorbis_analysis(&Block, nullptr);
      vorbis_bitrate_addblock(&Block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&Dsp, &packet) == 1) {
        ogg_stream_packetin(&Stream, &packet);
        if (!Pages(false)) return false;
      }
    }
    return true;
  }

  bool Add(const std::int16_t* stereo, int frames) {
    if (frames <= 0) return true;  // none would end the stream
    float** channels = vorbis_analysis_buffer(&Dsp, frames);
    for (int i = 0; i < frames; ++i) {
      channels[0][i] = static_cast<float>(stereo[2 * i]) / 32768.0f;
      channels[1][i] = static_cast<float>(stereo[2 * i + 1]) / 32768.0f;
    }
    return Analyse(frames);
  }

  bool End() { return Analyse(0) && Pages(true); }
};

// Decodes a compressed recording, from the file its recording holds open.
class VorbisReader {
 public:
  ~VorbisReader() {
    if (open_) ov_clear(&file_);
  }

  // Opens the sound and checks that it is the stream the header gives. False, with the reason.
  bool Open(const TuneRecording& recording, std::string& why) {
    fd_ = recording.fd_;
    size_ = recording.soundBytes_;
    const ov_callbacks calls = {Read, Seek, nullptr, Tell};
    if (ov_open_callbacks(this, &file_, nullptr, 0, calls) != 0) {
      why = "holds no sound that can be read";
      return false;
    }
    open_ = true;
    const vorbis_info* info = ov_info(&file_, -1);
    const std::int64_t frames = recording.Round1() + recording.Round2();
    if (info == nullptr || info->channels != 2 || info->rate != 44100 || ov_streams(&file_) != 1 ||
        ov_pcm_total(&file_, -1) != frames) {
      why = "holds other sound than its header gives";
      return false;
    }
    return true;
  }

  OggVorbis_File& File() { return file_; }

 private:
  static std::size_t Read(void* into, std::size_t size, std::size_t count, void* self) {
    VorbisReader& reader = *static_cast<VorbisReader*>(self);
    const std::size_t bytes = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(size * count), reader.size_ - reader.at_));
    if (size == 0 || bytes == 0) return 0;
    ssize_t done;
    do {
      done = ::pread(reader.fd_, into, bytes, TuneRecording::kHeaderBytes + reader.at_);
    } while (done < 0 && errno == EINTR);
    if (done <= 0) return 0;
    reader.at_ += done;
    return static_cast<std::size_t>(done) / size;
  }
  static int Seek(void* self, ogg_int64_t offset, int whence) {
    VorbisReader& reader = *static_cast<VorbisReader*>(self);
    const std::int64_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? reader.at_ : reader.size_;
    if (offset < -from || offset > reader.size_ - from) return -1;
    reader.at_ = from + offset;
    return 0;
  }
  static long Tell(void* self) { return static_cast<long>(static_cast<VorbisReader*>(self)->at_); }

  OggVorbis_File file_{};
  bool open_ = false;
  int fd_ = -1;
  std::int64_t size_ = 0;
  std::int64_t at_ = 0;
};

void Checksum64::Word(std::uint64_t word) {
  state_ = Rotate(state_ ^ (word * 0x87C37B91114253D5u), 31) * 0x4CF5AD432745937Fu;
}

void Checksum64::Add(const void* data, std::size_t bytes) {
  const unsigned char* at = static_cast<const unsigned char*>(data);
  length_ += bytes;
  while (bytes > 0 && pendingBytes_ != 0) {
    pending_ |= std::uint64_t{*at++} << (8 * pendingBytes_);
    --bytes;
    if (++pendingBytes_ == 8) {
      Word(pending_);
      pending_ = 0;
      pendingBytes_ = 0;
    }
  }
  for (; bytes >= 8; at += 8, bytes -= 8) {
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = word << 8 | at[i];  // the same on any byte order
    Word(word);
  }
  for (; bytes > 0; --bytes) pending_ |= std::uint64_t{*at++} << (8 * pendingBytes_++);
}

std::uint64_t Checksum64::Value() const { return Mix(state_ ^ Mix(pending_ ^ length_ * 0x9E3779B97F4A7C15u)); }

std::uint64_t ChecksumOf(const void* data, std::size_t bytes) {
  Checksum64 sum;
  sum.Add(data, bytes);
  return sum.Value();
}

std::string TuneCacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/tamblix";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return "";
  return std::string(home) + "/.cache/tamblix";
}

bool MakeCacheFolder(const std::string& folder, std::string& why) {
  for (std::size_t end = 1; end != std::string::npos;) {
    end = folder.find('/', end + 1);
    const std::string part = folder.substr(0, end);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      why = "cannot be made: " + Reason(errno);
      return false;
    }
  }
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    why = "is not a folder";
    return false;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    why = "cannot be written: " + Reason(errno);
    return false;
  }
  return true;
}

std::uint64_t TuneCacheKey(std::uint64_t tuneChecksum, const std::string& soundFont, const std::string& soundSettings) {
  struct stat status {};
  const bool found = ::stat(soundFont.c_str(), &status) == 0;
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "%016llx %lld %lld.%09ld", static_cast<unsigned long long>(tuneChecksum),
                found ? static_cast<long long>(status.st_size) : -1LL,
                found ? static_cast<long long>(status.st_mtim.tv_sec) : 0LL, found ? status.st_mtim.tv_nsec : 0L);
  Checksum64 key;
  for (const std::string& part : {std::string(stamp), soundFont, soundSettings}) {
    key.Add(part.data(), part.size());
    key.Add("", 1);  // the parts apart
  }
  return key.Value();
}

std::string RecordingName(const std::string& tunePath, std::uint64_t key) {
  return StemOf(tunePath) + "-" + Hex(key) + kSuffix;
}

TuneRecording::~TuneRecording() { ::close(fd_); }

bool TuneRecording::Read(std::int64_t frame, int frames, std::int16_t* stereo) const {
  return !Compressed() && ReadAll(fd_, stereo, static_cast<std::size_t>(frames) * kFrameBytes, frame * kFrameBytes);
}

std::shared_ptr<TuneRecording> OpenRecording(const std::string& path, std::uint64_t key, std::string& why,
                                             bool* blocked) {
  why.clear();
  if (blocked != nullptr) *blocked = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT) why = "cannot be opened: " + Reason(errno);
    return nullptr;
  }
  std::shared_ptr<TuneRecording> recording(new TuneRecording(fd));  // closes it from here on
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    why = "is not a file";
    if (blocked != nullptr) *blocked = true;
    return nullptr;
  }
  unsigned char header[TuneRecording::kHeaderBytes];
  if (status.st_size < TuneRecording::kHeaderBytes || !ReadAll(fd, header, sizeof header, 0)) {
    why = "is too short to be a recording of a tune";
    return nullptr;
  }
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) {
    why = "is not a recording of a tune";
    return nullptr;
  }
  if (const std::uint32_t version = Get32(header + 8); version != TuneRecording::kVersion) {
    why = "is a recording of format " + std::to_string(version) + ", not " + std::to_string(TuneRecording::kVersion);
    return nullptr;
  }
  if (Get64(header + 16) != key) {
    why = "is the recording of another tune, soundfont or synthesizer";
    return nullptr;
  }
  // Every number is held to what a recording can be before anything is read by it.
  const std::uint64_t round1 = Get64(header + 24);
  const std::uint64_t round2 = Get64(header + 32);
  constexpr auto kMostFrames = static_cast<std::uint64_t>(kMostRoundFrames);
  if (round1 == 0 || round2 == 0 || round1 > kMostFrames || round2 > kMostFrames) {
    why = "gives rounds of " + std::to_string(round1) + " and " + std::to_string(round2) + " frames";
    return nullptr;
  }
  const std::uint64_t sound = Get64(header + 40);
  if (sound == 0 || sound > static_cast<std::uint64_t>(kMostSoundBytes)) {
    why = "gives " + std::to_string(sound) + " bytes of sound";
    return nullptr;
  }
  const std::uint64_t size = TuneRecording::kHeaderBytes + sound;
  if (static_cast<std::uint64_t>(status.st_size) != size) {
    why = "is " + std::to_string(status.st_size) + " bytes, not the " + std::to_string(size) + " its header gives";
    return nullptr;
  }
  Checksum64 sum;
  std::vector<unsigned char> part(1 << 16);
  for (std::uint64_t at = TuneRecording::kHeaderBytes; at < size;) {
    const std::size_t bytes = static_cast<std::size_t>(std::min<std::uint64_t>(part.size(), size - at));
    if (!ReadAll(fd, part.data(), bytes, static_cast<off_t>(at))) {
      why = "cannot be read: " + Reason(errno != 0 ? errno : EIO);
      return nullptr;
    }
    sum.Add(part.data(), bytes);
    at += bytes;
  }
  if (sum.Value() != Get64(header + 48)) {
    why = "does not match its checksum";
    return nullptr;
  }
  recording->soundBytes_ = static_cast<std::int64_t>(sound);
  recording->round1_ = static_cast<std::int64_t>(round1);
  recording->round2_ = static_cast<std::int64_t>(round2);
  recording->written_ = static_cast<std::int64_t>(round1 + round2);
  if (!VorbisReader().Open(*recording, why)) return nullptr;
  return recording;
}

int RemoveDeadRecordings(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  const time_t now = ::time(nullptr);
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    const bool temporary = IsTemporaryName(name);
    if (!temporary && !IsRecordingName(name, kPlainSuffix)) continue;
    const int fd = ::openat(::dirfd(dir), entry->d_name, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat status {};
    bool dead = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
    if (dead && temporary) {
      // The writer's lock ends with its process, on whatever machine it ran: a file that can be
      // locked has none.
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) dead = status.st_mtime + kLockSeconds <= now;
      else dead = errno != EWOULDBLOCK && status.st_mtime + kStaleSeconds <= now;
    }
    if (dead && ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

std::unique_ptr<TuneRecorder> TuneRecorder::Begin(const std::string& folder, const std::string& tunePath,
                                                  std::uint64_t key, std::string& why) {
  if (folder.empty() || folder[0] != '/') {
    why = "no cache folder";
    return nullptr;
  }
  if (!MakeCacheFolder(folder, why)) return nullptr;
  std::unique_ptr<TuneRecorder> recorder(new TuneRecorder());
  recorder->folder_ = folder;
  recorder->stem_ = StemOf(tunePath);
  recorder->key_ = key;
  recorder->final_ = folder + "/" + RecordingName(tunePath, key);
  static std::atomic<unsigned> made{0};
  const std::string temporary = folder + "/." + recorder->stem_ + "-" + Hex(key) + "." + std::to_string(::getpid()) +
                                "-" + std::to_string(made++);
  const int fd = CreateLocked(temporary + ".tmp");
  if (fd < 0) {
    why = "cannot be written: " + Reason(errno);
    return nullptr;
  }
  recorder->temporary_ = temporary + ".tmp";
  recorder->recording_.reset(new TuneRecording(fd));
  recorder->compressedFd_ = CreateLocked(temporary + ".tune.tmp");
  if (recorder->compressedFd_ < 0) {
    why = "cannot be written: " + Reason(errno);
    return nullptr;  // the destructor removes the files
  }
  recorder->compressedTemporary_ = temporary + ".tune.tmp";
  const unsigned char blank[TuneRecording::kHeaderBytes] = {};  // no magic until the recording is whole
  recorder->compressed_ = std::make_unique<VorbisWriter>();
  if (!WriteAll(recorder->compressedFd_, blank, sizeof blank, 0) ||
      !recorder->compressed_->Begin(recorder->compressedFd_)) {
    why = "cannot be written: " + Reason(errno);
    return nullptr;
  }
  return recorder;
}

TuneRecorder::~TuneRecorder() {
  compressed_.reset();
  if (compressedFd_ >= 0) ::close(compressedFd_);
  if (finished_) return;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  if (!compressedTemporary_.empty()) ::unlink(compressedTemporary_.c_str());
}

bool TuneRecorder::Append(const float* stereo, int frames, std::string& why) {
  samples_.resize(2 * static_cast<std::size_t>(frames));
  for (std::size_t i = 0; i < samples_.size(); ++i) {
    const float scaled = std::clamp(stereo[i] * 32768.0f, -32768.0f, 32767.0f);
    samples_[i] = static_cast<std::int16_t>(std::lrint(std::isnan(scaled) ? 0.0f : scaled));
  }
  const std::size_t bytes = samples_.size() * sizeof(std::int16_t);
  if (!WriteAll(recording_->fd_, samples_.data(), bytes, frames_ * TuneRecording::kFrameBytes) ||
      !compressed_->Add(samples_.data(), frames)) {
    why = "cannot be written: " + Reason(errno);
    return false;
  }
  frames_ += frames;
  recording_->written_.store(frames_, std::memory_order_release);
  return true;
}

void TuneRecorder::EndRound1() { recording_->round1_.store(frames_, std::memory_order_release); }

bool TuneRecorder::Finish(std::string& why) {
  const std::int64_t round1 = recording_->Round1();
  const std::int64_t round2 = frames_ - round1;
  if (round1 <= 0 || round2 <= 0) {
    why = "has no round to play";
    return false;
  }
  recording_->round2_.store(round2, std::memory_order_release);  // whole: it plays on and on from now
  if (round1 > kMostRoundFrames || round2 > kMostRoundFrames) {
    why = "has rounds too long to keep";
    return false;
  }
  if (!compressed_->End()) {
    why = "cannot be written: " + Reason(errno);
    return false;
  }
  unsigned char header[TuneRecording::kHeaderBytes] = {};
  std::memcpy(header, kMagic, sizeof kMagic);
  Put32(header + 8, TuneRecording::kVersion);
  Put64(header + 16, key_);
  Put64(header + 24, static_cast<std::uint64_t>(round1));
  Put64(header + 32, static_cast<std::uint64_t>(round2));
  Put64(header + 40, static_cast<std::uint64_t>(compressed_->Bytes));
  Put64(header + 48, compressed_->Sum.Value());
  // Not flushed to the disk first: a recording a crash leaves damaged fails its checksum and is made
  // again.
  if (!WriteAll(compressedFd_, header, sizeof header, 0) ||
      ::rename(compressedTemporary_.c_str(), final_.c_str()) != 0) {
    why = "cannot be written: " + Reason(errno);
    return false;
  }
  finished_ = true;
  ::unlink(temporary_.c_str());  // the plain frames play on while the device holds them
  // The tune's recordings under other keys, and the leftovers of games that died while recording.
  const std::string kept = final_.substr(folder_.size() + 1);
  if (DIR* dir = ::opendir(folder_.c_str()); dir != nullptr) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name != kept && name.substr(0, stem_.size() + 1) == stem_ + "-" && IsRecordingName(name, kSuffix) &&
          name.size() == kept.size())
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
  }
  RemoveDeadRecordings(folder_);
  return true;
}

RecordingPlayer::RecordingPlayer() = default;
RecordingPlayer::~RecordingPlayer() = default;

void RecordingPlayer::Start(std::shared_ptr<const TuneRecording> recording) {
  recording_ = std::move(recording);
  reader_.reset();
  position_ = 0;
  if (recording_ && recording_->Compressed()) {
    reader_ = std::make_unique<VorbisReader>();
    std::string why;
    if (!reader_->Open(*recording_, why)) Stop();
  }
}

void RecordingPlayer::Stop() {
  recording_.reset();
  reader_.reset();
}

bool RecordingPlayer::Render(float* stereo, int frames, float volume) {
  auto silent = [&] {
    std::fill(stereo, stereo + 2 * static_cast<std::size_t>(frames), 0.0f);
    return false;
  };
  if (!recording_) return silent();
  if (reader_) return RenderCompressed(stereo, frames, volume);
  // Round 2's length first: once it is known, every frame is written.
  const std::int64_t round2 = recording_->Round2();
  const std::int64_t round1 = recording_->Round1();
  const std::int64_t written = recording_->Written();
  const bool whole = round2 > 0;
  if (!whole && position_ + frames > written) return silent();
  samples_.resize(2 * static_cast<std::size_t>(frames));
  std::int64_t at = position_;
  for (int done = 0; done < frames;) {
    if (whole && at >= round1 + round2) at = round1;
    const int count =
        static_cast<int>(std::min<std::int64_t>(frames - done, whole ? round1 + round2 - at : written - at));
    if (!recording_->Read(at, count, samples_.data() + 2 * done)) return silent();
    done += count;
    at += count;
  }
  position_ = whole && at >= round1 + round2 ? round1 : at;
  const float scale = volume / 32768.0f;
  for (std::size_t i = 0; i < samples_.size(); ++i) stereo[i] = static_cast<float>(samples_[i]) * scale;
  return true;
}

bool RecordingPlayer::RenderCompressed(float* stereo, int frames, float volume) {
  if (frames <= 0) return true;
  OggVorbis_File& file = reader_->File();
  const std::int64_t round1 = recording_->Round1();
  const std::int64_t end = round1 + recording_->Round2();
  int holes = 0;
  for (int done = 0; done < frames;) {
    // Round 2 again, its start lapped onto its end as the decoder's windows overlap.
    if (position_ >= end) {
      if (ov_pcm_seek_lap(&file, round1) != 0) break;
      position_ = round1;
    }
    float** channels = nullptr;
    int section = 0;
    const long got = ov_read_float(&file, &channels,
                                   static_cast<int>(std::min<std::int64_t>(frames - done, end - position_)), &section);
    if (got == OV_HOLE && ++holes < 4) continue;
    if (got <= 0 || got > frames - done) break;  // damaged after all, or ended early: it stops
    // Held within full scale, and a damaged stream's NaN made silence.
    auto held = [](float sample) { return sample == sample ? std::clamp(sample, -1.0f, 1.0f) : 0.0f; };
    for (long i = 0; i < got; ++i) {
      stereo[2 * (done + i)] = held(channels[0][i]) * volume;
      stereo[2 * (done + i) + 1] = held(channels[1][i]) * volume;
    }
    done += static_cast<int>(got);
    position_ += got;
    if (done == frames) return true;
  }
  Stop();
  std::fill(stereo, stereo + 2 * static_cast<std::size_t>(frames), 0.0f);
  return false;
}

}  // namespace platform
