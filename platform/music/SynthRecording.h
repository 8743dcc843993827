// SPDX-License-Identifier: GPL-2.0-or-later
// A tune's recording (TuneCache.h) made through the synthesizer, step by step at full speed: the
// same frames the synthesizer gives the device when it plays the tune from its start, up to the
// end of its second round.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/MidiFile.h"
#include "platform/music/TuneCache.h"
#include "platform/music/TuneSynth.h"

namespace platform {

class SynthRecording {
 public:
  enum class Step {
    Going,    // more to come
    Whole,    // the recording is whole (and has its final name, unless `why` says otherwise)
    TooSlow,  // the synthesizer cannot keep up with the tune: given up, as it would be live
    Failed,   // the file cannot be written: given up, with the reason
  };

  // Starts the tune on `synth` (at full volume), which from then on is this recording's until it ends.
  SynthRecording(TuneSynth& synth, std::shared_ptr<const Tune> tune, const std::string& name,
                 std::unique_ptr<TuneRecorder> recorder);

  // Synthesizes and writes the next frames: a few milliseconds of work.
  Step Next(std::string& why);

  const std::shared_ptr<TuneRecording>& Recording() const { return recorder_->Recording(); }
  std::int64_t Frames() const { return recorder_->Frames(); }
  const std::string& Path() const { return recorder_->Path(); }
  const std::string& FinalPath() const { return recorder_->FinalPath(); }
  std::uint64_t Key() const { return recorder_->Key(); }

 private:
  TuneSynth& synth_;
  std::unique_ptr<TuneRecorder> recorder_;
  int step_;  // frames a step
  bool round1Ended_ = false;
  int weighed_ = 0;   // frames synthesized since the processor time was last weighed
  double spent_ = 0;  // processor seconds meanwhile
  int strikes_ = 0;   // buffers' worth in a row that cost more than a live buffer may
  std::vector<float> frames_;
};

}  // namespace platform
