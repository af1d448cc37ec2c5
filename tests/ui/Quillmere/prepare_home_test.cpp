// SPDX-License-Identifier: GPL-3.0-or-later
// The program-folder preparation tool: what it writes is what KEL reads, and
// a second run keeps every file as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "storage/Settings.h"
#include "storage/SetupCipher.h"
#include "kel_test/test_support.h"

namespace {

// Runs the tool from KEL_BINARY_DIR/bin and returns its exit code. A hang or crash gives -1, which
// never equals the expected 0 or 2. `out` gets standard output followed by standard error, so a
// phrase is found in either stream. The working folder is set only when one is given.
int RunTool(const QStringList& args, const QString& workingFolder = QString(), QByteArray* out = nullptr) {
    QProcess tool;
    if (!workingFolder.isEmpty()) tool.setWorkingDirectory(workingFolder);
    tool.start(qEnvironmentVariable("KEL_BINARY_DIR") + "/bin/kel-prepare-home", args);
    if (!tool.waitForFinished(kel_test::HangGuardMs(120000))) return -1;
    if (out) *out = tool.readAllStandardOutput() + tool.readAllStandardError();
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

TEST(PrepareHome, WritesWhatTheProgramReadsAndKeepsItOnASecondRun) {
    // The folder name contains a space, so the tool must keep it as one argument.
    const QString home = kel_test::ProgramFolder() + "/kel home";
    ASSERT_EQ(RunTool({home}), 0);

    CSettingsStore store;
    ASSERT_TRUE(store.Load(home + "/Settings.xml"));
    std::vector<CSettings*> entries;
    store.GetAll(entries);
    ASSERT_EQ(entries.size(), static_cast<size_t>(kSettingKeyCount));
    // Entries come back in key order: index `key` must carry that key's name.
    for (int key = 0; key < kSettingKeyCount; ++key) EXPECT_EQ(entries[key]->GetKey(), SettingKeyName(key));
    EXPECT_EQ(store.GetValueText(SettingKey::ChannelNum), "16");
    for (SettingKey folder : {SettingKey::CaptureSavePath, SettingKey::ClipSavePath, SettingKey::DownloadSavePath,
                              SettingKey::EvidenceVideoSavePath, SettingKey::EvidencePictureSavePath}) {
        const QString path = store.GetValueText(folder);
        // Folder settings end in '/' because callers append sub-folder names directly, as in
        // CaptureSavePath + "Capture/" below.
        EXPECT_TRUE(path.endsWith('/')) << path.toStdString();
        EXPECT_TRUE(QDir(path).exists()) << path.toStdString();
    }
    // Where snapshots, clips and downloads land ("Capture/", "Clip/" and the
    // download sub-folder go below their settings): the folders of output/
    // the README names, made ready.
    const QString output = QDir(home).absolutePath() + "/output/";
    EXPECT_EQ(store.GetValueText(SettingKey::CaptureSavePath) + "Capture/", output + "Capture/");
    EXPECT_EQ(store.GetValueText(SettingKey::ClipSavePath) + "Clip/", output + "Clip/");
    EXPECT_EQ(store.GetValueText(SettingKey::DownloadSavePath), output + "Download/");
    for (const char* folder : {"Capture", "Clip", "Download"}) EXPECT_TRUE(QDir(output + folder).exists()) << folder;

    DESetupConfig config;
    ASSERT_TRUE(config.Load(home + "/maintain/DESetup.xml.benchmark"));
    EXPECT_EQ(config.Segments().size(), 4);
    EXPECT_TRUE(QFile::exists(home + "/setup.xml"));

    const QByteArray settings = kel_test::ReadFile(home + "/Settings.xml");
    const QByteArray benchmark = kel_test::ReadFile(home + "/maintain/DESetup.xml.benchmark");
    // setup.xml is overwritten before the second run. The run must leave it as written and keep
    // the other two files byte for byte.
    kel_test::WriteFile(home + "/setup.xml", "<Setup><Language>1</Language></Setup>");
    ASSERT_EQ(RunTool({home}), 0);
    EXPECT_EQ(kel_test::ReadFile(home + "/Settings.xml"), settings);
    EXPECT_EQ(kel_test::ReadFile(home + "/maintain/DESetup.xml.benchmark"), benchmark);
    EXPECT_EQ(kel_test::ReadFile(home + "/setup.xml"), "<Setup><Language>1</Language></Setup>");
}

// With no folder given, the tool exits with 2.
TEST(PrepareHome, NeedsAFolder) { EXPECT_EQ(RunTool({}), 2); }

// Options never become folders: help is printed, anything unknown refused.
TEST(PrepareHome, PrintsUsageAndRefusesUnknownOptionsWithoutMakingFolders) {
    struct Case {
        QStringList args;
        int code;
        const char* says;
    };
    // Help exits 0. An unknown option, or three bare arguments, exits 2. Each case names the text
    // that must appear in the output.
    const Case cases[] = {
        {{"--help"}, 0, "usage: kel-prepare-home"},
        {{"-h"}, 0, "usage: kel-prepare-home"},
        {{"--output", "x"}, 2, "unknown option --output"},
        {{"-x", "home"}, 2, "unknown option -x"},
        {{"a", "b", "c"}, 2, "usage: kel-prepare-home"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh, empty working folder. Afterwards the folder must still be empty,
        // hidden entries included, so no argument has been turned into a folder relative to it.
        const QString work = kel_test::ProgramFolder() + "/work";
        QDir(work).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(work));
        QByteArray out;
        EXPECT_EQ(RunTool(c.args, work, &out), c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(out.contains(c.says)) << out.toStdString();
        EXPECT_TRUE(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
            << c.args.join(' ').toStdString();
    }
    // "--" ends the options: a folder may start with a dash.
    const QString work = kel_test::ProgramFolder() + "/dash";
    ASSERT_TRUE(QDir().mkpath(work));
    // After "--", "-home" is taken as a folder below the working folder, not as an option.
    ASSERT_EQ(RunTool({"--", "-home"}, work), 0);
    EXPECT_TRUE(QFile::exists(work + "/-home/Settings.xml"));
}

}  // namespace
