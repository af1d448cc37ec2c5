// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "InstallProcessMgr.h"
#include "InstallManifest.h"
#include "TreeRemover.h"
#include "kel_test/test_support.h"
#include "uninstall_fixture.h"

using appinstaller::AppConfig;
using appinstaller::InstallProcessMgr;
using appinstaller::UninstallRegistry;
using appinstaller::UninstallReport;

namespace {

using Steps = std::vector<std::pair<int, QString>>;

// Each pair is a percentage and the text signalled with it. Tests compare whole runs against this
// exact list, so any change to order, percentages or texts must be made here too.
const Steps kCompleteSteps = {{0, "BeganToUnloadWkJrSaJaAq"},
                              {30, "DeleteShortcutULXVgdVTs"},
                              {60, "ClearTheRegistryeuyqTkYHjj"},
                              {100, "Uninstalled"}};

// Fails the removal of every entry with a given name, as a file held open by
// another program would on other systems.
class LockingRemover : public appinstaller::TreeRemover {
public:
    // Only entry names are compared, not paths, so every entry with this name anywhere in the tree
    // fails.
    explicit LockingRemover(std::string name) : m_name(std::move(name)) {}

protected:
    // A nonzero errno value reports failure, with EBUSY standing for an entry in use. Every other
    // name falls through to the normal removal.
    int removeEntry(int dirFd, const std::string& name, bool isDir) override {
        if (name == m_name) return EBUSY;
        return TreeRemover::removeEntry(dirFd, name, isDir);
    }

private:
    std::string m_name;
};

class UninstallSequence : public ::testing::Test {
protected:
    // The manager is a singleton, so a remover set by one test would stay for the next; this
    // clears it after every test.
    void TearDown() override { InstallProcessMgr::instance()->setRemover(nullptr); }

    // Runs UnInstall and records each signalProcess as a pair of percentage and text.
    UninstallReport Run(const AppConfig& config, Steps* steps) {
        InstallProcessMgr* mgr = InstallProcessMgr::instance();
        // DirectConnection runs the lambda inside each emit, so steps is complete when UnInstall
        // returns, with no event loop needed.
        auto c = QObject::connect(mgr, &InstallProcessMgr::signalProcess, mgr,
                                  [steps](int p, QString text) { steps->emplace_back(p, text); },
                                  Qt::DirectConnection);
        UninstallReport report = mgr->UnInstall(config);
        // Disconnecting keeps later emissions from writing through the caller's local steps
        // pointer.
        QObject::disconnect(c);
        return report;
    }

