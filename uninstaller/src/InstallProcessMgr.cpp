// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstallProcessMgr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>

#include "AppConfig.h"
#include "Constants.h"
#include "SystemChecks.h"
#include "TreeRemover.h"
#include "treeremove/InstallRecord.h"
#include "sysinstall/sysinstall.h"
#include "ziraz/ziraz.h"

namespace appinstaller {

// Every manager starts with a real remover, so a sequence works even when setRemover is never
// called.
InstallProcessMgr::InstallProcessMgr() : m_remover(std::make_shared<TreeRemover>()) {}

InstallProcessMgr::~InstallProcessMgr() = default;

void InstallProcessMgr::setRemover(std::shared_ptr<TreeRemover> remover) {
    // A null pointer is not kept: it falls back to a fresh default remover, so m_remover is never
    // null when removePath, DeleteShortcuts or the removal steps use it.
    m_remover = remover ? std::move(remover) : std::make_shared<TreeRemover>();
}

bool InstallProcessMgr::IsUsableName(const QString& name) {
    // "." and ".." are refused because, joined to a folder, they name that folder or its parent
    // rather than one entry inside it.
    if (name.isEmpty() || name == "." || name == "..") return false;
    for (QChar c : name) {
        // Separators of either platform and control characters below 0x20 are refused, so a name
        // like "a/b" can never step into another folder when it is joined as folder + '/' + name.
        if (c == '/' || c == '\\' || c.unicode() < 0x20) return false;
    }
    return true;
}

bool InstallProcessMgr::IsRemovableInstallFolder(const QString& location, const AppConfig& config, QString* reason) {
    // Every refusal goes through this lambda, which fills the optional reason only when the caller
    // passed one and always yields false.
    auto refuse = [reason](const QString& why) {
        if (reason) *reason = why;
        return false;
    };
    if (location.isEmpty()) return refuse("no install location is recorded");
    if (!QDir::isAbsolutePath(location)) return refuse("the install location is not an absolute path");
    // cleanPath folds "." and ".." and doubled separators, so "/opt/app/../app/" is judged as
    // "/opt/app".
    const QString clean = QDir::cleanPath(location);
    const QFileInfo info(clean);
    // The link check runs on the cleaned path before it is resolved, so a location that is itself
    // a link is refused even when its target would pass.
    if (info.isSymLink()) return refuse("the install location is a link");
    if (!info.isDir()) return refuse("the install location is not a folder");
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty when the path cannot be resolved, and both that case and "/" are
    // refused.
    if (canonical.isEmpty() || canonical == "/") return refuse("the install location is the root folder");
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    // The folder is refused when it is home or lies above it: with home "/home/u" and canonical
    // "/home", the prefix is "/home/" and it matches. When home cannot be resolved, this check is
    // skipped.
    if (!home.isEmpty() && (home == canonical || home.startsWith(canonical + '/')))
        return refuse("the install location holds the home folder");
    const QString marker = canonical + '/' + QLatin1String(constants::kAppConfigFile);
    const QFileInfo markerInfo(marker);
    // The marker must be a regular file, not a link, directly inside the resolved folder.
    if (markerInfo.isSymLink() || !markerInfo.isFile())
        return refuse(QString("the install location has no %1").arg(constants::kAppConfigFile));
    const std::string guid = config.GetGUID();
    // The configuration's GUID must be usable and must equal the GUID read from the folder's own
    // marker. A folder holding another installation's config is refused, and so is any folder when
    // this GUID is unusable.
    if (!UninstallRegistry::IsUsableGuid(guid) || AppConfig(marker).GetGUID() != guid)
        return refuse(QString("the %1 of the install location belongs to another installation")
                          .arg(constants::kAppConfigFile));
    return true;
}

bool InstallProcessMgr::CanUninstall(const QString& location, const AppConfig& config, QString* reason) {
    const QFileInfo folder(location);
    // Removed already: what is left of it (entries, registry) may go.
    if (!location.isEmpty() && !folder.exists() && !folder.isSymLink()) return true;
    QString why;
    if (!IsRemovableInstallFolder(location, config, &why)) {
        // The suffix tells the user the refusal came before any removal.
        if (reason) *reason = why + "; nothing was removed";
        return false;
    }
    // An accepted folder must still have a loadable record that no package owns; the record is
    // read from the resolved path.
    return CanRemoveInstalledFiles(folder.canonicalFilePath(), reason);
}

void InstallProcessMgr::removePath(const QString& path, UninstallReport* report) {
    treeremove::Lines lines;
    // The path is handed over in the file system's encoding, and each failure comes back as one
    // line in lines.
    m_remover->removePath(QFile::encodeName(path).toStdString(), &lines);
    const QStringList failures = ToStringList(lines);
    for (const QString& f : failures) {
        qWarning().noquote() << "InstallProcessMgr::UnInstall cannot remove" << f;
    }
    // Failures are always logged. They reach a report only when one is passed; DeleteShortcuts()
    // without arguments passes none.
    if (report) report->failures += failures;
}

namespace {

// The program a desktop entry starts: the first word of its Exec value, with
// the quoting and escapes of the desktop entry format undone.
QString ExecProgram(const QByteArray& entry) {
    // Only the first line that starts with "Exec=" counts; later Exec lines are ignored.
    for (const QByteArray& raw : entry.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.startsWith(QLatin1String("Exec="))) continue;
        // The string escapes of the format first ("\\" stands for "\").
        QString value;
        const QString text = line.mid(5);
        // First pass: the format's string escapes. An unknown escape keeps both characters, so the
        // quoting pass below still sees its backslash.
        for (int i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                const QChar n = text[++i];
                switch (n.unicode()) {
                case 's': value += ' '; break;
                case 'n': value += '\n'; break;
                case 't': value += '\t'; break;
                case 'r': value += '\r'; break;
                case '\\': value += '\\'; break;
                default: value += '\\'; value += n; break;
                }
            } else {
                value += text[i];
            }
        }
        QString program;
        // Quoted program: the characters up to the closing quote, each backslash taking the next
        // character literally. "\"/opt/my app/run\" %U" gives "/opt/my app/run"; an unclosed quote
        // takes the rest of the value.
        if (value.startsWith('"')) {
            for (int i = 1; i < value.size(); ++i) {
                if (value[i] == '\\' && i + 1 < value.size()) {
                    program += value[++i];
                } else if (value[i] == '"') {
                    break;
                } else {
                    program += value[i];
                }
            }
        } else {
            // Unquoted program: the first space-separated word, with leading spaces skipped;
            // "/opt/app/run %U" gives "/opt/app/run".
            program = value.section(' ', 0, 0, QString::SectionSkipEmpty);
        }
        // "%%" becomes a single "%"; other field codes stay as they are.
        return program.replace(QLatin1String("%%"), QLatin1String("%"));
    }
    // An entry without Exec yields an empty string, which IsShortcutInto rejects as not absolute.
    return QString();
}

