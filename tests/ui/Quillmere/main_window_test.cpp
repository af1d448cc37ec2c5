// SPDX-License-Identifier: GPL-3.0-or-later
// Main window: pages and their places, navigation and the mode values, keys,
// cover and the exit question.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <optional>

#include "Quillmere/AboutDialog.h"
#include "Quillmere/OperateSelWidget.h"
#include "Quillmere/PageFactory.h"
#include "Playback/PlaybackGlobals.h"
#include "Quillmere/Quillmere.h"
#include "common/MapKeyHolder.h"
#include "Quillmere/TitleBar.h"
#include "kel_test/test_support.h"
#include "ziraz/controls.h"
#include "ziraz/dialogs.h"
#include "ziraz/sharetools.h"


#include "PlaybackWindow/PlaybackControlArea.h"
#include "PlaybackWindow/PlaybackGridModel.h"
#include "PlaybackWindow/PlaybackWindow.h"
#include "SearchBar/SearchBarWidget.h"
#include "PictureShow/PictureShowView.h"
#include "SearchBar/PictureShowLabel.h"
#include "SearchBar/SearchBarWidgetForm.h"
#include "common/TipDialog.h"

#include <QTemporaryDir>

namespace {

// Answers every dialog with `answer` and records the calls.
struct DialogRecorder {
    // The lambda captures `this` and uses `calls` and `onCall`. Those two are declared before
    // `presenter`, so they are built before it and destroyed after it. Keep `presenter` as the
    // last member.
    explicit DialogRecorder(int answer)
        : presenter([this, answer](const ziraz::DialogCall& call) -> std::optional<int> {
              // The call is recorded before `onCall` runs, so a hook can already see it in
              // `calls`. The returned `answer` is how a test picks no (0) or yes (1), as the exit
              // tests show: 0 keeps the window, 1 closes it.
              calls.push_back(call);
              if (onCall) onCall(call);
              return answer;
          }) {}
    // Holds every dialog call in order. Tests check its size to prove a dialog was asked exactly
    // once.
    std::vector<ziraz::DialogCall> calls;
    // Optional hook that runs while the question is being asked. An empty function is skipped.
    std::function<void(const ziraz::DialogCall&)> onCall;
    ziraz::ScopedDialogPresenter presenter;
};

// Looks only at the layout's direct items, not at nested layouts. A null layout gives false, so a
// missing layout fails the expectation instead of crashing. Spacer and sub-layout items have no
// widget, so they never match.
bool LayoutHolds(QLayout* layout, QWidget* widget) {
    if (!layout) return false;
    for (int i = 0; i < layout->count(); ++i)
        if (layout->itemAt(i)->widget() == widget) return true;
    return false;
}

// The window is only built, not shown. Names, sizes and places are all set up at construction.
TEST(MainWindow, BuildsEveryPageInItsPlace) {
    Quillmere window;
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.minimumSize(), QSize(1270, 760));
    EXPECT_EQ(window.maximumSize(), QSize(10000, 10000));
    ASSERT_TRUE(window.centralWidget());
    EXPECT_EQ(window.centralWidget()->objectName(), "Quillmere__tCenterWidget");
    EXPECT_EQ(window.centralWidget()->windowTitle(), "Quillmere");

    EXPECT_EQ(window.operateSelWidget()->objectName(), "Quillmere_OperateSelWidget");
    EXPECT_EQ(window.titleBar()->objectName(), "Quillmere_TitleBar");
    EXPECT_EQ(window.trackPage()->objectName(), "Quillmere_TrackPlaybackWidget");
    EXPECT_EQ(window.settingPage()->objectName(), "Quillmere_SettingWidget");
    EXPECT_EQ(window.logPage()->objectName(), "Quillmere_LogWidget");
    EXPECT_EQ(window.alarmPage()->objectName(), "Quillmere_AlarmWidget");
    EXPECT_EQ(window.playbackSearchBar()->objectName(), "Quillmere_SearchBar");
    EXPECT_EQ(window.evidenceSearchBar()->objectName(), "Quillmere_SearchBar");
    EXPECT_NE(window.playbackSearchBar(), window.evidenceSearchBar());
    EXPECT_NE(window.playbackControlArea(), window.evidenceControlArea());

