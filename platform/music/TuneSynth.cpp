// SPDX-License-Identifier: GPL-2.0-or-later
// What the synthesizer costs is set here. Measured on the two tunes (bench/music): the default
// 256 voices, fourth-order interpolation, chorus and every sample of the soundfont in memory buy
// nothing these tunes can be heard to use, so:
//   - 64 voices: the tunes sound at most 36 at once, and a voice the synthesizer does not have
//     costs nothing;
//   - linear interpolation between the samples' points;
//   - no chorus: neither tune asks for it (no chorus depth is sent), and what the soundfont's
//     instruments add of their own changes the sound by 0.03 dB on average;
//   - the reverb stays: both tunes set their instruments' reverb depth, and it is heard;
//   - of the soundfont only the instruments a tune chooses are loaded (SoundFontSubset), and
//     their samples only when it first chooses them.

#include "platform/music/TuneSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "platform/Failure.h"
#include "platform/music/FluidSynthLibrary.h"
#include "platform/music/SoundFontSubset.h"
#include "platform/music/ThreadClock.h"

namespace platform {

namespace {

constexpr int kVoices = 64;
constexpr int kInterpolation = FLUID_INTERP_LINEAR;
// The loudness at volume 100: what the tunes always had (the level FluidSynth was given before),
// which leaves the loudest of them well clear of clipping.
constexpr float kFullGain = 1.2f;
// At most this many events go to the synthesizer before one block; the rest wait for the next.
// A tune never comes near it (its densest instant is its first, with a few dozen settings).
constexpr int kEventsPerBlock = 256;
// Raised whenever a change here makes the synthesizer sound other than it did, so that the
// recordings of the tunes made before are made again.
constexpr int kSoundVersion = 1;

// The synthesizer's own messages: at most one line for each file they are about.
class SynthMessages {
 public:
  static SynthMessages& Instance() {
    static SynthMessages messages;
    return messages;
  }
  void About(const std::string& subject) {
    std::lock_guard<std::mutex> hold(lock_);
    subject_ = subject;
  }
  // The game's own word about the subject: "tamblix: <subject>: <text>", once.
  void Say(const std::string& text) {
    std::lock_guard<std::mutex> hold(lock_);
    SayOnce(told_, text);
  }
  static void Log(int /*level*/, const char* message, void* /*data*/) {
    SynthMessages& self = Instance();
    std::lock_guard<std::mutex> hold(self.lock_);
    self.SayOnce(self.quoted_, std::string("the synthesizer says: ") + (message != nullptr ? message : ""));
  }

 private:
  void SayOnce(std::set<std::string>& said, const std::string& text) {
    if (!said.insert(subject_).second) return;
    std::string line = text;
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    Warn(subject_, line);
  }

  std::mutex lock_;
  std::string subject_;
  std::set<std::string> quoted_;  // subjects the synthesizer's first message was shown for
  std::set<std::string> told_;
};

// The controllers a tune may leave changed that "reset all controllers" leaves alone, or sets to
// values of its own: everything but data entry, the parameter numbers and the channel modes.
bool Restored(int controller) {
  return controller != 6 && controller != 38 && !(controller >= 96 && controller <= 101) && controller < 120;
}

}  // namespace

struct TuneSynth::Handles {
  const FluidSynthLibrary* Fluid = nullptr;
  fluid_settings_t* Settings = nullptr;
  fluid_synth_t* Synth = nullptr;
  ~Handles() {
    if (Synth != nullptr) Fluid->delete_fluid_synth(Synth);
    if (Settings != nullptr) Fluid->delete_fluid_settings(Settings);
  }
};

std::unique_ptr<TuneSynth> TuneSynth::Create(const std::string& soundFont, std::string& why) {
  const FluidSynthLibrary* fluid = LoadFluidSynth(why);
  if (fluid == nullptr) return nullptr;
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN})
    fluid->fluid_set_log_function(level, SynthMessages::Log, nullptr);
  for (int level : {FLUID_INFO, FLUID_DBG}) fluid->fluid_set_log_function(level, nullptr, nullptr);
  SynthMessages::Instance().About(soundFont);

  std::unique_ptr<TuneSynth> synth(new TuneSynth());
  synth->fluid_ = fluid;
  synth->handles_ = std::make_unique<Handles>();
  Handles& h = *synth->handles_;
  h.Fluid = fluid;
  h.Settings = fluid->new_fluid_settings();
  if (h.Settings == nullptr) {
    why = "the synthesizer's settings cannot be made";
    return nullptr;
  }
  fluid->fluid_settings_setnum(h.Settings, "synth.sample-rate", kRate);
  fluid->fluid_settings_setint(h.Settings, "synth.polyphony", kVoices);
  fluid->fluid_settings_setint(h.Settings, "synth.chorus.active", 0);
  fluid->fluid_settings_setint(h.Settings, "synth.reverb.active", 1);
  fluid->fluid_settings_setint(h.Settings, "synth.dynamic-sample-loading", 1);
  fluid->fluid_settings_setint(h.Settings, "synth.lock-memory", 0);
  fluid->fluid_settings_setint(h.Settings, "synth.threadsafe-api", 0);  // one thread at a time uses it
  h.Synth = fluid->new_fluid_synth(h.Settings);
  if (h.Synth == nullptr) {
    why = "the synthesizer cannot be started";
    return nullptr;
  }
  synth->soundFont_ = soundFont;
  std::string cutWhy;
  if (!SoundFontSubset::Make(soundFont, {}, cutWhy) || !InstallSubsetLoader(*fluid, h.Settings, h.Synth)) {
    // Loaded whole, with no instrument chosen: each channel gets the one its tune chooses.
    synth->wholeSoundFont_ = true;
    if (fluid->fluid_synth_sfload(h.Synth, soundFont.c_str(), 0) == FLUID_FAILED) {
      why = "not a soundfont the synthesizer can load";
      return nullptr;
    }
  }
  fluid->fluid_synth_set_interp_method(h.Synth, -1, kInterpolation);
  fluid->fluid_synth_set_gain(h.Synth, kFullGain);
  for (int channel = 0; channel < 16; ++channel) {
    for (int controller = 0; controller < 128; ++controller)
      fluid->fluid_synth_get_cc(h.Synth, channel, controller, &synth->freshCc_[channel][controller]);
    fluid->fluid_synth_get_pitch_wheel_sens(h.Synth, channel, &synth->freshWheelRange_[channel]);
    synth->program_[channel] = -1;  // none yet
    synth->bank_[channel] = -1;
  }
  return synth;
}

