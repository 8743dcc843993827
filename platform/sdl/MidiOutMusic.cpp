// The music player on Windows: the game's tunes, read by its own MIDI reader, sent event by event at
// their times to the system's synthesizer through the MIDI mapper (winmm's midiOut), from a thread
// of its own. Nothing is recorded and no soundfont is needed. Where no MIDI output opens (no sound
// device, as under Wine on a machine without one), CanPlayMusic answers false and the game runs silent.
//
// The volume scales each channel's volume controller (7) as the tune sets it (100 until it does),
// so a change is heard at once, on the notes that sound too. Music off silences every channel and
// keeps the place; on again, the programs, controllers and bends of the tune up to that place are
// sent again and it plays on from there.
#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/DataFile.h"
#include "platform/Failure.h"
#include "platform/MidiFile.h"
#include "platform/sdl/SdlMusic.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kController = 0xB0;
constexpr std::uint8_t kChannelVolume = 7;
constexpr std::uint8_t kAllSoundOff = 120;
constexpr std::uint8_t kResetControllers = 121;
constexpr std::uint8_t kAllNotesOff = 123;
constexpr int kDefaultChannelVolume = 100;  // General MIDI's, until the tune sets its own

DWORD Message(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  return static_cast<DWORD>(status) | static_cast<DWORD>(data1) << 8 | static_cast<DWORD>(data2) << 16;
}

}  // namespace

struct SdlMusic::Impl {
  HMIDIOUT Out = nullptr;
  bool Asked = false, Usable = false;
  std::shared_ptr<const Tune> Current;  // the file named last

  std::thread Sequencer;
  std::mutex Lock;
  std::condition_variable Wake;
  bool Quit = false;
  std::shared_ptr<const Tune> Playing;  // what the sequencer plays (PlayMusic)
  bool Restart = false;                 // Playing was started anew
  bool On = true;
  int Volume = 100;
  bool VolumeChanged = false;
  std::atomic<bool> Sounded{false};

  // The sequencer's own, under Lock only while it sends.
  std::array<int, 16> TuneVolume{};

  void Send(DWORD message) { midiOutShortMsg(Out, message); }

  void SendScaledVolume(int channel) {
    const int scaled = (TuneVolume[static_cast<std::size_t>(channel)] * Volume + 50) / 100;
    Send(Message(static_cast<std::uint8_t>(kController | channel), kChannelVolume, static_cast<std::uint8_t>(scaled)));
  }

  void Silence() {
    for (int channel = 0; channel < 16; ++channel) {
      Send(Message(static_cast<std::uint8_t>(kController | channel), kAllSoundOff, 0));
      Send(Message(static_cast<std::uint8_t>(kController | channel), kAllNotesOff, 0));
    }
  }

  // The channels as a tune starts them.
  void ResetChannels() {
    Silence();
    TuneVolume.fill(kDefaultChannelVolume);
    for (int channel = 0; channel < 16; ++channel) {
      Send(Message(static_cast<std::uint8_t>(kController | channel), kResetControllers, 0));
      SendScaledVolume(channel);
    }
  }

  // Sends one of the tune's events, its channel volume scaled.
  void Play(const TuneEvent& event, bool notes) {
    const int kind = event.Status & 0xF0, channel = event.Status & 0x0F;
    if (kind == kController && event.Data1 == kChannelVolume) {
      TuneVolume[static_cast<std::size_t>(channel)] = event.Data2;
      SendScaledVolume(channel);
      return;
    }
    if (!notes && (kind == 0x90 || kind == 0x80 || kind == 0xA0)) return;
    if (kind == 0xC0 || kind == 0xD0) {
      Send(Message(event.Status, event.Data1, 0));
    } else {
      Send(Message(event.Status, event.Data1, event.Data2));
    }
    if (kind == 0x90 && event.Data2 > 0) Sounded = true;
  }

