// The music player on an SDL audio device. The device's thread renders the tune through
// TuneSynth into each buffer the device asks for; the game's thread only hands it the tune to
// play and the settings, and never waits for it beyond a moment.
//
// Music is a nicety: when there is no audio device or no soundfont, CanPlayMusic answers false
// and the game stays silent. Once music has been promised, though, a tune that cannot be read or
// is not a tune to play is a failure of the data like a broken picture; one the synthesizer
// cannot keep up with is stopped, with a line on stderr naming it, and the game goes on.

#include "platform/sdl/SdlMusic.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/DataFile.h"
#include "platform/Failure.h"
#include "platform/MidiFile.h"
#include "platform/sdl/TuneSynth.h"

namespace platform {

namespace {

// Where Debian's soundfont packages put their files.
constexpr const char* kSoundFontFolders[] = {"/usr/share/sounds/sf2", "/usr/share/soundfonts"};
// Small General MIDI fonts first: TimGM6mb loads quickly and sounds well enough for the tunes.
constexpr const char* kPreferredSoundFonts[] = {"TimGM6mb.sf2", "default-GM.sf2", "FluidR3_GM.sf2"};

// 8192 frames, 186 ms: the device's thread wakes about 5 times a second. Each time the synthesizer
// starts cold (its voices, samples and reverb out of the processor's caches), so fewer, longer
// bursts cost less: measured on the menu tune, 1.6 % of one core with buffers of 2048 frames, 1.4 %
// with 4096, 1.1 % with 8192. The price is that music off, the volume and a new tune take effect
// up to two buffers later, under half a second.
constexpr int kBufferFrames = 8192;
// A buffer may take at most this share of its own time to render; see TuneSynth::Render.
constexpr double kRenderShare = 0.5;

bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);  // follows the alternatives symlinks
}

// A soundfont is a RIFF file of form "sfbk". The synthesizer would go on without a soundfont it
// cannot load, and then play nothing, so a file that is not one is passed over here.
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

}  // namespace

struct SdlMusic::Impl {
  bool AudioSubsystem = false;
  bool Asked = false;  // the answer is settled once
  bool Usable = false;
  SDL_AudioDeviceID Device = 0;
  std::string SoundFont;

  // The synthesizer, made by the loader thread and from then on used by the device's thread only.
  std::thread Loader;
  std::unique_ptr<TuneSynth> Made;
  std::atomic<TuneSynth*> Synth{nullptr};

  // What the game's thread hands over; the device's thread takes it when it can (it never waits).
  std::mutex Handover;
  bool StartPending = false;
  std::shared_ptr<const Tune> PendingTune;
  std::string PendingName;
  std::atomic<int> Volume{100};
  std::atomic<bool> On{true};
  std::atomic<bool> Sounded{false};

  // The game's thread only: the file last named.
  std::shared_ptr<const Tune> Current;
  std::string CurrentPath;

  bool Open();
  void Shutdown();
  static void SDLCALL Fill(void* self, Uint8* stream, int bytes);
};

void SDLCALL SdlMusic::Impl::Fill(void* self, Uint8* stream, int bytes) {
  Impl& music = *static_cast<Impl*>(self);
  float* out = reinterpret_cast<float*>(stream);
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  TuneSynth* synth = music.Synth.load(std::memory_order_acquire);
  if (synth == nullptr) {
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    return;
  }
  std::shared_ptr<const Tune> tune;
  std::string name;
  bool start = false;
  if (music.Handover.try_lock()) {
    start = music.StartPending;
    if (start) {
      tune = std::move(music.PendingTune);
      name = std::move(music.PendingName);
      music.StartPending = false;
    }
    music.Handover.unlock();
  }
  if (start) synth->Start(std::move(tune), name);
  if (!music.On.load(std::memory_order_relaxed) || !synth->Playing()) {
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    return;
  }
  synth->SetVolume(music.Volume.load(std::memory_order_relaxed));
  synth->Render(out, frames, kRenderShare * frames / TuneSynth::kRate);
  music.Sounded.store(true, std::memory_order_relaxed);
}

bool SdlMusic::Impl::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  AudioSubsystem = true;
  // With no sound card the ALSA driver lists no device; opening one anyway only fills stderr with
  // ALSA's complaints before failing. -1 means the driver cannot tell, so opening is tried then.
  if (SDL_GetNumAudioDevices(0) == 0) return false;
  SoundFont = FindSoundFont();
  if (SoundFont.empty()) return false;

  SDL_AudioSpec want{};
  want.freq = TuneSynth::kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = Fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to what the device takes
  if (Device == 0) return false;

  Loader = std::thread([this] {
    std::string why;
    Made = TuneSynth::Create(SoundFont, why);
    if (!Made) {
      std::fprintf(stderr, "tamblix: %s: the music stays silent: %s\n", SoundFont.c_str(), why.c_str());
      return;
    }
    Synth.store(Made.get(), std::memory_order_release);
  });
  SDL_PauseAudioDevice(Device, 0);
  return true;
}

void SdlMusic::Impl::Shutdown() {
  // The device's thread renders at most one buffer's worth of its time more, then stops.
  if (Device != 0) SDL_CloseAudioDevice(Device);
  Device = 0;
  if (Loader.joinable()) Loader.join();
  Synth.store(nullptr);
  Made.reset();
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
  const DataFile file = ReadDataFile(path, kMaxTuneBytes);
  auto tune = std::make_shared<Tune>();
  if (const std::string problem = ReadTune(file.Bytes, *tune); !problem.empty())
    Fail(FailureKind::DataFile, file.Path, problem);
  impl_->Current = std::move(tune);
  impl_->CurrentPath = file.Path;
}

void SdlMusic::PlayMusic() {
  if (!impl_->Usable || !impl_->Current) return;
  std::lock_guard<std::mutex> hold(impl_->Handover);
  impl_->PendingTune = impl_->Current;
  impl_->PendingName = impl_->CurrentPath;
  impl_->StartPending = true;
}

void SdlMusic::SetMusicVolume(int volume) { impl_->Volume = std::clamp(volume, 0, 100); }

void SdlMusic::SetMusicOn(bool on) { impl_->On = on; }

bool SdlMusic::HasSounded() const { return impl_->Sounded.load(); }

}  // namespace platform
