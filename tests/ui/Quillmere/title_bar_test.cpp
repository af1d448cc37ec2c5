// SPDX-License-Identifier: GPL-3.0-or-later
// Title bar, navigation bar, about box and the upgrade question.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "Quillmere/AboutDialog.h"
#include "caldrune/caldrune.h"
#include "Quillmere/InquiryIfUpdatePromptDialog.h"
#include "Quillmere/OperateSelWidget.h"
#include "Quillmere/TitleBar.h"
#include "kel_test/test_support.h"
#include "ziraz/controls.h"
#include "ziraz/dialogs.h"

namespace {

// Stands in for the user in front of any dialog: each call that reaches the presenter it holds is
// recorded in calls and answered with the fixed answer. Because calls is declared before
// presenter, it is built first and destroyed last, so the lambda, which captures this, always has
// a live vector to push to.
struct DialogRecorder {
    explicit DialogRecorder(int answer)
        : presenter([this, answer](const ziraz::DialogCall& call) -> std::optional<int> {
              calls.push_back(call);
              return answer;
          }) {}
    std::vector<ziraz::DialogCall> calls;
    ziraz::ScopedDialogPresenter presenter;
};

struct ScopedOpener {
    // setUrlOpener hands back the opener it replaces; keeping it lets the destructor put it back.
    // Scopes nest, so an inner failing opener is undone before the outer recording one, and each
    // test leaves the global opener as it found it.
    explicit ScopedOpener(AboutDialog::UrlOpener opener) : old(AboutDialog::setUrlOpener(std::move(opener))) {}
    ~ScopedOpener() { AboutDialog::setUrlOpener(std::move(old)); }
    AboutDialog::UrlOpener old;
};

// A top-level window holding a title bar.
struct BarWindow {
    // The window owns the bar as its Qt child and is shown, so that visibility checks on the bar's
    // buttons mean something; children of a hidden top-level never report visible.
    QWidget window;
    TitleBar* bar;
    BarWindow() : bar(new TitleBar(&window)) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(bar);
        window.resize(800, 600);
        window.show();
    }
    // Finds a button by object name, so a lookup after a rename must use the new name; the
    // maximise test keeps its pointer for that reason.
    QToolButton* button(const char* name) const { return bar->findChild<QToolButton*>(name); }
};

// The download button is built but starts hidden, unlike the five window buttons. The restore
// limits are the sizes the bar gives the window when it is put back from maximised.
TEST(TitleBar, FormAndStartState) {
    BarWindow w;
    EXPECT_EQ(w.bar->height(), 40);
    EXPECT_EQ(w.bar->windowTitle(), "TitleBar");
    EXPECT_EQ(w.bar->findChild<QLabel*>("titleLabel")->text(), "Qorvane KEL");
    for (const char* name : {"iconBtn", "aboutBtn", "minBtn", "closeBtn", "TitleBar_restore"})
        EXPECT_TRUE(w.button(name) && w.button(name)->isVisible()) << name;
    ASSERT_TRUE(w.button("downloadBtn"));
    EXPECT_FALSE(w.button("downloadBtn")->isVisible());
    EXPECT_EQ(w.bar->restoreMinimumSize(), QSize(1270, 760));
    EXPECT_EQ(w.bar->restoreMaximumSize(), QSize(10000, 10000));
    EXPECT_TRUE(w.bar->openDoubleClickEnabled());
    EXPECT_EQ(w.bar->aboutMenu()->objectName(), "Title_AboutMenu");
    EXPECT_TRUE(w.bar->aboutMenu()->actions().contains(w.bar->aboutDialog()));
}

