// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <condition_variable>
#include <mutex>

#include "Application.h"
#include "CustomTitleWidget.h"
#include "InstallManifest.h"
#include "InstallingPage.h"
#include "MainWindow.h"
#include "TreeRemover.h"
#include "UnInstallCompletedPage.h"
#include "UpperWidget.h"
#include "kel_test/test_support.h"
#include "uninstall_fixture.h"

using namespace appinstaller;

namespace {

// Upper bound, in milliseconds, for each wait in these tests: the gate's wait for the first
// removal and the wait for the completed page.
constexpr int kWaitMs = 60000;

// Holds the sequence inside its first removal until released.
class GateRemover : public TreeRemover {
public:
    // Blocks until a removal has reached the gate or kWaitMs has passed; it returns in either
    // case, so callers check entered() afterwards.
    void waitEntered() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::milliseconds(kWaitMs), [this] { return m_entered; });
    }
    bool entered() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entered;
    }
    // Opens the gate for good: the held removal goes on, and since m_open is never reset, every
    // later removal passes without waiting.
    void release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }

protected:
    // Each removal marks the gate entered and wakes waitEntered, then sleeps on the same condition
    // variable until release(); the lock is dropped at the end of the block, so the real removal
    // runs outside it.
    int removeEntry(int dirFd, const std::string& name, bool isDir) override {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_entered = true;
            m_cv.notify_all();
            m_cv.wait(lock, [this] { return m_open; });
        }
        return TreeRemover::removeEntry(dirFd, name, isDir);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    // Set by the first removal; read by waitEntered and entered() under m_mutex.
    bool m_entered = false;
    bool m_open = false;
};

class FailingRemover : public TreeRemover {
protected:
    // Refuses only the entry named "uninstaller" and removes everything else as usual, so the
    // incomplete-uninstall test below sees one failure, bin/uninstaller.
    int removeEntry(int dirFd, const std::string& name, bool isDir) override {
        if (name == "uninstaller") return EACCES;
        return TreeRemover::removeEntry(dirFd, name, isDir);
    }
};

class UninstallWindow : public ::testing::Test {
protected:
    // The remover is set on a shared manager instance, so it is cleared after each test; otherwise
    // a gate or failing remover would be used by the next test's uninstall.
    void TearDown() override { InstallProcessMgr::instance()->setRemover(nullptr); }

    static bool WaitForCompletedPage(MainWindow& w) {
        // qWaitFor keeps processing events while it polls, so the window's queued updates from the
        // sequence are delivered; false means the page was not reached within kWaitMs.
        return QTest::qWaitFor([&w] { return w.currentPage() == w.completedPage(); }, kWaitMs);
    }
};

TEST_F(UninstallWindow, ProgressBarFollowsTheReports) {
    InstallingPage page;
    const Ui::InstallingUI& ui = page.ui();
    EXPECT_EQ(ui.m_pWidgetProcessBar->width(), 648);
    EXPECT_EQ(ui.frame->maximumWidth(), 0);
    EXPECT_EQ(page.percentage(), 0);
    const struct {
        int percent;
        int width;
    } cases[] = {{0, 0}, {30, 192}, {60, 385}, {100, 642}};
    for (const auto& c : cases) {
        page.onProcessInfo(c.percent, "step");
        // Both minimum and maximum are checked, so the frame is pinned to exactly that width.
        EXPECT_EQ(ui.frame->maximumWidth(), c.width) << c.percent;
        EXPECT_EQ(ui.frame->minimumWidth(), c.width) << c.percent;
        EXPECT_EQ(ui.m_pInstallProgressLabel->text(), QString::number(c.percent) + "%");
        EXPECT_EQ(page.percentage(), c.percent);
    }
    EXPECT_EQ(ui.m_pInstallingLabel->text(), "step");
}

TEST_F(UninstallWindow, RunsTheSequenceAndSwitchesToTheCompletedPage) {
    uninstall_test::FakeInstall install;
    MainWindow w(nullptr, install.config.get());
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    w.show();
    EXPECT_EQ(w.currentPage(), w.installingPage());
    w.onUninstall();
    // Checked right after the start and before any waiting: the cancel button is gone as soon as
    // removal begins.
    EXPECT_TRUE(w.installingPage()->ui().m_pCancelBtn->isHidden());
    // ASSERT rather than EXPECT, because the checks below read the completed page.
    ASSERT_TRUE(WaitForCompletedPage(w));

    const Ui::UnInstallCompletedUI& done = w.completedPage()->ui();
    EXPECT_EQ(done.m_pInstallInfoLabel->text(), "Uninstalled");
    EXPECT_TRUE(done.m_pLeftoverLabel->isHidden());
    EXPECT_EQ(w.installingPage()->percentage(), 100);
    EXPECT_EQ(w.installingPage()->ui().frame->maximumWidth(), 642);
    // The install folder is gone entirely, since nothing in it had to be kept.
    EXPECT_FALSE(QFileInfo::exists(install.installDir));
    // close() succeeds once the sequence is over, unlike while it runs (see
    // WindowStaysOpenWhileTheSequenceRuns).
    EXPECT_TRUE(w.close());
}

