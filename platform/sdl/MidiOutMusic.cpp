// SPDX-License-Identifier: GPL-2.0-or-later
// The music player on Windows: the game's tunes, read by its own MIDI reader, sequenced by
// platform::TuneSequencer (the looping, the volume, music on and off) and sent to the system's
// synthesizer through the MIDI mapper (winmm's midiOut), from a thread of its own. Nothing is
// recorded and no soundfont is needed. Where no MIDI output opens (no sound device, as under Wine
// on a machine without one), CanPlayMusic answers false and the game runs silent.
#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/DataFile.h"
#include "platform/Failure.h"
#include "platform/MidiFile.h"
#include "platform/TuneSequencer.h"
#include "platform/sdl/SdlMusic.h"

namespace platform {

struct SdlMusic::Impl {
  HMIDIOUT Out = nullptr;
  bool Asked = false, Usable = false;
  std::shared_ptr<const Tune> Current;  // the file named last

  std::thread Sequencer;
  std::mutex Lock;
  std::condition_variable Wake;
  // What the game asked for since the sequencer last looked, under Lock.
  bool Quit = false;
  std::shared_ptr<const Tune> Started;  // PlayMusic's tune, until the sequencer takes it
  std::optional<int> Volume;
  std::optional<bool> On;
  std::atomic<bool> Sounded{false};

  static double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

  void Run() {
    TuneSequencer tune([this](std::uint32_t message) { midiOutShortMsg(Out, message); });
    std::unique_lock<std::mutex> hold(Lock);
    while (!Quit) {
      if (Started) tune.Start(std::exchange(Started, nullptr), Now());
      if (Volume) tune.SetVolume(*std::exchange(Volume, std::nullopt));
      if (On) tune.SetOn(*std::exchange(On, std::nullopt), Now());
      const double due = tune.Advance(Now());
      Sounded = tune.Sounded();
      if (due < 0) {
        Wake.wait(hold);
      } else {
        Wake.wait_for(hold, std::chrono::duration<double>(std::max(0.0, due - Now())));
      }
    }
    tune.Silence();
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

  template <typename Change>
  void Ask(Change change) {
    {
      std::lock_guard<std::mutex> hold(Lock);
      change();
    }
    Wake.notify_one();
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
  impl_->Current = TuneOf(file);
}

void SdlMusic::PlayMusic() {
  if (!impl_->Usable || !impl_->Current) return;
  impl_->Ask([this] { impl_->Started = impl_->Current; });
}

// Kept for the sequencer even before it runs: a setting may come before the first tune.
void SdlMusic::SetMusicVolume(int volume) {
  impl_->Ask([this, volume] { impl_->Volume = volume; });
}

void SdlMusic::SetMusicOn(bool on) {
  impl_->Ask([this, on] { impl_->On = on; });
}

bool SdlMusic::HasSounded() const { return impl_->Sounded.load(); }

}  // namespace platform