// The maximise button carries its state in its object name, "TitleBar_max" while the window is
// maximised and "TitleBar_restore" otherwise, presumably so a style sheet keyed on the name can
// pick its icon.
TEST(TitleBar, MaximiseAndRestoreRenameTheButton) {
    BarWindow w;
    QToolButton* max = w.button("TitleBar_restore");
    ASSERT_TRUE(max);
    QTest::mouseClick(max, Qt::LeftButton);
    EXPECT_TRUE(w.window.isMaximized());
    EXPECT_EQ(max->objectName(), "TitleBar_max");
    EXPECT_EQ(max->styleSheet(), "background-color: ;");
    QTest::mouseClick(max, Qt::LeftButton);
    EXPECT_FALSE(w.window.isMaximized());
    EXPECT_EQ(max->objectName(), "TitleBar_restore");

    // A double click on the bar toggles too; the name follows the state.
    QTest::mouseDClick(w.bar, Qt::LeftButton, Qt::NoModifier, QPoint(300, 20));
    EXPECT_TRUE(w.window.isMaximized());
    EXPECT_EQ(max->objectName(), "TitleBar_max");
    QTest::mouseDClick(w.bar, Qt::LeftButton, Qt::NoModifier, QPoint(300, 20));
    EXPECT_FALSE(w.window.isMaximized());
    EXPECT_EQ(max->objectName(), "TitleBar_restore");
}

TEST(TitleBar, MinimiseAndClose) {
    BarWindow w;
    QTest::mouseClick(w.button("minBtn"), Qt::LeftButton);
    EXPECT_TRUE(w.window.isMinimized());
    // The window is put back first so that the close click acts on a normal window, not a
    // minimised one.
    w.window.showNormal();
    QTest::mouseClick(w.button("closeBtn"), Qt::LeftButton);
    EXPECT_FALSE(w.window.isVisible());
}

// The about dialog's corner signal is emitted directly; the bar must relay it exactly once as its
// own check-update signal.
TEST(TitleBar, CornerButtonRelaysCheckUpdate) {
    BarWindow w;
    QSignalSpy spy(w.bar, &TitleBar::signalCheckUpdate);
    emit w.bar->aboutDialog()->signalConerBtnClicked();
    EXPECT_EQ(spy.count(), 1);
}

// Indices 0 to 5 are the only valid ones; anything outside, negative included, gives a null
// pointer rather than a crash. Each button stores its own index in the "s" property.
TEST(OperateSelWidget, ButtonsAndSelection) {
    OperateSelWidget nav;
    nav.show();
    EXPECT_EQ(nav.width(), 70);
    EXPECT_EQ(nav.button(6), nullptr);
    EXPECT_EQ(nav.button(-1), nullptr);
    const char* names[] = {"playbackBtn", "evidencePlaybackBtn", "trackPlaybackBtn", "logBtn", "alarmBtn", "settingBtn"};
    const char* texts[] = {"Playback", "Evidence", "TrackPlayback", "Log", "Alarm", "Setting"};
    for (int i = 0; i < 6; ++i) {
        QToolButton* b = nav.button(i);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->objectName(), names[i]);
        EXPECT_EQ(b->text(), texts[i]);
        EXPECT_EQ(b->toolTip(), texts[i]);
        EXPECT_EQ(b->property("s").toInt(), i);
        EXPECT_TRUE(b->isCheckable());
        EXPECT_EQ(b->isChecked(), i == 0);
        // Only the button at index 2 starts hidden; all six are still created, so index lookups
        // stay stable.
        EXPECT_EQ(b->isVisible(), i != 2);
    }
    // Selection is exclusive: after two clicks only the last one is checked.
    QTest::mouseClick(nav.button(3), Qt::LeftButton);
    QTest::mouseClick(nav.button(4), Qt::LeftButton);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(nav.button(i)->isChecked(), i == 4) << i;
    QTest::mouseClick(nav.button(4), Qt::LeftButton);  // already checked: stays checked
    EXPECT_TRUE(nav.button(4)->isChecked());
    // Called by name through the meta-object, so onCapturePlayback must stay a slot or invokable;
    // it leaves no button checked at all.
    QMetaObject::invokeMethod(&nav, "onCapturePlayback");
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(nav.button(i)->isChecked()) << i;
}

