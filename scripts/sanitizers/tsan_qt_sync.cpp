// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every program of a ThreadSanitizer build (scripts/test.sh
// --sanitize thread). Debian's Qt is not built with ThreadSanitizer: the
// ordering its locks, its thread hand-shakes and its event queue give our
// code is invisible to the tool, which then reports every access that only
// these order as a race. This file tells the tool about them, at the calls
// our code (and Qt's other libraries) make into Qt Core: each wrapper calls
// Qt's own function and marks the ordering it gives.
//  - QMutex: a lock acquires what the previous unlock released; a wait on a
//    condition unlocks and locks again.
//  - QThread: what the thread did before it finished is ordered before a
//    wait(), isRunning() or isFinished() that saw it finish.
//  - QSemaphore: an acquire acquires what the releases before it released.
//  - QThreadPool: a task handed to the pool is ordered before it runs.
//  - The event queue: posting an event, emitting a signal and invoking a
//    method release; delivering any event acquires. (This orders every
//    emission before every later delivery, which is more than Qt promises:
//    a race between code before an emission in one thread and code after a
//    later event in another goes unseen.) A queued signal's arguments of
//    our types are copied by their copy constructors after the emission
//    began: each copy releases again once it is made.
//  - QImage: the holders of one image count it with atomics; a holder that
//    lets go (destroyed or assigned another image) releases the image's
//    data and acquires what the holders before it released, so that the
//    last one frees it after what all of them did.
// And it shows the tool the bytes Qt Core reads for us: tsan.supp leaves
// out Qt Core's own calls into the C library (called_from_lib), its copying
// included, so the calls of ours that hand Qt Core bytes to copy
// (QByteArray's and QString's constructions from bytes, QIODevice::write)
// read them here, where a write of ours racing with them is seen.
// Calls inside Qt Core itself are bound there and not seen here; races that
// remain between Qt's internals are listed in tsan.supp.
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QImage>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace {

// Qt Core's definition of a symbol that this file interposes.
template <typename F>
F Real(const char* name) {
    void* p = dlvsym(RTLD_NEXT, name, "Qt_5");
    if (!p) p = dlsym(RTLD_NEXT, name);
    if (!p) {
        std::fprintf(stderr, "tsan_qt_sync: %s not found\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(p);
}

// The event queue's one synchronisation object, and the thread pool's.
char g_events;
char g_pool;

bool OnEventDelivered(void**) {
    __tsan_acquire(&g_events);
    return false;   // the event goes on as usual
}

struct Registration {
    Registration() { QInternal::registerCallback(QInternal::EventNotifyCallback, &OnEventDelivered); }
} g_registration;

}  // namespace

// ---- QMutex --------------------------------------------------------------------

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT {
    static const auto real = Real<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
    real(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT {
    static const auto real = Real<bool (*)(QMutex*, int)>("_ZN6QMutex7tryLockEi");
    const bool locked = real(this, timeout);
    if (locked) __tsan_acquire(this);
    return locked;
}

void QMutex::unlock() noexcept {
    static const auto real = Real<void (*)(QMutex*)>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    real(this);
}

bool QWaitCondition::wait(QMutex* mutex, QDeadlineTimer deadline) {
    static const auto real =
        Real<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    __tsan_release(mutex);
    const bool woken = real(this, mutex, deadline);
    __tsan_acquire(mutex);
    return woken;
}

bool QWaitCondition::wait(QMutex* mutex, unsigned long time) {
    static const auto real =
        Real<bool (*)(QWaitCondition*, QMutex*, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    __tsan_release(mutex);
    const bool woken = real(this, mutex, time);
    __tsan_acquire(mutex);
    return woken;
}

// ---- QSemaphore and QThreadPool ------------------------------------------------------

void QSemaphore::acquire(int n) {
    static const auto real = Real<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7acquireEi");
    real(this, n);
    __tsan_acquire(this);
}

bool QSemaphore::tryAcquire(int n) {
    static const auto real = Real<bool (*)(QSemaphore*, int)>("_ZN10QSemaphore10tryAcquireEi");
    const bool got = real(this, n);
    if (got) __tsan_acquire(this);
    return got;
}

bool QSemaphore::tryAcquire(int n, int timeout) {
    static const auto real = Real<bool (*)(QSemaphore*, int, int)>("_ZN10QSemaphore10tryAcquireEii");
    const bool got = real(this, n, timeout);
    if (got) __tsan_acquire(this);
    return got;
}

void QSemaphore::release(int n) {
    static const auto real = Real<void (*)(QSemaphore*, int)>("_ZN10QSemaphore7releaseEi");
    __tsan_release(this);
    real(this, n);
}

void QThreadPool::start(std::function<void()> functionToRun, int priority) {
    static const auto real =
        Real<void (*)(QThreadPool*, std::function<void()>, int)>("_ZN11QThreadPool5startESt8functionIFvvEEi");
    std::function<void()> task = [f = std::move(functionToRun)]() {
        __tsan_acquire(&g_pool);
        f();
    };
    __tsan_release(&g_pool);   // after the task was made: it is the pool's now
    real(this, std::move(task), priority);
}

// ---- QThread -------------------------------------------------------------------

void QThread::start(QThread::Priority priority) {
    static const auto real = Real<void (*)(QThread*, QThread::Priority)>("_ZN7QThread5startENS_8PriorityE");
    // QThread::finished comes on the finishing thread, before wait() can
    // see the thread finished. The mark is connected anew at every start so
    // that it is the last receiver: Qt reads the thread object while it
    // hands the signal to the receivers connected before it (a queued
    // connection made by name looks its argument types up in the object's
    // meta-object), and those reads must come before the release too.
    static std::mutex lock;
    static std::map<QThread*, QMetaObject::Connection> marks;
    {
        std::lock_guard<std::mutex> hold(lock);
        QMetaObject::Connection& mark = marks[this];
        QObject::disconnect(mark);   // harmless when stale or never made
        mark = QObject::connect(this, &QThread::finished, [thread = this]() { __tsan_release(thread); });
    }
    real(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline) {
    static const auto real = Real<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool finished = real(this, deadline);
    if (finished) __tsan_acquire(this);
    return finished;
}

bool QThread::wait(unsigned long time) {
    static const auto real = Real<bool (*)(QThread*, unsigned long)>("_ZN7QThread4waitEm");
    const bool finished = real(this, time);
    if (finished) __tsan_acquire(this);
    return finished;
}

// ---- the event queue -------------------------------------------------------------

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority) {
    static const auto real = Real<void (*)(QObject*, QEvent*, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(&g_events);
    real(receiver, event, priority);
}

void QMetaObject::activate(QObject* sender, const QMetaObject* m, int localSignalIndex, void** argv) {
    static const auto real =
        Real<void (*)(QObject*, const QMetaObject*, int, void**)>("_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    __tsan_release(&g_events);
    real(sender, m, localSignalIndex, argv);
}

void QMetaObject::activate(QObject* sender, int signalOffset, int localSignalIndex, void** argv) {
    static const auto real = Real<void (*)(QObject*, int, int, void**)>("_ZN11QMetaObject8activateEP7QObjectiiPPv");
    __tsan_release(&g_events);
    real(sender, signalOffset, localSignalIndex, argv);
}

namespace {

// A functor handed to invokeMethod, as Qt gets it: Qt Core counts the
// references to it with atomics the tool does not see, and whichever thread
// drops the last one deletes it, maybe the caller's, after the call ran on
// the receiver's thread. The call releases what it did; the deletion
// acquires it.
class OrderedSlot : public QtPrivate::QSlotObjectBase {
public:
    explicit OrderedSlot(QtPrivate::QSlotObjectBase* inner) : QSlotObjectBase(&Impl), m_inner(inner) {}

private:
    static void Impl(int which, QSlotObjectBase* self, QObject* receiver, void** args, bool* ret) {
        auto* me = static_cast<OrderedSlot*>(self);
        switch (which) {
        case Call:
            me->m_inner->call(receiver, args);
            __tsan_release(me);
            break;
        case Destroy:
            __tsan_acquire(me);
            me->m_inner->destroyIfLastRef();
            delete me;
            break;
        case Compare:
            if (ret) *ret = me->m_inner->compare(args);
            break;
        default:
            break;
        }
    }

    QtPrivate::QSlotObjectBase* m_inner;
};

}  // namespace

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* ret) {
    static const auto real = Real<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    // Made before the release: the receiver's thread reads it.
    QtPrivate::QSlotObjectBase* ordered = slot ? new OrderedSlot(slot) : slot;
    __tsan_release(&g_events);
    return real(object, ordered, type, ret);
}

bool QMetaObject::invokeMethod(QObject* obj, const char* member, Qt::ConnectionType type, QGenericReturnArgument ret,
                               QGenericArgument val0, QGenericArgument val1, QGenericArgument val2,
                               QGenericArgument val3, QGenericArgument val4, QGenericArgument val5,
                               QGenericArgument val6, QGenericArgument val7, QGenericArgument val8,
                               QGenericArgument val9) {
    using Invoke = bool (*)(QObject*, const char*, Qt::ConnectionType, QGenericReturnArgument, QGenericArgument,
                            QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
                            QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument);
    static const auto real = Real<Invoke>(
        "_ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS7_"
        "S7_S7_S7_S7_S7_S7_S7_S7_");
    __tsan_release(&g_events);
    return real(obj, member, type, ret, val0, val1, val2, val3, val4, val5, val6, val7, val8, val9);
}

// A thread seen not running (or finished) has finished: what it did is
// ordered before what follows the look.
bool QThread::isRunning() const {
    static const auto real = Real<bool (*)(const QThread*)>("_ZNK7QThread9isRunningEv");
    const bool running = real(this);
    if (!running) __tsan_acquire(const_cast<QThread*>(this));
    return running;
}

bool QThread::isFinished() const {
    static const auto real = Real<bool (*)(const QThread*)>("_ZNK7QThread10isFinishedEv");
    const bool done = real(this);
    if (done) __tsan_acquire(const_cast<QThread*>(this));
    return done;
}

// ---- bytes Qt Core copies for us ------------------------------------------------

// The tool's own call for a read of a range (its header declares only the
// annotations).
extern "C" void __tsan_read_range(void* addr, unsigned long size);

namespace {

void ReadBytes(const char* data, int size) {
    if (data && size > 0) __tsan_read_range(const_cast<char*>(data), static_cast<unsigned long>(size));
}

}  // namespace

// Defined under the mangled names of the calls they stand for (a definition
// of a constructor would construct the object a second time).
void OrderedByteArrayFromBytes(QByteArray* self, const char* data, int size) __asm__("_ZN10QByteArrayC1EPKci");
void OrderedByteArrayFromBytes(QByteArray* self, const char* data, int size) {
    static const auto real = Real<void (*)(QByteArray*, const char*, int)>("_ZN10QByteArrayC1EPKci");
    ReadBytes(data, size < 0 && data ? static_cast<int>(std::strlen(data)) : size);
    real(self, data, size);
}

QByteArray& QByteArray::append(const char* data, int size) {
    static const auto real = Real<QByteArray& (*)(QByteArray*, const char*, int)>("_ZN10QByteArray6appendEPKci");
    ReadBytes(data, size < 0 && data ? static_cast<int>(std::strlen(data)) : size);
    return real(this, data, size);
}

QString QString::fromUtf8_helper(const char* data, int size) {
    static const auto real = Real<QString (*)(const char*, int)>("_ZN7QString15fromUtf8_helperEPKci");
    ReadBytes(data, size);
    return real(data, size);
}

QString::Data* QString::fromLatin1_helper(const char* data, int size) {
    static const auto real = Real<QString::Data* (*)(const char*, int)>("_ZN7QString17fromLatin1_helperEPKci");
    ReadBytes(data, size < 0 && data ? static_cast<int>(std::strlen(data)) : size);
    return real(data, size);
}

QString QString::fromLocal8Bit_helper(const char* data, int size) {
    static const auto real = Real<QString (*)(const char*, int)>("_ZN7QString20fromLocal8Bit_helperEPKci");
    ReadBytes(data, size);
    return real(data, size);
}

qint64 QIODevice::write(const char* data, qint64 size) {
    static const auto real = Real<qint64 (*)(QIODevice*, const char*, qint64)>("_ZN9QIODevice5writeEPKcx");
    if (data && size > 0) __tsan_read_range(const_cast<char*>(data), static_cast<unsigned long>(size));
    return real(this, data, size);
}

// ---- signal arguments of our types ------------------------------------------------

namespace {

// Qt keeps one plain function per type that copies a value into place; it
// takes no context, so each registered one is called through a function of
// its own here, one of a fixed set.
constexpr size_t kConstructors = 2048;
std::array<std::atomic<QMetaType::Constructor>, kConstructors> g_constructors;

template <size_t N>
void* OrderedConstruct(void* where, const void* copy) {
    void* made = g_constructors[N].load(std::memory_order_acquire)(where, copy);
    // A queued signal's argument is copied into its event after the
    // emission released: the copy is ordered before the delivery too.
    if (copy) __tsan_release(&g_events);
    return made;
}

template <size_t... N>
constexpr std::array<QMetaType::Constructor, sizeof...(N)> OrderedConstructors(std::index_sequence<N...>) {
    return {&OrderedConstruct<N>...};
}
constexpr std::array<QMetaType::Constructor, kConstructors> kOrderedConstructors =
    OrderedConstructors(std::make_index_sequence<kConstructors>());

// The function that stands for `constructor` (itself, once all are taken).
QMetaType::Constructor Ordered(QMetaType::Constructor constructor) {
    static std::mutex lock;
    static std::map<QMetaType::Constructor, size_t> taken;
    if (!constructor) return constructor;
    std::lock_guard<std::mutex> hold(lock);
    const auto found = taken.find(constructor);
    if (found != taken.end()) return kOrderedConstructors[found->second];
    const size_t n = taken.size();
    if (n == kConstructors) {
        static bool told = false;
        if (!told) std::fprintf(stderr, "tsan_qt_sync: more than %zu types; their copies are not ordered\n", n);
        told = true;
        return constructor;
    }
    g_constructors[n].store(constructor, std::memory_order_release);
    taken.emplace(constructor, n);
    return kOrderedConstructors[n];
}

}  // namespace

int QMetaType::registerNormalizedType(const ::QByteArray& name, Destructor destructor, Constructor constructor, int size,
                                      TypeFlags flags, const QMetaObject* metaObject) {
    using Register = int (*)(const ::QByteArray&, Destructor, Constructor, int, TypeFlags, const QMetaObject*);
    static const auto real = Real<Register>(
        "_ZN9QMetaType22registerNormalizedTypeERK10QByteArrayPFvPvEPFS3_S3_PKvEi6QFlagsINS_8TypeFlagEEPK11QMetaObject");
    return real(name, destructor, Ordered(constructor), size, flags, metaObject);
}

// ---- QImage ---------------------------------------------------------------------

namespace {

// A holder lets go of `data`: what it did is released to the holder that
// frees the data, which acquires what all released before it.
void LetGo(const void* data) {
    if (!data) return;
    __tsan_release(const_cast<void*>(data));
    __tsan_acquire(const_cast<void*>(data));
}

}  // namespace

void OrderedImageDestructor(QImage* self) __asm__("_ZN6QImageD1Ev");
void OrderedImageDestructor(QImage* self) {
    static const auto real = Real<void (*)(QImage*)>("_ZN6QImageD1Ev");
    LetGo(self->data_ptr());
    real(self);
}

QImage& QImage::operator=(const QImage& other) {
    static const auto real = Real<QImage& (*)(QImage*, const QImage&)>("_ZN6QImageaSERKS_");
    if (data_ptr() != const_cast<QImage&>(other).data_ptr()) LetGo(data_ptr());
    return real(this, other);
}
