// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/PicSearchThread.h"

#include <string>

#include "search/PictureFolders.h"
#include "pellomir/Pellomir.h"
#include "zun/zun.h"
#include "ziraz/ziraz.h"
#include "storage/KelLogging.h"

CPicSearchThread::CPicSearchThread() = default;

CPicSearchThread::~CPicSearchThread() { wait(); }

void CPicSearchThread::StartSearch(QStringList disks, std::vector<time_t> times, int channel) {
    // The inputs are stored only when Idle lets the call through, and Launch then runs run() on
    // them.
    if (!Idle("CPicSearchThread::StartSearch")) return;
    m_disks = disks;
    m_times = times;
    m_channel = channel;
    Launch();
}

void CPicSearchThread::StopSearch() { RequestStop(); }

void CPicSearchThread::run() {
    // Second 0 at the start and 59 at the end cover whole minutes: times at 10:15:xx and 10:20:xx
    // give 10:15:00 to 10:20:59. Any count other than two copies nothing.
    if (m_times.size() == 2) {
        const DVR_FILE_TIME start = picfolders::RecorderFileTime(m_times.front(), 0);
        const DVR_FILE_TIME end = picfolders::RecorderFileTime(m_times.back(), 59);
        const QString target = picfolders::TargetFolder();
        const QString other = picfolders::OtherFolder();
        ClearFolder(target);
        ClearFolder(other);
        ZUN_MakeDir(ziraz::ConvertFromUnicode(target).c_str());
        ZUN_MakeDir(ziraz::ConvertFromUnicode(other).c_str());

        const std::string drives = picfolders::DriveString(m_disks);
        // Without a usable drive letter the folders are still emptied and remade; only the copy is
        // skipped.
        if (!drives.empty()) {
            const std::string folder = ziraz::ConvertFromUnicode(other);
            // Only the Other folder receives pictures; Target is left empty.
            DVR_FILE_CopyPicFileByTime(drives.c_str(), &start, &end, m_channel, 3, folder.c_str());
        }
    } else {
        qCDebug(lcKelSearch, "CPicSearchThread::run time span needs two values, got %d", static_cast<int>(m_times.size()));
    }
    // Emitted on every path, including a wrong time count.
    emit signalSendWriteOver();
}

bool CPicSearchThread::ClearFolder(const QString& path) { return picfolders::RemoveFolder(path); }