bool IsInside(const QString& path, const QString& folder) {
    const QString f = QDir::cleanPath(folder);
    // Only paths strictly below the folder match, because the prefix ends in '/'. The folder
    // itself does not match, and neither does "/opt/app2" for "/opt/app". An empty or root folder
    // contains nothing here.
    return !f.isEmpty() && f != "/" && QDir::cleanPath(path).startsWith(f + '/');
}

}  // namespace

bool InstallProcessMgr::IsShortcutInto(const QString& path, const QString& folder) {
    // An empty or relative folder never claims a shortcut, so nothing is removed for it.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) return false;
    QFile f(path);  // a link is read through: the entry it names counts
    // A file that cannot be opened, or is over 64 KiB, is treated as not pointing into the folder
    // and is left in place.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024) return false;
    const QString program = ExecProgram(f.readAll());
    if (!QDir::isAbsolutePath(program)) return false;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // Both the folder as given and its resolved form are tried, since an entry may reach the
    // program through a link to the folder or through the real path. The program path itself is
    // cleaned but not resolved.
    return IsInside(program, folder) || (!canonical.isEmpty() && IsInside(program, canonical));
}

void InstallProcessMgr::DeleteShortcuts() {
    const AppConfig& config = *AppConfig::instance();
    // Uses the process's configuration and the registered location. No report is passed, so
    // failures are only logged.
    DeleteShortcuts(config, QString::fromUtf8(UninstallRegistry::instance()->InstallLocation(config.GetGUID()).c_str()),
                    nullptr);
}

