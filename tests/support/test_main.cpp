// SPDX-License-Identifier: GPL-3.0-or-later
// Test main shared by every test program: a Qt application object, a fixed
// default time zone, an empty drive table, and a fresh temporary program
// folder for each test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#ifdef KEL_TEST_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif

namespace kel_test {
void NewProgramFolder();
void DropProgramFolder();
void EmptyDriveTable();
void MarkTestStart();
std::string LoadNote();
}

namespace {
class ProgramFolderListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        kel_test::MarkTestStart();
        kel_test::NewProgramFolder();
        kel_test::EmptyDriveTable();
    }
    void OnTestEnd(const testing::TestInfo&) override { kel_test::DropProgramFolder(); }
};

// Every failure also tells how busy the machine was and how long the test
// had run: a test starved on a loaded machine shows it in its own output.
// The test's name is kept as it starts: a failure is reported with the test
// framework's lock held, so it cannot be asked for the running test then.
class LoadListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& info) override {
        m_test = std::string(info.test_suite_name()) + "." + info.name();
    }
    void OnTestEnd(const testing::TestInfo&) override { m_test = "?"; }
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (!result.failed()) return;
        std::printf("[   LOAD   ] %s (%s:%d): %s\n", m_test.c_str(), result.file_name() ? result.file_name() : "?",
                    result.line_number(), kel_test::LoadNote().c_str());
        std::fflush(stdout);
    }

    std::string m_test = "?";
};
}  // namespace

int main(int argc, char** argv) {
    // Tests that depend on local time pin their own zone; the rest run in UTC
    // so that results do not depend on the machine.
    setenv("TZ", "UTC", 1);
    tzset();
#ifdef KEL_TEST_GUI
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ProgramFolderListener);
    testing::UnitTest::GetInstance()->listeners().Append(new LoadListener);
    return RUN_ALL_TESTS();
}
