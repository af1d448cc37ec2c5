// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: settings file, screen fitting, "DESetup.xml" and the map key.
#include <gtest/gtest.h>

#include <QDir>
#include <QWidget>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "Quillmere/KelStartup.h"
#include "Quillmere/Quillmere.h"
#include "common/MapKeyHolder.h"
#include "storage/OutputFileWriter.h"
#include "storage/Settings.h"
#include "storage/SetupCipher.h"
#include "kel_test/read_only_folder.h"
#include "kel_test/test_support.h"
#include "wincompat/drives.h"
#include "ziraz/dialogs.h"
#include "ziraz/ziraz.h"

namespace {

// Puts the cipher's key pair back after each test.
class StartupTest : public testing::Test {
protected:
    // Installs the default key pair so every test starts from the same keys. The map key is set to
    // "stale" so a fresh read, empty or new, can be told from a leftover. `home` ends in "/" so
    // paths below are joined without a separator.
    void SetUp() override {
        m_saved = SetupCipher::GetInstance()->CurrentKeys();
        SetupCipher::GetInstance()->SwapKeys(DefaultCipherKeys());
        home = kel_test::ProgramFolder() + "/";
        MapKeyHolder::instance()->setKey("stale");
    }
    // gtest runs TearDown even after a failed ASSERT, so the saved pair is always put back.
    void TearDown() override { SetupCipher::GetInstance()->SwapKeys(m_saved); }

    // Enciphers under the given pair for this scope only. EXPECT is used instead of ASSERT because
    // ASSERT cannot return from a function that has a value; on failure the result is empty.
    static QByteArray Encipher(const QString& text, const SetupCipherKeys& keys) {
        ScopedCipherKeys scoped(keys);
        std::string out;
        EXPECT_TRUE(SetupCipher::GetInstance()->EncryptString(out, text.toStdString()));
        return QByteArray::fromStdString(out);
    }
    // Builds numbered segment tags: {"AAAA","BBBB"} gives <S0>AAAA</S0><S1>BBBB</S1> inside
    // <Segments>.
    static QString SetupXml(const QStringList& segments) {
        QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DESetup><Version>1</Version><Segments>";
        for (int i = 0; i < segments.size(); ++i) xml += QString("<S%1>%2</S%1>").arg(i).arg(segments[i]);
        return xml + "</Segments></DESetup>";
    }