void InstallProcessMgr::DeleteShortcuts(const AppConfig& config, const QString& location, UninstallReport* report) {
    const QString suffix = sysinstall::ShortcutSuffix();
    const QString desktop = sysinstall::DesktopFolder();
    const QString publicDesktop = sysinstall::PublicDesktopFolder();
    const QString startMenu = sysinstall::StartMenuFolder();
    const QString nameEN = QString::fromLocal8Bit(QByteArray::fromStdString(config.GetSoftwareNameEN()));
    const QString nameCH = QString::fromLocal8Bit(QByteArray::fromStdString(config.GetSoftwareNameCH()));

    // Names that would reach outside the folder, or name the folder itself,
    // are skipped; a shortcut that does not exist, or that starts something
    // other than this installation's programs (another installation side by
    // side, the user's own), is left without a word.
    auto removeShortcut = [this, report, &location](const QString& path) {
        const QFileInfo info(path);
        // A dangling link still goes on; IsShortcutInto cannot open it, so it stays.
        if (!info.exists() && !info.isSymLink()) return;
        // A real folder with a shortcut's name is never removed. A link to a folder goes on and is
        // removed only if IsShortcutInto says it starts a program in location.
        if (info.isDir() && !info.isSymLink()) return;
        if (IsShortcutInto(path, location)) removePath(path, report);
    };
    auto remove = [&removeShortcut](const QString& folder, const QString& name, const QString& ending) {
        // Configured names pass through IsUsableName first, so an empty or separator-holding name
        // removes nothing.
        if (folder.isEmpty() || !IsUsableName(name)) return;
        removeShortcut(folder + '/' + name + ending);
    };
    auto removeMenuIn = [&](const QString& startMenu, const QString& name) {
        if (startMenu.isEmpty() || !IsUsableName(name)) return;
        const QString menu = startMenu + '/' + name;
        const QFileInfo info(menu);
        // A menu that is a link, or not a folder, is left alone, so its target's contents are
        // never touched.
        if (info.isSymLink() || !info.isDir()) return;
        // Only files are looked at, hidden and system ones included. Subfolders are not entered,
        // and each file stays unless it starts a program in location.
        const QStringList files = QDir(menu).entryList(QDir::Files | QDir::System | QDir::Hidden);
        for (const QString& file : files) removeShortcut(menu + '/' + file);
        // The menu folder goes only when this pass left it wholly empty; any leftover entry, such
        // as the user's own shortcut or a subfolder, keeps it.
        if (QDir(menu).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty()) {
            treeremove::Lines lines;
            // The parent and the single name are passed apart, with the name marked as a Folder.
            m_remover->removeBelow(QFile::encodeName(startMenu).toStdString(), QFile::encodeName(name).toStdString(),
                                   treeremove::Listed::Folder, &lines);
            if (report) report->failures += ToStringList(lines);
        }
    };
    // The administrator's entry that removes the installation lies in the
    // administrator's own menu.
    const QString privateMenu = sysinstall::PrivateStartMenuFolder();
    auto removeMenu = [&](const QString& name) {
        removeMenuIn(startMenu, name);
        // The private menu is visited only when it differs from startMenu, so no folder is
        // processed twice; each older menu folder is visited as well.
        if (privateMenu != startMenu) removeMenuIn(privateMenu, name);
        for (const QString& older : sysinstall::OlderStartMenuFolders()) removeMenuIn(older, name);
    };
    // Two configured names and two fixed names are tried; each goes only when its entry starts a
    // program in location.
    remove(desktop, nameEN, suffix);
    remove(desktop, nameCH, suffix);
    remove(publicDesktop, QStringLiteral("KEL4.0"), suffix);
    remove(desktop, QStringLiteral("KEL"), suffix);
    removeMenu(nameEN);
    removeMenu(nameCH);
}