// The version and the build date the box shows are the build's: the
// newest entry of the package's changelog, its version and its day, or a
// snapshot after it, whose version names the time of its commit (or of its
// newest change not yet committed) and whose day is that time's (never the
// day of the build, which would make two builds of one commit differ). The
// package carries the same version (cmake/KelVersion.cmake).
TEST(AboutBox, ReleaseIsTheChangelogsNewestEntryOrASnapshotOfIt) {
    // The first "kel (version) " line of the changelog is its newest entry; the version is taken
    // from it.
    const QString changelog = QString::fromUtf8(kel_test::ReadFile(kel_test::SourceDir() + "/cmake/install/changelog"));
    const QRegularExpressionMatch head =
        QRegularExpression(R"(^kel \(([0-9.]+)\) )", QRegularExpression::MultilineOption).match(changelog);
    ASSERT_TRUE(head.hasMatch()) << changelog.toStdString();
    // The first trailer line of the changelog gives the newest entry's day as day, month
    // abbreviation and year.
    const QRegularExpressionMatch trailer =
        QRegularExpression(R"(^ -- .*>  [A-Z][a-z]{2}, (\d{1,2}) ([A-Z][a-z]{2}) (\d{4}) )",
                           QRegularExpression::MultilineOption)
            .match(changelog);
    ASSERT_TRUE(trailer.hasMatch()) << changelog.toStdString();
    const QStringList months{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Folds the date into a YYYYMMDD number: year times 10000, month (its index in the list plus
    // one) times 100, plus the day.
    const unsigned day = trailer.captured(3).toUInt() * 10000u +
                         static_cast<unsigned>(months.indexOf(trailer.captured(2)) + 1) * 100u +
                         trailer.captured(1).toUInt();
    // The escaped head version must match the whole string, alone or followed by "+git" or "~git",
    // then optionally fourteen digits and a twelve-hex-digit hash, then optionally ".dirty" and
    // fourteen more digits. Capture 1 keeps the first eight digits of the commit time, capture 2
    // those of the dirty time.
    const QRegularExpressionMatch version =
        QRegularExpression("^" + QRegularExpression::escape(head.captured(1)) +
                           R"((?:[+~]git(?:(\d{8})\d{6}\.[0-9a-f]{12})?(?:\.dirty(\d{8})\d{6})?)?$)")
            .match(ReleaseVersion());
    ASSERT_TRUE(version.hasMatch()) << ReleaseVersion().toStdString();
    // The day of the snapshot: of its change not yet committed, or of its
    // commit; a release's is its entry's.
    const QString snapshotDay = !version.captured(2).isEmpty() ? version.captured(2) : version.captured(1);
    // A plain release, or "+git" with no time, leaves both captures empty and falls back to the
    // changelog's day.
    EXPECT_EQ(BuildDateNumber(), snapshotDay.isEmpty() ? day : snapshotDay.toUInt());
    // The lower bound catches a day that was never filled in or parsed to zero.
    EXPECT_GT(BuildDateNumber(), 20260000u);
}

TEST(AboutBox, Texts) {
    AboutDialog about;
    EXPECT_EQ(about.name(), "Name:Qorvane KEL");
    // The version line joins the release version and the build day number with no spaces between
    // them.
    EXPECT_EQ(about.version(), "Version:V" + ReleaseVersion() + "build" + QString::number(BuildDateNumber()));
    auto* panel = about.panel();
    ASSERT_TRUE(panel);
    QStringList texts;
    for (QPushButton* b : panel->findChildren<QPushButton*>()) texts << b->text();
    EXPECT_TRUE(texts.contains("User Help"));
    EXPECT_TRUE(texts.contains("Licenses"));
    EXPECT_TRUE(texts.contains("Check Update"));
    // The check-update button exists in the panel but is hidden.
    for (QPushButton* b : panel->findChildren<QPushButton*>())
        if (b->text() == "Check Update") {
            EXPECT_TRUE(b->isHidden());
        }
    // The licence line is shown under the version.
    EXPECT_EQ(about.licence(), "License:GPL-3.0-or-later");
    // Only labels that are not hidden count, so a licence label created but hidden would fail
    // here.
    QStringList shown;
    for (QLabel* l : panel->findChildren<QLabel*>())
        if (!l->isHidden()) shown << l->text();
    EXPECT_TRUE(shown.contains("License:GPL-3.0-or-later")) << shown.join(" | ").toStdString();
}

// Every text that states the licence of KEL's own programs names the same
// one, and none of them still reserves all rights.
TEST(AboutBox, LicenceTextsAgree) {
    // Built files sit under the binary tree and sources under the source tree; both kinds are
    // checked.
    const QString bin = kel_test::BinaryDir() + "/bin/";
    const QString src = kel_test::SourceDir() + "/";
    struct Case {
        QString path;
        const char* licence;
    };
    const Case cases[] = {
        {bin + "Open Source Software Licenses/KEL.txt", "GPL-3.0-or-later"},
        {src + "resources/licenses/KEL.txt", "GPL-3.0-or-later"},
        {bin + "help/index.html", "GPL-3.0-or-later"},
        {src + "README.md", "GPL-3.0-or-later"},
        {src + "cmake/install/copyright", "License: GPL-3+"},
        {src + "COPYING", "GNU GENERAL PUBLIC LICENSE"},
    };
    // An empty or missing file fails the test at once; the trace names the file. The phrase checks
    // ignore case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString text = QString::fromUtf8(kel_test::ReadFile(c.path));
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(text.contains(QLatin1String(c.licence)));
        EXPECT_FALSE(text.contains(QLatin1String("rights reserved"), Qt::CaseInsensitive));
        EXPECT_FALSE(text.contains(QLatin1String("rights are reserved"), Qt::CaseInsensitive));
    }
    // The package's copyright file is machine-readable: its "Files: *"
    // paragraph names a licence that has a paragraph of its own, and it
    // lists the libraries the programs use.
    const QString copyright = QString::fromUtf8(kel_test::ReadFile(src + "cmake/install/copyright"));
    EXPECT_TRUE(copyright.startsWith(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    EXPECT_TRUE(copyright.contains("\nFiles: *\nCopyright: 2026 KEL developers\nLicense: GPL-3+\n"));
    EXPECT_TRUE(copyright.contains("\n\nLicense: GPL-3+\n"));
    EXPECT_TRUE(copyright.contains("/usr/share/common-licenses/GPL-3"));
    for (const char* library : {"libqt5core5a", "libqt5network5", "libqt5webenginewidgets5", "libavcodec59",
                                "libqcustomplot2.1", "libssl3"})
        EXPECT_TRUE(copyright.contains(QLatin1String(library))) << library;
}

TEST(AboutBox, ManualMustBeAPlainPdfFile) {
    // The program folder is wiped and rebuilt for every case, which also removes any HTML manual,
    // so only the PDF rule decides.
    const QString home = kel_test::ProgramFolder();
    std::vector<QUrl> opened;
    ScopedOpener opener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    QWidget owner;
    AboutDialog about(&owner);
    QSignalSpy cover(&about, &AboutDialog::signalCover);
    QSignalSpy discover(&about, &AboutDialog::signalDiscover);

    struct Case {
        const char* setup;  // "none", "upper", "folder"
    };
    // Three ways to have no usable manual: no file, the right name with an upper-case extension
    // (the lookup is case-sensitive), and a folder named like the manual.
    for (const char* setup : {"none", "upper", "folder"}) {
        SCOPED_TRACE(setup);
        QDir(home).removeRecursively();
        QDir().mkpath(home);
        if (QString(setup) == "upper") kel_test::WriteFile(home + "/help.PDF", "%PDF");
        if (QString(setup) == "folder") QDir().mkpath(home + "/help.pdf");
        DialogRecorder dialogs(1);
        // A failed lookup returns false and shows one information box parented to the owner, not
        // to the dialog.
        EXPECT_FALSE(about.onGetHelp());
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.calls[0].kind, ziraz::DialogKind::MessageInfo);
        EXPECT_EQ(dialogs.calls[0].title, "Hint");
        EXPECT_EQ(dialogs.calls[0].text, "No user manual found.");
        EXPECT_EQ(dialogs.calls[0].parent, &owner);
    }
    // None of the three failures reached the opener. The cover and discover signals fire once per
    // call, three of each.
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(cover.count(), 3);
    EXPECT_EQ(discover.count(), 3);

    QDir(home).removeRecursively();
    QDir().mkpath(home);
    // With a real file the URL is local and points to it; canonical paths are compared so relative
    // parts or links cannot spoil the match.
    kel_test::WriteFile(home + "/help.pdf", "%PDF");
    {
        DialogRecorder dialogs(1);
        EXPECT_TRUE(about.onGetHelp());
        EXPECT_TRUE(dialogs.calls.empty());
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_TRUE(opened[0].isLocalFile());
        EXPECT_EQ(QFileInfo(opened[0].toLocalFile()).canonicalFilePath(), QFileInfo(home + "/help.pdf").canonicalFilePath());
    }
    {
        // An opener that refuses makes onGetHelp return false and show a box naming the file in
        // native separators, with what to use instead.
        ScopedOpener failing([](const QUrl&) { return false; });
        DialogRecorder dialogs(1);
        EXPECT_FALSE(about.onGetHelp());
        ASSERT_EQ(dialogs.calls.size(), 1u);
        // It names the file and how to open it otherwise.
        EXPECT_EQ(dialogs.calls[0].text,
                  "The user manual " + QDir::toNativeSeparators(QFileInfo(home + "/help.pdf").absoluteFilePath()) +
                      " could not be opened: no program to show it is set up on this computer. Open the file with a "
                      "web browser or a document viewer.");
    }
}

// Without "help.pdf" the HTML manual that comes with the program opens;
// "help.pdf" wins where both are there.
TEST(AboutBox, HtmlManualOpensWhereThereIsNoPdf) {
    const QString home = kel_test::ProgramFolder();
    std::vector<QUrl> opened;
    ScopedOpener opener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    AboutDialog about;
    // Only the HTML manual is present here, so it opens.
    kel_test::WriteFile(home + "/help/index.html", "<html></html>");
    {
        DialogRecorder dialogs(1);
        EXPECT_TRUE(about.onGetHelp());
        EXPECT_TRUE(dialogs.calls.empty());
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(QFileInfo(opened[0].toLocalFile()).canonicalFilePath(),
                  QFileInfo(home + "/help/index.html").canonicalFilePath());
    }
    // With both there, the PDF is chosen over the HTML manual.
    kel_test::WriteFile(home + "/help.pdf", "%PDF");
    {
        DialogRecorder dialogs(1);
        EXPECT_TRUE(about.onGetHelp());
        ASSERT_EQ(opened.size(), 2u);
        EXPECT_EQ(QFileInfo(opened[1].toLocalFile()).canonicalFilePath(), QFileInfo(home + "/help.pdf").canonicalFilePath());
    }
    // The Chinese manual in Chinese, where it is there; the one of the
    // program otherwise, and always in English.
    kel_test::WriteFile(home + "/help/index_zh.html", "<html lang=\"zh-CN\"></html>");
    // Language 1 picks the Chinese HTML manual over the PDF once that manual exists; language 0
    // keeps the PDF.
    const struct {
        int language;
        const char* opens;
    } cases[] = {{1, "/help/index_zh.html"}, {0, "/help.pdf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        apt::ConfigureManager::setCurrentLanguage(c.language);
        opened.clear();
        DialogRecorder dialogs(1);
        EXPECT_TRUE(about.onGetHelp());
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(QFileInfo(opened[0].toLocalFile()).canonicalFilePath(), QFileInfo(home + c.opens).canonicalFilePath());
    }
    // The language is put back and the Chinese manual removed, so later tests start from the
    // default.
    apt::ConfigureManager::setCurrentLanguage(0);
    QFile::remove(home + "/help/index_zh.html");
}

// The build puts the manual and the licence texts beside the programs, as
// the installation and the program folder get them.
TEST(AboutBox, ManualAndLicencesComeWithTheBuild) {
    const QString bin = kel_test::BinaryDir() + "/bin/";
    for (const char* file : {"help/index.html", "help/index_zh.html", "help/images/playback.png", "help/images/alarm.png",
                             "Open Source Software Licenses/README.txt", "Open Source Software Licenses/KEL.txt",
                             "Open Source Software Licenses/Qt.txt", "Open Source Software Licenses/FFmpeg.txt",
                             "Open Source Software Licenses/QCustomPlot.txt", "Open Source Software Licenses/OpenSSL.txt",
                             "Open Source Software Licenses/LGPL-3.0.txt", "Open Source Software Licenses/GPL-3.0.txt"}) {
        SCOPED_TRACE(file);
        // A missing file has size 0 too, so this checks both that it exists and that it is not
        // empty.
        EXPECT_GT(QFileInfo(bin + file).size(), 0);
    }
    // Every picture each manual shows is there; the Chinese one shows the
    // pages the English one does.
    QStringList shown[2];
    const char* manuals[2] = {"help/index.html", "help/index_zh.html"};
    for (int m = 0; m < 2; ++m) {
        SCOPED_TRACE(manuals[m]);
        const QString manual = QString::fromUtf8(kel_test::ReadFile(bin + manuals[m]));
        // Collects every src="images/..." in document order; each must exist next to the manual
        // under help/.
        QRegularExpression picture(QStringLiteral("src=\"(images/[^\"]+)\""));
        for (auto it = picture.globalMatch(manual); it.hasNext();) {
            const QString name = it.next().captured(1);
            EXPECT_TRUE(QFileInfo::exists(bin + "help/" + name)) << name.toStdString();
            shown[m] << name;
        }
        EXPECT_FALSE(shown[m].isEmpty());
        EXPECT_TRUE(manual.contains("GPL-3.0-or-later"));
    }
    // The two lists must be equal in order, not only as sets, so the Chinese manual shows the same
    // pictures in the same sequence.
    EXPECT_EQ(shown[0], shown[1]);
    // The Chinese manual must carry its Chinese title text, so it is not a copy of the English
    // one.
    EXPECT_TRUE(QString::fromUtf8(kel_test::ReadFile(bin + manuals[1])).contains(QString::fromUtf8("用户手册")));
}

TEST(AboutBox, LicenceFolder) {
    const QString home = kel_test::ProgramFolder();
    std::vector<QUrl> opened;
    ScopedOpener opener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    AboutDialog about;
    {
        DialogRecorder dialogs(1);
        // With no licence folder, the box names the folder path that is missing and nothing is
        // opened.
        about.onSourceLicense();  // no folder
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.calls[0].text, "The folder of licence texts " +
                                             QDir::toNativeSeparators(home + "/Open Source Software Licenses") +
                                             " is missing.");
    }
    QDir().mkpath(home + "/Open Source Software Licenses");
    {
        DialogRecorder dialogs(1);
        // Emitting the button signal must reach the same handler, which here opens the folder.
        emit about.siganlBtn2Clicked();
        EXPECT_TRUE(dialogs.calls.empty());
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_TRUE(opened[0].toLocalFile().endsWith("/Open Source Software Licenses"));
    }
    {
        // No desktop opener: the folder is named, with how to open it.
        ScopedOpener failing([](const QUrl&) { return false; });
        DialogRecorder dialogs(1);
        about.onSourceLicense();
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.calls[0].text,
                  "The folder of licence texts " + QDir::toNativeSeparators(home + "/Open Source Software Licenses") +
                      " could not be opened: no file manager is set up on this computer. Open the folder with a file "
                      "manager, or its texts with a text editor.");
    }
}

// Without an opener set, the desktop's opener program is run and its own
// answer read: one that starts and then fails (no program on this computer
// can show the file) is told, with the file and how to open it otherwise;
// one that shows the file says nothing.
TEST(AboutBox, AnOpenerThatFailsAfterStartingIsTold) {
    // Puts a fake xdg-open first on PATH: it writes its first argument to a marker file, prints an
    // error and exits with the given code. This exercises the built-in opener, since no opener is
    // set here.
    const QString home = kel_test::ProgramFolder();
    const QString bin = home + "/opener-bin";
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString marker = home + "/opener-ran";
    const auto opener = [&](int code) {
        ASSERT_TRUE(kel_test::WriteFile(bin + "/xdg-open", QString("#!/bin/sh\necho \"$1\" > '%1'\n"
                                                                  "echo 'xdg-open: no method available' >&2\nexit %2\n")
                                                              .arg(marker)
                                                              .arg(code)
                                                              .toUtf8()));
        // The execute bits are added to whatever permissions the written file already has, so the
        // shell can run it.
        QFile::setPermissions(bin + "/xdg-open", QFile::permissions(bin + "/xdg-open") | QFile::ExeOwner | QFile::ExeUser);
    };
    kel_test::ScopedEnv path("PATH", (bin + ":" + QString::fromLocal8Bit(qgetenv("PATH"))).toStdString());
    kel_test::WriteFile(home + "/help.pdf", "%PDF");
    QDir().mkpath(home + "/Open Source Software Licenses");
    QWidget owner;
    AboutDialog about(&owner);
    // The opener processes are looked up as children of the application; when none are left, every
    // run has finished and been handled.
    const auto openersDone = [] { return qApp->findChildren<QProcess*>().isEmpty(); };

    // Exit code 3: the program starts, so onGetHelp returns true, and the failure arrives later as
    // a box once the process ends.
    opener(3);
    {
        DialogRecorder dialogs(1);
        EXPECT_TRUE(about.onGetHelp());
        ASSERT_TRUE(kel_test::WaitUntil([&] { return !dialogs.calls.empty(); }, 30));
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.calls[0].kind, ziraz::DialogKind::MessageInfo);
        EXPECT_EQ(dialogs.calls[0].text,
                  "The user manual " + QDir::toNativeSeparators(QFileInfo(home + "/help.pdf").absoluteFilePath()) +
                      " could not be opened: no program to show it is set up on this computer. Open the file with a "
                      "web browser or a document viewer.");
        EXPECT_EQ(dialogs.calls[0].parent, &owner);
    }
    {
        DialogRecorder dialogs(1);
        about.onSourceLicense();
        ASSERT_TRUE(kel_test::WaitUntil([&] { return !dialogs.calls.empty(); }, 30));
        EXPECT_EQ(dialogs.calls[0].text,
                  "The folder of licence texts " + QDir::toNativeSeparators(home + "/Open Source Software Licenses") +
                      " could not be opened: no file manager is set up on this computer. Open the folder with a file "
                      "manager, or its texts with a text editor.");
    }
    // All processes must be gone before the script is rewritten, or a late run could pick up the
    // new version.
    ASSERT_TRUE(kel_test::WaitUntil(openersDone, 30));

    // The opener shows the manual: nothing to tell.
    opener(0);
    // The marker is removed first so that its presence proves the new run happened.
    QFile::remove(marker);
    {
        DialogRecorder dialogs(1);
        EXPECT_TRUE(about.onGetHelp());
        ASSERT_TRUE(kel_test::WaitUntil([&] { return QFile::exists(marker) && openersDone(); }, 30));
        // Delivers any queued finish handling, so a box posted late would be caught by the next
        // check.
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialogs.calls.empty());
        // The script receives the absolute path of the manual; trimmed drops the newline echo
        // adds.
        EXPECT_EQ(QString::fromUtf8(kel_test::ReadFile(marker)).trimmed(), QFileInfo(home + "/help.pdf").absoluteFilePath());
    }
}

