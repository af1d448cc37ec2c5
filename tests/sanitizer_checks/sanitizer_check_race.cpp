// SPDX-License-Identifier: GPL-3.0-or-later
// Deliberate data races in our own code, for checking the thread
// sanitizer's suppressions: each must be reported.
//  1. A plain counter written by a QThread's run() (below Qt's thread start)
//     and by main().
//  2. A plain counter written by a slot that the event loop runs (below Qt's
//     and GLib's event dispatching) and by a std::thread.
//  3. A plain counter written by a functor that QMetaObject::invokeMethod
//     runs directly on a std::thread, and by main().
//  4. An object deleted by main() while a std::thread had asked it for its
//     class (qobject_cast reads its meta-object), with nothing ordering the
//     two.
// Exits 0 itself; the sanitizer's exit code tells that it reported.
#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

int g_runCounter = 0;    // raced on purpose: no lock, no atomic
int g_slotCounter = 0;   // raced on purpose
int g_invokeCounter = 0;   // raced on purpose

// Deleted while another thread casts it, on purpose.
class Watched : public QObject {
    Q_OBJECT
};

class RacyThread : public QThread {
protected:
    void run() override {
        for (int i = 0; i < 1000; ++i) ++g_runCounter;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    RacyThread thread;
    thread.start();
    for (int i = 0; i < 1000; ++i) ++g_runCounter;
    thread.wait();

    QObject target;
    std::thread invoker([&target] {
        QMetaObject::invokeMethod(
            &target, [] { for (int i = 0; i < 1000; ++i) ++g_invokeCounter; }, Qt::DirectConnection);
    });
    for (int i = 0; i < 1000; ++i) ++g_invokeCounter;
    invoker.join();

    // A relaxed flag tells main() that the cast is done (so the object is
    // not freed under it) without ordering the two for the tool.
    auto* watched = new Watched;
    std::atomic<bool> castDone{false};
    int casts = 0;
    std::thread caster([&] {
        if (qobject_cast<Watched*>(static_cast<QObject*>(watched))) ++casts;
        castDone.store(true, std::memory_order_relaxed);
    });
    while (!castDone.load(std::memory_order_relaxed)) std::this_thread::yield();
    delete watched;
    caster.join();

    std::atomic<bool> slotRan{false};
    std::thread other([] {
        for (int i = 0; i < 1000; ++i) ++g_slotCounter;
    });
    QTimer::singleShot(0, &app, [&] {
        for (int i = 0; i < 1000; ++i) ++g_slotCounter;
        slotRan = true;
        app.quit();
    });
    app.exec();
    other.join();

    std::printf("sanitizer_check_race: counters %d %d %d, casts %d, slot ran %d\n", g_runCounter, g_slotCounter,
                g_invokeCounter, casts, slotRan.load() ? 1 : 0);
    return 0;
}

#include "sanitizer_check_race.moc"