    // The list is in stacked-widget index order, so index 0, "playbackPage", is the page shown
    // first (checked below).
    const QStringList pages = {"playbackPage", "evidencePlaybackPage", "TrackPlaybackPage", "logPage",
                               "alarmPage",    "settingPage",          "capturePlaybackPage"};
    ASSERT_EQ(window.stackedWidget()->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        QWidget* page = window.stackedWidget()->widget(i);
        EXPECT_EQ(page->objectName(), pages[i]);
        // Each page's grid is named after its page.
        ASSERT_NE(page->layout(), nullptr) << pages[i].toStdString();
        EXPECT_EQ(page->layout()->objectName(), pages[i] + "Grid");
    }
    EXPECT_EQ(window.stackedWidget()->currentIndex(), 0);

    QList<int> keys = window.pageLayoutKeys();
    // Sorted before comparing, so the test does not depend on the order in which the window lists
    // its keys.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (QList<int>{32, 33, 34, 36, 40, 48, 129, 144, 257, 272}));

    struct Place {
        int key;
        QWidget* widget;
        const char* layout;
    };
    const Place places[] = {
        {33, window.playbackSearchBar(), "playbackPageLeftLayout"},
        {129, window.playbackControlArea(), "playbackPageRightTopLayout"},
        {257, window.vehicleDataPanel(), "playbackPageRightBottomLayout"},
        {48, window.evidenceSearchBar(), "evidencepPlaybackPageLeftLayout"},
        {144, window.evidenceControlArea(), "evidencepPlaybackPageRightTopLayout"},
        {272, window.evidenceTimeAxis(), "evidencepPlaybackPageRightBottomLayout"},
        {40, window.trackPage(), "TrackPlaybackLayout"},
        {34, window.logPage(), "logPageLayout"},
        {32, window.alarmPage(), "alarmPageLayout"},
        {36, window.settingPage(), "settingPageLayout"},
    };
    // Both the layout's name and its membership are checked. A widget put into the wrong layout
    // fails even when the key leads to the right layout name.
    for (const Place& p : places) {
        SCOPED_TRACE(p.layout);
        ASSERT_TRUE(p.widget);
        EXPECT_EQ(window.pageLayout(p.key)->objectName(), p.layout);
        EXPECT_TRUE(LayoutHolds(window.pageLayout(p.key), p.widget));
    }
    EXPECT_EQ(window.playbackSearchBar()->minimumWidth(), 315);
    EXPECT_EQ(window.playbackSearchBar()->maximumWidth(), 315);
    EXPECT_EQ(window.evidenceSearchBar()->maximumWidth(), 315);
    EXPECT_EQ(window.vehicleDataPanel()->maximumHeight(), 180);
    EXPECT_EQ(window.evidenceTimeAxis()->maximumHeight(), 157);
    // Built with no separators: "Version:V", then the release text, then "build", then the build
    // number.
    EXPECT_EQ(window.version(), "Version:V" + ReleaseVersion() + "build" + QString::number(BuildDateNumber()));
}