    // QFileInfo::exists follows links and so reports a dangling link as absent; isSymLink counts
    // it as present.
    static bool Exists(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

    static void ExpectShortcutsGone(const uninstall_test::FakeInstall& in) {
        // A second shortcut name given as UTF-8 bytes, so removal is also checked for a non-ASCII
        // name.
        const QString ch = QString::fromUtf8("\xe5\xae\xa2\xe6\x88\xb7\xe7\xab\xaf");
        for (const QString& p : {in.base + "/desktop/KEL.desktop", in.base + "/desktop/" + ch + ".desktop",
                                 in.base + "/public/KEL4.0.desktop", in.base + "/apps/KEL", in.base + "/apps/" + ch})
            EXPECT_FALSE(Exists(p)) << p.toStdString();
        // The user's own files and the folders themselves stay.
        EXPECT_TRUE(Exists(in.base + "/desktop/notes.txt"));
        // An unrelated entry in the menu folder must survive.
        EXPECT_TRUE(Exists(in.base + "/apps/other.desktop"));
    }
};

TEST_F(UninstallSequence, RemovesFolderShortcutsAndEntryWithoutFollowingLinks) {
    uninstall_test::FakeInstall install;
    const QString outside = install.base + "/outside";
    kel_test::WriteFile(outside + "/keep.txt", "keep");
    kel_test::WriteFile(outside + "/dir/inner.txt", "keep");
    // Links the installation put in place: each goes as a link.
    using Kind = appinstaller::InstallManifest::Kind;
    // Links to a file, to a folder and to nothing. Each is recorded as a File, so removal must
    // unlink it rather than descend through it.
    ASSERT_TRUE(QFile::link(outside + "/keep.txt", install.installDir + "/link-to-file"));
    ASSERT_TRUE(QFile::link(outside + "/dir", install.installDir + "/bin/link-to-dir"));
    ASSERT_TRUE(QFile::link(outside + "/gone", install.installDir + "/dangling"));
    // record adds a path, relative to installDir, to the install manifest.
    for (const char* link : {"link-to-file", "bin/link-to-dir", "dangling"}) install.record(Kind::File, link);
    // A desktop shortcut that is a link to this installation's entry: the
    // link goes, its target stays.
    QFile::remove(install.base + "/desktop/KEL.desktop");
    // The real shortcut lives outside and targets the installation's binary; the desktop entry
    // becomes a link to it.
    ASSERT_TRUE(sysinstall::WriteShortcut(outside + "/KEL.desktop", "KEL", install.installDir + "/bin/KEL"));
    ASSERT_TRUE(QFile::link(outside + "/KEL.desktop", install.base + "/desktop/KEL.desktop"));

    Steps steps;
    const UninstallReport report = Run(*install.config, &steps);

    EXPECT_TRUE(report.ok()) << report.failures.join('\n').toStdString();
    EXPECT_EQ(steps, kCompleteSteps);
    // The install folder goes completely, but its parent opt stays.
    EXPECT_FALSE(Exists(install.installDir));
    EXPECT_TRUE(Exists(install.base + "/opt"));
    // The files reached through the links keep their contents, so no link was followed.
    EXPECT_EQ(kel_test::ReadFile(outside + "/keep.txt"), "keep");
    EXPECT_EQ(kel_test::ReadFile(outside + "/dir/inner.txt"), "keep");
    // Only the link is removed; its target stays.
    EXPECT_TRUE(Exists(outside + "/KEL.desktop"));
    ExpectShortcutsGone(install);
    EXPECT_FALSE(UninstallRegistry::instance()->IsInstalled(install.config->GetGUID()));
}

// The record names what the installation made; anything else in its folders
// (another program's files, the user's saved videos and pictures) stays, and
// so do the folders that hold it.
TEST_F(UninstallSequence, OnlyWhatTheInstallationMadeIsRemoved) {
    uninstall_test::FakeInstall install;
    using Kind = appinstaller::InstallManifest::Kind;
    // Target is recorded as a WorkFolder and the others as plain Folders. Target goes together
    // with its working copy, while plain folders go only once they are empty.
    for (const char* folder : {"output", "output/Download", "output/Capture", "Target"}) {
        QDir().mkpath(install.installDir + "/" + folder);
        install.record(folder == QString("Target") ? Kind::WorkFolder : Kind::Folder, folder);
    }
    install.record(Kind::WorkFile, "DESetup.xml");
    // A recorded entry that was never made is skipped without a failure, so the report stays ok.
    install.record(Kind::WorkFile, "SearchedFile.xml");  // never made: skipped
    kel_test::WriteFile(install.installDir + "/DESetup.xml", "made by the program");
    kel_test::WriteFile(install.installDir + "/Target/pic00001.jpg", "working copy");
    // The explicit length 27 keeps the leading zero bytes, where the char pointer constructor
    // would stop at the first one.
    const QByteArray video("\x00\x00\x00\x18" "ftypmp42 recorded video", 27);
    const struct {
        QString path;
        QByteArray bytes;
    } foreign[] = {
        {install.installDir + "/output/Download/ch01_20240301.mp4", video},
        {install.installDir + "/other-program/tool", "another program"},
        {install.installDir + "/bin/notes.txt", "the user's notes"},
    };
    // These paths are not in the record, so they must stay.
    for (const auto& f : foreign) ASSERT_TRUE(kel_test::WriteFile(f.path, f.bytes));

    Steps steps;
    const UninstallReport report = Run(*install.config, &steps);

    EXPECT_TRUE(report.ok()) << report.failures.join('\n').toStdString();
    EXPECT_EQ(steps, kCompleteSteps);
    for (const auto& f : foreign) EXPECT_EQ(kel_test::ReadFile(f.path), f.bytes) << f.path.toStdString();
    // Folders kept because they still hold something unrecorded, listed deeper first:
    // output/Download before output, and installDir last.
    EXPECT_EQ(report.kept, (QStringList{install.installDir + "/output/Download", install.installDir + "/bin",
                                        install.installDir + "/output", install.installDir}));
    QStringList left;
    QDirIterator it(install.installDir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) left << QDir(install.installDir).relativeFilePath(it.next());
    left.sort();
    // Capture and Target are gone; Download and output stay only because of the video.
    EXPECT_EQ(left, (QStringList{"bin", "bin/notes.txt", "other-program", "other-program/tool", "output",
                                 "output/Download", "output/Download/ch01_20240301.mp4"}));
    ExpectShortcutsGone(install);
    EXPECT_FALSE(UninstallRegistry::instance()->IsInstalled(install.config->GetGUID()));
}

// A listed path that now leads through a link, or that names a folder where
// a file was installed, is not what the installation made: nothing is removed
// through it, and the report names each such path once, with where a link
// leads. So is a link where a working folder is listed (the folder moved to
// another disk): it stays, with what it leads to.
TEST_F(UninstallSequence, ListedPathsAreNotFollowedThroughLinks) {
    uninstall_test::FakeInstall install;
    using Kind = appinstaller::InstallManifest::Kind;
    const QString outside = install.base + "/outside";
    kel_test::WriteFile(outside + "/inner.txt", "keep");
    kel_test::WriteFile(outside + "/Target/keep.jpg", "keep");
    // "maps" is a link, so the recorded "maps/inner.txt" now leads through it to outside.
    ASSERT_TRUE(QFile::link(outside, install.installDir + "/maps"));
    ASSERT_TRUE(QFile::link(outside + "/Target", install.installDir + "/map/Target"));
    install.record(Kind::File, "maps/inner.txt");
    // A WorkFolder is recorded where a link now stands.
    install.record(Kind::WorkFolder, "map/Target");
    QFile::remove(install.installDir + "/bin/KEL");
    // bin/KEL was installed as a file and now is a folder holding the user's file.
    kel_test::WriteFile(install.installDir + "/bin/KEL/user.txt", "a folder now");

    Steps steps;
    const UninstallReport report = Run(*install.config, &steps);
    // Failures name paths under the resolved install folder, so the expectations use
    // canonicalFilePath.
    const QString dir = QFileInfo(install.installDir).canonicalFilePath();
    // Each path appears once, even though maps is reached only through the recorded
    // maps/inner.txt. Link messages name where the link leads.
    EXPECT_EQ(report.failures,
              (QStringList{dir + "/bin/KEL: a folder, not what was installed: left",
                           dir + "/maps: a link to " + outside + ": not followed, left with what it leads to",
                           dir + "/map/Target: a link to " + outside +
                               "/Target: not followed, left with what it leads to"}));
    EXPECT_EQ(kel_test::ReadFile(outside + "/inner.txt"), "keep");
    EXPECT_EQ(kel_test::ReadFile(outside + "/Target/keep.jpg"), "keep");
    EXPECT_TRUE(QFileInfo(install.installDir + "/maps").isSymLink());
    EXPECT_TRUE(QFileInfo(install.installDir + "/map/Target").isSymLink());
    EXPECT_EQ(kel_test::ReadFile(install.installDir + "/bin/KEL/user.txt"), "a folder now");
    // Recorded files outside the refused paths still go.
    EXPECT_FALSE(Exists(install.installDir + "/bin/uninstaller"));
    EXPECT_FALSE(Exists(install.installDir + "/AppConfig.xml"));
}

// Without a usable record nothing in the folder is the installation's for
// sure: nothing at all is removed (files, menu entries, uninstall entry), the
// report says why, and the installation stays registered, so a second run
// finds it and says the same.
TEST_F(UninstallSequence, NoUsableRecordRemovesNothing) {
    const struct {
        const char* name;
        QByteArray manifest;  // empty: no record at all
        const char* reason;
    } cases[] = {
        {"missing", QByteArray(), "InstallManifest.txt is missing"},
        {"outside", "file\t../outside.txt\n", "InstallManifest.txt: line 1 cannot be understood"},
        {"absolute", "file\t/etc/passwd\n", "InstallManifest.txt: line 1 cannot be understood"},
        {"package", "package\tkel\nfile\tbin/KEL\n", "installed by the package manager (package kel)"},
    };
    for (const auto& c : cases) {
        // A distinct id for each case keeps their registry entries apart.
        uninstall_test::FakeInstall install(QString("{G-%1}").arg(c.name));
        // The record is removed first; the "missing" case, with its empty manifest, leaves it that
        // way.
        const QString record = appinstaller::InstallManifest::PathIn(install.installDir);
        QFile::remove(record);
        if (!c.manifest.isEmpty()) kel_test::WriteFile(record, c.manifest);
        kel_test::WriteFile(install.base + "/outside.txt", "keep");

        // A second run must repeat the first exactly, which shows that the first run changed
        // nothing.
        for (int run = 0; run < 2; ++run) {
            Steps steps;
            const UninstallReport report = Run(*install.config, &steps);
            ASSERT_EQ(report.failures.size(), 1) << c.name;
            EXPECT_TRUE(report.nothingRemoved) << c.name;
            EXPECT_TRUE(report.failures[0].startsWith(install.installDir + ": ")) << report.failures[0].toStdString();
            EXPECT_TRUE(report.failures[0].contains(c.reason)) << report.failures[0].toStdString();
            EXPECT_TRUE(report.failures[0].endsWith("; nothing was removed")) << report.failures[0].toStdString();
            // Only the opening step and a closing step at 100 are signalled, with a different
            // closing text.
            EXPECT_EQ(steps, (Steps{{0, "BeganToUnloadWkJrSaJaAq"}, {100, "Nothing was removed"}})) << c.name;
            EXPECT_TRUE(Exists(install.installDir + "/bin/KEL")) << c.name;
            EXPECT_TRUE(Exists(install.installDir + "/AppConfig.xml")) << c.name;
            EXPECT_EQ(kel_test::ReadFile(install.base + "/outside.txt"), "keep");
            for (const QString& entry : {install.base + "/apps/KEL/KEL.desktop", install.base + "/desktop/KEL.desktop",
                                         install.base + "/public/KEL4.0.desktop"})
                EXPECT_TRUE(Exists(entry)) << c.name << " " << entry.toStdString();
            EXPECT_TRUE(UninstallRegistry::instance()->IsInstalled(install.config->GetGUID())) << c.name;
        }
    }
}

// Two installations side by side: each one's uninstall leaves the other's
// files, menu entries and registry entry.
TEST_F(UninstallSequence, AnotherInstallationSideBySideStays) {
    uninstall_test::FakeInstall first("{G-first}", "KEL", "KEL");
    // Different display and menu names give the two installations separate menu folders.
    uninstall_test::FakeInstall second("{G-second}", "KEL (2)", "KEL (2)");
    // An entry of the second installation that ended up in the first one's
    // menu folder (as an older register step put every installation there).
    const QString shared = first.base + "/apps/KEL/KEL-second.desktop";
    // This entry sits in the first installation's menu folder but points at the second
    // installation's binary.
    ASSERT_TRUE(sysinstall::WriteShortcut(shared, "KEL", second.installDir + "/bin/KEL"));

    Steps steps;
    const UninstallReport report = Run(*first.config, &steps);
    EXPECT_TRUE(report.ok()) << report.failures.join('\n').toStdString();
    EXPECT_FALSE(Exists(first.installDir));
    EXPECT_FALSE(UninstallRegistry::instance()->IsInstalled("{G-first}"));
    EXPECT_FALSE(Exists(first.base + "/apps/KEL/KEL.desktop"));
    // It stays because its target belongs to the second installation, not because of where it
    // sits.
    EXPECT_TRUE(Exists(shared));
    EXPECT_TRUE(Exists(second.base + "/apps/KEL (2)/KEL.desktop"));
    EXPECT_TRUE(Exists(second.installDir + "/bin/KEL"));
    EXPECT_TRUE(UninstallRegistry::instance()->IsInstalled("{G-second}"));
    EXPECT_EQ(UninstallRegistry::instance()->InstallLocation("{G-second}"), second.installDir.toStdString());
}

TEST_F(UninstallSequence, ReportsEveryStepWhenNothingIsLeftToRemove) {
    uninstall_test::FakeInstall install;
    // The install folder and all shortcut folders are removed beforehand; every step is still
    // signalled, and the registry entry is still cleared.
    QDir(install.installDir).removeRecursively();
    QDir(install.base + "/desktop").removeRecursively();
    QDir(install.base + "/apps").removeRecursively();
    QDir(install.base + "/public").removeRecursively();

    Steps steps;
    const UninstallReport report = Run(*install.config, &steps);
    EXPECT_TRUE(report.ok()) << report.failures.join('\n').toStdString();
    EXPECT_EQ(steps, kCompleteSteps);
    EXPECT_FALSE(UninstallRegistry::instance()->IsInstalled(install.config->GetGUID()));
}

TEST_F(UninstallSequence, UnremovableFileIsReportedAndTheRestGoes) {
    uninstall_test::FakeInstall install;
    // Every entry named "uninstaller" fails, and FakeInstall puts one in bin.
    InstallProcessMgr::instance()->setRemover(std::make_shared<LockingRemover>("uninstaller"));

    Steps steps;
    const UninstallReport report = Run(*install.config, &steps);

    // Only the file is reported, not the bin folder that stays because it holds the file.
    ASSERT_EQ(report.failures.size(), 1) << report.failures.join('\n').toStdString();
    EXPECT_TRUE(report.failures[0].startsWith(install.installDir + "/bin/uninstaller: "))
        << report.failures[0].toStdString();
    EXPECT_TRUE(Exists(install.installDir + "/bin/uninstaller"));
    EXPECT_FALSE(Exists(install.installDir + "/bin/KEL"));
    EXPECT_FALSE(Exists(install.installDir + "/translations"));
    EXPECT_FALSE(Exists(install.installDir + "/AppConfig.xml"));
    ExpectShortcutsGone(install);
    // The run still signals four steps, but the last text says not everything was removed.
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps.back(), std::make_pair(100, QString("NotEverythingWasRemovedHxQpLm")));
}

// Sets the immutable flag of a file for the lifetime of the object.
class ImmutableFile {
public:
    // m_set records whether setting the flag worked, so the destructor only clears a flag it set,
    // and the file can be cleaned up afterwards.
    explicit ImmutableFile(const QString& path) : m_path(QFile::encodeName(path)) { m_set = setFlag(true); }
    ~ImmutableFile() {
        if (m_set) setFlag(false);
    }
    bool isSet() const { return m_set; }

private:
    // Reads the current attribute flags and writes them back with only the immutable bit changed.
    // It returns false if the open or either ioctl fails, as when the file system lacks the flag
    // or the user lacks the privilege.
    bool setFlag(bool on) {
        const int fd = open(m_path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return ok;
    }
    QByteArray m_path;
    bool m_set = false;
};

TEST_F(UninstallSequence, FileTheSystemRefusesToRemoveIsReported) {
    uninstall_test::FakeInstall install;
    const QString locked = install.installDir + "/bin/KEL";
    ImmutableFile guard(locked);
    // Where the flag cannot be set, the file would be removable and the test would prove nothing.
    if (!guard.isSet()) GTEST_SKIP() << "the file system or the user cannot mark files unremovable here";
    Steps steps;
    const UninstallReport report = Run(*install.config, &steps);
    ASSERT_EQ(report.failures.size(), 1) << report.failures.join('\n').toStdString();
    EXPECT_TRUE(report.failures[0].startsWith(locked + ": "));
    EXPECT_TRUE(Exists(locked));
    // The refused file does not stop the other removals.
    EXPECT_FALSE(Exists(install.installDir + "/bin/uninstaller"));
    EXPECT_EQ(steps.back().second, "NotEverythingWasRemovedHxQpLm");
}

TEST_F(UninstallSequence, InstallFolderChecks) {
    uninstall_test::FakeInstall install("{G-A}");
    const AppConfig& config = *install.config;
    const QString other = install.base + "/other";
    // other holds an AppConfig.xml with a different GUID.
    kel_test::WriteFile(other + "/AppConfig.xml", uninstall_test::ConfigXml("{G-B}", "KEL", "x"));
    const QString bare = install.base + "/bare";
    // bare has no AppConfig.xml at all.
    kel_test::WriteFile(bare + "/data.bin", "x");
    const QString linkedMarker = install.base + "/linked-marker";
    QDir().mkpath(linkedMarker);
    // linked-marker holds AppConfig.xml only as a link to the real one.
    QFile::link(install.installDir + "/AppConfig.xml", linkedMarker + "/AppConfig.xml");
    const QString linkedFolder = install.base + "/linked-folder";
    // linked-folder is itself a link to the install folder.
    QFile::link(install.installDir, linkedFolder);

    const struct {
        QString location;
        bool removable;
    } cases[] = {
        {install.installDir, true},
        {install.installDir + "/bin/../", true},
        {QString(), false},
        {"opt/KEL", false},
        {"/", false},
        {QDir::homePath(), false},
        {QFileInfo(QDir::homePath()).absolutePath(), false},
        {other, false},
        {bare, false},
        {linkedMarker, false},
        {linkedFolder, false},
        {install.installDir + "/bin/KEL", false},
    };
    // Only the install folder is accepted, including the "bin/../" spelling of it. Empty,
    // relative, root, home and home's parent are refused. The foreign GUID, the missing marker,
    // the linked marker, the linked folder and a file path are refused too. reason must be empty
    // exactly when the folder is accepted.
    for (const auto& c : cases) {
        QString reason;
        EXPECT_EQ(InstallProcessMgr::IsRemovableInstallFolder(c.location, config, &reason), c.removable)
            << c.location.toStdString();
        EXPECT_EQ(reason.isEmpty(), c.removable) << c.location.toStdString();
    }
}

TEST_F(UninstallSequence, FolderOfAnotherInstallationIsLeftAndReported) {
    uninstall_test::FakeInstall install("{G-A}");
    const QString foreign = install.base + "/foreign";
    kel_test::WriteFile(foreign + "/precious.txt", "mine");
    // The entry's InstallLocation now points at a folder that holds no AppConfig.xml.
    install.setRegistry("{G-A}", foreign);

    Steps steps;
    const UninstallReport report = Run(*install.config, &steps);
    EXPECT_EQ(kel_test::ReadFile(foreign + "/precious.txt"), "mine");
    ASSERT_EQ(report.failures.size(), 1);
    EXPECT_TRUE(report.failures[0].startsWith(foreign + ": "));
    EXPECT_TRUE(report.nothingRemoved);
    // Only the opening and closing steps are signalled.
    EXPECT_EQ(steps.size(), 2u);
    // Nothing else goes either: the entry stays, so the installation can be
    // found again once its folder is put right.
    EXPECT_TRUE(Exists(install.base + "/desktop/KEL.desktop"));
    EXPECT_TRUE(Exists(install.base + "/apps/KEL/KEL.desktop"));
    EXPECT_TRUE(UninstallRegistry::instance()->IsInstalled("{G-A}"));
}

TEST_F(UninstallSequence, NoInstallLocationRemovesNoFolder) {
    uninstall_test::FakeInstall install;
    const std::string guid = install.config->GetGUID();
    UninstallRegistry::instance()->ClearKey(guid);
    // The entry is rewritten with no InstallLocation value.
    install.setRegistry(guid, QString());  // entry without "InstallLocation"

    const QString work = install.base + "/work";
    kel_test::WriteFile(work + "/file.txt", "stay");
    const QString before = QDir::currentPath();
    // The working folder becomes work, so a location resolved against it would reach these files,
    // and they must stay.
    ASSERT_TRUE(QDir::setCurrent(work));
    Steps steps;
    const UninstallReport report = Run(*install.config, &steps);
    // The working folder is restored before any ASSERT can return early.
    QDir::setCurrent(before);

    EXPECT_EQ(kel_test::ReadFile(work + "/file.txt"), "stay");
    EXPECT_TRUE(Exists(install.installDir + "/bin/KEL"));
    ASSERT_EQ(report.failures.size(), 1);
    EXPECT_TRUE(report.failures[0].contains("no install location")) << report.failures[0].toStdString();
    EXPECT_EQ(steps.size(), 2u);
    EXPECT_TRUE(UninstallRegistry::instance()->IsInstalled(guid));
}

TEST_F(UninstallSequence, ShortcutNamesCannotReachOutsideTheirFolders) {
    uninstall_test::FakeInstall install;
    const QString path = install.base + "/odd.xml";
    // Name pairs passed to ConfigXml, each trying to step out of its folder with dot names or
    // separators.
    for (const auto& names : {std::make_pair(QString(".."), QString("")), std::make_pair(QString("."), QString("a/..")),
                              std::make_pair(QString("../apps"), QString("\\.."))}) {
        kel_test::WriteFile(path, uninstall_test::ConfigXml("{G-odd}", names.first, names.second));
        AppConfig odd(path);
        UninstallReport report;
        // DeleteShortcuts is called directly. Unusable names make it remove nothing, and it
        // reports no failure.
        InstallProcessMgr::instance()->DeleteShortcuts(odd, install.installDir, &report);
        EXPECT_TRUE(report.ok());
        EXPECT_TRUE(Exists(install.base + "/apps/other.desktop")) << names.first.toStdString();
        EXPECT_TRUE(Exists(install.base + "/apps/KEL/KEL.desktop"));
        EXPECT_TRUE(Exists(install.base + "/desktop/notes.txt"));
        EXPECT_TRUE(Exists(install.base + "/registry"));
    }
    // Empty names, dot names, either separator and a newline are refused; spaces and dots inside a
    // name are accepted.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "x\ny"}) EXPECT_FALSE(InstallProcessMgr::IsUsableName(bad));
    EXPECT_TRUE(InstallProcessMgr::IsUsableName("KEL 4.3"));
}

TEST_F(UninstallSequence, EmptyIdClearsNoRegistryKey) {
    uninstall_test::FakeInstall install("{G-A}");
    // A configuration with no GUID element.
    kel_test::WriteFile(install.base + "/noid.xml", "<C><SoftwareNameEN>Nope</SoftwareNameEN></C>");
    AppConfig noId(install.base + "/noid.xml");
    Steps steps;
    const UninstallReport report = Run(noId, &steps);
    EXPECT_FALSE(report.ok());
    EXPECT_EQ(steps.size(), 2u);
    // The entry of the real installation is left alone.
    EXPECT_TRUE(UninstallRegistry::instance()->IsInstalled("{G-A}"));
    EXPECT_TRUE(Exists(install.installDir + "/bin/KEL"));
}

}  // namespace