TuneSynth::~TuneSynth() = default;

std::string TuneSynth::SoundSettings() {
  char line[256];
  std::snprintf(line, sizeof line,
                "sound %d; FluidSynth %s (%s); rate %d; voices %d; interpolation %d; chorus off; reverb on; gain %.3f",
                kSoundVersion, FLUIDSYNTH_VERSION, FluidSynthFileStamp().c_str(), kRate, kVoices, kInterpolation,
                double{kFullGain});
  return line;
}

void TuneSynth::SetVolume(int volume) { volume_ = static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f; }

// The channels as a new synthesizer has them, with the instruments they last played kept (choosing
// an instrument again would read its samples again).
void TuneSynth::Reset() {
  fluid_synth_t* synth = handles_->Synth;
  for (int channel = 0; channel < 16; ++channel) {
    fluid_->fluid_synth_all_sounds_off(synth, channel);
    fluid_->fluid_synth_cc(synth, channel, 121, 0);  // reset all controllers
    for (int controller = 0; controller < 128; ++controller) {
      if (!Restored(controller)) continue;
      int now = 0;
      fluid_->fluid_synth_get_cc(synth, channel, controller, &now);
      if (now != freshCc_[channel][controller])
        fluid_->fluid_synth_cc(synth, channel, controller, freshCc_[channel][controller]);
    }
    fluid_->fluid_synth_pitch_wheel_sens(synth, channel, freshWheelRange_[channel]);
  }
}

namespace {

// The presets a tune may choose: for each program change, the bank selected on its channel (the
// drum kits' bank on channel 10), and those the synthesizer falls back to when the soundfont lacks
// it.
std::set<PresetId> PresetsOf(const Tune& tune) {
  std::set<PresetId> presets;
  int bank[16] = {};
  auto add = [&](int channel, int program) {
    if (channel == 9) {
      presets.insert({128, program});
      presets.insert({128 + bank[channel], program});
      presets.insert({128, 0});
    } else {
      presets.insert({bank[channel], program});
      presets.insert({0, program});
      presets.insert({0, 0});
    }
  };
  for (int channel = 0; channel < 16; ++channel)
    if (tune.ChannelsPlayedUnprogrammed >> channel & 1) add(channel, 0);
  for (const TuneEvent& e : tune.Events) {
    const int channel = e.Status & 0x0F;
    if ((e.Status & 0xF0) == 0xB0 && e.Data1 == 0) bank[channel] = e.Data2;
    if ((e.Status & 0xF0) == 0xC0) add(channel, e.Data1);
  }
  return presets;
}

}  // namespace

// Loads what the tune needs of the soundfont that is not loaded yet, as a soundfont of its own
// laid over the ones before.
void TuneSynth::LoadInstrumentsOf(const Tune& tune) {
  if (wholeSoundFont_) return;
  std::set<PresetId> missing;
  for (const PresetId& preset : PresetsOf(tune))
    if (loaded_.insert(preset).second) missing.insert(preset);
  if (missing.empty()) return;
  std::string why;
  std::shared_ptr<const SoundFontSubset> subset = SoundFontSubset::Make(soundFont_, missing, why);
  if (subset && fluid_->fluid_synth_sfload(handles_->Synth, RegisterSubset(subset).c_str(), 0) != FLUID_FAILED) return;
  wholeSoundFont_ = true;  // the soundfont changed under us: take it whole
  fluid_->fluid_synth_sfload(handles_->Synth, soundFont_.c_str(), 0);
}