// The steps run in sequence and each depends on the state the one before left. Page, navigation
// index, the four shared mode values, the signal count and the checked button are all checked
// after every click.
TEST(MainWindow, NavigationSwitchesPagesAndSetsTheModes) {
    Quillmere window;
    window.show();
    OperateSelWidget* nav = window.operateSelWidget();
    // Counts `singalTabChanged` (spelled as the window declares it). In the table it rises only
    // when the Setting page is left for another page.
    QSignalSpy leftSettings(&window, &Quillmere::singalTabChanged);

    struct Step {
        int button;
        int stack;
        int mode;  // expected g_playbackMode / g_saveFolderMode afterwards
        int tabChangedSignals;
    };
    // Trace: button 1 sets every mode to 1. Buttons 3, 4 and 5 leave it at 1. Button 0 sets it to
    // 0, and it stays 0 afterwards. The count goes to 1 at step six and to 2 at step eight, the
    // two times Setting (5) is left; clicking Setting again while on it adds nothing.
    const Step steps[] = {
        {1, 1, 1, 0},  // Evidence
        {3, 3, 1, 0},  // Log: modes untouched
        {4, 4, 1, 0},  // Alarm
        {5, 5, 1, 0},  // Setting
        {5, 5, 1, 0},  // Setting again: nothing emitted
        {0, 0, 0, 1},  // leaving Setting for Playback
        {5, 5, 0, 1},
        {4, 4, 0, 2},  // leaving Setting for Alarm
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        QTest::mouseClick(nav->button(s.button), Qt::LeftButton);
        EXPECT_EQ(window.stackedWidget()->currentIndex(), s.stack);
        EXPECT_EQ(window.currentNavigationIndex(), s.button);
        // These are process-wide values, so they carry over from earlier tests. That is why each
        // step checks them rather than assuming a start value.
        EXPECT_EQ(g_playbackMode, s.mode);
        EXPECT_EQ(g_saveFolderMode, s.mode);
        EXPECT_EQ(CurrentSyncGroup.load(), s.mode);
        EXPECT_EQ(CurrentCapturePage.load(), s.mode);
        EXPECT_EQ(leftSettings.count(), s.tabChangedSignals);
        // The six buttons 0 to 5 act as one exclusive group: only the clicked one stays checked.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(nav->button(i)->isChecked(), i == s.button) << i;
    }
    // A direct call without a sender changes nothing.
    QMetaObject::invokeMethod(&window, "onTabChanged");
    EXPECT_EQ(window.stackedWidget()->currentIndex(), 4);
    EXPECT_NE(window.stackedWidget()->currentIndex(), 6);
}

TEST(MainWindow, KeysEmitTheirSignals) {
    Quillmere window;
    QSignalSpy help(&window, &Quillmere::signalGetHelp);
    QSignalSpy play(&window, &Quillmere::signalKeyPlayAndPause);
    QSignalSpy fast(&window, &Quillmere::signalKeyFast);
    QSignalSpy slow(&window, &Quillmere::signalKeySlow);
    // F1 ends in an information message. The recorder answers it, so the key test never waits on a
    // dialog.
    DialogRecorder dialogs(1);  // F1 finds no manual and says so
    QTest::keyClick(&window, Qt::Key_Space);
    QTest::keyClick(&window, Qt::Key_Right);
    QTest::keyClick(&window, Qt::Key_Right);
    QTest::keyClick(&window, Qt::Key_Left);
    // Key A has no binding: the counts below show it emits none of the four signals.
    QTest::keyClick(&window, Qt::Key_A);
    QTest::keyClick(&window, Qt::Key_F1);
    // One Space, two Right, one Left and one F1 give these counts.
    EXPECT_EQ(play.count(), 1);
    EXPECT_EQ(fast.count(), 2);
    EXPECT_EQ(slow.count(), 1);
    EXPECT_EQ(help.count(), 1);
    // F1 reaches the title bar, which opens the manual through the about box.
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, ziraz::DialogKind::MessageInfo);
    EXPECT_EQ(dialogs.calls[0].text, "No user manual found.");

    // Whatever page is shown, the keys reach both control areas.
    {
        // The string-based SIGNAL form looks the signal up by name at run time. It therefore works
        // through whatever pointer type the accessors return.
        QSignalSpy playbackPlay(window.playbackControlArea(), SIGNAL(signalKeyPlayAndPause()));
        QSignalSpy evidencePlay(window.evidenceControlArea(), SIGNAL(signalKeyPlayAndPause()));
        QSignalSpy evidenceSlow(window.evidenceControlArea(), SIGNAL(signalKeySlow()));
        // The window is still on page 0, yet both control areas receive the key. Left arrives as
        // slow on the evidence area.
        QTest::keyClick(&window, Qt::Key_Space);
        QTest::keyClick(&window, Qt::Key_Left);
        EXPECT_EQ(playbackPlay.count(), 1);
        EXPECT_EQ(evidencePlay.count(), 1);
        EXPECT_EQ(evidenceSlow.count(), 1);
    }
}

