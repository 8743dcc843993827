// SPDX-License-Identifier: GPL-2.0-or-later
// The game's two tunes, composed here note by note.
//
// "Menu.mid": an easy evening tune in D major at 88 beats a minute, 24 bars (about 65 s):
// vibraphone melody (a flute joins on the repeat), electric piano arpeggios, a warm pad, an
// upright bass and a soft shaker.
// "Game.mid": a bouncy A minor tune at 150 beats a minute, 32 bars (about 51 s): square lead,
// synth bass, clavinet off-beats, synth brass, and a full drum kit on channel 10.
//
// Both end on a bar line with every note released, so the player's looping joins them seamlessly.
#pragma once

#include <string>
#include <vector>

#include "tools/datagen/Midi.h"

namespace datagen {

Bytes MenuTune();
Bytes GameTune();

// Parses one bar of melody: notes such as "F#5:4" (a pitch with its octave, C4 being middle C,
// and a length in sixteenth notes), "r:2" for a rest, "C5+E5:8" for notes sounding together.
// The lengths must fill the bar (16 sixteenths in 4/4).
struct MelodyNote {
  std::vector<int> Keys;  // empty for a rest
  int Sixteenths;
};
std::vector<MelodyNote> ParseBar(const std::string& bar, int sixteenthsPerBar = 16);
int KeyNumber(const std::string& name);  // "C4" -> 60, "F#5" -> 78, "Bb3" -> 58

}  // namespace datagen