    QString home;

private:
    SetupCipherKeys m_saved;
};

// Two key pairs are the same only when both key and iv match.
bool SameKeys(const SetupCipherKeys& a, const SetupCipherKeys& b) { return a.key == b.key && a.iv == b.iv; }

TEST_F(StartupTest, FirstStartMakesTheSetupFileFromTheBenchmark) {
    const QStringList benchmarkSegments = {"AAAA", "BBBB", "CCCC", "DDDD"};
    QDir().mkpath(home + "maintain");
    // The benchmark is enciphered with the setup-file keys, as start-up reads it.
    kel_test::WriteFile(home + "maintain/DESetup.xml.benchmark", Encipher(SetupXml(benchmarkSegments), SetupFileCipherKeys()));

    { Quillmere window; }
    // Building a window runs start-up. DESetup.xml is made from the benchmark, and each of its
    // four segments is a new 32-character value, none of them taken from the benchmark.
    ASSERT_TRUE(QFile::exists(home + "DESetup.xml"));
    const QStringList segments = DESetupConfig::instance()->Segments();
    ASSERT_EQ(segments.size(), 4);
    for (const QString& s : segments) {
        EXPECT_FALSE(benchmarkSegments.contains(s));
        EXPECT_EQ(s.size(), 32);
    }
    SetupCipherKeys expected;
    // The keys now in use must be the ones derived from the new segments.
    ASSERT_TRUE(DeriveSegmentKeys(segments, &expected));
    EXPECT_TRUE(SameKeys(SetupCipher::GetInstance()->CurrentKeys(), expected));

    // A second start only loads the file.
    const QByteArray written = kel_test::ReadFile(home + "DESetup.xml");
    // Reset to the defaults, so matching keys after the second start prove they were derived again
    // from the loaded file.
    SetupCipher::GetInstance()->SwapKeys(DefaultCipherKeys());
    { Quillmere window; }
    // Identical bytes show that the second start read the file without rewriting it.
    EXPECT_EQ(kel_test::ReadFile(home + "DESetup.xml"), written);
    EXPECT_EQ(DESetupConfig::instance()->Segments(), segments);
    EXPECT_TRUE(SameKeys(SetupCipher::GetInstance()->CurrentKeys(), expected));
}

TEST_F(StartupTest, MapKeyIsReadWithTheKeysOfTheSetupFile) {
    const QStringList segments = {"11112222", "33334444", "55556666", "77778888"};
    // DESetup.xml is written directly, so no benchmark is involved. The map key is enciphered with
    // the keys derived from its segments and must be read back with those keys.
    kel_test::WriteFile(home + "DESetup.xml", Encipher(SetupXml(segments), SetupFileCipherKeys()));
    SetupCipherKeys keys;
    ASSERT_TRUE(DeriveSegmentKeys(segments, &keys));
    QDir().mkpath(home + "map");
    kel_test::WriteFile(home + "map/api.txt", Encipher("Key_Of_The_Map_42", keys));

    Quillmere window;
    EXPECT_EQ(MapKeyHolder::instance()->key(), "Key_Of_The_Map_42");
}

// With neither DESetup.xml nor a benchmark, nothing is created and the default pair stays. The map
// key is then read with the default pair.
TEST_F(StartupTest, WithoutSetupFilesTheBuiltInKeysStay) {
    QDir().mkpath(home + "map");
    kel_test::WriteFile(home + "map/api.txt", Encipher("PlainDefaultKey", DefaultCipherKeys()));
    Quillmere window;
    EXPECT_FALSE(QFile::exists(home + "DESetup.xml"));
    EXPECT_TRUE(SameKeys(SetupCipher::GetInstance()->CurrentKeys(), DefaultCipherKeys()));
    EXPECT_EQ(MapKeyHolder::instance()->key(), "PlainDefaultKey");
}

TEST_F(StartupTest, BadBenchmarkLeavesNoSetupFileBehind) {
    QDir().mkpath(home + "maintain");
    // Text that cannot be deciphered, so the copy cannot get its own segments.
    kel_test::WriteFile(home + "maintain/DESetup.xml.benchmark", "not enciphered at all");
    { Quillmere window; }
    // The copy could not be given its own segments, so it is not kept for
    // the next start to mistake for this installation's file.
    EXPECT_FALSE(QFile::exists(home + "DESetup.xml"));
    EXPECT_TRUE(SameKeys(SetupCipher::GetInstance()->CurrentKeys(), DefaultCipherKeys()));
}

TEST_F(StartupTest, MapKeyMissingOrUndecipherableIsEmpty) {
    { Quillmere window; }
    EXPECT_EQ(MapKeyHolder::instance()->key(), "");
    QDir().mkpath(home + "map");
    // Three file contents that each must yield an empty key. "stale" is set again before each one,
    // so an empty result comes from this read.
    for (const QByteArray& content : {QByteArray(), QByteArray("@@not base64@@"), QByteArray("QUJDRA==")}) {
        MapKeyHolder::instance()->setKey("stale");
        kel_test::WriteFile(home + "map/api.txt", content);
        Quillmere window;
        EXPECT_EQ(MapKeyHolder::instance()->key(), "") << content.constData();
    }
}

TEST(Startup, SettingsFileMissingThenPresent) {
    CSettingsStore* store = CSettingsStore::GetInstance();
    // Without a settings file, loading fails and the value is absent (null), not an empty text.
    EXPECT_FALSE(KelStartup::LoadSettings());
    EXPECT_EQ(store->GetValue(SettingKey::DownloadSavePath), nullptr);

    kel_test::WriteFile(kel_test::ProgramFolder() + "/Settings.xml",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>"
                        "<DownloadSavePath><Value>/data/down/</Value></DownloadSavePath>"
                        "<ChannelNum><Value>8</Value></ChannelNum>"
                        "<VoicePath><Value></Value></VoicePath></Settings>");
    EXPECT_TRUE(KelStartup::LoadSettings());
    EXPECT_EQ(store->GetValueText(SettingKey::DownloadSavePath), "/data/down/");
    EXPECT_EQ(store->GetValueText(SettingKey::ChannelNum), "8");
    // An empty VoicePath is replaced with the program's own alarm_input.wav path.
    EXPECT_EQ(store->GetValueText(SettingKey::VoicePath), ziraz::GetTargetPathFile("alarm_input.wav"));
}

TEST(Startup, FitToScreen) {
    struct Case {
        QRect available;
        QSize size;
        QSize minimum;
        bool atOrigin;
    };
    // Trace with a 1270x760 minimum. 1920x1040 and 720x720 keep that size. 1024x700 (height below
    // 720) and 700x900 (width below 720) shrink the window and its minimum to the available area
    // and move it to the origin.
    const Case cases[] = {
        {QRect(0, 0, 1920, 1040), QSize(1270, 760), QSize(1270, 760), false},
        {QRect(0, 0, 720, 720), QSize(1270, 760), QSize(1270, 760), false},  // not below 720: large branch
        {QRect(0, 0, 1024, 700), QSize(1024, 700), QSize(1024, 700), true},
        {QRect(0, 0, 700, 900), QSize(700, 900), QSize(700, 900), true},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.setMinimumSize(1270, 760);
        window.setMaximumSize(10000, 10000);
        // Starting away from the origin makes the move to (0, 0) visible.
        window.move(50, 60);
        window.show();
        KelStartup::FitToScreen(&window, c.available);
        EXPECT_EQ(window.size(), c.size) << c.available.width() << "x" << c.available.height();
        EXPECT_EQ(window.minimumSize(), c.minimum);
        if (c.atOrigin) {
            EXPECT_EQ(window.pos(), QPoint(0, 0));
        }
    }
    // A null window is accepted and does nothing.
    KelStartup::FitToScreen(nullptr, QRect(0, 0, 10, 10));
}

}  // namespace

