// SPDX-License-Identifier: GPL-3.0-or-later
#include "sysinstall/sysinstall.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace sysinstall {

namespace {
// An unset variable and one set to an empty value both come back empty, and every caller below
// treats empty as "not set".
QString FromEnv(const char* name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

// Desktop entry values: escapes of the desktop entry format, one line.
QString EntryValue(const QString& v) {
    // Turns a multi-line value into one line so that it cannot start a key of its own: "A" newline
    // "B" is written as the five characters A\nB.
    QString out;
    for (QChar c : v) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

// Exec argument: quoted, with the characters the format reserves escaped.
QString ExecArgument(const QString& v) {
    QString quoted;
    for (QChar c : v) {
        // These escapes belong to the Exec field. EntryValue then escapes once more at the string
        // level, so "a$b" is quoted as "a\$b" and written as "a\\$b".
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        // A doubled '%' is not a field code, so a target holding "50%" is started with "50%".
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return EntryValue('"' + quoted + '"');
}
}  // namespace

QString DesktopFolder() {
    QString dir = FromEnv("KEL_DESKTOP_DIR");
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QDir::cleanPath(dir);
}

QString PublicDesktopFolder() {
    const QString dir = FromEnv("KEL_PUBLIC_DESKTOP_DIR");
    return dir.isEmpty() ? QString() : QDir::cleanPath(dir);
}

QString StartMenuFolder() {
    QString dir = FromEnv("KEL_APPLICATIONS_DIR");
    // The administrator's start menu is every user's: the local one, beside
    // (not inside) the package manager's.
    if (dir.isEmpty()) dir = geteuid() == 0 ? QStringLiteral("/usr/local/share/applications")
                                            : QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    return QDir::cleanPath(dir);
}

QStringList OlderStartMenuFolders() {
    // Only the administrator without $KEL_APPLICATIONS_DIR had the package manager's folder as
    // start menu.
    if (geteuid() != 0 || !FromEnv("KEL_APPLICATIONS_DIR").isEmpty()) return {};
    return {QStringLiteral("/usr/share/applications")};
}

QString PrivateStartMenuFolder() {
    QString dir = FromEnv("KEL_PRIVATE_APPLICATIONS_DIR");
    // A non-administrator, or an override of the shared start menu, makes the private menu the
    // same folder.
    if (dir.isEmpty() && (geteuid() != 0 || !FromEnv("KEL_APPLICATIONS_DIR").isEmpty())) return StartMenuFolder();
    if (dir.isEmpty()) {
        // The administrator's own home, whatever HOME says (sudo may keep the
        // caller's).
        const passwd* pw = getpwuid(0);
        // When the administrator's account entry cannot be read, "/root" is used.
        dir = QString::fromLocal8Bit(pw && pw->pw_dir ? pw->pw_dir : "/root") + "/.local/share/applications";
    }
    return QDir::cleanPath(dir);
}

QString ShortcutSuffix() { return QStringLiteral(".desktop"); }

bool WriteShortcut(const QString& path, const QString& name, const QString& target, const QString& icon,
                   const QString& categories) {
    // The result of mkpath is not checked: a folder that cannot be made shows up as open failing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Truncate keeps no tail of a longer entry that was there before.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QString text = "[Desktop Entry]\nType=Application\nName=" + EntryValue(name) +
                         "\nExec=" + ExecArgument(target) + "\nTerminal=false\n" +
                         (icon.isEmpty() ? QString() : "Icon=" + EntryValue(icon) + "\n") +
                         (categories.isEmpty() ? QString() : "Categories=" + EntryValue(categories) + "\n");
    const QByteArray bytes = text.toUtf8();
    // A short write gives false, but the partly written file stays.
    return f.write(bytes) == bytes.size();
}

}  // namespace sysinstall