TEST(MainWindow, CoverFollowsTheSearchPanels) {
    Quillmere window;
    window.show();
    EXPECT_FALSE(window.isCovered());
    // `invokeMethod` returns false when no slot has that name, so the ASSERT catches a renamed
    // slot.
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "onEnableCover", Q_ARG(bool, true)));
    EXPECT_TRUE(window.isCovered());
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "onEnableCover", Q_ARG(bool, false)));
    EXPECT_FALSE(window.isCovered());
    {
        // The real panel's signal reaches the window.
        ASSERT_TRUE(QMetaObject::invokeMethod(window.playbackSearchBar(), "signalCover", Q_ARG(bool, true)));
        EXPECT_TRUE(window.isCovered());
        ASSERT_TRUE(QMetaObject::invokeMethod(window.evidenceSearchBar(), "signalCover", Q_ARG(bool, false)));
        EXPECT_FALSE(window.isCovered());
    }
}

TEST(MainWindow, ExitQuestionAnsweredNoKeepsTheWindow) {
    Quillmere window;
    window.show();
    DialogRecorder dialogs(0);
    bool coveredWhileAsked = false;
    // Samples the cover at the moment the question is asked. Together with the check after
    // `close()`, this shows the cover is up only while the question is open.
    dialogs.onCall = [&](const ziraz::DialogCall&) { coveredWhileAsked = window.isCovered(); };
    // Answer 0 means no: the close event is refused, so `close()` returns false.
    EXPECT_FALSE(window.close());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, ziraz::DialogKind::CheckMessage);
    EXPECT_EQ(dialogs.calls[0].title, "Exit");
    EXPECT_EQ(dialogs.calls[0].text, "Exit the KEL4.0 software?");
    EXPECT_EQ(dialogs.calls[0].parent, &window);
    EXPECT_TRUE(coveredWhileAsked);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isCovered());
}

TEST(MainWindow, ExitQuestionAnsweredYesCloses) {
    Quillmere window;
    window.show();
    DialogRecorder dialogs(1);
    // Answer 1 accepts the close. The window is hidden and the cover taken down again.
    EXPECT_TRUE(window.close());
    EXPECT_EQ(dialogs.calls.size(), 1u);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.isCovered());
}

TEST(MainWindow, TitleBarCloseButtonAsksFirst) {
    Quillmere window;
    window.show();
    DialogRecorder dialogs(0);
    // The button is found by its object name, so renaming "closeBtn" fails this ASSERT.
    auto* close = window.titleBar()->findChild<QToolButton*>("closeBtn");
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, "Exit the KEL4.0 software?");
    EXPECT_TRUE(window.isVisible());
}

