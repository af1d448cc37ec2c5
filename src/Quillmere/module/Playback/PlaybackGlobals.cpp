// SPDX-License-Identifier: GPL-3.0-or-later
#include "Playback/PlaybackGlobals.h"

// The group AddToSyncGroup puts a player's port into.
std::atomic<int> CurrentSyncGroup{0};
// 0 picks the capture and clip folders, 1 the evidence folders.
std::atomic<int> CurrentCapturePage{0};