  void Run() {
    std::unique_lock<std::mutex> hold(Lock);
    std::shared_ptr<const Tune> tune;
    std::size_t next = 0;     // the tune's next event
    Clock::time_point start;  // when the tune's time 0 was (or would have been)
    bool silenced = true;     // nothing sounds: music off, or no tune yet
    double place = 0;         // where music off stopped it, seconds
    for (;;) {
      if (Quit) break;
      if (Restart) {
        Restart = false;
        tune = Playing;
        next = 0;
        place = 0;
        ResetChannels();
        start = Clock::now();
        silenced = !On;
      }
      if (VolumeChanged) {
        VolumeChanged = false;
        for (int channel = 0; channel < 16; ++channel) SendScaledVolume(channel);
      }
      if (tune && !On && !silenced) {  // off: the place is kept
        place = std::chrono::duration<double>(Clock::now() - start).count();
        Silence();
        silenced = true;
      } else if (tune && On && silenced) {  // on again: everything but the notes up to the place
        ResetChannels();
        next = 0;
        while (next < tune->Events.size() && tune->Events[next].Seconds < place) Play(tune->Events[next++], false);
        start = Clock::now() - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(place));
        silenced = false;
      }
      if (!tune || silenced) {
        Wake.wait(hold);
        continue;
      }
      const double now = std::chrono::duration<double>(Clock::now() - start).count();
      while (next < tune->Events.size() && tune->Events[next].Seconds <= now) Play(tune->Events[next++], true);
      if (next == tune->Events.size() && now >= tune->Length) {  // it starts over
        ResetChannels();
        next = 0;
        start += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(tune->Length));
        continue;
      }
      const double due = next < tune->Events.size() ? tune->Events[next].Seconds : tune->Length;
      Wake.wait_until(hold, start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(due)));
    }
    if (tune) Silence();
  }

  bool Open() {
    if (midiOutOpen(&Out, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
      Out = nullptr;
      return false;
    }
    Sequencer = std::thread([this] { Run(); });
    return true;
  }

  void Shutdown() {
    if (Sequencer.joinable()) {
      {
        std::lock_guard<std::mutex> hold(Lock);
        Quit = true;
      }
      Wake.notify_one();
      Sequencer.join();
    }
    if (Out != nullptr) {
      midiOutReset(Out);
      midiOutClose(Out);
      Out = nullptr;
    }
  }
};

SdlMusic::SdlMusic() : impl_(std::make_unique<Impl>()) {}

SdlMusic::~SdlMusic() { impl_->Shutdown(); }

bool SdlMusic::CanPlayMusic() {
  if (impl_->Asked) return impl_->Usable;
  impl_->Asked = true;
  impl_->Usable = impl_->Open();
  return impl_->Usable;
}

void SdlMusic::SetMusicFile(const std::string& path) {
  if (!impl_->Usable) return;  // a silent game never gets here; stay harmless if it does
  const DataFile file = ReadDataFile(path, kMaxTuneBytes);
  auto tune = std::make_shared<Tune>();
  if (const std::string problem = ReadTune(file.Bytes, *tune); !problem.empty())
    Fail(FailureKind::DataFile, file.Path, problem);
  impl_->Current = std::move(tune);
}

void SdlMusic::PlayMusic() {
  if (!impl_->Usable || !impl_->Current) return;
  {
    std::lock_guard<std::mutex> hold(impl_->Lock);
    impl_->Playing = impl_->Current;
    impl_->Restart = true;
  }
  impl_->Wake.notify_one();
}

void SdlMusic::SetMusicVolume(int volume) {
  {
    std::lock_guard<std::mutex> hold(impl_->Lock);
    impl_->Volume = std::clamp(volume, 0, 100);
    impl_->VolumeChanged = true;
  }
  impl_->Wake.notify_one();
}

void SdlMusic::SetMusicOn(bool on) {
  {
    std::lock_guard<std::mutex> hold(impl_->Lock);
    impl_->On = on;
  }
  impl_->Wake.notify_one();
}

bool SdlMusic::HasSounded() const { return impl_->Sounded.load(); }

}  // namespace platform