// A program folder that is missing or cannot be written, and a drive table
// that cannot be read, are said at the start, with what follows from them
// and where: once, in one message.
TEST(Startup, WrongProgramFoldersAreSaid) {
    const QString root = kel_test::ProgramFolder();
    const QString elsewhere = root + "/elsewhere";
    // Only the readable folder holds a translation file, so only the missing folder's message says
    // texts are untranslated.
    ASSERT_TRUE(QDir().mkpath(elsewhere + "/home/translations"));
    ASSERT_TRUE(kel_test::WriteFile(elsewhere + "/home/translations/Quillmere_en.qm", "x"));
    ASSERT_TRUE(QDir().mkpath(root + "/saves"));
    auto* store = CSettingsStore::GetInstance();
    const QString savedPath = store->GetValueText(SettingKey::DownloadSavePath);

    {
        // KEL_HOME names a folder that is not there; nothing to save to.
        kel_test::ScopedEnv home("KEL_HOME", (elsewhere + "/missing").toStdString());
        // An empty download path leaves no folder that can be written, so "Nothing can be saved"
        // is added.
        store->SetValueText(SettingKey::DownloadSavePath, "");
        EXPECT_EQ(KelStartup::StartupProblems(),
                  QString("The program folder %1/missing named by KEL_HOME does not exist. It holds no translations: "
                          "the texts are shown untranslated. Settings cannot be kept. Nothing can be saved: no "
                          "folder to save to is set that can be written. Correct KEL_HOME, or prepare the folder "
                          "with scripts/prepare-home.sh.")
                      .arg(elsewhere));
    }
    {
        // A read-only program folder; downloads go to a folder that can be
        // written. The drive table file is gone as well.
        kel_test::ScopedEnv home("KEL_HOME", (elsewhere + "/home").toStdString());
        // The drive table points at a missing file and is read again at once. Its problem then
        // follows the folder's problem, separated by a blank line.
        kel_test::ScopedEnv drives("KEL_DRIVES", (root + "/no-drives.txt").toStdString());
        wincompat::ReloadDriveTable();
        store->SetValueText(SettingKey::DownloadSavePath, root + "/saves/Download/");
        kel_test::ScopedReadOnlyFolder readOnly(elsewhere + "/home");
        // If the folder cannot be made read-only here, the expected message could not appear, so
        // the case is skipped.
        if (!readOnly.ok()) GTEST_SKIP() << readOnly.why();
        const QString expected =
            QString("The program folder %1/home cannot be written to. Settings cannot be kept. Downloads, clips and "
                    "snapshots are saved to the folders the settings name (downloads: %2/saves/Download/). Correct "
                    "KEL_HOME, or prepare the folder with scripts/prepare-home.sh.\n\n"
                    "The drive table %2/no-drives.txt (named by KEL_DRIVES) cannot be read: No such file or "
                    "directory. No disk is listed; correct the file or unset KEL_DRIVES to list the disks of this "
                    "computer, then press Refresh.")
                .arg(elsewhere, root);
        EXPECT_EQ(KelStartup::StartupProblems(), expected);
        std::vector<ziraz::DialogCall> calls;
        {
            ziraz::ScopedDialogPresenter dialogs([&](const ziraz::DialogCall& c) -> std::optional<int> {
                calls.push_back(c);
                return 0;
            });
            QWidget window;
            // Shows the same text once, as a Warning, through the recording presenter.
            KelStartup::ShowStartupProblems(&window);
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].kind, ziraz::DialogKind::Warning);
        EXPECT_EQ(calls[0].text, expected);
    }
    // Reading the table again after KEL_DRIVES is restored keeps the missing table from leaking
    // into the final check and later tests.
    wincompat::ReloadDriveTable();
    // A folder that can be written: nothing to say.
    EXPECT_EQ(KelStartup::StartupProblems(), QString());
    store->SetValueText(SettingKey::DownloadSavePath, savedPath);
}

