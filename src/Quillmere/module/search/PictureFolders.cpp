// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/PictureFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "storage/RecorderTime.h"
#include "zun/zun.h"
#include "ziraz/ziraz.h"

namespace picfolders {

QString TargetFolder() { return ziraz::GetTargetPath() + "Target"; }

QString OtherFolder() { return ziraz::GetTargetPath() + "Other"; }

// False for an empty path, true when the folder is already gone; otherwise the result is that of
// removing the folder itself.
bool RemoveFolder(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo self(path);
    // A link is deleted as a link, never as the folder it points to.
    if (self.isSymLink()) return QFile::remove(self.absoluteFilePath());
    QDir dir(path);
    if (!dir.exists()) return true;
    // The list is taken once; links are never followed, so a link to a folder
    // elsewhere loses only the link.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllDirs | QDir::Files | QDir::Drives | QDir::Hidden | QDir::System |
                          QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink()) {
            // The nested result is not checked: anything left inside makes the final rmdir fail.
            RemoveFolder(entry.absoluteFilePath());
        } else {
            dir.remove(entry.fileName());
        }
    }
    return QDir().rmdir(dir.absolutePath());
}

void ResetPictureFolders() {
    for (const QString& folder : {TargetFolder(), OtherFolder()}) {
        RemoveFolder(folder);
        ZUN_MakeDir(ziraz::ConvertFromUnicode(folder).c_str());
    }
}

std::string DriveString(const QStringList& disks) {
    std::string letters;
    for (const QString& disk : disks) {
        // Each other disk adds its first byte: "E:\" and "F:\" give "EF".
        if (disk.isEmpty() || disk.contains("PHYSICALDRIVE")) continue;
        letters += disk.toUtf8().at(0);
    }
    return letters;
}

DVR_FILE_TIME RecorderFileTime(time_t t, int second) {
    const RbsDateTime f = RecorderFields(t);
    // A second from 0 to 59 replaces the recorder's second; any other value keeps the second of
    // `t`.
    return DVR_FILE_TIME{f.year, f.month, f.day, f.hour, f.minute, second >= 0 && second <= 59 ? second : f.second};
}

DVR_FILE_TIME DayStart(time_t t) {
    DVR_FILE_TIME out = RecorderFileTime(t);
    // Only the date of `t` is kept; the clock is set to the first second of the day.
    out.hour = 0;
    out.minute = 0;
    out.second = 0;
    return out;
}

DVR_FILE_TIME DayEnd(time_t t) {
    DVR_FILE_TIME out = RecorderFileTime(t);
    out.hour = 23;
    out.minute = 59;
    out.second = 59;
    return out;
}

}  // namespace picfolders
