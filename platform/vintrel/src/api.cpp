// SPDX-License-Identifier: GPL-3.0-or-later
// The exported calls: port table lookup and argument checks; and the tests'
// slot, filled as the library loads.
#include <QWidget>
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio_sink.h"
#include "clock.h"
#include "files.h"
#include "port.h"
#include "test_seam.h"
#include "vintrel/vintrel.h"
#include "wincompat/drives.h"

// The tests' slot: defined by a test program that links the seam library,
// absent (null) everywhere else. Weak, so that the library needs no program
// to have it; of default visibility, so that the reference goes to the
// program's object and is not tied to nothing when the library is linked.
extern "C" __attribute__((weak, visibility("default"))) VintrelTestSeam vintrel_test_seam;

namespace vintrel {
namespace {
// Every exported call looks a port number up in a fixed table of shared Port objects and, when
// there is none, returns 0 (or a zero value) without recording an error; otherwise it forwards to
// the Port, which keeps its own last error. A lookup hands out a copy of the shared pointer, so a
// port freed by another thread stays alive until the call that holds it returns. The table also
// tracks which single port owns the sound output. The clip calls need no port: they map paths
// through the drive table, turn recorder times into milliseconds and hand both to the container
// code. The tests' seam is filled as the library loads.
std::mutex g_tableMutex;
// A null slot is a free port number; a slot is filled by Ostrum_GetPort and emptied by
// Ostrum_FreePort, both under g_tableMutex.
std::shared_ptr<Port> g_ports[OSTRUM_MAX_PORTS];
// Port that currently plays sound, or -1 for none; read and written only under g_tableMutex.
int g_soundPort = -1;
}  // namespace

// An out-of-range number returns null before the lock is taken; the slot is copied under the lock
// so the caller owns a reference.
std::shared_ptr<Port> FindPort(int port) {
    if (port < 0 || port >= OSTRUM_MAX_PORTS) return nullptr;
    std::lock_guard<std::mutex> lk(g_tableMutex);
    return g_ports[port];
}

namespace {

// The tests' seam (test_seam.h), behind the slot only.
size_t KeptPictureBytes(int port) {
    std::shared_ptr<Port> p = FindPort(port);
    return p ? p->KeptPictureBytes() : 0;
}

void SetDecodeCost(int port, int64_t ms, int64_t keyMs) {
    if (std::shared_ptr<Port> p = FindPort(port)) p->SetDecodeCost(ms, keyMs);
}

void HoldDecoder(int port, bool hold) {
    if (std::shared_ptr<Port> p = FindPort(port)) p->HoldDecoder(hold);
}

void HoldShowing(int port, bool hold) {
    if (std::shared_ptr<Port> p = FindPort(port)) p->HoldShowing(hold);
}

bool WaitsUntilTold(int port) {
    std::shared_ptr<Port> p = FindPort(port);
    return p && p->WaitsUntilTold();
}

// Moves the manual clock on and returns once every port has shown or dropped
// what became due and waits again.
void AdvanceManualClock(int64_t ms) {
    // The clock is read once after moving it, so every port settles against the same time.
    MoveManualClock(ms);
    const int64_t now = NowMs();
    // Ports are copied out under the lock and settled after it is released, so Settle never runs
    // while the table mutex is held.
    std::vector<std::shared_ptr<Port>> ports;
    {
        std::lock_guard<std::mutex> lk(g_tableMutex);
        for (const auto& p : g_ports)
            if (p) ports.push_back(p);
    }
    for (const auto& p : ports) p->Settle(now);
}

// Fills the tests' slot as the library loads, when the program has one. The
// slot is zeroed data of the program, there before any code runs, so the
// order in which the program and the library start does not matter.
bool FillTestSeam() {
    // A weak symbol the program does not define has a null address, so this detects whether the
    // program has a slot at all.
    VintrelTestSeam* slot = &vintrel_test_seam;
    if (!slot) return false;
    slot->useManualClock = StartManualClock;
    slot->advanceManualClock = AdvanceManualClock;
    slot->useRealClock = StopManualClock;
    slot->keptPictureBytes = KeptPictureBytes;
    slot->setDecodeCost = SetDecodeCost;
    slot->holdDecoder = HoldDecoder;
    slot->waitsUntilTold = WaitsUntilTold;
    slot->holdShowing = HoldShowing;
    slot->size = sizeof *slot;
    return true;
}

// A namespace-scope initializer, so the slot is filled during the library's static initialization;
// nothing reads the flag itself.
[[maybe_unused]] const bool g_testSeamFilled = FillTestSeam();

}  // namespace

}  // namespace vintrel

