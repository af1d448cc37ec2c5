// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSysInfo>
#include <QThread>

#include <sys/utsname.h>

#include "kel_test/test_support.h"
#include "sysinstall/sysinstall.h"

using kel_test::ProgramFolder;
using kel_test::ScopedEnv;

namespace {

// The registry root is read from KEL_REGISTRY_DIR. Each backslash-separated part of a key name
// becomes a folder below it, and the last part becomes an .ini file, so the key below maps to
// root/HKEY_LOCAL_MACHINE/SOFTWARE/Vendor/{AB-12}.ini.
TEST(SysinstallRegistry, KeyNamesMapToFilesBelowTheRegistryFolder) {
    const QString root = ProgramFolder() + "/registry";
    ScopedEnv env("KEL_REGISTRY_DIR", root.toStdString());
    EXPECT_EQ(sysinstall::RegistryRoot(), root);
    EXPECT_EQ(sysinstall::RegistryKeyFile("HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\{AB-12}"),
              root + "/HKEY_LOCAL_MACHINE/SOFTWARE/Vendor/{AB-12}.ini");

    // Every one of these names gives an empty file path and no key: an empty name, a trailing,
    // doubled or leading backslash (an empty part), a ".." or "." part, a forward slash, and a
    // newline.
    const char* refused[] = {"", "A\\", "A\\\\B", "A\\..\\B", "..", "A\\.", "A/B", "A\\B\nC", "\\A"};
    for (const char* name : refused) {
        EXPECT_TRUE(sysinstall::RegistryKeyFile(QString::fromLatin1(name)).isEmpty()) << name;
        EXPECT_EQ(sysinstall::OpenRegistryKey(QString::fromLatin1(name)), nullptr) << name;
    }
}

// Values written through one opened key are read back through a later open of the same name, so
// they persist between opens.
TEST(SysinstallRegistry, ValuesPersistAndDeleteRemovesKeyAndSubkeys) {
    ScopedEnv env("KEL_REGISTRY_DIR", (ProgramFolder() + "/registry").toStdString());
    const QString key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Uninstall\\{G1}";
    {
        auto k = sysinstall::OpenRegistryKey(key);
        ASSERT_NE(k, nullptr);
        k->setValue("InstallLocation", "/opt/kel/KEL");
        k->setValue("Sub/Value", 3);
    }
    {
        // A subkey is stored in a folder named after its parent key, beside the parent's .ini
        // file, so deleting the parent must remove that folder as well.
        auto sub = sysinstall::OpenRegistryKey(key + "\\Child");
        sub->setValue("X", 1);
    }
    auto again = sysinstall::OpenRegistryKey(key);
    EXPECT_EQ(again->value("InstallLocation").toString(), "/opt/kel/KEL");
    again.reset();

    QString error;
    EXPECT_TRUE(sysinstall::DeleteRegistryKey(key, &error)) << error.toStdString();
    const QString file = sysinstall::RegistryKeyFile(key);
    EXPECT_FALSE(QFileInfo::exists(file));
    // Dropping the four characters of ".ini" gives the subkey folder, e.g. ".../{G1}.ini" becomes
    // ".../{G1}", and that folder must be gone too.
    EXPECT_FALSE(QFileInfo::exists(file.left(file.size() - 4)));
    // Opening a deleted key still returns a key object, just one holding no values.
    EXPECT_TRUE(sysinstall::OpenRegistryKey(key)->allKeys().isEmpty());
    // A key that is not there counts as deleted; an unusable name does not.
    EXPECT_TRUE(sysinstall::DeleteRegistryKey(key));
    EXPECT_FALSE(sysinstall::DeleteRegistryKey("HKEY_LOCAL_MACHINE\\..\\x", &error));
}

// Each folder comes straight from its own variable, with any trailing slash dropped: "desk/" is
// returned as "desk".
TEST(SysinstallShortcuts, FoldersComeFromTheEnvironment) {
    const QString base = ProgramFolder();
    {
        ScopedEnv d("KEL_DESKTOP_DIR", (base + "/desk/").toStdString());
        ScopedEnv a("KEL_APPLICATIONS_DIR", (base + "/apps").toStdString());
        ScopedEnv p("KEL_PUBLIC_DESKTOP_DIR", (base + "/public").toStdString());
        EXPECT_EQ(sysinstall::DesktopFolder(), base + "/desk");
        EXPECT_EQ(sysinstall::StartMenuFolder(), base + "/apps");
        EXPECT_EQ(sysinstall::PublicDesktopFolder(), base + "/public");
    }
    // An empty KEL_PUBLIC_DESKTOP_DIR gives an empty public desktop folder rather than some
    // default.
    ScopedEnv p("KEL_PUBLIC_DESKTOP_DIR", "");
    EXPECT_TRUE(sysinstall::PublicDesktopFolder().isEmpty());
    // Shortcuts are desktop entry files.
    EXPECT_EQ(sysinstall::ShortcutSuffix(), ".desktop");
}

// The administrator's start menu is every user's; the menu only the
// administrator sees is in the administrator's own home, whatever HOME says.
// Anyone else has one menu.
TEST(SysinstallShortcuts, PrivateMenuIsTheUsersOwn) {
    const QString base = ProgramFolder();
    {
        ScopedEnv a("KEL_APPLICATIONS_DIR", (base + "/apps").toStdString());
        // A set private-menu variable wins over the shared one, again without its trailing slash.
        ScopedEnv p("KEL_PRIVATE_APPLICATIONS_DIR", (base + "/own/").toStdString());
        EXPECT_EQ(sysinstall::PrivateStartMenuFolder(), base + "/own");
    }
    {
        ScopedEnv a("KEL_APPLICATIONS_DIR", (base + "/apps").toStdString());
        // If the private variable is empty, the private menu falls back to the shared start menu.
        ScopedEnv p("KEL_PRIVATE_APPLICATIONS_DIR", "");
        EXPECT_EQ(sysinstall::PrivateStartMenuFolder(), base + "/apps");
    }
    // With both variables empty, the folders are worked out from the user. HOME points at a folder
    // of the test's own, so the root branch below can show that HOME is not used.
    ScopedEnv a("KEL_APPLICATIONS_DIR", "");
    ScopedEnv p("KEL_PRIVATE_APPLICATIONS_DIR", "");
    ScopedEnv h("HOME", (base + "/caller").toStdString());
    if (geteuid() == 0) {
        // The local administrator's menu; the package manager's is only
        // looked into for what older releases put there.
        EXPECT_EQ(sysinstall::StartMenuFolder(), "/usr/local/share/applications");
        EXPECT_EQ(sysinstall::OlderStartMenuFolders(), QStringList{"/usr/share/applications"});
        // For root, the expected home comes from the password entry of uid 0, not from HOME.
        const passwd* pw = getpwuid(0);
        ASSERT_NE(pw, nullptr);
        EXPECT_EQ(sysinstall::PrivateStartMenuFolder(),
                  QDir::cleanPath(QString::fromLocal8Bit(pw->pw_dir) + "/.local/share/applications"));
    } else {
        // For any other user, the private and shared menus are one folder, and there are no older
        // folders to search.
        EXPECT_EQ(sysinstall::PrivateStartMenuFolder(), sysinstall::StartMenuFolder());
        EXPECT_EQ(sysinstall::OlderStartMenuFolders(), QStringList());
    }
}

// The newline in the name is written as the two characters backslash and n. The Exec target is
// wrapped in double quotes, and each inner quote gets a backslash, which is itself doubled by the
// entry's string escaping, so "kel" is stored as \\"kel\\".
TEST(SysinstallShortcuts, WrittenEntryQuotesTheTarget) {
    const QString path = ProgramFolder() + "/desk/KEL.desktop";
    ASSERT_TRUE(sysinstall::WriteShortcut(path, "KEL\nX", "/opt/my \"kel\"/KEL"));
    const QString text = QString::fromUtf8(kel_test::ReadFile(path));
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("Name=KEL\\nX\n"));
    EXPECT_TRUE(text.contains("Exec=\"/opt/my \\\\\"kel\\\\\"/KEL\"\n")) << text.toStdString();
}

