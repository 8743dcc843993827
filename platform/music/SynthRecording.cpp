// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/music/SynthRecording.h"

#include "platform/music/ThreadClock.h"

namespace platform {

namespace {

// The frames synthesized at a time: the recorder looks between steps for what the game asks.
constexpr int kStepFrames = TuneSynth::kBlocksPerCall * TuneSynth::kBlock;

}  // namespace

SynthRecording::SynthRecording(TuneSynth& synth, std::shared_ptr<const Tune> tune, const std::string& name,
                               std::unique_ptr<TuneRecorder> recorder)
    : synth_(synth),
      recorder_(std::move(recorder)),
      // A round is at least the tune's length less one block: with steps of a quarter of that
      // or less, no step holds two starts over.
      step_(tune && tune->Length * TuneSynth::kRate >= 4.0 * kStepFrames ? kStepFrames : TuneSynth::kBlock) {
  synth_.SetVolume(100);
  synth_.Start(std::move(tune), name);
  frames_.resize(2 * static_cast<std::size_t>(step_));
}

SynthRecording::Step SynthRecording::Next(std::string& why) {
  if (!synth_.Playing()) return Step::TooSlow;
  const std::int64_t before = recorder_->Frames();  // every frame so far is kept
  const double start = ThreadSeconds();
  synth_.Render(frames_.data(), step_, 1e9);
  spent_ += ThreadSeconds() - start;
  weighed_ += step_;
  // What a tune costs to record is held to what it may cost live, over each buffer's worth, so
  // that a tune the synthesizer cannot keep up with is given up the same way rather than recorded
  // for minutes.
  if (weighed_ >= TuneSynth::kDeviceFrames) {
    strikes_ = spent_ > TuneSynth::kRenderShare * weighed_ / TuneSynth::kRate ? strikes_ + 1 : 0;
    weighed_ = 0;
    spent_ = 0;
    if (strikes_ >= TuneSynth::kStrikes) {
      synth_.StopTune(TuneSynth::kCannotKeepUp);
      return Step::TooSlow;
    }
  }
  // Where in these frames a round began: round 2 ends round 1, round 3 the recording.
  int round1Ends = -1;
  int kept = step_;
  bool ends = false;
  if (synth_.RoundStart() >= before) {
    const int at = static_cast<int>(synth_.RoundStart() - before);
    if (synth_.Round() == 2 && !round1Ended_) round1Ends = at;
    if (synth_.Round() >= 3) {
      kept = at;
      ends = true;
    }
  }
  if (round1Ends >= 0) {
    if (!recorder_->Append(frames_.data(), round1Ends, why)) return Step::Failed;
    recorder_->EndRound1();
    round1Ended_ = true;
    if (!recorder_->Append(frames_.data() + 2 * round1Ends, step_ - round1Ends, why)) return Step::Failed;
  } else if (!recorder_->Append(frames_.data(), kept, why)) {
    return Step::Failed;
  }
  if (!ends) return Step::Going;
  why.clear();
  // Whole even when it cannot keep its name: it plays on from the file it has.
  if (!recorder_->Finish(why) && recorder_->Recording()->Round2() == 0) return Step::Failed;
  return Step::Whole;
}

}  // namespace platform
