// SPDX-License-Identifier: GPL-3.0-or-later
#include "Quillmere/AboutDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

#include "caldrune/caldrune.h"
#include "kel_release.h"
#include "ziraz/ziraz.h"

namespace {
AboutDialog::UrlOpener& Opener() {
    static AboutDialog::UrlOpener opener;
    return opener;
}

// Hands `url` to the desktop's opener. `failed` runs when it cannot show it:
// at once when a set opener refuses it, or when the opener program cannot
// start or ends with an error (it may end long after, or never while the
// file is shown). The opener's own answer is read, as starting it says
// nothing: "xdg-open" starts whether or not any program can show the file.
bool OpenUrl(const QUrl& url, QObject* context, std::function<void()> failed) {
    if (Opener()) {
        if (Opener()(url)) return true;
        failed();
        return false;
    }
    auto* opener = new QProcess(qApp);
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString()});
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QPointer<QObject> alive(context);
    auto report = [alive, failed] {
        if (alive) failed();
    };
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, report](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        report();
        opener->deleteLater();
    });
    QObject::connect(opener, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), opener,
                     [opener, report](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0) report();
                         opener->deleteLater();
                     });
    opener->start();
    return true;
}

// The program folder without its trailing '/'.
QString ProgramFolder() {
    QString folder = ziraz::GetTargetPath();
    while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
    return folder;
}
}  // namespace

unsigned BuildDateNumber() { return KEL_RELEASE_DAY; }

QString ReleaseVersion() { return QStringLiteral(KEL_RELEASE_VERSION); }

AboutDialog::UrlOpener AboutDialog::setUrlOpener(UrlOpener opener) {
    UrlOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

AboutDialog::AboutDialog(QObject* parent) : ziraz::DialogAbout(parent) {
    setCornerButtonText(tr("Check Update"));
    setCornerButtonVisible(false);
    setBottomButtonsVisible(true);
    setButton1Text(tr("User Help"));
    setButton2Text(tr("Licenses"));
    setName(tr("Name:") + "Qorvane KEL");
    setVersion(tr("Version:") + "V" + ReleaseVersion() + tr("build") + QString::number(BuildDateNumber()));
    setLicence(tr("License:") + "GPL-3.0-or-later");
    connect(this, &ziraz::DialogAbout::siganlBtn1Clicked, this, &AboutDialog::onGetHelp);
    connect(this, &ziraz::DialogAbout::siganlBtn2Clicked, this, &AboutDialog::onSourceLicense);
}

QWidget* AboutDialog::parentWidgetOfBox() const { return qobject_cast<QWidget*>(parent()); }

QString AboutDialog::manualPath() {
    // The manual: "help.pdf" of the program folder where one is installed,
    // else the HTML manual that comes with the program ("help/index.html",
    // with the pictures of the pages beside it). In Chinese the Chinese one
    // ("help/index_zh.html") comes first.
    const QString home = ProgramFolder();
    QStringList candidates;
    if (apt::ConfigureManager::getCurrentLanguage() == 1) candidates << home + "/help/index_zh.html";
    candidates << home + "/help.pdf" << home + "/help/index.html";
    for (const QString& path : candidates) {
        const QFileInfo info(path);
        if (info.exists() && info.isFile() && (info.suffix() == "pdf" || info.suffix() == "html"))
            return info.absoluteFilePath();
    }
    return QString();
}

bool AboutDialog::onGetHelp() {
    const QString path = manualPath();
    if (!path.isEmpty()) {
        return OpenUrl(QUrl::fromLocalFile(path), this, [this, path] {
            emit signalCover();
            ziraz::WarningDlg::ShowMessageInfo(
                tr("Hint"),
                tr("The user manual %1 could not be opened: no program to show it is set up on this computer. "
                   "Open the file with a web browser or a document viewer.")
                    .arg(QDir::toNativeSeparators(path)),
                parentWidgetOfBox());
            emit signalDiscover();
        });
    }
    emit signalCover();
    ziraz::WarningDlg::ShowMessageInfo(tr("Hint"), tr("No user manual found."), parentWidgetOfBox());
    emit signalDiscover();
    return false;
}

void AboutDialog::onSourceLicense() {
    // A missing folder is told as such: the desktop's opener would only
    // report it later, outside this program.
    const QString folder = ProgramFolder() + "/Open Source Software Licenses";
    const QString shown = QDir::toNativeSeparators(folder);
    if (!QFileInfo(folder).isDir()) {
        ziraz::WarningDlg::ShowMessageInfo(tr("Hint"), tr("The folder of licence texts %1 is missing.").arg(shown),
                                           parentWidgetOfBox());
    } else {
        OpenUrl(QUrl::fromLocalFile(folder), this, [this, shown] {
            ziraz::WarningDlg::ShowMessageInfo(
                tr("Hint"),
                tr("The folder of licence texts %1 could not be opened: no file manager is set up on this computer. "
                   "Open the folder with a file manager, or its texts with a text editor.")
                    .arg(shown),
                parentWidgetOfBox());
        });
    }
}