// Each snapshot entry pairs a pid with the full image name in exeFile and the kernel's short name
// in comm.
TEST(SysinstallProcesses, SnapshotHoldsThisProcessAndAChild) {
    std::vector<sysinstall::ProcessEntry> list;
    ASSERT_TRUE(sysinstall::SnapshotProcesses(&list));
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    bool foundSelf = false;
    for (const auto& p : list) {
        if (p.pid == sysinstall::CurrentProcessId()) {
            foundSelf = true;
            EXPECT_EQ(p.exeFile, self);
            // comm is the image name cut to kCommLength characters.
            EXPECT_EQ(p.comm, self.left(sysinstall::kCommLength));
        }
    }
    EXPECT_TRUE(foundSelf);

    // A child whose image carries a name of its own, longer than the kernel's
    // short command name.
    const QString name = QString("sysinst-long-image-%1").arg(sysinstall::CurrentProcessId());
    const QString image = ProgramFolder() + "/" + name;
    // A copy of /bin/sleep under the long name stays alive for 60 seconds, long enough for the
    // polling below.
    ASSERT_TRUE(QFile::copy("/bin/sleep", image));
    QFile::setPermissions(image, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess child;
    child.start(image, {"60"});
    ASSERT_TRUE(child.waitForStarted(30000));
    bool foundChild = false;
    // The loop polls at most 200 times, 50 ms apart, which is about ten seconds.
    for (int attempt = 0; attempt < 200 && !foundChild; ++attempt) {
        ASSERT_TRUE(sysinstall::SnapshotProcesses(&list));
        for (const auto& p : list) {
            // Requiring both the pid and the name skips the moment after fork when the child's pid
            // still shows the parent's image.
            if (p.pid == child.processId() && p.exeFile == name) {
                foundChild = true;
                EXPECT_EQ(p.comm, name.left(sysinstall::kCommLength));
            }
        }
        if (!foundChild) QThread::msleep(50);  // the child may still be exec'ing
    }
    // The child is killed and reaped so it does not outlive the test.
    child.kill();
    child.waitForFinished(30000);
    EXPECT_TRUE(foundChild);
}

// A child that has exited but is not collected yet (a zombie) runs nothing:
// it is not in the list, so it cannot pass for a running program.
TEST(SysinstallProcesses, LeavesOutProcessesThatHaveExited) {
    // The child exits at once. The parent does not wait for it, so it stays a zombie until the
    // waitpid at the end.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(0);
    const QByteArray statPath = "/proc/" + QByteArray::number(pid) + "/stat";
    // The state letter is read two characters after the last ')' in /proc/<pid>/stat. The last one
    // is used because the command name in parentheses may itself contain ')'. An unreadable file,
    // meaning the process is gone, gives '?'.
    auto state = [&] {
        QFile f(QString::fromLatin1(statPath));
        if (!f.open(QIODevice::ReadOnly)) return '?';
        const QByteArray stat = f.readAll();
        const int close = stat.lastIndexOf(')');
        return close >= 0 && close + 2 < stat.size() ? stat[close + 2] : '?';
    };
    // The child's exit is only a matter of its scheduling.
    for (char now = state(); now != 'Z'; now = state()) {
        ASSERT_NE(now, '?') << "the child was collected by someone else";
        QThread::yieldCurrentThread();
    }
    std::vector<sysinstall::ProcessEntry> list;
    ASSERT_TRUE(sysinstall::SnapshotProcesses(&list));
    // No entry may carry the zombie's pid.
    for (const auto& p : list) EXPECT_NE(p.pid, qint64(pid));
    int status = 0;
    // Reaping the zombie here also confirms that nobody else collected it.
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
}

// Both i686 and i386 map to the Intel value, and a machine name outside the table, such as
// riscv64, maps to ArchUnknown.
TEST(SysinstallSystemInfo, ArchitectureOfMachineNames) {
    const struct {
        const char* machine;
        quint16 arch;
    } cases[] = {{"x86_64", sysinstall::ArchAmd64}, {"i686", sysinstall::ArchIntel},
                 {"i386", sysinstall::ArchIntel},   {"aarch64", sysinstall::ArchArm64},
                 {"armv7l", sysinstall::ArchArm},   {"ia64", sysinstall::ArchIa64},
                 {"riscv64", sysinstall::ArchUnknown}};
    for (const auto& c : cases) EXPECT_EQ(sysinstall::ArchitectureOfMachine(c.machine), c.arch) << c.machine;
}

// The native info must agree with uname's machine name through the same mapping. Word size is
// checked only for amd64 (64 bits) and Intel (32 bits).
TEST(SysinstallSystemInfo, NativeInfoMatchesTheKernel) {
    utsname u{};
    ASSERT_EQ(uname(&u), 0);
    const auto info = sysinstall::GetNativeSystemInfo();
    EXPECT_EQ(info.wProcessorArchitecture, sysinstall::ArchitectureOfMachine(u.machine));
    if (info.wProcessorArchitecture == sysinstall::ArchAmd64) {
        EXPECT_EQ(info.wordBits, 64);
    }
    if (info.wProcessorArchitecture == sysinstall::ArchIntel) {
        EXPECT_EQ(info.wordBits, 32);
    }
}

}  // namespace