void InstallProcessMgr::RemoveInstalledFiles(const QString& folder, UninstallReport* report) {
    QString why;
    // The record checks are repeated because this method may be called on its own. Report is
    // dereferenced on both paths, so the caller must pass one.
    if (!CanRemoveInstalledFiles(folder, &why)) {
        report->failures << folder + ": " + why;
        qWarning().noquote() << "InstallProcessMgr::UnInstall" << report->failures.last();
        return;
    }
    treeremove::InstallRecord record;
    // The check above already loaded this record successfully, so no error is collected on this
    // second read.
    treeremove::LoadRecord(QFile::encodeName(folder).toStdString(), &record, nullptr);
    treeremove::RemovalReport removal;
    // Entries are taken relative to folder, and both failures and kept folders are copied into the
    // report.
    treeremove::RemoveRecorded(*m_remover, QFile::encodeName(folder).toStdString(), record, &removal);
    const QStringList failures = ToStringList(removal.failures);
    for (const QString& f : failures) qWarning().noquote() << "InstallProcessMgr::UnInstall cannot remove" << f;
    report->failures += failures;
    report->kept += ToStringList(removal.kept);
}

void InstallProcessMgr::RemoveUserFolder(const QString& userFolder, const QString& location,
                                         const treeremove::InstallRecord& record, UninstallReport* report) {
    const QString folder = QDir::cleanPath(userFolder);
    const QFileInfo info(folder);
    // An empty path, a link or a non-folder means this user has no folder to remove, and that is
    // not reported as a failure.
    if (folder.isEmpty() || info.isSymLink() || !info.isDir()) return;
    using treeremove::Kind;
    treeremove::InstallRecord own;
    auto add = [&own](Kind kind, const QString& path) {
        own.entries.push_back({kind, QFile::encodeName(path).toStdString()});
    };
    // The mirror's links into the installation and its copies of the files
    // at the installation's top.
    const QString install = QDir::cleanPath(location);
    for (const QFileInfo& e : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                          QDir::NoDotAndDotDot)) {
        // Only links whose target is the same-named entry at the installation's top count, such as
        // "run" -> "/opt/app/run"; other links and the user's own files are not listed.
        if (e.isSymLink() && QDir::cleanPath(e.symLinkTarget()) == install + '/' + e.fileName())
            add(Kind::File, e.fileName());
    }
    for (const treeremove::RecordEntry& e : record.entries) {
        // Record entries without '/' are files at the installation's top, and the user folder may
        // hold copies of them under the same names.
        if (e.kind == Kind::File && e.path.find('/') == std::string::npos)
            add(Kind::File, QFile::decodeName(e.path.c_str()));
    }
    // What the programs make in a user's folder (the program folder's own
    // set-up: settings, set-up file, the settings' helper, output folders;
    // and their working files).
    for (const char* f : {"Settings.xml", "setup.xml", "maintain/DESetup.xml.benchmark"}) add(Kind::File, f);
    // Working files and folders are listed with their own kinds, WorkFile and WorkFolder, rather
    // than File or Folder.
    for (const char* f : {"DESetup.xml", "SearchedFile.xml", "DiskFile.xml"}) add(Kind::WorkFile, f);
    for (const char* f : {"Target", "Other"}) add(Kind::WorkFolder, f);
    // "." lists the user folder itself, next to its subfolders such as output/Capture.
    for (const char* f : {".", "maintain", "output", "output/Capture", "output/Clip", "output/Download",
                          "output/EvidenceVideo", "output/EvidencePicture"})
        add(Kind::Folder, f);
    treeremove::RemovalReport removal;
    // Only the names built here are removed, each relative to the user folder.
    treeremove::RemoveRecorded(*m_remover, QFile::encodeName(folder).toStdString(), own, &removal);
    const QStringList failures = ToStringList(removal.failures);
    for (const QString& f : failures) qWarning().noquote() << "InstallProcessMgr::UnInstall cannot remove" << f;
    report->failures += failures;
    report->kept += ToStringList(removal.kept);
}

