// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared helpers of the test programs.
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

class QTranslator;

namespace kel_test {

// The program folder of the running test (a fresh temporary folder per test,
// also published in the environment variable KEL_HOME).
QString ProgramFolder();

// Pins the local time zone for the lifetime of the object (TZ + tzset) and
// restores the previous value afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
private:
    bool m_had = false;
    std::string m_old;
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
private:
    std::string m_name;
    bool m_had = false;
    std::string m_old;
};

// Recorder seconds of a civil time. The recorders' clock knows no time zone;
// the days come from the stream format's own calendar
// (recstream::DaysFromCivil), so a month or a day out of range runs on into
// the next ones as it does there.
uint32_t Civil(int year, int month, int day, int hour, int minute, int second);
// The same in milliseconds.
int64_t CivilMs(int year, int month, int day, int hour, int minute, int second, int millisecond = 0);

// Writes a whole file (creating parent folders); returns false on failure.
bool WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

// Handles the events of the calling thread until `done` holds; false when it
// still does not after `seconds` (a hang guard: longer in sanitized builds),
// which it also reports with the load of the machine (LoadNote).
bool WaitUntil(const std::function<bool()>& done, int seconds = 60);
// A hang guard of `ms` milliseconds for waits WaitUntil does not make (a
// program started by a test, waited for to end): as long, or six times as
// long in a sanitized build.
int HangGuardMs(int ms);

// How busy the machine is and how long the running test has run, for a
// failure message of a test that a busy machine could starve (players,
// downloads, windows): "load average 12.30 10.10 8.00, 4.2 s into the
// test". The shared test main prints it with every failure.
std::string LoadNote();
// The running test began now (called by the shared test main).
void MarkTestStart();

// Folder of the source tree and of the build tree (from the test environment).
QString SourceDir();
QString BinaryDir();

// Installs the program's built translation catalogue of a language ("en" or
// "zh", from the build tree's bin/translations) for the lifetime of the
// object. Tests that use it depend on the target kel_translations.
class ScopedCatalogue {
public:
    explicit ScopedCatalogue(const QString& language);
    ~ScopedCatalogue();
    bool loaded() const { return m_installed; }
    ScopedCatalogue(const ScopedCatalogue&) = delete;
    ScopedCatalogue& operator=(const ScopedCatalogue&) = delete;
private:
    QTranslator* m_translator = nullptr;
    bool m_installed = false;
};

}  // namespace kel_test
