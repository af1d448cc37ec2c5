// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The about panel under the title bar's about button: name, version with the
// build date, "User Help" (opens the manual of the interface's language: in
// Chinese "help/index_zh.html" of the program folder; else, or without it,
// "help.pdf" there, else the HTML manual "help/index.html") and "Licenses"
// (opens the folder of licence texts, "Open Source Software Licenses"). What
// cannot be opened is named, with how to open it otherwise.
#include <QString>
#include <QUrl>
#include <functional>

#include "ziraz/dialogs.h"

// The build date the box shows, as yyyymmdd: the day of the release (the
// newest entry of the package's changelog), not the day the compiler ran, so
// that every build of one release shows the same.
unsigned BuildDateNumber();
// The release's version ("4.3.2"), from the same entry.
QString ReleaseVersion();

class AboutDialog : public ziraz::DialogAbout {
    Q_OBJECT
public:
    explicit AboutDialog(QObject* parent = nullptr);

    // How URLs are handed to the system's viewer (the desktop's opener
    // program, "xdg-open", when none is set; its exit status says whether it
    // could show them). Returns the previous opener.
    using UrlOpener = std::function<bool(const QUrl&)>;
    static UrlOpener setUrlOpener(UrlOpener opener);

signals:
    void signalCover();
    void signalDiscover();

public slots:
    // True when the manual was handed to the system's viewer; when the
    // viewer then fails, the operator is told the file and how to open it.
    bool onGetHelp();
    // The manual User Help opens (absolute); empty when there is none.
    static QString manualPath();
    void onSourceLicense();

private:
    QWidget* parentWidgetOfBox() const;
};