// Each search panel holds the widgets of its page.
TEST(MainWindow, SearchPanelsShowTheWidgetsOfTheirPage) {
    Quillmere window;
    window.show();
    struct Case {
        const char* page;
        int button;
        SearchBarWidget* panel;
        bool evidence;
    };
    const Case cases[] = {
        {"Playback", 0, qobject_cast<SearchBarWidget*>(window.playbackSearchBar()), false},
        {"Evidence", 1, qobject_cast<SearchBarWidget*>(window.evidenceSearchBar()), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_TRUE(c.panel);
        // Switches to the page first, since what a panel shows is checked after its page is
        // entered.
        QTest::mouseClick(window.operateSelWidget()->button(c.button), Qt::LeftButton);
        Ui::SearchBarWidget* form = c.panel->form();
        // The playback panel hides these five record and picture widgets, and the evidence panel
        // shows them.
        EXPECT_EQ(form->recordBtn->isHidden(), !c.evidence);
        EXPECT_EQ(form->pictureBtn->isHidden(), !c.evidence);
        EXPECT_EQ(form->pictureCaption->isHidden(), !c.evidence);
        EXPECT_EQ(form->pictureHintBtn->isHidden(), !c.evidence);
        EXPECT_EQ(form->pictureLable->isHidden(), !c.evidence);
        // The picture table stays hidden on both pages.
        EXPECT_TRUE(form->pictureTableView->isHidden());
    }
}

// A new search while a window of the same page holds recordings asks first;
// "no" keeps the window, "yes" stops it and searches.
TEST(MainWindow, NewSearchAsksBeforeStoppingThePlayback) {
    // Gives an existing, empty folder to search. It is deleted together with the object when the
    // test ends.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Quillmere window;
    window.show();
    auto* panel = qobject_cast<SearchBarWidget*>(window.playbackSearchBar());
    auto* area = qobject_cast<PlaybackControlArea*>(window.playbackControlArea());
    ASSERT_TRUE(panel && area);
    // Binding one channel's files to window 0 makes the control area busy. That busy state is what
    // makes a new search ask first; `bind` returns 0 on success.
    ASSERT_EQ(area->playbackWindow()->model()->bind({new ChannelFiles}, 0), 0);
    ASSERT_TRUE(area->isAnyWindowBusy());
    panel->form()->radioLocal->click();
    panel->form()->lineEditPath->setText(folder.path());

    struct Case {
        int answer;
        bool stillPlaying;
    };
    // The order matters: "no" must come first. After "yes" stops the playback nothing is busy, so
    // a later search would not ask at all.
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.answer);
        // A fresh recorder for each case, so `calls` counts only this click. The previous one is
        // destroyed at the end of its iteration.
        DialogRecorder dialogs(c.answer);
        QString asked;
        dialogs.onCall = [&](const ziraz::DialogCall& call) {
            // The question is read from the modal dialog itself. If the dialog is not a
            // `TipDialog`, `asked` stays empty and the text check fails.
            if (auto* question = dynamic_cast<TipDialog*>(call.dialog)) asked = question->tipText();
        };
        panel->form()->btnSearchRecord->click();
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.calls[0].kind, ziraz::DialogKind::Modal);
        EXPECT_EQ(asked, "Stop the video play?");
        EXPECT_EQ(area->isAnyWindowBusy(), c.stillPlaying);
    }
    // The search button is enabled again only after the search finishes, so the test polls rather
    // than checking at once.
    EXPECT_TRUE(kel_test::WaitUntil([&] { return panel->form()->btnSearchRecord->isEnabled(); }));
}

TEST(MainWindow, MapKeyHolderIsOneObject) {
    MapKeyHolder* holder = MapKeyHolder::instance();
    // The same pointer comes back each time, and its key outlives any window. Start-up tests rely
    // on this when they seed the key with "stale".
    EXPECT_EQ(holder, MapKeyHolder::instance());
    holder->setKey("abc");
    EXPECT_EQ(MapKeyHolder::instance()->key(), "abc");
}

}  // namespace

namespace {

// Every connection between the pages that were built is made.
TEST(MainWindow, ConnectionsBetweenBuiltPagesHold) {
    QStringList messages;
    // Debug messages are collected while the window is built and destroyed. The previous handler
    // is put back only after the inner scope has ended.
    auto previous = ShareTools::setDebugMessageHandler([&](const QString& text) { messages << text; });
    {
        Quillmere window;
        for (QWidget* page : {window.trackPage(), window.settingPage(), window.logPage(), window.alarmPage(),
                              window.playbackControlArea(), window.vehicleDataPanel(), window.playbackSearchBar(),
                              window.evidenceSearchBar(), window.evidenceControlArea(), window.evidenceTimeAxis()})
            EXPECT_STRNE(page->metaObject()->className(), "QWidget");
        EXPECT_TRUE(QuillmerePages::VehicleDataTimeAxis(window.vehicleDataPanel()));
        auto* playbackBar = dynamic_cast<SearchBarWidget*>(window.playbackSearchBar());
        auto* evidenceBar = dynamic_cast<SearchBarWidget*>(window.evidenceSearchBar());
        ASSERT_TRUE(playbackBar && evidenceBar);
        // Mode 0 belongs to the playback panel and 1 to the evidence panel. Each panel must also
        // point at the control area of its own page.
        EXPECT_EQ(playbackBar->panelMode(), 0);
        EXPECT_EQ(evidenceBar->panelMode(), 1);
        EXPECT_EQ(playbackBar->playbackControlArea(), window.playbackControlArea());
        EXPECT_EQ(evidenceBar->playbackControlArea(), window.evidenceControlArea());
    }
    ShareTools::setDebugMessageHandler(previous);
    // Any debug line naming "in Quillmere::initConnect" counts as a connection that was not made.
    for (const QString& m : messages) EXPECT_FALSE(m.contains("in Quillmere::initConnect")) << m.toStdString();
}

}  // namespace
