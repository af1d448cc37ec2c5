// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/DiskEnum.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <unistd.h>
#include <utility>

#include "wincompat/drives.h"
#include "storage/ErrorText.h"
#include "storage/KelLogging.h"

namespace {

// The enumeration fills at most this many device paths per call.
constexpr int kMaxDevicePaths = 100;

// Root path of a drive letter, 'E' giving "E:\", the form GetDriveTypeOf and GetVolumeFileSystem
// are asked with.
std::string RootOf(char letter) {
    std::string root;
    root += letter;
    root += ":\\";
    return root;
}

}  // namespace

// Formats one device path per number wincompat reports, in its order, so that
// GetPhysicalDriveNumbers can parse them back; -1 comes only from a null vector.
int DiskEnum::GetDevicePaths(std::vector<std::string>* paths) {
    if (!paths) return -1;
    paths->clear();
    for (int number : wincompat::GetPhysicalDriveNumbers()) {
        // Checked before each push, so the list stops at exactly kMaxDevicePaths entries and the
        // 101st number is logged, not added.
        if (static_cast<int>(paths->size()) >= kMaxDevicePaths) {
            qCDebug(lcKelStorage) << "DiskEnum::GetDevicePaths more than" << kMaxDevicePaths
                     << "disk interfaces, the rest is left out";
            break;
        }
        char name[64];
        std::snprintf(name, sizeof(name), "\\\\.\\PHYSICALDRIVE%d", number);
        paths->push_back(name);
    }
    return static_cast<int>(paths->size());
}

int DiskEnum::GetPhysicalDriveNumbers(std::vector<int>* out) {
    if (!out) return -1;
    out->clear();
    std::vector<std::string> paths;
    int count = GetDevicePaths(&paths);
    if (count < 0) return -1;
    for (const std::string& path : paths) {
        // A path that does not parse back into a number is dropped without a log line.
        const int number = wincompat::ParsePhysicalDriveName(path);
        if (number < 0) continue;
        // A drive this user may not open (a card reader's device without
        // rights to it) is listed all the same: its volumes may be readable,
        // and a drive that cannot be read at all is said so where it is shown.
        if (!wincompat::CanOpenPhysicalDrive(number))
            qCDebug(lcKelStorage) << "DiskEnum::GetPhysicalDriveNumbers cannot open device:" << path.c_str();
        out->push_back(number);
    }
    return static_cast<int>(out->size());
}

int DiskEnum::GetPhysicalDriveNumbers(int** out) {
    if (!out) return -1;
    std::vector<int> numbers;
    int count = GetPhysicalDriveNumbers(&numbers);
    if (count < 0) return -1;
    // With no drive this is new int[0], still an allocation the caller must release with delete[];
    // *out is written only once the count is known to be valid.
    int* array = new int[numbers.size()];
    std::copy(numbers.begin(), numbers.end(), array);
    *out = array;
    return count;
}

void DiskEnum::Refresh() { wincompat::ReloadDriveTable(); }

// Builds the same device name as GetDevicePaths and maps it to a local device path: no mapping
// means the disk is gone, a readable path gives an empty reason, otherwise the path and the
// translated errno text.
QString DiskEnum::CannotReadReason(int number) {
    char name[64];
    std::snprintf(name, sizeof(name), "\\\\.\\PHYSICALDRIVE%d", number);
    const std::string device = wincompat::MapPath(name);
    if (device.empty()) return QCoreApplication::translate("DiskEnum", "the disk is not attached");
    if (access(device.c_str(), R_OK) == 0) return QString();
    // errno is saved at once, before the QString calls below can change it.
    const int error = errno;
    return QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(device.c_str()), SystemErrorText(error));
}

QString DiskEnum::CannotReadText(int number) {
    const QString reason = CannotReadReason(number);
    if (reason.isEmpty()) return QString();
    return QCoreApplication::translate("DiskEnum", "This disk cannot be read: %1").arg(reason);
}

int DiskEnum::GetPhysicalDriveOfLetter(char letter) {
    return wincompat::GetPhysicalDriveOfLetter(letter);
}

// Works on the logical-drive bit mask, bit 0 being 'A': a first pass clears optical, rootless and
// unknown letters and letters on other drives, a second writes each remaining letter whose file
// system can be read. With mask 0b10100 (C and E), C on drive 0 and E on drive 1, asking for drive
// 1 writes "E" and returns 1.
int DiskEnum::GetDriveLetterOfPhysicalDrive(int deviceNumber, char* out) {
    if (!out) return -1;
    uint32_t mask = wincompat::GetLogicalDriveMask();
    // A zero mask means no logical drive at all and gives -1, unlike a drive that simply has no
    // letters, which gives 0.
    if (mask == 0) return -1;

    for (int i = 0; i < 26; ++i) {
        if (!(mask & (1u << i))) continue;
        const char letter = static_cast<char>('A' + i);
        const int type = wincompat::GetDriveTypeOf(RootOf(letter));
        if (type == wincompat::kDriveCdRom || type == wincompat::kDriveNoRootDir ||
            type == wincompat::kDriveUnknown) {
            mask &= ~(1u << i);
            qCDebug(lcKelStorage).nospace() << "error, dwPhyDriveNumber:" << deviceNumber << ", invalid letter:" << letter;
            continue;
        }
        if (GetPhysicalDriveOfLetter(letter) != deviceNumber) mask &= ~(1u << i);
    }

    int count = 0;
    for (int i = 0; i < 26; ++i) {
        if (!(mask & (1u << i))) continue;
        const char letter = static_cast<char>('A' + i);
        const std::string root = RootOf(letter);
        std::string fileSystem;
        if (wincompat::GetVolumeFileSystem(root, &fileSystem)) {
            out[count++] = letter;
        } else {
            qCDebug(lcKelStorage).nospace() << "error, dwPhyDriveNumber:" << deviceNumber
                               << ", cannot load letter:" << root.c_str();
        }
    }
    return count;
}

