// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/LeftoverParts.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <string>
#include <vector>

#include "storage/OutputFileWriter.h"
#include "wincompat/drives.h"
#include "ziraz/dialogs.h"

namespace LeftoverParts {

namespace {

// How many names the message lists before "...".
const int kListed = 10;

QString Tr(const char* text) { return QCoreApplication::translate("LeftoverParts", text); }

}  // namespace

QStringList Find(const QStringList& folders) {
    std::vector<std::string> local;
    for (const QString& folder : folders) {
        // Blank entries are skipped, and so is a folder that maps to no local path.
        if (folder.trimmed().isEmpty()) continue;
        // Passed through the local 8-bit encoding into this machine's path form for
        // FindLeftoverParts; its results come back the same way, with native separators.
        const std::string mapped = wincompat::MapPath(folder.toLocal8Bit().toStdString());
        if (!mapped.empty()) local.push_back(mapped);
    }
    QStringList out;
    for (const std::string& part : FindLeftoverParts(local))
        out << QDir::toNativeSeparators(QString::fromLocal8Bit(part.c_str()));
    return out;
}

QString Text(const QStringList& parts) {
    // With twelve parts the message names the first ten, then a line "...".
    QStringList shown = parts.mid(0, kListed);
    if (parts.size() > kListed) shown << QStringLiteral("...");
    return Tr("These unfinished files are in the save folder. A save that did not end (the program was ended, the "
              "machine went down) left them. They are kept; remove them when "
              "they are no longer needed:\n%1")
        .arg(shown.join(QLatin1Char('\n')));
}

bool Tell(QWidget* parent, const QStringList& folders) {
    const QStringList parts = Find(folders);
    // Without leftovers nothing is shown and false comes back.
    if (parts.isEmpty()) return false;
    ziraz::WarningDlg::ShowMessageInfo(Tr("Unfinished files"), Text(parts), parent);
    return true;
}

}  // namespace LeftoverParts