// A label's text as the user reads it: without the places a long path may
// wrap at.
QString Shown(QString text) { return text.remove(QChar(0x200B)); }

// Folders that stay because they hold the user's saved files are named on the
// completed page, which still says the uninstall succeeded.
TEST_F(UninstallWindow, CompletedPageNamesTheFoldersKept) {
    uninstall_test::FakeInstall install;
    QDir().mkpath(install.installDir + "/output/Download");
    // Both folders are recorded as made by the installation, but ch01.mp4 is not, so Download
    // keeps a file the installation did not make, and with it every folder above it.
    install.record(appinstaller::InstallManifest::Kind::Folder, "output");
    install.record(appinstaller::InstallManifest::Kind::Folder, "output/Download");
    kel_test::WriteFile(install.installDir + "/output/Download/ch01.mp4", "video");
    MainWindow w(nullptr, install.config.get());
    w.show();
    w.onUninstall();
    ASSERT_TRUE(WaitForCompletedPage(w));
    const Ui::UnInstallCompletedUI& done = w.completedPage()->ui();
    EXPECT_EQ(done.m_pInstallInfoLabel->text(), "Uninstalled");
    EXPECT_FALSE(done.m_pLeftoverLabel->isHidden());
    // The tool tip lists the kept folders innermost first, one per line.
    const QStringList kept{install.installDir + "/output/Download", install.installDir + "/output", install.installDir};
    EXPECT_EQ(done.m_pLeftoverLabel->toolTip(), kept.join('\n'));
    // The folder that holds the saved files, in full however long its path
    // (it may wrap after a '/', never be cut short); the folders kept only
    // because it is inside are in the tool tip.
    EXPECT_EQ(Shown(done.m_pLeftoverLabel->text()),
              "Kept, as they hold files the installation did not make: " + install.installDir + "/output/Download");
    EXPECT_TRUE(done.m_pLeftoverLabel->wordWrap());
    EXPECT_EQ(kel_test::ReadFile(install.installDir + "/output/Download/ch01.mp4"), "video");
}

// The output folder was moved to another disk and left as a link: the
// completed page names it, with where the saved files are.
TEST_F(UninstallWindow, CompletedPageNamesAMovedOutputFolder) {
    uninstall_test::FakeInstall install;
    // The saved files live under the fixture's base, outside the install folder; output inside it
    // is only a symbolic link to them.
    const QString disk = install.base + "/other-disk";
    kel_test::WriteFile(disk + "/output/Download/ch01.mp4", "video");
    ASSERT_TRUE(QFile::link(disk + "/output", install.installDir + "/output"));
    install.record(appinstaller::InstallManifest::Kind::Folder, "output");
    install.record(appinstaller::InstallManifest::Kind::Folder, "output/Download");
    MainWindow w(nullptr, install.config.get());
    w.show();
    w.onUninstall();
    ASSERT_TRUE(WaitForCompletedPage(w));
    const Ui::UnInstallCompletedUI& done = w.completedPage()->ui();
    EXPECT_FALSE(done.m_pLeftoverLabel->isHidden());
    // The link's own path is built from the canonical install folder, so the expected text holds
    // with any links in that path resolved.
    const QString line = QFileInfo(install.installDir).canonicalFilePath() + "/output: a link to " + disk +
                         "/output: not followed, left with what it leads to";
    EXPECT_EQ(done.m_pLeftoverLabel->toolTip(), line);
    EXPECT_EQ(Shown(done.m_pLeftoverLabel->text()), line);
    // The link was not followed: the file it leads to is still there.
    EXPECT_EQ(kel_test::ReadFile(disk + "/output/Download/ch01.mp4"), "video");
}

TEST_F(UninstallWindow, IncompleteUninstallIsNotShownAsSuccess) {
    uninstall_test::FakeInstall install;
    // Set before the window is built, so this run uses the failing remover.
    InstallProcessMgr::instance()->setRemover(std::make_shared<FailingRemover>());
    MainWindow w(nullptr, install.config.get());
    w.show();
    w.onUninstall();
    ASSERT_TRUE(WaitForCompletedPage(w));
    const Ui::UnInstallCompletedUI& done = w.completedPage()->ui();
    EXPECT_EQ(done.m_pInstallInfoLabel->text(), "NotEverythingWasRemovedHxQpLm");
    EXPECT_FALSE(done.m_pLeftoverLabel->isHidden());
    EXPECT_TRUE(done.m_pLeftoverLabel->toolTip().contains(install.installDir + "/bin/uninstaller"));
    EXPECT_TRUE(w.installingPage()->report().failures.size() == 1);
}

