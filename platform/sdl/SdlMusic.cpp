// The music player on SDL2_mixer. MIDI tunes go through FluidSynth with a General MIDI soundfont
// from the system's packages; a tune loops until another replaces it.
//
// Music is a nicety: when there is no audio device, no MIDI decoder or no soundfont, CanPlayMusic
// answers false and the game stays silent. Once music has been promised, though, a tune that
// cannot be loaded or played is a failure of the data like a broken picture.

#include "platform/sdl/SdlMusic.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Failure.h"
#include "platform/Picture.h"

namespace platform {

namespace {

// Where Debian's soundfont packages put their files.
constexpr const char* kSoundFontFolders[] = {"/usr/share/sounds/sf2", "/usr/share/soundfonts"};
// Small General MIDI fonts first: TimGM6mb loads quickly and sounds well enough for the tunes.
constexpr const char* kPreferredSoundFonts[] = {"TimGM6mb.sf2", "default-GM.sf2", "FluidR3_GM.sf2"};

bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);  // follows the alternatives symlinks
}

// A soundfont is a RIFF file of form "sfbk". The mixer goes on without a soundfont it cannot
// load, and then plays nothing, so a file that is not one is passed over here.
bool IsSoundFont(const std::filesystem::path& path) {
  if (!IsFile(path)) return false;
  std::ifstream file(path, std::ios::binary);
  char header[12] = {};
  return file.read(header, sizeof header) && std::memcmp(header, "RIFF", 4) == 0 &&
         std::memcmp(header + 8, "sfbk", 4) == 0;
}

// The General MIDI soundfont to use, or an empty string when the system has none.
std::string FindSoundFont() {
  for (const char* folderName : kSoundFontFolders) {
    const std::filesystem::path folder = folderName;
    for (const char* name : kPreferredSoundFonts)
      if (IsSoundFont(folder / name)) return (folder / name).string();
    std::vector<std::string> others;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      std::string ext = it->path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if ((ext == ".sf2" || ext == ".sf3") && IsSoundFont(it->path())) others.push_back(it->path().string());
    }
    if (!others.empty()) return *std::min_element(others.begin(), others.end());
  }
  return {};
}

std::uint32_t BigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// A track's events from `at` to `end`; adds up its delta times into `ticks`. False when an event
// is cut short or makes no sense.
bool WalkTrack(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t end, std::uint64_t& ticks) {
  auto number = [&](std::uint32_t& value) {  // a variable-length quantity: at most four bytes
    value = 0;
    for (int i = 0; i < 4; ++i) {
      if (at >= end) return false;
      const std::uint8_t b = bytes[at++];
      value = value << 7 | (b & 0x7F);
      if ((b & 0x80) == 0) return true;
    }
    return false;
  };
  std::uint8_t status = 0;  // for running status
  while (at < end) {
    std::uint32_t delta = 0;
    if (!number(delta) || at >= end) return false;
    ticks += delta;
    const std::uint8_t first = bytes[at];
    std::uint32_t length = 0;
    if (first == 0xFF) {  // meta event: type, length, data
      if (++at >= end) return false;
      const std::uint8_t type = bytes[at++];
      if (!number(length) || length > end - at) return false;
      at += length;
      if (type == 0x2F) return true;              // end of track
    } else if (first == 0xF0 || first == 0xF7) {  // system exclusive: length, data
      ++at;
      if (!number(length) || length > end - at) return false;
      at += length;
    } else {
      if (first & 0x80) {
        if (first >= 0xF0) return false;  // no other system message belongs in a file
        status = first;
        ++at;
      } else if (status == 0) {
        return false;  // data with no status before it
      }
      const std::uint8_t kind = status & 0xF0;
      const std::size_t data = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
      if (data > end - at) return false;
      at += data;
    }
  }
  return true;
}

}  // namespace

std::string MidiFileProblem(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return "empty file";
  if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0) return "not a standard MIDI file";
  const std::uint32_t headerLength = BigEndian(bytes, 4, 4);
  if (headerLength < 6 || headerLength > bytes.size() - 8) return "not a standard MIDI file";
  const std::uint32_t tracks = BigEndian(bytes, 10, 2);
  if (tracks == 0) return "the file holds no track";
  if (BigEndian(bytes, 12, 2) == 0) return "not a standard MIDI file";  // no time division

  std::size_t at = 8 + headerLength;
  std::uint32_t found = 0;
  std::uint64_t longest = 0;
  while (found < tracks && bytes.size() - at >= 8) {
    const std::uint32_t length = BigEndian(bytes, at + 4, 4);
    if (length > bytes.size() - at - 8) return "truncated MIDI file";
    if (std::memcmp(bytes.data() + at, "MTrk", 4) == 0) {
      std::uint64_t ticks = 0;
      if (!WalkTrack(bytes, at + 8, at + 8 + length, ticks)) return "damaged MIDI track " + std::to_string(found + 1);
      longest = std::max(longest, ticks);
      ++found;
    }
    at += 8 + length;  // chunks of other kinds are skipped
  }
  if (found < tracks) return "truncated MIDI file";
  if (longest == 0) return "the tune has no length";
  return {};
}

