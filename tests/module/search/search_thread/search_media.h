// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sample recorder media for the search tests, named by drive letters of a
// test drive table for the lifetime of the set.
#include <QDir>
#include <QString>
#include <QStringList>

#include "kel_test/media_set.h"

namespace search_test {

using Medium = kel_test::Medium;

class MediaSet {
public:
    // A medium of `family` with `channels` channels and `perDay` recordings
    // of `seconds` each per channel, the first at `firstSecond` of the day.
    Medium* Add(int family, int channels, int perDay, int seconds, int firstSecond = 8 * 3600,
                bool pictures = false) {
        const char letter = kel_test::NextLetter();
        recmedia::MediaSpec spec;
        spec.family = family;
        spec.channels = channels;
        spec.perDay = perDay;
        spec.seconds = seconds;
        spec.firstSecond = firstSecond;
        spec.fast = true;
        spec.logs = spec.events = spec.vehicleFiles = false;
        spec.pictures = pictures;
        spec.seed = static_cast<uint32_t>(letter);
        spec.serial = 0x5E100000u + static_cast<uint32_t>(letter);
        return m_media.Add(spec, letter, QString("medium_") + QChar(letter));
    }

private:
    kel_test::MediaSet m_media;
};

// File names of a folder, sorted.
inline QStringList FilesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

}  // namespace search_test
