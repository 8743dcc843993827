// SPDX-License-Identifier: GPL-2.0-or-later
// One run of the game in its window, as the command line and the settings ask: the players' keys,
// the music, the window, and either the recording of every match or the playback of one.
#pragma once

#include "app/Options.h"
#include "app/Settings.h"

namespace app {

// The settings with the command line's options put over them.
Settings WithOptions(Settings settings, const Options& options);

// Runs the game until it ends; returns its exit status. A failure once the window's application is
// up is reported there, with its window; one before (no display, a replay that cannot be played)
// propagates.
int PlayGame(const Options& options);

}  // namespace app
