// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names and the folder of a saved video, made in one place for every
// save: the downloads, the clips, the snapshots' folder and the alarm page's
// videos.
#include <QString>

#include <ctime>
#include <string>

enum class SettingKey : int;

// A file kept incomplete (a stopped or failed save that holds at least one
// whole frame) has this marker before its extension: "..._partial.mp4".
extern const char* const kPartialMarker;   // "_partial"

// The extension of a saved video.
extern const char* const kSavedVideoExtension;   // ".mp4"

// The base name of a saved video, without its extension:
// "ch<NN>_<first>_<last>", then "_<code>" and "_<part>" where they are not
// empty, then `marker`; a clip is named after its first second alone,
// "ch<NN>_<first>". The channel has two digits at least ("07", "12",
// "100"); the times are recorder times as "yyyyMMddhhmmss" (TimeToString),
// so no time zone of this machine enters a name.
std::string SavedVideoName(int channel, time_t first, time_t last, const std::string& code = std::string(),
                           const std::string& part = std::string(), const char* marker = "");
std::string SavedVideoName(int channel, time_t first);

// The save folder of the setting `key` in the recorder programs' form: its
// folder ("C:/" where none is set) with `sub` below it (none when empty),
// ending in a separator.
std::string SaveFolderSetting(SettingKey key, const QString& sub = QString());

// The save folder `folder` (the recorder programs' form, "D:/Video/sub/")
// on this machine: mapped through the drive table once (wincompat::MapPath),
// ending in '/', and made with every folder above it. Every name below it is
// made, written, reported and removed as it is, never mapped again. Empty
// when the folder is on no known drive.
std::string MakeSaveFolder(const std::string& folder);

// Makes every folder of `path`, a path of this machine, that is followed by
// a '/' ("/a/b/" makes "/a" and "/a/b"). The path is taken as it is.
// Failures (an existing folder among them) are ignored.
void MakeLocalFolders(const std::string& path);
