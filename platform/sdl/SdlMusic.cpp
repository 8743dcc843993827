// SPDX-License-Identifier: GPL-2.0-or-later
// The music player on an SDL audio device. Each tune is synthesized once on the machine into a
// recording in the user's cache folder (TuneCache.h), and from then on streamed from it: the
// device's thread only reads the recording a buffer at a time, which costs next to nothing, and
// FluidSynth is not even loaded when every tune has its recording. A worker thread finds each
// tune's recording, checks it, and makes it when there is none (at full speed and low priority,
// while the device plays what is written so far). Where there is no cache folder that can be
// written, or for a tune too long to record, the device's thread synthesizes the tune through
// TuneSynth as it plays, buffer by buffer. The game's thread only hands over the tune to play and
// the settings, and never waits for either thread beyond a moment.
//
// Music is a nicety: when there is no audio device or no soundfont, CanPlayMusic answers false
// and the game stays silent. Once music has been promised, though, a tune that cannot be read or
// is not a tune to play is a failure of the data like a broken picture; one the synthesizer
// cannot keep up with is stopped, with a line on stderr naming it, and the game goes on.

#include "platform/sdl/SdlMusic.h"

#include <SDL.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/DataFile.h"
#include "platform/Failure.h"
#include "platform/MidiFile.h"
#include "platform/music/SynthRecording.h"
#include "platform/music/TuneCache.h"
#include "platform/music/TuneSynth.h"

namespace platform {

namespace {

// Where Debian's soundfont packages put their files.
constexpr const char* kSoundFontFolders[] = {"/usr/share/sounds/sf2", "/usr/share/soundfonts"};
// Small General MIDI fonts first: TimGM6mb loads quickly and sounds well enough for the tunes.
constexpr const char* kPreferredSoundFonts[] = {"TimGM6mb.sf2", "default-GM.sf2", "FluidR3_GM.sf2"};

// A tune longer than this is synthesized as it plays rather than recorded: its recording would
// take more than 80 MB of the disk.
constexpr double kLongestRecorded = 240;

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

// A tune the game asks to play.
struct Request {
  std::shared_ptr<const Tune> Music;
  std::string Name;            // its path, which names it in messages
  std::uint64_t Checksum = 0;  // of its file's bytes
};

// The recording being made, by the worker.
struct Recording {
  Request Of;
  std::uint64_t Key = 0;
  std::unique_ptr<SynthRecording> Steps;
};

struct SdlMusic::Impl {
  bool AudioSubsystem = false;
  bool Asked = false;  // the answer is settled once
  bool Usable = false;
  SDL_AudioDeviceID Device = 0;
  std::string SoundFont;

  // The worker and what the game's thread asks of it: the last tune to play.
  std::thread Worker;
  std::mutex Requests;
  std::condition_variable Wake;
  bool Stopping = false;
  std::optional<Request> Next;

  // The worker's own.
  std::string CacheFolder;
  bool Cached = false;               // recordings can be kept in the cache folder
  std::string Settings;              // TuneSynth::SoundSettings()
  std::unique_ptr<TuneSynth> Maker;  // the synthesizer that records
  bool MakerFailed = false;
  bool Lowered = false;  // the worker's priority
  std::optional<Recording> Making;
  std::map<std::uint64_t, std::shared_ptr<TuneRecording>> Whole;  // by key, the recordings checked or made
  std::set<std::uint64_t> Blocked;          // keys whose recording's name is taken by something else
  std::optional<std::uint64_t> PlayingKey;  // the recording the device was last given

  // The synthesizer the device's thread plays through when a tune is not recorded; made by the
  // worker and from then on used by the device's thread only.
  std::unique_ptr<TuneSynth> Made;
  bool MadeFailed = false;
  std::atomic<TuneSynth*> Synth{nullptr};

  // What the worker hands over; the device's thread takes it when it can (it never waits). A
  // recording, or a tune to synthesize, or neither for silence.
  std::mutex Handover;
  bool StartPending = false;
  std::shared_ptr<const TuneRecording> PendingRecording;
  std::shared_ptr<const Tune> PendingTune;
  std::string PendingName;
  std::atomic<int> Volume{100};
  std::atomic<bool> On{true};
  std::atomic<bool> Sounded{false};

  // The device's thread only.
  RecordingPlayer Player;

  // The game's thread only: the file last named.
  std::shared_ptr<const Tune> Current;
  std::string CurrentPath;
  std::uint64_t CurrentChecksum = 0;

  bool Open();
  void Shutdown();
  static void SDLCALL Fill(void* self, Uint8* stream, int bytes);