void TuneSynth::Start(std::shared_ptr<const Tune> tune, const std::string& name) {
  Reset();
  tune_ = std::move(tune);
  name_ = name;
  next_ = 0;
  position_ = 0;
  rendered_ = 0;
  roundStart_ = 0;
  round_ = 1;
  strikes_ = 0;
  SynthMessages::Instance().About(name_);
  if (!tune_) return;
  LoadInstrumentsOf(*tune_);
  // A channel that plays before the tune chooses its instrument plays program 0, as on a new
  // synthesizer.
  for (int channel = 0; channel < 16; ++channel) {
    if ((tune_->ChannelsPlayedUnprogrammed >> channel & 1) == 0) continue;
    Send(TuneEvent{0, static_cast<std::uint8_t>(0xC0 | channel), 0, 0});
  }
}

void TuneSynth::Send(const TuneEvent& event) {
  fluid_synth_t* synth = handles_->Synth;
  const int channel = event.Status & 0x0F;
  switch (event.Status & 0xF0) {
    case 0x80: fluid_->fluid_synth_noteoff(synth, channel, event.Data1); break;
    case 0x90:
      if (event.Data2 == 0) fluid_->fluid_synth_noteoff(synth, channel, event.Data1);
      else fluid_->fluid_synth_noteon(synth, channel, event.Data1, event.Data2);
      break;
    case 0xA0: fluid_->fluid_synth_key_pressure(synth, channel, event.Data1, event.Data2); break;
    case 0xB0: fluid_->fluid_synth_cc(synth, channel, event.Data1, event.Data2); break;
    case 0xC0: {
      int msb = 0;
      int lsb = 0;
      fluid_->fluid_synth_get_cc(synth, channel, 0, &msb);
      fluid_->fluid_synth_get_cc(synth, channel, 32, &lsb);
      const int bank = msb << 7 | lsb;
      // The same instrument again: choosing it anew would drop its samples and read them again.
      if (program_[channel] == event.Data1 && bank_[channel] == bank) break;
      fluid_->fluid_synth_program_change(synth, channel, event.Data1);
      program_[channel] = event.Data1;
      bank_[channel] = bank;
      break;
    }
    case 0xD0: fluid_->fluid_synth_channel_pressure(synth, channel, event.Data1); break;
    case 0xE0: fluid_->fluid_synth_pitch_bend(synth, channel, event.Data1 | event.Data2 << 7); break;
    default: break;
  }
}

// The events whose time has come, and the start over at the tune's end. Returns how many blocks
// may render before anything is due again: at least one.
int TuneSynth::SendDue() {
  const Tune& tune = *tune_;
  const std::size_t count = tune.Events.size();
  int sent = 0;
  auto sendUpTo = [&](double frame) {
    while (next_ < count && tune.Events[next_].Seconds * kRate <= frame && sent < kEventsPerBlock) {
      Send(tune.Events[next_++]);
      ++sent;
    }
  };
  sendUpTo(position_);
  if (next_ == count && position_ >= tune.Length * kRate) {
    // The tune starts over: every sound stops and the channels are set as they were at its start.
    // The frames past its end count towards the next round, so the beat keeps over the loops.
    Reset();
    next_ = 0;
    position_ -= tune.Length * kRate;
    roundStart_ = rendered_;
    ++round_;
    sendUpTo(position_);
  }
  if (sent == kEventsPerBlock) return 1;
  const double due = (next_ < count ? tune.Events[next_].Seconds : tune.Length) * kRate;
  return static_cast<int>(std::clamp(std::ceil((due - position_) / kBlock), 1.0, double{TuneSynth::kBlocksPerCall}));
}

void TuneSynth::StopTune(const char* why) {
  SynthMessages::Instance().Say(why);
  Reset();
  tune_.reset();
}

void TuneSynth::Render(float* stereo, int frames, double budget) {
  if (!tune_) {
    std::fill(stereo, stereo + 2 * frames, 0.0f);
    return;
  }
  const double start = ThreadSeconds();
  fluid_synth_t* synth = handles_->Synth;
  int done = 0;
  while (done < frames) {
    const int count = std::min(SendDue() * kBlock, frames - done);
    float* at = stereo + 2 * done;
    fluid_->fluid_synth_write_float(synth, count, at, 0, 2, at, 1, 2);
    position_ += count;
    rendered_ += count;
    done += count;
    if (done < frames && ThreadSeconds() - start > budget) break;
  }
  // The volume scales what comes out, the reverb's echo of the notes before included.
  if (volume_ != 1.0f) {
    for (float* sample = stereo; sample < stereo + 2 * done; ++sample) *sample *= volume_;
  }
  if (done < frames || ThreadSeconds() - start > budget) {
    std::fill(stereo + 2 * done, stereo + 2 * frames, 0.0f);
    if (++strikes_ >= kStrikes) StopTune(kCannotKeepUp);
  } else {
    strikes_ = 0;
  }
}

}  // namespace platform
