// SPDX-License-Identifier: GPL-3.0-or-later
#include "kel_test/test_support.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "recstream/recstream.h"
#include "wincompat/drives.h"

namespace kel_test {

namespace {
// A function-local static holds the one current program folder of the process; resetting it lets
// QTemporaryDir remove the folder.
std::unique_ptr<QTemporaryDir>& CurrentHome() {
    static std::unique_ptr<QTemporaryDir> home;
    return home;
}
}  // namespace

void NewProgramFolder();
void DropProgramFolder();
void EmptyDriveTable();

void NewProgramFolder() {
    auto& home = CurrentHome();
    // Replacing the pointer deletes the previous folder first; QTemporaryDir fills in the XXXXXX
    // part to make the name unique.
    home.reset(new QTemporaryDir(QDir::tempPath() + "/kel-test-XXXXXX"));
    setenv("KEL_HOME", home->path().toLocal8Bit().constData(), 1);
}

void DropProgramFolder() {
    CurrentHome().reset();
    unsetenv("KEL_HOME");
}

// Nor do tests depend on the machine's mounts: each starts with no disk; one
// that lists disks names its own drive table, and one that means this
// machine's sets KEL_DRIVES empty.
void EmptyDriveTable() {
    setenv("KEL_DRIVES", "/dev/null", 1);
    // Reloaded at once, so a table named by the previous test does not stay in effect.
    wincompat::ReloadDriveTable();
}

QString ProgramFolder() {
    auto& home = CurrentHome();
    // Made on demand when a caller asks before the listener has made one, for example outside a
    // running test.
    if (!home) NewProgramFolder();
    return home->path();
}

ScopedTimeZone::ScopedTimeZone(const char* tz) {
    const char* old = getenv("TZ");
    // An unset TZ is told apart from one set to any value, so the destructor restores exactly the
    // earlier state.
    if (old) { m_had = true; m_old = old; }
    setenv("TZ", tz, 1);
    // tzset makes the C library's local-time functions take up the new zone at once.
    tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (m_had) setenv("TZ", m_old.c_str(), 1); else unsetenv("TZ");
    tzset();
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    const char* old = getenv(name);
    if (old) { m_had = true; m_old = old; }
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (m_had) setenv(m_name.c_str(), m_old.c_str(), 1); else unsetenv(m_name.c_str());
}

int64_t CivilMs(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    // Days times 86400 plus the time of day; for example, 01:02:03 adds 3600 + 120 + 3 = 3723
    // seconds.
    const int64_t seconds = recstream::DaysFromCivil(year, month, day) * 86400 + int64_t(hour) * 3600 +
                            int64_t(minute) * 60 + second;
    return seconds * 1000 + millisecond;
}

uint32_t Civil(int year, int month, int day, int hour, int minute, int second) {
    // Dividing by 1000 drops the milliseconds, and the cast keeps the low 32 bits of the second
    // count.
    return static_cast<uint32_t>(CivilMs(year, month, day, hour, minute, second) / 1000);
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    // The parent folders are made first; when that fails, the open below fails and false is
    // returned.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // A short write also counts as a failure.
    return f.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Empty when the variable is not set.
QString SourceDir() { return QString::fromLocal8Bit(qgetenv("KEL_SOURCE_DIR")); }
QString BinaryDir() { return QString::fromLocal8Bit(qgetenv("KEL_BINARY_DIR")); }

ScopedCatalogue::ScopedCatalogue(const QString& language) : m_translator(new QTranslator) {
    // loaded() is true only when both the catalogue file was found under bin/translations and the
    // translator was installed.
    m_installed = m_translator->load("Quillmere_" + language, BinaryDir() + "/bin/translations") &&
                  QCoreApplication::installTranslator(m_translator);
}

ScopedCatalogue::~ScopedCatalogue() {
    // Only an installed translator is removed, but it is deleted in either case.
    if (m_installed) QCoreApplication::removeTranslator(m_translator);
    delete m_translator;
}

namespace {
// How many times slower than a plain build the test programs run: 6 when
// sanitized (KEL_TEST_SLOWDOWN, set by kel_add_test as it sets ctest's time
// limits), else 1. A wait's limit only ends a test that would otherwise
// hang; what the test waits for may take any time on a busy machine.
int Slowdown() {
    bool ok = false;
    const int factor = qEnvironmentVariableIntValue("KEL_TEST_SLOWDOWN", &ok);
    // An unset or non-numeric value, or one of 1 or less, gives 1; a value of 6 gives 6.
    return ok && factor > 1 ? factor : 1;
}
}  // namespace

int HangGuardMs(int ms) { return ms * Slowdown(); }

bool WaitUntil(const std::function<bool()>& done, int seconds) {
    // With the default of 60 seconds and a slowdown of 6, the limit is 360000 ms.
    const qint64 limitMs = qint64(seconds) * 1000 * Slowdown();
    QElapsedTimer timer;
    timer.start();
    // done is checked before any event is handled, so a condition that already holds returns true
    // at once.
    while (!done()) {
        if (timer.elapsed() > limitMs) {
            std::fprintf(stderr, "WaitUntil: still not so after %.1f s; %s\n", timer.elapsed() / 1000.0,
                         LoadNote().c_str());
            return false;
        }
        // Pending events are handled for at most 10 ms between checks of done; the loop does not
        // sleep, it polls.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

namespace {
QElapsedTimer& TestClock() {
    static QElapsedTimer clock;
    return clock;
}
}  // namespace

void MarkTestStart() { TestClock().start(); }

std::string LoadNote() {
    double load[3] = {-1, -1, -1};
    const int n = ::getloadavg(load, 3);
    char text[160];
    // -1 when MarkTestStart has not run, since the clock is valid only once started.
    const double seconds = TestClock().isValid() ? TestClock().elapsed() / 1000.0 : -1;
    // getloadavg returns how many averages it filled, or -1 on failure; anything short of three
    // gives the "unknown" form.
    if (n == 3)
        std::snprintf(text, sizeof text, "load average %.2f %.2f %.2f, %.1f s into the test", load[0], load[1],
                      load[2], seconds);
    else
        std::snprintf(text, sizeof text, "load average unknown, %.1f s into the test", seconds);
    return text;
}

}  // namespace kel_test