TEST_F(UninstallWindow, WindowStaysOpenWhileTheSequenceRuns) {
    uninstall_test::FakeInstall install;
    // Shared between the test and the manager, so the test can still release the gate after
    // handing it over.
    auto gate = std::make_shared<GateRemover>();
    InstallProcessMgr::instance()->setRemover(gate);
    MainWindow w(nullptr, install.config.get());
    w.show();
    w.onUninstall();
    // The ASSERT that follows catches the timeout case, where waitEntered returns without any
    // removal having entered.
    gate->waitEntered();
    ASSERT_TRUE(gate->entered());
    EXPECT_TRUE(w.installingPage()->isUninstalling());

    // While the sequence is held in the gate, close() is refused.
    EXPECT_FALSE(w.close());
    // The title bar's close button asks the same.
    UpperWidget* upper = w.installingPage()->ui().m_pUpperWidget;
    upper->titleWidget()->closeButton()->click();
    EXPECT_TRUE(w.isVisible());
    // A second start does nothing.
    w.onUninstall();

    // Opening the gate lets the held removal and all later ones run, and the sequence goes on to
    // the completed page.
    gate->release();
    ASSERT_TRUE(WaitForCompletedPage(w));
    EXPECT_FALSE(w.installingPage()->isUninstalling());
    // Once the run is over, the completed page's button hides the window.
    w.completedPage()->ui().m_pCompletedBtn->click();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(UninstallWindow, CancelBeforeTheStartClosesWithNothingRemoved) {
    uninstall_test::FakeInstall install;
    MainWindow w(nullptr, install.config.get());
    w.show();
    QTimer answer;
    // Clicking cancel opens a modal question whose event loop blocks the click; this timer fires
    // inside that loop every 20 ms and accepts any visible tip dialog among the top-level widgets,
    // letting click() return.
    QObject::connect(&answer, &QTimer::timeout, [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dlg = qobject_cast<Tavick::CModalTipDialog*>(top); dlg && dlg->isVisible()) dlg->accept();
        }
    });
    answer.start(20);
    w.installingPage()->ui().m_pCancelBtn->click();
    answer.stop();
    EXPECT_FALSE(w.isVisible());
    // The window closed before any removal: the fixture's bin/KEL is still there.
    EXPECT_TRUE(QFileInfo::exists(install.installDir + "/bin/KEL"));
}

// Removes and deletes each translator parented directly to the application object, where the
// loaded ones are expected, so the next load starts with none installed.
void DropTranslators() {
    for (QTranslator* t : qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

TEST(UninstallTranslations, FiltersFollowTheSystemLanguage) {
    // English is always the first filter; German adds none, and Chinese is split by region, zh_CN
    // to *_zh.qm and zh_TW to *_tw.qm.
    const struct {
        const char* locale;
        QStringList filters;
    } cases[] = {
        {"en_US", {"*_en.qm"}},
        {"de_DE", {"*_en.qm"}},
        {"fr_FR", {"*_en.qm", "*_fr.qm"}},
        {"pt_BR", {"*_en.qm", "*_pt.qm"}},
        {"zh_CN", {"*_en.qm", "*_zh.qm"}},
        {"zh_TW", {"*_en.qm", "*_tw.qm"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Application::TranslationFilters(QLocale(c.locale)), c.filters) << c.locale;
}

TEST(UninstallTranslations, MatchingFilesAreInstalledInNameOrder) {
    // The one built translation file is copied under four names, so every matching name loads real
    // English translations.
    const QString built = kel_test::BinaryDir() + "/bin/translations/uninstaller_en.qm";
    if (!QFileInfo::exists(built)) GTEST_SKIP() << "translations were not built";
    const QString folder = kel_test::ProgramFolder() + "/translations/";
    QDir().mkpath(folder);
    for (const char* name : {"b_fr.qm", "a_en.qm", "c_de.qm", "d_zh.qm"})
        ASSERT_TRUE(QFile::copy(built, folder + name));

    // For fr_FR the *_en.qm and *_fr.qm filters match a_en.qm and b_fr.qm, returned in name order
    // although b_fr.qm was copied first; c_de.qm and d_zh.qm match no filter.
    EXPECT_EQ(Application::LoadTranslations(folder, QLocale("fr_FR")), QStringList({"a_en.qm", "b_fr.qm"}));
    DropTranslators();
    // Loaded after dropping the fr_FR translators, so only a_en.qm is in effect and it translates
    // both keys below.
    EXPECT_EQ(Application::LoadTranslations(folder, QLocale("en_GB")), QStringList({"a_en.qm"}));
    EXPECT_EQ(QCoreApplication::translate("InstallingUI", "UndoMerge"), "Cancel");
    EXPECT_EQ(QObject::tr("BeganToUnloadWkJrSaJaAq"), "Uninstalling...");
    DropTranslators();
    // With every translator removed, tr() returns the key itself.
    EXPECT_EQ(QObject::tr("BeganToUnloadWkJrSaJaAq"), "BeganToUnloadWkJrSaJaAq");
}

}  // namespace
