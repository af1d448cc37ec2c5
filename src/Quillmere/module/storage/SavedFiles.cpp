// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/SavedFiles.h"

#include "storage/CommonHelpers.h"
#include "storage/Settings.h"
#include "wincompat/drives.h"
#include "zun/zun.h"

const char* const kPartialMarker = "_partial";
const char* const kSavedVideoExtension = ".mp4";

// Channels 0 to 9 get a leading "0", so 7 gives "ch07". Any other value is written as
// std::to_string gives it, so 12 gives "ch12", 100 gives "ch100" and -1 gives "ch-1".
std::string SavedVideoName(int channel, time_t first) {
    return "ch" + std::string(channel >= 0 && channel < 10 ? "0" : "") + std::to_string(channel) + "_" +
           TimeToString(first);
}

std::string SavedVideoName(int channel, time_t first, time_t last, const std::string& code, const std::string& part,
                           const char* marker) {
    std::string name = SavedVideoName(channel, first) + "_" + TimeToString(last);
    // An empty code or part is left out together with its "_". So channel 3 with an empty code,
    // part "2" and marker "_partial" gives "ch03_<first>_<last>_2_partial".
    if (!code.empty()) name += "_" + code;
    if (!part.empty()) name += "_" + part;
    return name + (marker ? marker : "");
}

std::string SaveFolderSetting(SettingKey key, const QString& sub) {
    QString base;
    std::string folder =
        CSettingsStore::GetInstance()->GetValueText(key, &base) ? base.toLocal8Bit().toStdString() : "C:/";
    // A value that already ends in '/' or '\\' is kept as it is. An empty stored value becomes
    // "/".
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += "/";
    if (!sub.isEmpty()) folder += sub.toLocal8Bit().toStdString() + "/";
    return folder;
}

std::string MakeSaveFolder(const std::string& folder) {
    std::string local = wincompat::MapPath(folder);
    // An empty mapping is returned without making any folder.
    if (local.empty()) return local;
    if (local.back() != '/') local += "/";
    MakeLocalFolders(local);
    return local;
}

void MakeLocalFolders(const std::string& path) {
    // The loop starts at 1, so a leading '/' never asks for an unnamed folder. Anything after the
    // last '/' is never made.
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/') ZUN_MakeDir(path.substr(0, i).c_str());
}