// Files that saves which did not end left in the save folders (a clip or a
// download whose program was ended) are told at the start, once, with
// their paths, and kept as they are; one that a save is writing now is not
// named.
TEST(Startup, LeftoverFilesOfSavesAreToldAndKept) {
    const QString root = kel_test::ProgramFolder() + "/leftover";
    ASSERT_TRUE(QDir().mkpath(root + "/clips/Clip"));
    ASSERT_TRUE(QDir().mkpath(root + "/downloads/Downloads"));
    auto* store = CSettingsStore::GetInstance();
    const QString savedClip = store->GetValueText(SettingKey::ClipSavePath);
    const QString savedDownload = store->GetValueText(SettingKey::DownloadSavePath);
    const QString savedEvidence = store->GetValueText(SettingKey::EvidenceVideoSavePath);
    // The clip path ends in '/' and the download path does not; leftovers are found in the "Clip"
    // and "Downloads" sub-folders either way. The evidence path is emptied so only these two
    // folders are in play.
    store->SetValueText(SettingKey::ClipSavePath, root + "/clips/");
    store->SetValueText(SettingKey::DownloadSavePath, root + "/downloads");
    store->SetValueText(SettingKey::EvidenceVideoSavePath, "");
    const QString clip = root + "/clips/Clip/ch01_20261213080959.mp4.part";
    const QString download = root + "/downloads/Downloads/ch02_20261213080000_20261213080959.mp4.part";
    ASSERT_TRUE(kel_test::WriteFile(clip, "clip"));
    ASSERT_TRUE(kel_test::WriteFile(download, "download"));
    // Being written now.
    int held = -1;
    // Claims an output path and keeps its file descriptor in `held`. While that is open, the file
    // counts as being written, so it must not be named. Its ".part" is removed at the end.
    const std::string writing = ClaimOutputPath((root + "/clips/Clip/ch01_20261213090000.mp4").toStdString(), &held);
    ASSERT_FALSE(writing.empty());
    std::vector<ziraz::DialogCall> calls;
    {
        ziraz::ScopedDialogPresenter dialogs([&](const ziraz::DialogCall& c) -> std::optional<int> {
            calls.push_back(c);
            return 1;
        });
        QWidget window;
        // Returns true when it had leftovers to tell.
        EXPECT_TRUE(KelStartup::TellLeftoverParts(&window));
    }
    ::close(held);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, ziraz::DialogKind::MessageInfo);
    // The two paths may come in either order, one per line.
    EXPECT_TRUE(calls[0].text.contains(clip + "\n" + download) || calls[0].text.contains(download + "\n" + clip))
        << calls[0].text.toStdString();
    EXPECT_FALSE(calls[0].text.contains(QString::fromStdString(writing))) << calls[0].text.toStdString();
    // Both leftovers keep their content: they are told about, not deleted.
    EXPECT_EQ(kel_test::ReadFile(clip), QByteArray("clip"));
    EXPECT_EQ(kel_test::ReadFile(download), QByteArray("download"));
    std::remove((writing + ".part").c_str());
    store->SetValueText(SettingKey::ClipSavePath, savedClip);
    store->SetValueText(SettingKey::DownloadSavePath, savedDownload);
    store->SetValueText(SettingKey::EvidenceVideoSavePath, savedEvidence);
}