// One pass over the same mask, filtering by type only optical drives. A letter whose drive cannot
// be resolved maps to -1, so it is left out only when exclude holds -1.
int DiskEnum::ListDriveLetters(std::vector<int> exclude, char* out) {
    if (!out) return -1;
    const uint32_t mask = wincompat::GetLogicalDriveMask();
    if (mask == 0) return -1;

    int count = 0;
    for (int i = 0; i < 26; ++i) {
        if (!(mask & (1u << i))) continue;
        const char letter = static_cast<char>('A' + i);
        if (wincompat::GetDriveTypeOf(RootOf(letter)) == wincompat::kDriveCdRom) continue;
        const int number = GetPhysicalDriveOfLetter(letter);
        if (std::find(exclude.begin(), exclude.end(), number) != exclude.end()) continue;
        out[count++] = letter;
    }
    return count;
}

QString DiskShownName(const std::string& diskPath) {
    // The search panel's own word for a disk.
    const QString word = QCoreApplication::translate("SearchBarWidget", "Disk ");
    const int number = wincompat::ParsePhysicalDriveName(diskPath);
    if (number >= 0) return word + QString::number(number);
    // A drive ("E:", "E:\\"), not a folder on it ("E:\\Export"): a folder is
    // shown as it stands.
    const bool wholeDrive = diskPath.find_first_not_of("\\/", 2) == std::string::npos;
    const char letter = wholeDrive ? wincompat::DriveLetterOf(diskPath) : 0;
    if (letter) {
        const QString drive = QString(QLatin1Char(letter)) + QLatin1Char(':');
        const int onDisk = wincompat::GetPhysicalDriveOfLetter(letter);
        // A letter whose physical drive is unknown is shown alone; otherwise E on drive 1 gives
        // "Disk 1 (E:)".
        if (onDisk < 0) return drive;
        return word + QString::number(onDisk) + QStringLiteral(" (") + drive + QLatin1Char(')');
    }
    return QString::fromLocal8Bit(diskPath.c_str());
}

// An empty file name in the origin means the table is the machine's own, so nothing is reported; a
// read error is reported instead of any bad lines.
QString DriveTableProblem() {
    const wincompat::DriveTableOrigin origin = wincompat::CurrentDriveTableOrigin();
    if (origin.file.empty()) return QString();
    const QString file = QString::fromLocal8Bit(origin.file.c_str());
    if (!origin.readError.empty())
        return QCoreApplication::translate("DiskEnum",
                                           "The drive table %1 (named by KEL_DRIVES) cannot be read: %2. No disk is "
                                           "listed; correct the file or unset KEL_DRIVES to list the disks of this "
                                           "computer, then press Refresh.")
            .arg(file, QString::fromLocal8Bit(origin.readError.c_str()));
    if (origin.badLines.empty()) return QString();
    QStringList lines;
    for (const std::string& line : origin.badLines) lines << QString::fromLocal8Bit(line.c_str());
    return QCoreApplication::translate("DiskEnum", "The drive table %1 (named by KEL_DRIVES) has lines that were left "
                                                   "out: %2.")
        .arg(file, lines.join(QStringLiteral("; ")));
}

// Keeps printable, non-blank characters that a file name can hold; each run of slashes becomes one
// '-', never at the start, and trailing dashes are cut, so "/media/usb 1/" gives "media-usb1".
QString DiskNamePart(const QString& shownName) {
    QString part;
    for (const QChar c : shownName) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\')) {
            if (!part.isEmpty() && !part.endsWith(QLatin1Char('-'))) part += QLatin1Char('-');
        } else if (!c.isSpace() && c.unicode() >= 0x20 && !QStringLiteral(":*?\"<>|").contains(c)) {
            part += c;
        }
    }
    while (part.endsWith(QLatin1Char('-'))) part.chop(1);
    return part;
}

// A first pass collects each channel's distinct disk names; a second computes the name part once
// per (channel, disk) pair, only for channels with two or more disks, skipping null entries. The
// function returned holds its own copy of the map.
std::function<std::string(const APT_QMR::CSingleFile&)> DiskNameParts(
    const std::vector<const APT_QMR::CSingleFile*>& files) {
    std::map<int, std::set<std::string>> disksOfChannel;
    for (const APT_QMR::CSingleFile* f : files)
        if (f) disksOfChannel[f->ChannelNumber].insert(f->DiskName);
    std::map<std::pair<int, std::string>, std::string> parts;
    for (const APT_QMR::CSingleFile* f : files) {
        // The first pass entered every non-null file's channel, so this lookup adds no key.
        if (!f || disksOfChannel[f->ChannelNumber].size() < 2) continue;
        const auto key = std::make_pair(f->ChannelNumber, f->DiskName);
        if (parts.count(key)) continue;
        parts[key] = DiskNamePart(DiskShownName(f->DiskName)).toLocal8Bit().toStdString();
    }
    if (parts.empty()) return nullptr;
    return [parts](const APT_QMR::CSingleFile& f) {
        const auto it = parts.find({f.ChannelNumber, f.DiskName});
        // A file of a single-disk channel, or one not among files, gets an empty part.
        return it == parts.end() ? std::string() : it->second;
    };
}
