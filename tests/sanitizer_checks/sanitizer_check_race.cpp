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
//  5. Bytes written by a std::thread while main() makes a QByteArray of
//     them (Qt Core copies them).
//  6. A value written by a std::thread while main() emits it with a queued
//     signal (Qt copies the argument into the event with our copy
//     constructor).
//  7. An image's bits read by a std::thread (through constBits()) while
//     main() destroys the image, which frees them.
// Exits 0 itself; the sanitizer's exit code tells that it reported.
#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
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

char g_bytes[256];   // raced on purpose

// Copied into a queued signal's event, read by its copy constructor.
struct Payload {
    int value = 0;
    Payload() = default;
    Payload(const Payload& other) : value(other.value) {}
    Payload& operator=(const Payload& other) = default;
};
Payload g_payload;   // raced on purpose

class Emitter : public QObject {
    Q_OBJECT
signals:
    void sent(const Payload& payload);
};

// Reads an image's bits it does not hold, on purpose.
int ReadPixels(const uchar* bits, int size) {
    int sum = 0;
    for (int i = 0; i < size; ++i) sum += bits[i];
    return sum;
}

class RacyThread : public QThread {
protected:
    void run() override {
        for (int i = 0; i < 1000; ++i) ++g_runCounter;
    }
};

}  // namespace

Q_DECLARE_METATYPE(Payload)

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

    std::thread byteWriter([] {
        for (char& c : g_bytes) c = 'x';
    });
    const QByteArray copied(g_bytes, int(sizeof g_bytes));
    byteWriter.join();

    qRegisterMetaType<Payload>();
    Emitter emitter;
    int received = 0;
    QObject::connect(&emitter, &Emitter::sent, &app, [&received](const Payload& p) { received += p.value >= 0 ? 1 : 0; },
                     Qt::QueuedConnection);
    std::thread payloadWriter([] { g_payload.value = 7; });
    emit emitter.sent(g_payload);
    payloadWriter.join();

    // As with the cast: the reader is done before the image goes, but the
    // tool is not told so.
    std::atomic<int> pixels{0};
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(0);
        const uchar* bits = image.constBits();
        std::atomic<bool> readDone{false};
        std::thread reader([&] {
            pixels = ReadPixels(bits, 16 * 16 * 4);
            readDone.store(true, std::memory_order_relaxed);
        });
        while (!readDone.load(std::memory_order_relaxed)) std::this_thread::yield();
        reader.detach();   // ends on its own; joining would order it
    }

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

    std::printf("sanitizer_check_race: counters %d %d %d, casts %d, slot ran %d, bytes %d, payloads %d, pixels %d\n",
                g_runCounter, g_slotCounter, g_invokeCounter, casts, slotRan.load() ? 1 : 0, int(copied.size()),
                received, pixels.load());
    return 0;
}

#include "sanitizer_check_race.moc"