bool InstallProcessMgr::CanRemoveInstalledFiles(const QString& folder, QString* why) {
    treeremove::InstallRecord record;
    std::string error;
    // A missing or unreadable record refuses the whole removal, and the loader's message is passed
    // on.
    if (!treeremove::LoadRecord(QFile::encodeName(folder).toStdString(), &record, &error)) {
        if (why) *why = QString::fromLocal8Bit(error.c_str()) + "; nothing was removed";
        return false;
    }
    // A record naming a package belongs to a package manager's install and is refused, with the
    // package name in the reason.
    if (!record.package.empty()) {
        if (why)
            *why = "installed by the package manager (package " + QString::fromStdString(record.package) +
                   "); nothing was removed";
        return false;
    }
    return true;
}

UninstallReport InstallProcessMgr::UnInstall() { return UnInstall(*AppConfig::instance()); }

UninstallReport InstallProcessMgr::UnInstall(const AppConfig& config) {
    UninstallReport report;
    const std::string guid = config.GetGUID();
    // The location comes from the uninstall registry by GUID; an empty one is refused by
    // CanUninstall below.
    const QString location = QString::fromUtf8(UninstallRegistry::instance()->InstallLocation(guid).c_str());

    emit signalProcess(0, QObject::tr("BeganToUnloadWkJrSaJaAq"));

    // Unless the folder is plainly this installation's and its record can be
    // used, nothing at all is removed: not its files, nor its menu entries,
    // nor its uninstall entry, so it can still be found and removed once the
    // reason is dealt with. What the package manager installed, it removes.
    QString reason;
    if (!CanUninstall(location, config, &reason)) {
        // An empty location is reported as "install folder".
        const QString line = (location.isEmpty() ? QString("install folder") : location) + ": " + reason;
        qWarning().noquote() << "InstallProcessMgr::UnInstall" << line;
        report.failures << line;
        report.nothingRemoved = true;
        emit signalProcess(100, QObject::tr("Nothing was removed"));
        return report;
    }
    const QFileInfo folder(location);
    // When the folder is already gone, the sequence goes straight to the shortcuts and the
    // registry entry.
    if (folder.exists()) {
        // This user's own folder of the installation is named by the
        // installation's id: it is read, with the record, before the
        // installation goes.
        const QString canonical = folder.canonicalFilePath();
        const QString userFolder = ziraz::UserProgramFolder(canonical);
        treeremove::InstallRecord record;
        // If the load fails, record stays empty, and RemoveUserFolder then only misses the copies
        // of top-level files.
        treeremove::LoadRecord(QFile::encodeName(canonical).toStdString(), &record, nullptr);
        RemoveInstalledFiles(canonical, &report);
        RemoveUserFolder(userFolder, canonical, record, &report);
    }

    emit signalProcess(30, QObject::tr("DeleteShortcutULXVgdVTs"));
    // Shortcuts are matched against the registered location rather than the resolved one;
    // IsShortcutInto tries both forms.
    DeleteShortcuts(config, location, &report);

    emit signalProcess(60, QObject::tr("ClearTheRegistryeuyqTkYHjj"));
    QString error;
    // The registry entry is cleared even when some files were left, and a failure here adds one
    // more line.
    if (!UninstallRegistry::instance()->ClearKey(guid, &error)) {
        const QString line = "registry entry: " + error;
        qWarning().noquote() << "InstallProcessMgr::UnInstall" << line;
        report.failures << line;
    }

    // The final message depends only on failures, so kept folders alone still count as
    // "Uninstalled".
    emit signalProcess(100, report.ok() ? QObject::tr("Uninstalled") : QObject::tr("NotEverythingWasRemovedHxQpLm"));
    return report;
}

// ---------------------------------------------------------------------------

UnInstallThread::UnInstallThread(QObject* parent, const AppConfig* config) : QThread(parent), m_config(config) {}

void UnInstallThread::run() {
    InstallProcessMgr* mgr = InstallProcessMgr::instance();
    // The whole sequence runs on this thread. Under Qt's default connection, receivers in the GUI
    // thread get signalProcess as queued calls. m_config must outlive the run.
    m_report = m_config ? mgr->UnInstall(*m_config) : mgr->UnInstall();
}

}  // namespace appinstaller
