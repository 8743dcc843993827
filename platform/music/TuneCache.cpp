// SPDX-License-Identifier: GPL-2.0-or-later
// The recordings of the tunes (TuneCache.h): their names and folder, the checksum, the writer and
// the reader of the file with its MPEG Layer II sound, and the player that streams it.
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

#include <mpg123.h>

#include "platform/music/TwoLameLibrary.h"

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
// The compressed sound's rate, in kbit/s: about 7.5 MB for the game's two tunes.
constexpr int kKilobits = 256;
// A Layer II frame: 1152 frames of sound, in at most this many bytes at any rate.
constexpr int kFrameSamples = 1152;
constexpr std::size_t kMostFrameBytes = 1792;
// The Layer II filter banks' delay, in frames: the decoder's frame 481 is the encoder's frame 0.
constexpr std::int64_t kDelay = 481;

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

// The compressed sound as it is written: an MPEG-1 Layer II stream of stereo frames at 256 kbit/s,
// after the header's room. Layer II at that rate sounds as the synthesizer does (it is broadcast
// radio's own), and decoding it costs under a third of what Vorbis did: there is no transform to undo,
// only a bank of filters.
struct Mp2Writer {
  explicit Mp2Writer(const TwoLameLibrary& lame) : Lame(lame) {}
  const TwoLameLibrary& Lame;
  twolame_options* Options = nullptr;
  int Fd = -1;
  std::int64_t Bytes = 0;
  Checksum64 Sum;
  std::vector<unsigned char> Made;

  ~Mp2Writer() {
    if (Options != nullptr) Lame.twolame_close(&Options);
  }

  bool Begin(int fd) {
    Fd = fd;
    Options = Lame.twolame_init();
    if (Options == nullptr) {
      errno = ENOMEM;
      return false;
    }
    Lame.twolame_set_verbosity(Options, 0);
    Lame.twolame_set_num_channels(Options, 2);
    Lame.twolame_set_in_samplerate(Options, 44100);
    Lame.twolame_set_out_samplerate(Options, 44100);
    Lame.twolame_set_mode(Options, TWOLAME_STEREO);
    Lame.twolame_set_bitrate(Options, kKilobits);
    if (Lame.twolame_init_params(Options) != 0) {
      errno = EINVAL;
      return false;
    }
    return true;
  }

  bool Write(int bytes) {
    if (bytes < 0) {
      errno = EIO;
      return false;
    }
    if (!WriteAll(Fd, Made.data(), static_cast<std::size_t>(bytes), TuneRecording::kHeaderBytes + Bytes)) return false;
    Sum.Add(Made.data(), static_cast<std::size_t>(bytes));
    Bytes += bytes;
    if (Bytes > kMostSoundBytes) {
      errno = EFBIG;
      return false;
    }
    return true;
  }

  bool Add(const std::int16_t* stereo, int frames) {
    if (frames <= 0) return true;
    Made.resize(static_cast<std::size_t>(frames / kFrameSamples + 2) * kMostFrameBytes);
    return Write(
        Lame.twolame_encode_buffer_interleaved(Options, stereo, frames, Made.data(), static_cast<int>(Made.size())));
  }

  // A frame's worth of silence after the last frames carries them through the decoder's delay.
  bool End() {
    const std::vector<std::int16_t> silence(2 * kFrameSamples, 0);
    if (!Add(silence.data(), kFrameSamples)) return false;
    Made.resize(2 * kMostFrameBytes);
    return Write(Lame.twolame_encode_flush(Options, Made.data(), static_cast<int>(Made.size())));
  }
};

// The frames of sound a stream of `frames` frames decodes to: whole Layer II frames, the last
// frame's worth of silence (Mp2Writer::End) among them.
std::int64_t DecodedFrames(std::int64_t frames) {
  return (frames + 2 * kFrameSamples - 1) / kFrameSamples * kFrameSamples;
}

// Decodes a compressed recording, from the file its recording holds open.
class Mp2Reader {
 public:
  ~Mp2Reader() {
    if (decoder_ != nullptr) mpg123_delete(decoder_);
  }