  void Work();
  void Serve(const Request& request);
  void Record(const Request& request, std::uint64_t key);
  void RecordSome();
  void GiveUpRecording(bool live);
  void LoadLive();
  void PlayLive(const Request& request);
  void Hand(std::shared_ptr<const TuneRecording> recording, std::shared_ptr<const Tune> tune, const std::string& name);
};

void SDLCALL SdlMusic::Impl::Fill(void* self, Uint8* stream, int bytes) {
  Impl& music = *static_cast<Impl*>(self);
  float* out = reinterpret_cast<float*>(stream);
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  TuneSynth* synth = music.Synth.load(std::memory_order_acquire);
  std::shared_ptr<const TuneRecording> recording;
  std::shared_ptr<const Tune> tune;
  std::string name;
  bool start = false;
  if (music.Handover.try_lock()) {
    // A tune to synthesize waits for the synthesizer.
    start = music.StartPending && (music.PendingRecording || !music.PendingTune || synth != nullptr);
    if (start) {
      recording = std::move(music.PendingRecording);
      tune = std::move(music.PendingTune);
      name = std::move(music.PendingName);
      music.StartPending = false;
    }
    music.Handover.unlock();
  }
  if (start) {
    if (recording) music.Player.Start(std::move(recording));
    else music.Player.Stop();
    if (synth != nullptr) synth->Start(std::move(tune), name);
  }
  if (!music.On.load(std::memory_order_relaxed)) {
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    return;
  }
  const int volume = music.Volume.load(std::memory_order_relaxed);
  if (music.Player.Playing()) {
    if (music.Player.Render(out, frames, static_cast<float>(volume) / 100.0f))
      music.Sounded.store(true, std::memory_order_relaxed);
    return;
  }
  if (synth == nullptr || !synth->Playing()) {
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    return;
  }
  synth->SetVolume(volume);
  synth->Render(out, frames, TuneSynth::kRenderShare * frames / TuneSynth::kRate);
  music.Sounded.store(true, std::memory_order_relaxed);
}

void SdlMusic::Impl::Hand(std::shared_ptr<const TuneRecording> recording, std::shared_ptr<const Tune> tune,
                          const std::string& name) {
  std::lock_guard<std::mutex> hold(Handover);
  PendingRecording = std::move(recording);
  PendingTune = std::move(tune);
  PendingName = name;
  StartPending = true;
}

// The synthesizer for the device's thread, made once.
void SdlMusic::Impl::LoadLive() {
  if (Made || MadeFailed) return;
  if (Maker && !Cached) {
    Made = std::move(Maker);  // the one that recorded serves: nothing is recorded any more
  } else {
    std::string why;
    Made = TuneSynth::Create(SoundFont, why);
    if (!Made) {
      MadeFailed = true;
      if (!MakerFailed) Warn(SoundFont, "the music stays silent: " + why);
      return;
    }
  }
  Synth.store(Made.get(), std::memory_order_release);
}

void SdlMusic::Impl::PlayLive(const Request& request) {
  LoadLive();
  PlayingKey.reset();
  Hand(nullptr, request.Music, request.Name);
}

void SdlMusic::Impl::Work() {
  CacheFolder = TuneCacheFolder();
  std::string why;
  Cached = !CacheFolder.empty() && MakeCacheFolder(CacheFolder, why);
  if (Cached) {
    Settings = TuneSynth::SoundSettings();
    RemoveDeadRecordings(CacheFolder);
  } else LoadLive();  // as the player always did without a cache: the synthesizer loads at once
  std::unique_lock<std::mutex> hold(Requests);
  for (;;) {
    if (!Making) Wake.wait(hold, [this] { return Stopping || Next.has_value(); });
    if (Stopping) break;
    std::optional<Request> request = std::move(Next);
    Next.reset();
    hold.unlock();
    if (request) Serve(*request);
    else RecordSome();
    hold.lock();
  }
  hold.unlock();
  Making.reset();  // an unfinished recording is removed
}

void SdlMusic::Impl::Serve(const Request& request) {
  if (!Cached || request.Music->Length > kLongestRecorded) {
    PlayLive(request);
    return;
  }
  const std::uint64_t key = TuneCacheKey(request.Checksum, SoundFont, Settings);
  std::shared_ptr<const TuneRecording> found;
  if (Making && Making->Key == key) found = Making->Steps->Recording();
  if (auto it = Whole.find(key); !found && it != Whole.end()) found = it->second;
  if (!found) {
    const std::string path = CacheFolder + "/" + RecordingName(request.Name, key);
    std::string why;
    bool blocked = false;
    std::shared_ptr<TuneRecording> opened = OpenRecording(path, key, why, &blocked);
    if (opened) {
      Whole[key] = opened;
      found = opened;
    } else if (blocked) {
      // Something that is not ours stands at the name: left alone, and said once.
      if (Blocked.insert(key).second) Warn(path, why + "; the tune is synthesized as it plays");
      PlayLive(request);
      return;
    } else if (!why.empty()) {
      Warn(path, why + "; the tune is recorded again");
      ::unlink(path.c_str());
    }
  }
  if (found) {
    PlayingKey = key;
    Hand(found, nullptr, request.Name);
    return;
  }
  Record(request, key);
}

void SdlMusic::Impl::Record(const Request& request, std::uint64_t key) {
  Making.reset();  // the tune being recorded gives way: it is recorded when it plays again
  if (!Maker && !MakerFailed) {
    std::string why;
    Maker = TuneSynth::Create(SoundFont, why);
    if (!Maker) {
      MakerFailed = true;
      Warn(SoundFont, "the music stays silent: " + why);
    }
  }
  if (!Maker) {
    PlayingKey.reset();
    Hand(nullptr, nullptr, request.Name);
    return;
  }
  std::string why;
  std::unique_ptr<TuneRecorder> recorder = TuneRecorder::Begin(CacheFolder, request.Name, key, why);
  if (!recorder) {
    Cached = false;  // the folder cannot be written after all: from now on the tunes are synthesized as they play
    PlayLive(request);
    return;
  }
  if (!Lowered) {
    // Recording is work for spare time: the game and the device's thread come first.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
    Lowered = true;
  }
  Making =
      Recording{.Of = request,
                .Key = key,
                .Steps = std::make_unique<SynthRecording>(*Maker, request.Music, request.Name, std::move(recorder))};
  PlayingKey = key;
  // The first buffer's worth before the device is given it, so that it starts at once.
  while (Making && Making->Key == key && Making->Steps->Frames() < TuneSynth::kDeviceFrames) RecordSome();
  if (Making && Making->Key == key) Hand(Making->Steps->Recording(), nullptr, request.Name);
  else if (auto it = Whole.find(key); it != Whole.end()) Hand(it->second, nullptr, request.Name);
}

// Gives up the recording being made; when the device plays it, it goes on with the tune
// synthesized as it plays (`live`) or falls silent.
void SdlMusic::Impl::GiveUpRecording(bool live) {
  Request request = Making->Of;
  const bool playing = PlayingKey == Making->Key;
  Making.reset();
  if (!playing) return;
  if (live) PlayLive(request);
  else {
    PlayingKey.reset();
    Hand(nullptr, nullptr, request.Name);
  }
}

void SdlMusic::Impl::RecordSome() {
  std::string why;
  switch (Making->Steps->Next(why)) {
    case SynthRecording::Step::Going: return;
    case SynthRecording::Step::Whole: {
      // The device plays on from the plain frames; the next start of the tune, from its
      // compressed sound.
      std::string unused;
      std::shared_ptr<TuneRecording> kept =
          why.empty() ? OpenRecording(Making->Steps->FinalPath(), Making->Key, unused) : nullptr;
      Whole[Making->Key] = kept ? kept : Making->Steps->Recording();
      if (!why.empty()) {
        Warn(Making->Steps->Path(), why + "; the music is synthesized as it plays");
        Cached = false;
      }
      Making.reset();  // it plays on
      return;
    }
    case SynthRecording::Step::TooSlow: GiveUpRecording(false); return;
    case SynthRecording::Step::Failed:
      Warn(Making->Steps->Path(), why + "; the music is synthesized as it plays");
      Cached = false;
      GiveUpRecording(true);
      return;
  }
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
  want.samples = TuneSynth::kDeviceFrames;
  want.callback = Fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to what the device takes
  if (Device == 0) return false;

  Worker = std::thread([this] { Work(); });
  SDL_PauseAudioDevice(Device, 0);
  return true;
}

void SdlMusic::Impl::Shutdown() {
  // The device's thread renders at most one buffer's worth of its time more, then stops.
  if (Device != 0) SDL_CloseAudioDevice(Device);
  Device = 0;
  if (Worker.joinable()) {
    {
      std::lock_guard<std::mutex> hold(Requests);
      Stopping = true;
    }
    Wake.notify_one();
    Worker.join();
  }
  Synth.store(nullptr);
  Made.reset();
  Maker.reset();
  Whole.clear();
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
  impl_->Current = TuneOf(file);
  impl_->CurrentPath = file.Path;
  impl_->CurrentChecksum = ChecksumOf(file.Bytes.data(), file.Bytes.size());
}

void SdlMusic::PlayMusic() {
  if (!impl_->Usable || !impl_->Current) return;
  {
    std::lock_guard<std::mutex> hold(impl_->Requests);
    impl_->Next = Request{impl_->Current, impl_->CurrentPath, impl_->CurrentChecksum};
  }
  impl_->Wake.notify_one();
}

void SdlMusic::SetMusicVolume(int volume) { impl_->Volume = std::clamp(volume, 0, 100); }

void SdlMusic::SetMusicOn(bool on) { impl_->On = on; }

bool SdlMusic::HasSounded() const { return impl_->Sounded.load(); }

}  // namespace platform
