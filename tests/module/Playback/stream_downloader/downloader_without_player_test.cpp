// SPDX-License-Identifier: GPL-3.0-or-later
// The downloader in a program that links no player library, as the batch
// downloader is built: it cuts a recording converted before without the
// player, which it neither links nor loads, also where no player library is
// to be found at all.
#include "Playback/StreamDownloader.h"

#include "storage/CommonHelpers.h"
#include "storage/Settings.h"
#include "kel_test/test_support.h"
#include "platform/fallowin/mp4_probe.h"
#include "recmedia/encoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include "vintrel/vintrel.h"

#include <cmath>
#include <vector>

namespace {

using APT_QMR::CSingleFile;
using APT_QMR::CStreamDownloader;
using APT_QMR::CStreamDownloaderParam;
using APT_QMR::DownloadAllDone;
using APT_QMR::DownloadFailed;
using APT_QMR::DownloadStopped;

// 2024-03-01 08:00:00, recorder time.
const uint32_t T = 1709280000;

bool PlayerInProcess() {
    void* library = dlopen(VINTREL_LIBRARY_NAME, RTLD_NOW | RTLD_NOLOAD);
    if (library) dlclose(library);
    return library != nullptr;
}

// Runs one download to its end; its last code.
int RunToEnd(CStreamDownloader& d, const std::function<bool()>& start) {
    std::vector<int> codes;
    QObject context;
    QObject::connect(&d, &CStreamDownloader::DownloadSignal, &context, [&](int code, int, int) { codes.push_back(code); });
    if (!start()) return -1;
    const bool ended = kel_test::WaitUntil([&] {
        return !codes.empty() &&
               (codes.back() == DownloadAllDone || codes.back() == DownloadFailed || codes.back() == DownloadStopped);
    });
    return ended ? codes.back() : -1;
}

// A recording of [T, T+6) converted into an .mp4 file by a download, which
// needs no player; its record as a local search lists it.
std::unique_ptr<CSingleFile> ConvertedRecording() {
    const QString home = kel_test::ProgramFolder();
    const std::string raw = (home + "/raw").toStdString();
    QDir().mkpath(QString::fromStdString(raw));
    recmedia::RecordingSpec spec;
    spec.start = T;
    spec.seconds = 6;
    spec.width = 160;
    spec.height = 120;
    spec.fps = 10;
    spec.gop = 20;
    spec.path = raw + "/" + TimeToString(T) + "_" + TimeToString(T + 5) + "_1.mp4";
    std::string error;
    if (!recmedia::EncodeRecording(spec, &error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    auto* settings = CSettingsStore::GetInstance();
    settings->SetValueText(SettingKey::ClipSavePath, home + "/mp4");
    settings->SetValueText(SettingKey::DownloadSavePath, home + "/dl");
    settings->SetValueText(SettingKey::DownloadVideoType, "1");
    CSingleFile recording(spec.path, raw, 1000, T, T + 5, 0, "DVR", 1);
    CStreamDownloader d;
    d.SetDiskKind(1);
    d.SetClipMode(true);
    if (!d.SetParam(new CStreamDownloaderParam(1))) return nullptr;
    if (RunToEnd(d, [&] { return d.DownloadByFile({&recording}, {}, {}); }) != DownloadAllDone) {
        ADD_FAILURE() << "the recording was not converted";
        return nullptr;
    }
    const QStringList converted = QDir(home + "/mp4").entryList(QDir::Files);
    if (converted.size() != 1) {
        ADD_FAILURE() << "converted: " << converted.join(' ').toStdString();
        return nullptr;
    }
    const QString path = home + "/mp4/" + converted[0];
    return std::make_unique<CSingleFile>(path.toStdString(), (home + "/mp4").toStdString(),
                                         static_cast<uint32_t>(QFileInfo(path).size()), T, T + 5, 0, "DVR", 1);
}

// Cuts [T+3, T+4] out of the converted recording into the download folder.
int CutSpan(CSingleFile& converted) {
    CStreamDownloader d;
    d.SetDiskKind(1);
    if (!d.SetParam(new CStreamDownloaderParam(1))) return -1;
    return RunToEnd(d, [&] { return d.DownloadByTime({&converted}, T + 3, T + 4); });
}

// Converts a recording, cuts a span out of it and checks the one file saved:
// from the key frame at or before T+3 to the last picture of T+4, decoded
// whole, on the recorder's clock; the player library is never loaded.
void ConvertAndCutWithoutThePlayer() {
    ASSERT_FALSE(PlayerInProcess());
    std::unique_ptr<CSingleFile> converted = ConvertedRecording();
    ASSERT_TRUE(converted);
    EXPECT_FALSE(PlayerInProcess());

    ASSERT_EQ(CutSpan(*converted), DownloadAllDone);
    EXPECT_FALSE(PlayerInProcess());
    const QString folder = kel_test::ProgramFolder() + "/dl";
    const QStringList saved = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 1) << saved.join(' ').toStdString();
    // From the key frame at or before T+3 to the last picture of T+4.
    EXPECT_EQ(saved[0].toStdString(), "ch01_" + TimeToString(T + 2) + "_" + TimeToString(T + 4) + ".mp4");
    const kel_test::Mp4Probe probe = kel_test::ProbeMp4((folder + "/" + saved[0]).toStdString(), true);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.decodeErrors, 0);
    EXPECT_EQ(probe.decodedFrames, 30);
    const int64_t start = kel_test::CreationSeconds(probe.creationTime);
    EXPECT_EQ(start + static_cast<int64_t>(std::floor(probe.firstTime)), int64_t(T + 2));
    EXPECT_EQ(start + static_cast<int64_t>(std::floor(probe.lastTime)), int64_t(T + 4));
    // Nothing but the cut: no piece of it left behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), saved);
}

TEST(DownloaderWithoutPlayer, CutsARecordingConvertedBeforeWithoutLoadingThePlayer) {
    ConvertAndCutWithoutThePlayer();
}

// Run by the next test, in a copy of this program where no player library is
// to be found.
TEST(DownloaderWithoutPlayer, DISABLED_WhereThePlayerIsMissing) {
    ConvertAndCutWithoutThePlayer();
}

TEST(DownloaderWithoutPlayer, CutsWhereNoPlayerLibraryIsToBeFound) {
    // A copy of this program in a folder of its own: neither beside it nor
    // along its run path is there a player library.
    const QString alone = kel_test::ProgramFolder() + "/alone/bin";
    ASSERT_TRUE(QDir().mkpath(alone));
    const QString program = alone + "/" + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program));
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("GTEST_TOTAL_SHARDS");
    env.remove("GTEST_SHARD_INDEX");
    child.setProcessEnvironment(env);
    child.start(program, {"--gtest_also_run_disabled_tests",
                          "--gtest_filter=DownloaderWithoutPlayer.DISABLED_WhereThePlayerIsMissing"});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(kel_test::WaitUntil([&] { return child.state() == QProcess::NotRunning; }, 240));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    EXPECT_FALSE(out.contains("cannot be cut")) << out.toStdString();
}

}  // namespace