using vintrel::FindPort;
using vintrel::Port;

// Declares `p` in the calling function's scope and returns `fail` for an unknown port; no error
// can be kept then, and Ostrum_GetLastError answers OSTRUM_ERR_PORT for such a number.
#define WITH_PORT(port, fail)              \
    std::shared_ptr<Port> p = FindPort(port); \
    if (!p) return fail

extern "C" {

// A null out pointer fails without touching the table.
OSTRUM_BOOL Ostrum_GetPort(int* port) {
    if (!port) return 0;
    std::lock_guard<std::mutex> lk(vintrel::g_tableMutex);
    // The scan runs from 0 under the mutex, so the lowest free number is taken and two callers
    // never receive the same one; with all 512 in use, *port becomes -1 and the call fails.
    for (int i = 0; i < OSTRUM_MAX_PORTS; ++i) {
        if (!vintrel::g_ports[i]) {
            vintrel::g_ports[i] = std::make_shared<Port>(i);
            *port = i;
            return 1;
        }
    }
    *port = -1;
    return 0;
}

OSTRUM_BOOL Ostrum_FreePort(int port) {
    std::shared_ptr<Port> p;
    {
        std::lock_guard<std::mutex> lk(vintrel::g_tableMutex);
        if (port < 0 || port >= OSTRUM_MAX_PORTS || !vintrel::g_ports[port]) return 0;
        // Moving the pointer out empties the slot under the lock, so the number is free again at
        // once; the sound owner is cleared in the same step.
        p = std::move(vintrel::g_ports[port]);
        if (vintrel::g_soundPort == port) vintrel::g_soundPort = -1;
    }
    // Shutdown runs outside the table lock, on the last table reference; threads still holding a
    // copy keep the object alive until they return.
    p->Shutdown();
    return 1;
}

// Only checks that the port exists; the kind and limit are ignored.
OSTRUM_BOOL Ostrum_SetMemoryLimit(int port, uint32_t, uint32_t) {
    WITH_PORT(port, 0);
    return 1;
}

uint32_t Ostrum_GetLastError(int port) {
    std::shared_ptr<Port> p = FindPort(port);
    return p ? p->LastError() : static_cast<uint32_t>(OSTRUM_ERR_PORT);
}

OSTRUM_BOOL Ostrum_SetStreamOpenMode(int port, uint32_t mode) { WITH_PORT(port, 0); return p->SetStreamOpenMode(mode); }
OSTRUM_BOOL Ostrum_OpenStream(int port, const void* header, uint32_t headerSize, uint32_t bufferSize) {
    WITH_PORT(port, 0);
    return p->OpenStream(header, headerSize, bufferSize);
}
OSTRUM_BOOL Ostrum_InputData(int port, const void* data, uint32_t size) { WITH_PORT(port, 0); return p->InputData(data, size); }
OSTRUM_BOOL Ostrum_ResetSourceBuffer(int port) { WITH_PORT(port, 0); return p->ResetBuffer(OSTRUM_BUF_SOURCE); }
OSTRUM_BOOL Ostrum_ResetBuffer(int port, uint32_t kind) { WITH_PORT(port, 0); return p->ResetBuffer(kind); }
uint32_t Ostrum_GetSourceBufferRemain(int port) { WITH_PORT(port, 0); return p->SourceRemain(); }
uint32_t Ostrum_GetBufferValue(int port, uint32_t kind) { WITH_PORT(port, 0); return p->BufferValue(kind); }
OSTRUM_BOOL Ostrum_Stop(int port) { WITH_PORT(port, 0); return p->Stop(); }
OSTRUM_BOOL Ostrum_CloseStream(int port) { WITH_PORT(port, 0); return p->CloseStream(); }

OSTRUM_BOOL Ostrum_OpenFile(int port, const char* path) { WITH_PORT(port, 0); return p->OpenFile(path); }
OSTRUM_BOOL Ostrum_GetFileTotalTime(int port, OSTRUM_FILE_TIME* first, OSTRUM_FILE_TIME* last) {
    WITH_PORT(port, 0);
    return p->FileTotalTime(first, last);
}
OSTRUM_BOOL Ostrum_CloseFile(int port) { WITH_PORT(port, 0); return p->CloseFile(); }
OSTRUM_BOOL Ostrum_SetStreamShowFrom(int port, const OSTRUM_FILE_TIME* time) {
    WITH_PORT(port, 0);
    return p->SetStreamShowFrom(time);
}
OSTRUM_BOOL Ostrum_SetPlayedTime(int port, const OSTRUM_FILE_TIME* time) {
    WITH_PORT(port, 0);
    return p->SetPlayedTime(time);
}

OSTRUM_BOOL Ostrum_Play(int port, OSTRUM_HWND window) {
    WITH_PORT(port, 0);
    return p->Play(static_cast<QWidget*>(window));
}
OSTRUM_BOOL Ostrum_ReversePlay(int port) { WITH_PORT(port, 0); return p->ReversePlay(); }
OSTRUM_BOOL Ostrum_Pause(int port, uint32_t pause) { WITH_PORT(port, 0); return p->Pause(pause != 0); }
OSTRUM_BOOL Ostrum_Fast(int port) { WITH_PORT(port, 0); return p->Fast(); }
OSTRUM_BOOL Ostrum_Slow(int port) { WITH_PORT(port, 0); return p->Slow(); }
OSTRUM_BOOL Ostrum_SetSpeed(int port, int step) { WITH_PORT(port, 0); return p->SetSpeed(step); }
OSTRUM_BOOL Ostrum_GetPlayState(int port, OSTRUM_PLAY_STATE* state) {
    WITH_PORT(port, 0);
    return p->GetPlayState(state);
}
OSTRUM_BOOL Ostrum_OneByOne(int port) { WITH_PORT(port, 0); return p->OneByOne(); }
OSTRUM_BOOL Ostrum_OneByOneBack(int port) { WITH_PORT(port, 0); return p->OneByOneBack(); }
OSTRUM_BOOL Ostrum_RefreshPlay(int port) { WITH_PORT(port, 0); return p->RefreshPlay(); }
OSTRUM_BOOL Ostrum_ThrowBFrameNum(int port, uint32_t count) { WITH_PORT(port, 0); return p->ThrowB(count); }
OSTRUM_BOOL Ostrum_SetDecodeFrameType(int port, int type) { WITH_PORT(port, 0); return p->SetDecodeFrameType(type); }
OSTRUM_BOOL Ostrum_SetDecodeEngineEx(int port, int hardware) {
    WITH_PORT(port, 0);
    // Only 0 and 1 are accepted, and both succeed the same way.
    if (hardware != 0 && hardware != 1) {
        p->SetError(OSTRUM_ERR_PARAM);
        return 0;
    }
    return 1;  // decoding is always done in software
}
OSTRUM_BOOL Ostrum_SetSycGroup(int port, int group) { WITH_PORT(port, 0); return p->SetSyncGroup(group); }

OSTRUM_PACKED_TIME Ostrum_GetSpecialData(int port) { WITH_PORT(port, 0); return p->SpecialData(); }
OSTRUM_BOOL Ostrum_GetPlayedTime(int port, OSTRUM_FILE_TIME* time) { WITH_PORT(port, 0); return p->PlayedTime(time); }
OSTRUM_BOOL Ostrum_GetPlayedKeyTime(int port, OSTRUM_FILE_TIME* time) {
    WITH_PORT(port, 0);
    return p->PlayedKeyTime(time);
}
uint32_t Ostrum_GetCurrentFrameNum(int port) { WITH_PORT(port, 0); return p->FrameNum(); }

OSTRUM_BOOL Ostrum_SetSecretKey(int port, int type, const char* key, int keyLengthBits) {
    WITH_PORT(port, 0);
    return p->SetSecretKey(type, key, keyLengthBits);
}
OSTRUM_BOOL Ostrum_SetAdditionDataCallBack(int port, uint32_t dataType, OSTRUM_ADDITION_DATA_CB cb, void* user) {
    WITH_PORT(port, 0);
    return p->SetAdditionCallback(dataType, cb, user);
}
OSTRUM_BOOL Ostrum_SetEncryptTypeCallBack(int port, uint32_t, OSTRUM_ENCRYPT_TYPE_CB cb, void* user) {
    WITH_PORT(port, 0);
    return p->SetEncryptCallback(cb, user);
}
OSTRUM_BOOL Ostrum_SetRunTimeInfoCallBackEx(int port, int, OSTRUM_RUNTIME_INFO_CB cb, void* user) {
    WITH_PORT(port, 0);
    return p->SetRuntimeCallback(cb, user);
}
OSTRUM_BOOL Ostrum_SetDisplayCallBack(int port, OSTRUM_DISPLAY_CB cb) { WITH_PORT(port, 0); return p->SetDisplayCallback(cb); }
OSTRUM_BOOL Ostrum_SetSourceRoomCallBack(int port, OSTRUM_SOURCE_ROOM_CB cb, void* user) {
    WITH_PORT(port, 0);
    return p->SetSourceRoomCallback(cb, user);
}
OSTRUM_BOOL Ostrum_RegisterDrawFun(int port, OSTRUM_DRAW_CB cb, void* user) {
    WITH_PORT(port, 0);
    return p->SetDrawCallback(cb, user);
}
OSTRUM_BOOL Ostrum_RigisterDrawFun(int port, OSTRUM_DRAW_CB cb, void* user) { return Ostrum_RegisterDrawFun(port, cb, user); }

OSTRUM_BOOL Ostrum_SetDisplayBuf(int port, uint32_t frames) { WITH_PORT(port, 0); return p->SetDisplayBuf(frames); }
OSTRUM_BOOL Ostrum_SetDisplayRegion(int port, uint32_t region, const OSTRUM_RECT* source, OSTRUM_HWND destination,
                                    OSTRUM_BOOL) {
    WITH_PORT(port, 0);
    // Any destination window is refused before the region or rectangle is looked at.
    if (destination) {
        p->SetError(OSTRUM_ERR_UNSUPPORTED);
        return 0;
    }
    return p->SetDisplayRegion(region, source);
}
OSTRUM_BOOL Ostrum_GetPictureSize(int port, int* width, int* height) { WITH_PORT(port, 0); return p->PictureSize(width, height); }
OSTRUM_BOOL Ostrum_GetJPEG(int port, uint8_t* buffer, uint32_t size, uint32_t* pictureSize) {
    WITH_PORT(port, 0);
    return p->EncodePicture("JPG", buffer, size, pictureSize);
}
OSTRUM_BOOL Ostrum_GetBMP(int port, uint8_t* buffer, uint32_t size, uint32_t* pictureSize) {
    WITH_PORT(port, 0);
    return p->EncodePicture("BMP", buffer, size, pictureSize);
}
OSTRUM_BOOL Ostrum_ConvertToJpegFile(const char* buffer, int size, int width, int height, int type, const char* path) {
    return vintrel::WriteImageFile(vintrel::ImageFromBuffer(buffer, size, width, height, type), "JPG", path) ? 1 : 0;
}
OSTRUM_BOOL Ostrum_ConvertToBmpFile(const char* buffer, int size, int width, int height, int type, const char* path) {
    return vintrel::WriteImageFile(vintrel::ImageFromBuffer(buffer, size, width, height, type), "BMP", path) ? 1 : 0;
}
namespace {
// Recorder seconds times 1000 plus the millisecond clamped to 0..999, so a millisecond of 1500
// counts as 999 rather than carrying into the next second.
int64_t CutMs(const OSTRUM_FILE_TIME* t) {
    return vintrel::RecorderSeconds(t->year, t->month, t->day, t->hour, t->minute, t->second) * 1000 +
           std::clamp(t->millisecond, 0, 999);
}
OSTRUM_FILE_TIME FileTimeOfMs(int64_t ms) {
    // Floor division, so that negative times split correctly: -1 ms gives second (-1-999)/1000 =
    // -1 and millisecond -1 - (-1000) = 999, where plain division would give second 0 and
    // millisecond -1.
    const int64_t second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    OSTRUM_FILE_TIME t{};
    vintrel::RecorderSecondsToFields(second, &t);
    t.millisecond = static_cast<int32_t>(ms - second * 1000);
    return t;
}
}  // namespace

OSTRUM_BOOL Ostrum_CutFile(const char* source, const OSTRUM_FILE_TIME* from, const OSTRUM_FILE_TIME* to,
                           const char* target) {
    // Null or empty arguments fail at once; no error is kept anywhere, as no port is involved.
    if (!source || !*source || !from || !to || !target || !*target) return 0;
    const std::string in = wincompat::MapPath(source), out = wincompat::MapPath(target);
    // An empty result from MapPath means the path could not be mapped, so the call fails.
    if (in.empty() || out.empty()) return 0;
    return fallowin::CutContainerFile(in, CutMs(from), CutMs(to), out) == fallowin::Mp4Status::Ok ? 1 : 0;
}
OSTRUM_BOOL Ostrum_CutFileAfter(const char* source, const OSTRUM_FILE_TIME* after, const OSTRUM_FILE_TIME* to,
                                const char* target, uint32_t* error, uint32_t* lost) {
    // The error starts as OSTRUM_ERR_PARAM so bad arguments report that, and `lost` is zeroed
    // first so it reads 0 whenever the cut is not attempted.
    uint32_t e = OSTRUM_ERR_PARAM;
    if (lost) *lost = 0;
    if (source && *source && after && to && target && *target) {
        const std::string in = wincompat::MapPath(source), out = wincompat::MapPath(target);
        // PlayerError turns the container code's status into one of the OSTRUM_ERR codes, which
        // the caller reads through `error`.
        if (!in.empty() && !out.empty()) e = vintrel::PlayerError(fallowin::CutContainerFileAfter(in, CutMs(after), CutMs(to), out, lost));
    }
    if (error) *error = e;
    return e == OSTRUM_ERR_NONE ? 1 : 0;
}

OSTRUM_BOOL Ostrum_GetResumeKeyFrame(const char* source, const OSTRUM_FILE_TIME* after, const OSTRUM_FILE_TIME* to,
                                     OSTRUM_FILE_TIME* key, OSTRUM_BOOL* keyAfter, uint32_t* error) {
    uint32_t e = OSTRUM_ERR_PARAM;
    bool later = false;
    // `keyAfter` is cleared up front and written again at the end, so it holds 0 on every failure
    // path.
    if (keyAfter) *keyAfter = 0;
    if (source && *source && after && to && key) {
        const std::string in = wincompat::MapPath(source);
        // A key time left at INT64_MIN is written out as an all-zero OSTRUM_FILE_TIME; `key` is
        // written only on success.
        int64_t ms = INT64_MIN;
        if (!in.empty()) e = vintrel::PlayerError(fallowin::ResumeKeyFrame(in, CutMs(after), CutMs(to), &ms, &later));
        if (e == OSTRUM_ERR_NONE) *key = ms == INT64_MIN ? OSTRUM_FILE_TIME{} : FileTimeOfMs(ms);
    }
    if (keyAfter) *keyAfter = later ? 1 : 0;
    if (error) *error = e;
    return e == OSTRUM_ERR_NONE ? 1 : 0;
}

OSTRUM_BOOL Ostrum_SetColor(int port, uint32_t region, int brightness, int contrast, int saturation, int hue) {
    WITH_PORT(port, 0);
    // Only region 0 exists; any other region is refused with OSTRUM_ERR_PARAM.
    if (region != 0) {
        p->SetError(OSTRUM_ERR_PARAM);
        return 0;
    }
    return p->SetColor(brightness, contrast, saturation, hue);
}
OSTRUM_BOOL Ostrum_GetColor(int port, uint32_t region, int* brightness, int* contrast, int* saturation, int* hue) {
    WITH_PORT(port, 0);
    if (region != 0) {
        p->SetError(OSTRUM_ERR_PARAM);
        return 0;
    }
    return p->GetColor(brightness, contrast, saturation, hue);
}

OSTRUM_BOOL Ostrum_PlaySound(int port) {
    WITH_PORT(port, 0);
    int previous;
    {
        // The owner is swapped under the lock; the former owner is told outside it, because
        // FindPort takes the same non-recursive mutex again.
        std::lock_guard<std::mutex> lk(vintrel::g_tableMutex);
        previous = vintrel::g_soundPort;
        vintrel::g_soundPort = port;
    }
    // Asking again for the port that already has the sound skips SoundTaken, and the port plays
    // on.
    if (previous >= 0 && previous != port) {
        if (auto old = FindPort(previous)) old->SoundTaken();
    }
    return p->PlaySound();
}

// Always succeeds, even when no port had the sound.
OSTRUM_BOOL Ostrum_StopSound() {
    int previous;
    {
        std::lock_guard<std::mutex> lk(vintrel::g_tableMutex);
        previous = vintrel::g_soundPort;
        vintrel::g_soundPort = -1;
    }
    if (previous >= 0) {
        if (auto old = FindPort(previous)) old->SoundTaken();
    }
    // The shared sound sink is stopped in every case, after the former owner has been told it lost
    // the sound.
    vintrel::AudioSink::Instance().Stop();
    return 1;
}

OSTRUM_BOOL Ostrum_SetVolume(int port, uint16_t volume) { WITH_PORT(port, 0); return p->SetVolume(volume); }

}  // extern "C"
