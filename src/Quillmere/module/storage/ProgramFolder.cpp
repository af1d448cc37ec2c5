// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/ProgramFolder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <string>

#include "storage/Settings.h"
#include "storage/SetupCipher.h"
#include "wincompat/drives.h"
#include "ziraz/ziraz.h"

namespace {

// What a program folder holds before KEL first starts in it.
const char kSetupName[] = "setup.xml";
// Settings.xml is written only when it is absent, and its absence is also what makes
// PrepareProgramFolder create the output folders, so a home that already has settings keeps the
// folders those settings name.
const char kSettingsName[] = "Settings.xml";
// Relative to the home folder and inside its maintain subfolder, which WriteNew creates before
// writing the file.
const char kBenchmarkName[] = "maintain/DESetup.xml.benchmark";
// The output subfolders, made below the output folder on first setup only and listed by
// ProgramFolderFolders under "output/".
const char* const kOutputFolders[] = {"Capture", "Clip", "Download", "EvidenceVideo", "EvidencePicture"};

// mkpath that notes every folder it had to make, outermost first.
bool MakeFolder(const QString& path, ProgramFolderReport* report) {
    // Walks up from the cleaned path and collects each ancestor that does not exist yet, outermost
    // first. It stops at the first one that exists or is a symlink. Example: for /a/b/c where only
    // /a exists, missing becomes [/a/b, /a/b/c].
    QStringList missing;
    for (QString p = QDir::cleanPath(path); !QFileInfo(p).exists() && !QFileInfo(p).isSymLink();
         p = QFileInfo(p).path()) {
        missing.prepend(p);
        // At the root, path() returns the path itself; without this break the loop would never
        // end.
        if (QFileInfo(p).path() == p) break;
    }
    // After mkpath, only the collected folders that are now directories are reported, so a partial
    // failure lists just the folders actually made.
    const bool ok = QDir().mkpath(path);
    for (const QString& p : missing)
        if (QFileInfo(p).isDir()) report->createdFolders << p;
    return ok;
}

// An existing path counts as success and is never overwritten. The MakeFolder result is not
// checked, so a parent that cannot be made shows up as a failed open. A short write or a failed
// flush also puts the path on the failed list.
bool WriteNew(const QString& path, const QByteArray& bytes, ProgramFolderReport* report) {
    if (QFileInfo::exists(path)) return true;
    MakeFolder(QFileInfo(path).absolutePath(), report);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        report->failed << path;
        return false;
    }
    report->written << path;
    return true;
}

// Four segments, each filled from NewGuidText, are encrypted with SetupCipher. The result is empty
// when encryption fails, and the caller counts that as a failure.
QByteArray SetupBenchmark() {
    QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DESetup><Version>1</Version><Segments>";
    for (int i = 0; i < 4; ++i) xml += QString("<Segment%1>%2</Segment%1>").arg(i + 1).arg(NewGuidText());
    xml += "</Segments></DESetup>\n";
    // fileKeys lives until the function returns, so the keys it holds cover the EncryptString
    // call.
    ScopedCipherKeys fileKeys(SetupFileCipherKeys());
    std::string cipher;
    if (!SetupCipher::GetInstance()->EncryptString(cipher, xml.toStdString())) return QByteArray();
    return QByteArray::fromStdString(cipher);
}

}  // namespace

// Fills the home folder with whatever files are missing and never replaces one. With a null
// report, a local one collects the results and is discarded. The result is false if any file write
// failed; folder creation is only reported, never counted.
bool PrepareProgramFolder(const QString& homeIn, const QString& outputIn, ProgramFolderReport* reportIn) {
    ProgramFolderReport own;
    ProgramFolderReport* report = reportIn ? reportIn : &own;
    const QString home = QDir(homeIn).absolutePath();
    // An empty output argument means home/output.
    const QString output = QDir(outputIn.isEmpty() ? home + "/output" : outputIn).absolutePath();
    MakeFolder(home, report);
    bool ok = true;

    // ok &= lets every later step still run after a failure, so the report lists every path that
    // could not be written.
    ok &= WriteNew(home + '/' + kSetupName,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Setup>\n  <Language>0</Language>\n"
                   "  <VersionType>0</VersionType>\n  <SingleInstance>1</SingleInstance>\n</Setup>\n",
                   report);

    const QString settingsPath = home + '/' + kSettingsName;
    if (!QFileInfo::exists(settingsPath)) {
        for (const char* f : kOutputFolders) MakeFolder(output + "/" + f, report);
        // Snapshots and clips go to "Capture/" and "Clip/" below their
        // setting: the output folder itself, so that they land in
        // output/Capture/ and output/Clip/.
        const QString values[kSettingKeyCount] = {
            "0",                               // CaptureSaveType
            output + "/",                      // CaptureSavePath
            "512",                             // ClipPackageSize
            output + "/",                      // ClipSavePath
            "512",                             // DownloadPackageSize
            output + "/Download/",             // DownloadSavePath
            output + "/EvidenceVideo/",        // EvidenceVideoSavePath
            output + "/EvidencePicture/",      // EvidencePictureSavePath
            "0",                               // DecodeFrameType
            "",                                // SecretKey
            "0",                               // EnableSpeedAlarm
            "0",                               // SpeedUnitType
            "120",                             // SpeedValue
            "",                                // VoicePath (the program's alarm_input.wav)
            "",                                // MapKey
            "16",                              // ChannelNum
            "0",                               // MapType
            "1",                               // DownloadVideoType
        };
        // values is indexed by setting key, so its order must follow the keys 0 to
        // kSettingKeyCount-1; the trailing comments name them.
        CSettingsStore store;
        for (int key = 0; key < kSettingKeyCount; ++key) store.SetValueText(key, values[key]);
        if (store.Save(settingsPath)) {
            report->written << settingsPath;
        } else {
            report->failed << settingsPath;
            ok = false;
        }
    }

    // The benchmark is only made when missing. An empty SetupBenchmark result fails without
    // calling WriteNew, because && short-circuits.
    const QString benchmarkPath = home + '/' + kBenchmarkName;
    if (!QFileInfo::exists(benchmarkPath)) {
        const QByteArray benchmark = SetupBenchmark();
        ok &= !benchmark.isEmpty() && WriteNew(benchmarkPath, benchmark, report);
    }
    return ok;
}