  // Opens the sound and checks that it is the stream the header gives, the whole stream when
  // `whole` (else its first frame). False, with the reason.
  bool Open(const TuneRecording& recording, bool whole, std::string& why) {
    static const int ready = mpg123_init();  // once for the library, before any decoder
    fd_ = recording.fd_;
    size_ = recording.soundBytes_;
    int error = ready;
    if (error == MPG123_OK) decoder_ = mpg123_new(nullptr, &error);
    if (decoder_ == nullptr) {
      why = std::string("cannot be decoded: ") + mpg123_plain_strerror(error);
      return false;
    }
    // Nothing printed, no frame skipped in search of another, and the sound's own offsets: no
    // tags to heed.
    mpg123_param(decoder_, MPG123_FLAGS,
                 MPG123_QUIET | MPG123_NO_RESYNC | MPG123_IGNORE_INFOFRAME | MPG123_SKIP_ID3V2 | MPG123_NO_FRANKENSTEIN,
                 0);
    mpg123_format_none(decoder_);
    mpg123_format(decoder_, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    mpg123_frameinfo info{};
    if (mpg123_replace_reader_handle(decoder_, Read, Seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(decoder_, this) != MPG123_OK || mpg123_info(decoder_, &info) != MPG123_OK) {
      why = "holds no sound that can be read";
      return false;
    }
    const std::int64_t frames = recording.Round1() + recording.Round2();
    if (info.version != MPG123_1_0 || info.layer != 2 || info.rate != 44100 || info.mode == MPG123_M_MONO ||
        (whole && (mpg123_scan(decoder_) != MPG123_OK || mpg123_length(decoder_) != DecodedFrames(frames))) ||
        !SeekTo(0)) {
      why = "holds other sound than its header gives";
      return false;
    }
    long rate = 0;  // the format is taken, so that reading does not stop to tell it
    int channels = 0, encoding = 0;
    return mpg123_getformat(decoder_, &rate, &channels, &encoding) == MPG123_OK;
  }

  // From the recording's frame `frame` on: the decoder's output lags the frames given by its delay.
  bool SeekTo(std::int64_t frame) {
    return mpg123_seek(decoder_, static_cast<off_t>(frame + kDelay), SEEK_SET) == frame + kDelay;
  }

  // Decodes the next `frames` frames into `stereo`; false when they cannot all be.
  bool Decode(std::int16_t* stereo, int frames) {
    const std::size_t bytes = 2 * sizeof(std::int16_t) * static_cast<std::size_t>(frames);
    std::size_t done = 0;
    return mpg123_read(decoder_, stereo, bytes, &done) == MPG123_OK && done == bytes;
  }

 private:
  // The sound is read from the file a part at a time: the decoder asks for each frame's header
  // and its body apart, two reads of the file for every 26 ms of sound.
  static ssize_t Read(void* self, void* into, std::size_t bytes) {
    Mp2Reader& reader = *static_cast<Mp2Reader*>(self);
    bytes =
        static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(bytes), reader.size_ - reader.at_));
    if (bytes == 0) return 0;
    if (reader.at_ < reader.partAt_ || reader.at_ >= reader.partAt_ + reader.partBytes_) {
      reader.part_.resize(kPartBytes);
      const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(kPartBytes, reader.size_ - reader.at_));
      ssize_t done;
      do {
        done = ::pread(reader.fd_, reader.part_.data(), wanted, TuneRecording::kHeaderBytes + reader.at_);
      } while (done < 0 && errno == EINTR);
      if (done <= 0) return done;
      reader.partAt_ = reader.at_;
      reader.partBytes_ = done;
    }
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(bytes), reader.partAt_ + reader.partBytes_ - reader.at_));
    std::memcpy(into, reader.part_.data() + (reader.at_ - reader.partAt_), count);
    reader.at_ += static_cast<std::int64_t>(count);
    return static_cast<ssize_t>(count);
  }
  static off_t Seek(void* self, off_t offset, int whence) {
    Mp2Reader& reader = *static_cast<Mp2Reader*>(self);
    const std::int64_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? reader.at_ : reader.size_;
    if (offset < -from || offset > reader.size_ - from) return -1;
    reader.at_ = from + offset;
    return static_cast<off_t>(reader.at_);
  }

  static constexpr std::int64_t kPartBytes = 16384;

  mpg123_handle* decoder_ = nullptr;
  int fd_ = -1;
  std::int64_t size_ = 0;
  std::int64_t at_ = 0;
  std::vector<unsigned char> part_;  // the sound's bytes from partAt_ on, partBytes_ of them
  std::int64_t partAt_ = 0;
  std::int64_t partBytes_ = 0;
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
  if (!Mp2Reader().Open(*recording, true, why)) return nullptr;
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
  std::string unloaded;
  const TwoLameLibrary* lame = LoadTwoLame(unloaded);
  if (lame == nullptr) {
    why = "cannot be compressed: " + unloaded;
    return nullptr;
  }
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
  recorder->compressed_ = std::make_unique<Mp2Writer>(*lame);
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
  samples_.clear();
  heard_ = 0;
  if (recording_ && recording_->Compressed()) {
    reader_ = std::make_unique<Mp2Reader>();
    std::string why;
    if (!reader_->Open(*recording_, false, why)) Stop();  // checked whole when it was opened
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

// The next batch of frames, round 2 again after its end; false when the sound turns out damaged.
bool RecordingPlayer::DecodeBatch() {
  const std::int64_t round1 = recording_->Round1();
  const std::int64_t end = round1 + recording_->Round2();
  samples_.resize(2 * static_cast<std::size_t>(kBatchFrames));
  heard_ = 0;
  for (int done = 0; done < kBatchFrames;) {
    if (position_ >= end) {
      if (!reader_->SeekTo(round1)) return false;
      position_ = round1;
    }
    const int count = static_cast<int>(std::min<std::int64_t>(kBatchFrames - done, end - position_));
    if (!reader_->Decode(samples_.data() + 2 * static_cast<std::size_t>(done), count)) return false;
    done += count;
    position_ += count;
  }
  return true;
}

bool RecordingPlayer::RenderCompressed(float* stereo, int frames, float volume) {
  const float scale = volume / 32768.0f;
  for (std::size_t done = 0, wanted = 2 * static_cast<std::size_t>(std::max(frames, 0)); done < wanted;) {
    if (heard_ == samples_.size() && !DecodeBatch()) {
      Stop();  // damaged after all: it stops
      std::fill(stereo, stereo + wanted, 0.0f);
      return false;
    }
    const std::size_t count = std::min(wanted - done, samples_.size() - heard_);
    for (std::size_t i = 0; i < count; ++i) stereo[done + i] = static_cast<float>(samples_[heard_ + i]) * scale;
    done += count;
    heard_ += count;
  }
  return true;
}

}  // namespace platform