struct SdlMusic::Impl {
  bool AudioSubsystem = false;
  bool AudioOpen = false;
  bool MixerInit = false;
  bool Asked = false;  // the answer is settled once
  bool Usable = false;

  Mix_Music* Current = nullptr;  // the file last named
  std::string CurrentPath;
  Mix_Music* Playing = nullptr;  // what PlayMusic last started
  bool On = true;
  bool StartWhenOn = false;  // PlayMusic was called while the music was off
  int Volume = 100;

  void Start();

  bool Open();
  void Shutdown();
};

bool SdlMusic::Impl::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  AudioSubsystem = true;
  // With no sound card the ALSA driver lists no device; opening one anyway only fills stderr with
  // ALSA's complaints before failing. -1 means the driver cannot tell, so opening is tried then.
  if (SDL_GetNumAudioDevices(0) == 0) return false;

  MixerInit = true;
  if ((Mix_Init(MIX_INIT_MID) & MIX_INIT_MID) == 0) return false;
  const std::string soundFont = FindSoundFont();
  if (soundFont.empty() || Mix_SetSoundFonts(soundFont.c_str()) == 0) return false;

  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) return false;
  AudioOpen = true;
  if (Mix_GetNumMusicDecoders() <= 0 || !Mix_HasMusicDecoder("MIDI")) return false;

  return true;
}

void SdlMusic::Impl::Shutdown() {
  if (AudioOpen) Mix_HaltMusic();
  if (Current != nullptr && Current != Playing) Mix_FreeMusic(Current);
  if (Playing != nullptr) Mix_FreeMusic(Playing);
  Current = Playing = nullptr;
  if (AudioOpen) Mix_CloseAudio();
  AudioOpen = false;
  if (MixerInit) Mix_Quit();
  MixerInit = false;
  if (AudioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  AudioSubsystem = false;
  Usable = false;
}

SdlMusic::SdlMusic() : impl_(std::make_unique<Impl>()) {}

SdlMusic::~SdlMusic() { impl_->Shutdown(); }

bool SdlMusic::CanPlayMusic() {
  if (impl_->Asked) return impl_->Usable;
  impl_->Asked = true;
  impl_->Usable = impl_->Open();
  if (!impl_->Usable) impl_->Shutdown();
  return impl_->Usable;
}

void SdlMusic::SetMusicFile(const std::string& path) {
  if (!impl_->Usable) return;  // a silent game never gets here; stay harmless if it does
  const std::string resolved = ResolvePathIgnoringCase(path);
  if (resolved.empty()) Fail(FailureKind::DataFile, path, "file not found");
  if (!IsFile(resolved)) Fail(FailureKind::DataFile, path, "not a file");
  std::ifstream file(resolved, std::ios::binary);
  if (!file) Fail(FailureKind::DataFile, path, "cannot be read");
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // Checked first: the mixer takes some broken files, and one of no length would spin the audio
  // thread as it restarts the tune again and again.
  if (const std::string problem = MidiFileProblem(bytes); !problem.empty()) Fail(FailureKind::DataFile, path, problem);
  Mix_Music* tune = Mix_LoadMUS(resolved.c_str());
  if (tune == nullptr) Fail(FailureKind::DataFile, path, std::string("not a playable tune: ") + Mix_GetError());
  if (impl_->Current != nullptr && impl_->Current != impl_->Playing) Mix_FreeMusic(impl_->Current);
  impl_->Current = tune;
  impl_->CurrentPath = path;
}

void SdlMusic::Impl::Start() {
  // Starting a tune stops the one before; only then may the old one be freed.
  if (Mix_PlayMusic(Current, -1) != 0)
    Fail(FailureKind::DataFile, CurrentPath, std::string("cannot play the tune: ") + Mix_GetError());
  if (Playing != nullptr && Playing != Current) Mix_FreeMusic(Playing);
  Playing = Current;
  Mix_VolumeMusic(Volume * MIX_MAX_VOLUME / 100);
}

void SdlMusic::PlayMusic() {
  if (!impl_->Usable || impl_->Current == nullptr) return;
  if (!impl_->On) {
    impl_->StartWhenOn = true;
    return;
  }
  impl_->Start();
}

void SdlMusic::SetMusicVolume(int volume) {
  impl_->Volume = std::clamp(volume, 0, 100);
  if (impl_->Usable) Mix_VolumeMusic(impl_->Volume * MIX_MAX_VOLUME / 100);
}

void SdlMusic::SetMusicOn(bool on) {
  if (on == impl_->On) return;
  impl_->On = on;
  if (!impl_->Usable) return;
  if (!on) {
    Mix_PauseMusic();
  } else if (impl_->StartWhenOn) {
    impl_->StartWhenOn = false;
    impl_->Start();
  } else {
    Mix_ResumeMusic();
  }
}

}  // namespace platform
