#include "platform/music/TuneCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr char kMagic[8] = {'T', 'A', 'M', 'B', 'T', 'U', 'N', 'E'};
constexpr const char* kSuffix = ".pcm";
// A temporary file this much older than now was left by a game that ended while recording.
constexpr time_t kStaleSeconds = 60;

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

}  // namespace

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
  return ReadAll(fd_, stereo, static_cast<std::size_t>(frames) * kFrameBytes, kHeaderBytes + frame * kFrameBytes);
}

std::shared_ptr<TuneRecording> OpenRecording(const std::string& path, std::uint64_t key, std::string& why) {
  why.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT) why = "cannot be opened: " + Reason(errno);
    return nullptr;
  }
  std::shared_ptr<TuneRecording> recording(new TuneRecording(fd));  // closes it from here on
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    why = "is not a file";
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
  const std::uint64_t round1 = Get64(header + 24);
  const std::uint64_t round2 = Get64(header + 32);
  constexpr std::uint64_t kMostFrames = std::uint64_t{1} << 40;
  if (round1 == 0 || round2 == 0 || round1 > kMostFrames || round2 > kMostFrames) {
    why = "gives rounds of " + std::to_string(round1) + " and " + std::to_string(round2) + " frames";
    return nullptr;
  }
  const std::uint64_t size = TuneRecording::kHeaderBytes + (round1 + round2) * TuneRecording::kFrameBytes;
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
  if (sum.Value() != Get64(header + 40)) {
    why = "does not match its checksum";
    return nullptr;
  }
  recording->round1_ = static_cast<std::int64_t>(round1);
  recording->round2_ = static_cast<std::int64_t>(round2);
  recording->written_ = static_cast<std::int64_t>(round1 + round2);
  return recording;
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
                                "-" + std::to_string(made++) + ".tmp";
  const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = "cannot be written: " + Reason(errno);
    return nullptr;
  }
  recorder->temporary_ = temporary;
  recorder->recording_.reset(new TuneRecording(fd));
  const unsigned char blank[TuneRecording::kHeaderBytes] = {};  // no magic until the recording is whole
  if (!WriteAll(fd, blank, sizeof blank, 0)) {
    why = "cannot be written: " + Reason(errno);
    return nullptr;  // the destructor removes the file
  }
  return recorder;
}

TuneRecorder::~TuneRecorder() {
  if (!finished_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

bool TuneRecorder::Append(const float* stereo, int frames, std::string& why) {
  samples_.resize(2 * static_cast<std::size_t>(frames));
  for (std::size_t i = 0; i < samples_.size(); ++i) {
    const float scaled = std::clamp(stereo[i] * 32768.0f, -32768.0f, 32767.0f);
    samples_[i] = static_cast<std::int16_t>(std::lrint(std::isnan(scaled) ? 0.0f : scaled));
  }
  const std::size_t bytes = samples_.size() * sizeof(std::int16_t);
  if (!WriteAll(recording_->fd_, samples_.data(), bytes,
                TuneRecording::kHeaderBytes + frames_ * TuneRecording::kFrameBytes)) {
    why = "cannot be written: " + Reason(errno);
    return false;
  }
  checksum_.Add(samples_.data(), bytes);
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
  unsigned char header[TuneRecording::kHeaderBytes] = {};
  std::memcpy(header, kMagic, sizeof kMagic);
  Put32(header + 8, TuneRecording::kVersion);
  Put64(header + 16, key_);
  Put64(header + 24, static_cast<std::uint64_t>(round1));
  Put64(header + 32, static_cast<std::uint64_t>(round2));
  Put64(header + 40, checksum_.Value());
  // Not flushed to the disk first: a recording a crash leaves damaged fails its checksum and is made
  // again.
  if (!WriteAll(recording_->fd_, header, sizeof header, 0) || ::rename(temporary_.c_str(), final_.c_str()) != 0) {
    why = "cannot be written: " + Reason(errno);
    return false;
  }
  finished_ = true;
  // The tune's recordings under other keys, and the temporary files of games that ended while
  // recording it.
  const std::string kept = final_.substr(folder_.size() + 1);
  const std::string recorded = stem_ + "-";
  const std::string unfinished = "." + stem_ + "-";
  if (DIR* dir = ::opendir(folder_.c_str()); dir != nullptr) {
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      const bool older = name != kept && name.size() == kept.size() &&
                         name.compare(0, recorded.size(), recorded) == 0 &&
                         name.compare(name.size() - 4, 4, kSuffix) == 0;
      bool stale = false;
      if (name.compare(0, unfinished.size(), unfinished) == 0 && name.size() > 4 &&
          name.compare(name.size() - 4, 4, ".tmp") == 0) {
        struct stat status {};
        const std::string path = folder_ + "/" + name;
        stale = ::lstat(path.c_str(), &status) == 0 && status.st_mtime + kStaleSeconds < now;
      }
      if (older || stale) ::unlinkat(::dirfd(dir), name.c_str(), 0);
    }
    ::closedir(dir);
  }
  return true;
}

void RecordingPlayer::Start(std::shared_ptr<const TuneRecording> recording) {
  recording_ = std::move(recording);
  position_ = 0;
}

bool RecordingPlayer::Render(float* stereo, int frames, float volume) {
  auto silent = [&] {
    std::fill(stereo, stereo + 2 * static_cast<std::size_t>(frames), 0.0f);
    return false;
  };
  if (!recording_) return silent();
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

}  // namespace platform
