// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>
#include <memory>

#include "common/UpgradeTool.h"
#include "kel_test/test_support.h"
#include "ziraz/genericds.h"

namespace {

// Each test rewrites this file before building an UpgradeTool, because the dialog reads it while
// it is being constructed.
QString UpgradeFile() { return kel_test::ProgramFolder() + "/Upgrade.xml"; }

// Writes a complete upgrade file with both server nodes and a Prompt node. Only ServerAddressEn
// takes the %1 argument, and the tests expect the dialog to take its address from that node.
void WriteUpgradeFile(const QString& server, const QString& prompt) {
    const QString text = QString(
                             "<?xml version=\"1.0\"?><Upgrade>"
                             "<ServerAddressZh><Value>http://zh.invalid/</Value></ServerAddressZh>"
                             "<ServerAddressEn><Value>%1</Value></ServerAddressEn>"
                             "<Prompt><Value>%2</Value></Prompt></Upgrade>")
                             .arg(server, prompt);
    // ASSERT_TRUE in a void helper only returns from the helper. The calling test goes on running
    // but is already marked as failed.
    ASSERT_TRUE(kel_test::WriteFile(UpgradeFile(), text.toUtf8()));
}

// Reads back the Prompt value that the dialog wrote. A file that will not parse gives a marker
// string instead of an empty value, so comparisons against "0" or "1" fail visibly.
QString PromptValue() {
    ziraz::GenericDS doc;
    if (!doc.loadXML(UpgradeFile())) return "<unreadable>";
    return doc.GetChildByName("Prompt").GetChildByName("Value").GetValue();
}

// A server folder offering `version` with a package.
QString ServerFolder(const char* version) {
    // Lays out a local folder as an update server: update.xml names the offered version and the
    // package, and KEL.pkg holds the bytes a download must reproduce. The folder is returned as a
    // file URL so it can stand as the server address.
    const QString root = kel_test::ProgramFolder() + "/server/";
    EXPECT_TRUE(kel_test::WriteFile(root + "update.xml", QByteArray("<Update><Version>") + version +
                                                             "</Version><Package>KEL.pkg</Package></Update>"));
    EXPECT_TRUE(kel_test::WriteFile(root + "KEL.pkg", "package bytes"));
    return QUrl::fromLocalFile(root).toString();
}

// 4.3.0 is the installed version that checks compare against, so 4.4.1 and 5.0 count as newer and
// 4.3.0 does not.
upgrade::tagAppProperty Installed() {
    upgrade::tagAppProperty p;
    p.appName = "KEL";
    p.version = "4.3.0";
    return p;
}

TEST(UpgradeTool, ReadsTheFileAndLaysOutTheDialog) {
    WriteUpgradeFile("http://en.invalid/", "1");
    UpgradeTool dialog(Installed());
    EXPECT_EQ(dialog.serverAddress(), "http://en.invalid/");
    EXPECT_EQ(dialog.upgrader()->serverAddr(), "http://en.invalid/");
    // Prompt "1" keeps prompting on, so isNoPrompt is false.
    EXPECT_FALSE(dialog.isNoPrompt());
    EXPECT_EQ(dialog.size(), QSize(420, 198));
    EXPECT_EQ(dialog.title(), "Upgrade");
    EXPECT_EQ(dialog.confirmButton()->text(), "Upgrade");
    EXPECT_EQ(dialog.findChild<QLabel*>("label_2")->text(), "New version found");
    // Before any check the label holds the default "V1.0.0"; only a check that finds a newer
    // version replaces it.
    EXPECT_EQ(dialog.form()->versionLabel->text(), "V1.0.0");
    EXPECT_EQ(dialog.form()->noPromptBox->text(), "No Prompt");
    EXPECT_FALSE(dialog.form()->noPromptBox->isChecked());
    EXPECT_FALSE(dialog.form()->iconLabel->pixmap(Qt::ReturnByValue).isNull());
}

TEST(UpgradeTool, MissingNodesGiveNoAddressAndNoPrompt) {
    ASSERT_TRUE(kel_test::WriteFile(UpgradeFile(), "<Upgrade/>"));
    UpgradeTool dialog(Installed());
    // A missing Prompt node counts as no prompt, the same as a written "0".
    EXPECT_EQ(dialog.serverAddress(), "");
    EXPECT_TRUE(dialog.isNoPrompt());
    QSignalSpy over(&dialog, &UpgradeTool::signalUpdateCheckOver);
    // Even with an empty address the check still finishes and answers false, so a caller waiting
    // on the signal is never left hanging.
    dialog.checkForUpdate();
    // WaitUntil polls because the answer arrives asynchronously after checkForUpdate returns.
    ASSERT_TRUE(kel_test::WaitUntil([&] { return !over.isEmpty(); }));
    EXPECT_FALSE(over.at(0).at(0).toBool());
    EXPECT_EQ(dialog.form()->versionLabel->text(), "V1.0.0");
}

TEST(UpgradeTool, CheckShowsTheNewVersionAndUpgradeDownloads) {
    WriteUpgradeFile(ServerFolder("4.4.1"), "1");
    UpgradeTool dialog(Installed());
    // The download folder is set before onUpgrade so the package lands where the test reads it.
    dialog.upgrader()->setDownloadFolder((kel_test::ProgramFolder() + "/dl").toStdString());
    QSignalSpy over(&dialog, &UpgradeTool::signalUpdateCheckOver);
    dialog.checkForUpdate();
    ASSERT_TRUE(kel_test::WaitUntil([&] { return !over.isEmpty(); }));
    // The signal's first argument is true when a newer version was found. The label and
    // versionText then both show it with a "V" prefix.
    EXPECT_TRUE(over.at(0).at(0).toBool());
    EXPECT_EQ(dialog.form()->versionLabel->text(), "V4.4.1");
    EXPECT_EQ(dialog.versionText(), "V4.4.1");

    QSignalSpy done(&dialog, &UpgradeTool::signalDownloadOver);
    // The download relies on the check above having read update.xml, and copies KEL.pkg byte for
    // byte.
    dialog.onUpgrade();
    ASSERT_TRUE(kel_test::WaitUntil([&] { return !done.isEmpty(); }));
    EXPECT_TRUE(done.at(0).at(0).toBool());
    EXPECT_EQ(kel_test::ReadFile(kel_test::ProgramFolder() + "/dl/KEL.pkg"), "package bytes");
}

TEST(UpgradeTool, NoNewerVersionLeavesTheTexts) {
    WriteUpgradeFile(ServerFolder("4.3.0"), "1");
    UpgradeTool dialog(Installed());
    QSignalSpy over(&dialog, &UpgradeTool::signalUpdateCheckOver);
    dialog.checkForUpdate();
    ASSERT_TRUE(kel_test::WaitUntil([&] { return !over.isEmpty(); }));
    EXPECT_FALSE(over.at(0).at(0).toBool());
    EXPECT_EQ(dialog.form()->versionLabel->text(), "V1.0.0");
    // An equal version leaves versionText empty and keeps the default label.
    EXPECT_EQ(dialog.versionText(), "");
}

TEST(UpgradeTool, NoPromptCheckBoxWritesThePreference) {
    WriteUpgradeFile("http://en.invalid/", "1");
    UpgradeTool dialog(Installed());
    // Toggling the box writes the file at once with no separate save: checked stores "0" and
    // unchecked stores "1".
    dialog.form()->noPromptBox->setChecked(true);
    EXPECT_EQ(PromptValue(), "0");
    EXPECT_TRUE(dialog.isNoPrompt());
    dialog.form()->noPromptBox->setChecked(false);
    EXPECT_EQ(PromptValue(), "1");
    EXPECT_FALSE(dialog.isNoPrompt());
    // The rest of the file stays.
    ziraz::GenericDS doc;
    ASSERT_TRUE(doc.loadXML(UpgradeFile()));
    // Only the Prompt value changes, and the server node still reads back as written.
    EXPECT_EQ(doc.GetChildByName("ServerAddressEn").GetChildByName("Value").GetValue(), "http://en.invalid/");

    // A file without the node gets it.
    ASSERT_TRUE(kel_test::WriteFile(UpgradeFile(), "<Upgrade/>"));
    // Against a file with no Prompt node, the write adds the node rather than failing.
    dialog.form()->noPromptBox->setChecked(true);
    EXPECT_EQ(PromptValue(), "0");
}

// A dialog closed while its check and download are queued or running waits
// for them: when it is gone, the upgrade library is released (nothing of the
// dialog's work runs on), no answer reaches anyone, and the download folder
// holds the whole package or nothing.
TEST(UpgradeTool, ClosingDuringACheckIsSafe) {
    // Offering 5.0 makes every check find an update and every upgrade start a download, so work is
    // in flight when each dialog is destroyed.
    WriteUpgradeFile(ServerFolder("5.0"), "1");
    const QString folder = kel_test::ProgramFolder() + "/dl";
    int answers = 0;
    // Twenty rounds vary how far the check and the download have got by the time the dialog goes.
    for (int i = 0; i < 20; ++i) {
        // The weak_ptr watches the library without keeping it alive, so expired() after the scope
        // shows that every owner let go.
        std::weak_ptr<upgrade::Upgrade> library;
        {
            UpgradeTool dialog(Installed());
            dialog.upgrader()->setDownloadFolder(folder.toStdString());
            library = dialog.upgrader();
            QObject::connect(&dialog, &UpgradeTool::signalUpdateCheckOver, [&answers] { ++answers; });
            QObject::connect(&dialog, &UpgradeTool::signalDownloadOver, [&answers] { ++answers; });
            dialog.checkForUpdate();
            // Both are started back to back, and the closing brace destroys the dialog without
            // waiting for either.
            dialog.onUpgrade();
        }
        EXPECT_TRUE(library.expired()) << "dialog " << i;
        // Flushing posted events gives any queued answer its chance to reach the lambdas, so a
        // zero count means no answer was delivered.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(answers, 0) << "dialog " << i;
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        // Hidden files are listed too, so a leftover partial or temporary file would fail this
        // check. Only an empty folder or the complete package passes.
        EXPECT_TRUE(left.isEmpty() || left == QStringList{"KEL.pkg"}) << left.join(", ").toStdString();
        if (left == QStringList{"KEL.pkg"}) {
            EXPECT_EQ(kel_test::ReadFile(folder + "/KEL.pkg"), "package bytes");
        }
    }
}

}  // namespace