// Paths relative to the home folder, the same three files PrepareProgramFolder writes.
QStringList ProgramFolderFiles() { return {kSetupName, kSettingsName, kBenchmarkName}; }

// Relative to the home folder, for the default output location only; an output folder given to
// PrepareProgramFolder is not reflected here.
QStringList ProgramFolderFolders() {
    QStringList folders{QStringLiteral("maintain"), QStringLiteral("output")};
    for (const char* f : kOutputFolders) folders << QStringLiteral("output/") + f;
    return folders;
}

namespace {

// The folder name is encoded with QFile::encodeName for access(), so non-ASCII paths reach the
// system call in the local file name encoding.
bool Writable(const QString& folder) {
    return QFileInfo(folder).isDir() && access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

// The folder a save path names (a drive path such as "D:/Video" through the
// drive table), or the nearest folder above it that exists (saving makes the
// rest).
QString NearestFolder(const QString& path) {
    // The save path is mapped through wincompat::MapPath in the local 8-bit encoding, then
    // cleaned. The loop climbs to the nearest existing folder, stopping at the root or at an empty
    // path.
    QString p = QDir::cleanPath(QString::fromLocal8Bit(wincompat::MapPath(path.toLocal8Bit().toStdString()).c_str()));
    while (!p.isEmpty() && !QFileInfo(p).exists()) {
        const QString up = QFileInfo(p).path();
        if (up == p) break;
        p = up;
    }
    return p;
}

}  // namespace

// Returns an empty string when the target folder is a writable directory; otherwise the sentences
// below are joined with spaces. Trailing slashes are trimmed, but a lone "/" is kept.
QString ProgramFolderProblem() {
    QString folder = ziraz::GetTargetPath();
    while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
    // Whether KEL_HOME is set and non-empty decides the first sentence and the closing hint.
    const bool named = !qgetenv("KEL_HOME").isEmpty();
    QStringList text;
    if (!QFileInfo(folder).isDir()) {
        text << (named ? QCoreApplication::translate("ProgramFolder", "The program folder %1 named by KEL_HOME does not exist.")
                       : QCoreApplication::translate("ProgramFolder", "The program folder %1 could not be made."))
                    .arg(folder);
    } else if (!Writable(folder)) {
        text << QCoreApplication::translate("ProgramFolder", "The program folder %1 cannot be written to.").arg(folder);
    } else {
        return QString();
    }
    if (QDir(folder + "/translations").entryList({QStringLiteral("*.qm")}, QDir::Files).isEmpty())
        text << QCoreApplication::translate("ProgramFolder", "It holds no translations: the texts are shown untranslated.");
    text << QCoreApplication::translate("ProgramFolder", "Settings cannot be kept.");
    // Saving is reported as possible only if the DownloadSavePath setting is set and its nearest
    // existing folder is writable.
    QString save;
    if (CSettingsStore::GetInstance()->GetValueText(SettingKey::DownloadSavePath, &save) && !save.isEmpty() &&
        Writable(NearestFolder(save)))
        text << QCoreApplication::translate("ProgramFolder", "Downloads, clips and snapshots are saved to the folders the settings name (downloads: %1).")
                    .arg(QDir::toNativeSeparators(save));
    else
        text << QCoreApplication::translate("ProgramFolder", "Nothing can be saved: no folder to save to is set that can be written.");
    if (named) text << QCoreApplication::translate("ProgramFolder", "Correct KEL_HOME, or prepare the folder with scripts/prepare-home.sh.");
    return text.join(QLatin1Char(' '));
}

// Does nothing unless the target path is per-user. A failure is only logged with the failed paths
// and is not returned.
void PrepareUserProgramFolder() {
    if (!ziraz::IsPerUserTargetPath()) return;
    ProgramFolderReport report;
    if (!PrepareProgramFolder(ziraz::GetTargetPath(), QString(), &report))
        qWarning().noquote() << "PrepareUserProgramFolder cannot write" << report.failed.join(", ");
}
