// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdarg>
#include <cstdio>
#include "storage/CommonHelpers.h"

#include <QFile>
#include <cstdlib>
#include <cstring>

#include "storage/Settings.h"
#include "storage/RecorderTime.h"
#include "storage/SavedFiles.h"
#include "wincompat/drives.h"
#include "zun/zun.h"

void CreateDirectoryPath(const char* path) {
    // A null or empty path makes nothing.
    if (!path || !*path) return;
    CreateDirectoryPath(std::string(path));
}

void CreateDirectoryPath(const std::string& path) { MakeLocalFolders(wincompat::MapPath(path)); }

namespace {
// atoi of text[from, from + len), stopping at the end of the text.
int Slice(const char* text, size_t textLen, size_t from, size_t len) {
    // Slices are at most 4 characters, so the 8-byte buffer always stays zero-terminated; atoi
    // gives 0 for text that is not a number.
    char buf[8] = {0};
    for (size_t i = 0; i < len && from + i < textLen; ++i) buf[i] = text[from + i];
    return std::atoi(buf);
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
}  // namespace

time_t StringToTime(const char* text) {
    if (!text) text = "";
    // Only the first 14 characters are looked at. For example, a 5-digit text gives the year from
    // the first four digits, the month from the fifth digit alone, and 0 for the day, hour, minute
    // and second.
    const size_t len = strnlen(text, 14);
    return RecorderSecondsOf(Slice(text, len, 0, 4), Slice(text, len, 4, 2), Slice(text, len, 6, 2),
                             Slice(text, len, 8, 2), Slice(text, len, 10, 2), Slice(text, len, 12, 2));
}

time_t StringToTime(const std::string& text) { return StringToTime(text.c_str()); }

std::string TimeToString(time_t t) {
    struct tm tmv;
    // gmtime_r keeps every local time zone out of the conversion. The buffer holds 14 digits and
    // the terminator, and strftime returns 0 for a year beyond four digits.
    if (!gmtime_r(&t, &tmv)) return std::string();
    char buf[15] = {0};
    if (strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tmv) == 0) return std::string();
    return std::string(buf);
}

time_t PackedTimeToTime(PackedDateTime packed) {
    if (packed == kNoPackedTime) return -1;
    // The year field has 6 bits, so it covers the years 2000 to 2063; the month field has 4 bits,
    // and the other fields are masked to their widths before being passed on.
    return RecorderSecondsOf(2000 + static_cast<int>((packed >> 26) & 0x3F), static_cast<int>((packed >> 22) & 0xF),
                             static_cast<int>((packed >> 17) & 0x1F), static_cast<int>((packed >> 12) & 0x1F),
                             static_cast<int>((packed >> 6) & 0x3F), static_cast<int>(packed & 0x3F));
}

bool GetFreeDiskBytes(const QString& path, uint64_t* freeBytes, uint64_t* totalBytes) {
    uint64_t freeToCaller = 0, total = 0;
    if (path.isEmpty()) return false;
    if (!wincompat::GetDiskFreeSpace(LocalPath(path), &freeToCaller, &total)) return false;
    if (freeBytes) *freeBytes = freeToCaller;
    if (totalBytes) *totalBytes = total;
    return true;
}

bool IsDiskSpaceLow(float thresholdGiB, int key, const QString& path) {
    QString folder = path;
    if (key != -1) {
        // A setting that cannot be read counts as low space.
        if (!CSettingsStore::GetInstance()->GetValueText(key, &folder)) return true;
    }
    uint64_t freeBytes = 0;
    // An unreadable file system gives 0 free bytes, which is low for any positive threshold.
    if (!GetFreeDiskBytes(folder, &freeBytes, nullptr)) freeBytes = 0;
    // The threshold is turned into bytes: 2.0 GiB becomes 2147483648 bytes, so a folder with 1.5
    // GiB free counts as low.
    return thresholdGiB * 1024.0f * 1024.0f * 1024.0f > static_cast<float>(freeBytes);
}

bool IsDiskSpaceLow(float thresholdGiB, SettingKey key, const QString& path) {
    return IsDiskSpaceLow(thresholdGiB, static_cast<int>(key), path);
}

void LogDebugLine(const QLoggingCategory& category, const char* format, ...) {
    // The formatting is skipped entirely while the category's debug output is off.
    if (!category.isDebugEnabled()) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts longer lines to 1023 characters and always adds the terminator.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    qCDebug(category, "%s", text);
}