TEST(UpgradeQuestion, FormTextsAndAnswer) {
    InquiryIfUpdatePromptDialog dialog;
    EXPECT_EQ(dialog.title(), "Upgrade Detect");
    EXPECT_EQ(dialog.confirmButton()->text(), "Enable");
    EXPECT_EQ(dialog.cancelButton()->text(), "Disable");
    EXPECT_EQ(dialog.textLabel()->text(),
              "Enable upgrade detection will automatically prompt new relased version, enable it?");
    EXPECT_TRUE(dialog.textLabel()->wordWrap());
    EXPECT_EQ(dialog.iconLabel()->minimumSize(), QSize(48, 48));
    EXPECT_EQ(dialog.iconLabel()->maximumSize(), QSize(48, 48));
    // Minimum and maximum equal the size, so the question cannot be resized.
    EXPECT_EQ(dialog.size(), QSize(434, 265));
    EXPECT_EQ(dialog.minimumSize(), QSize(434, 265));
    EXPECT_EQ(dialog.maximumSize(), QSize(434, 265));
    EXPECT_EQ(dialog.getSetupUiWidget()->maximumWidth(), 464);
    DialogRecorder dialogs(1);
    // exec goes through the presenter as a modal call for this very dialog and returns the
    // recorder's answer instead of waiting for a user.
    EXPECT_EQ(dialog.exec(), 1);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, ziraz::DialogKind::Modal);
    EXPECT_EQ(dialogs.calls[0].dialog, &dialog);
}

}  // namespace

// The navigation keeps its 70-pixel width: every caption, in either
// language, is drawn whole inside its button.
TEST(OperateSelWidget, CaptionsFitTheirButtons) {
    // The catalogue is loaded before the navigation is built, so its captions are taken in that
    // language. Each caption's drawn width must leave 4 pixels of the button free.
    for (const char* language : {"en", "zh"}) {
        kel_test::ScopedCatalogue catalogue(language);
        OperateSelWidget nav;
        nav.show();
        for (int i = 0; i < 6; ++i) {
            QToolButton* b = nav.button(i);
            ASSERT_TRUE(b);
            EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), b->width() - 4)
                << language << " " << b->text().toStdString();
        }
    }
}
