// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One player port: the play controls and two threads that run its stages.
// The decode thread takes the source queue (stream bytes) through the
// decoder into the decoded frames waiting for their time; the presenting
// thread hands each frame, when the clock (the port's own or its group's)
// says it is due, to the presenter (screen pictures, the frame on screen,
// the history for stepping back); a frame already due when it is decoded,
// with none waiting before it, is shown by the decode thread itself, where
// the picture is still in the cache. Each stage has its own lock; the
// port's lock holds the play state. The decode thread waits on the
// FrameQueue stage for room, and on its own condition of the port for work
// (stream bytes), a time or a control; the presenting thread waits on the
// stage for a frame, and on its own condition of the port for that frame's
// time (as the clock gives it) or a control. A control wakes each thread
// wherever it waits.
#include <QImage>
#include <QSize>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clock.h"
#include "decode_time.h"
#include "decoder.h"
#include "frame_queue.h"
#include "presenter.h"
#include "recstream/recstream.h"
#include "source_queue.h"
#include "vintrel/vintrel.h"

class QWidget;

namespace vintrel {

class Surface;

OSTRUM_PACKED_TIME PackRecorderSeconds(int64_t seconds);

class Port : private Decoder::Client {
public:
    explicit Port(int number);
    ~Port();
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    int Number() const { return m_number; }
    uint32_t LastError() const { return m_lastError.load(); }
    void SetError(uint32_t code) { m_lastError.store(code); }
    // Ends everything (FreePort).
    void Shutdown();
    // Lets the port's threads look at the clock again and returns once both
    // wait, having done all that was due at clock time `now` (at once when
    // the port does not play).
    void Settle(int64_t now);
    // Test hooks: each video unit decoded takes `ms` of the clock (a
    // decoder short of CPU); the decode thread stops before its next unit;
    // whether both threads wait with no time limit.
    void SetDecodeCost(int64_t ms, int64_t keyMs);
    void HoldDecoder(bool hold);
    // Test hook: while held, the port shows nothing (as if its threads got
    // no time): decoded frames wait in the queue.
    void HoldShowing(bool hold);
    bool WaitsUntilTold();
    size_t KeptPictureBytes() { return m_presenter.KeptBytes(); }

    bool SetStreamOpenMode(uint32_t mode);
    bool OpenStream(const void* header, uint32_t size, uint32_t bufferSize, bool fromFile = false);
    bool InputData(const void* data, uint32_t size);
    bool ResetBuffer(uint32_t kind);
    uint32_t SourceRemain();
    uint32_t BufferValue(uint32_t kind);
    bool Stop();
    bool CloseStream();

    bool OpenFile(const char* path);
    bool FileTotalTime(OSTRUM_FILE_TIME* first, OSTRUM_FILE_TIME* last);
    bool CloseFile();
    bool SetPlayedTime(const OSTRUM_FILE_TIME* time);
    bool SetStreamShowFrom(const OSTRUM_FILE_TIME* time);

    bool Play(QWidget* window);
    bool ReversePlay();
    bool Pause(bool on);
    bool Fast();
    bool Slow();
    // Sets the speed step; `play`: out of pause and single frames too.
    bool SetSpeed(int speed, bool play = false);
    bool GetPlayState(OSTRUM_PLAY_STATE* state);
    bool OneByOne();
    bool OneByOneBack();
    bool RefreshPlay();
    bool ThrowB(uint32_t count);
    bool SetDecodeFrameType(int type);
    bool SetSyncGroup(int group);

    OSTRUM_PACKED_TIME SpecialData();
    bool PlayedTime(OSTRUM_FILE_TIME* time);
    bool PlayedKeyTime(OSTRUM_FILE_TIME* time);
    uint32_t FrameNum();

    bool SetSecretKey(int type, const char* key, int bits);
    bool SetAdditionCallback(uint32_t type, OSTRUM_ADDITION_DATA_CB cb, void* user);
    bool SetEncryptCallback(OSTRUM_ENCRYPT_TYPE_CB cb, void* user);
    bool SetRuntimeCallback(OSTRUM_RUNTIME_INFO_CB cb, void* user);
    bool SetDisplayCallback(OSTRUM_DISPLAY_CB cb);
    bool SetSourceRoomCallback(OSTRUM_SOURCE_ROOM_CB cb, void* user);
    bool SetDrawCallback(OSTRUM_DRAW_CB cb, void* user);

    bool SetDisplayBuf(uint32_t frames);
    bool SetDisplayRegion(uint32_t region, const OSTRUM_RECT* rect);
    bool PictureSize(int* width, int* height);
    bool EncodePicture(const char* format, uint8_t* buffer, uint32_t size, uint32_t* outSize);
    bool SetColor(int b, int c, int s, int h);
    bool GetColor(int* b, int* c, int* s, int* h);

    bool PlaySound();
    void SoundTaken();
    bool SetVolume(uint16_t volume);

private:
    // Decoder::Client, on the decode thread.
    void Decoded(Frame frame, uint64_t generation) override;
    // A decoded frame of the current generation goes on: shown at once when
    // due, else queued for the presenting thread (decode thread, under
    // m_mutex, which a frame shown here releases meanwhile).
    void Accept(Frame frame, uint64_t generation, std::unique_lock<std::mutex>& lk);
    // A frame held for its decoding time goes on (or, when stale, goes).
    void GoOnHeld(Frame held, uint64_t generation, std::unique_lock<std::mutex>& lk);
    int64_t ClockNow() override;
    bool KeyFrameInReach(int64_t t) override;
    bool TakesLateKeyFrame() override;
    // A window no other one waits for (of its own, or alone in its group)
    // that has passed over its pictures for longer than kLoneSkipMs (its
    // decoder cannot reach a key frame in time: the machine gives it too
    // little) shows the next key frame it meets, late as it is, and its clock
    // goes on from there; so does one whose data ended while it passed over
    // (the last key frame it passed over). A window with partners holds the
    // group's time at the key frame it goes for instead. Under m_mutex.
    bool TakesLateKeyFrameLocked() const;
    // Whether it passes over its pictures with no other window waiting for
    // it (forward, not live). Under m_mutex.
    bool PassesOverAloneLocked() const;
    Settings CurrentSettings(bool enciphered) override;
    bool NextRecording(const recstream::StreamHeader& header, uint64_t generation) override;
    void DecoderFailed() override { SetError(OSTRUM_ERR_DECODER); }

    // The decode thread: source queue -> decoder -> decoded frames, and the
    // vehicle data and sound of the frames shown.
    void RunDecoder();
    // The presenting thread: decoded frames -> clock -> presenter.
    void RunPresenter();

    // Where one of the port's threads is (for Settle and WaitsUntilTold),
    // and its condition of the port, on which it waits for work, a time or
    // a control; under m_mutex.
    struct Waiter {
        std::condition_variable cv;
        bool waiting = false;         // between looking at the port and looking again
        bool untold = false;          // ... with no time limit
        bool onQueue = false;         // ... on the frame queue (room, or a frame)
        bool poked = false;           // told to look again since it last looked
        int64_t sawNow = INT64_MIN;   // the clock it last looked at
    };
    // Under m_mutex: both threads look at the port again.
    void Poke();
    // Under m_mutex: one thread looks again, wherever it waits.
    void TellDecoder();
    void TellPresenter();
    // Under m_mutex: the thread of `w` is about to wait (`untold`: with no
    // time limit; `onQueue`: on the frame queue), and has stopped waiting.
    void Rest(Waiter& w, bool untold, bool onQueue);
    void Rise(Waiter& w);
    // Under m_mutex: the thread of `w` waits and nothing it waits for has
    // come (`queueReady`: what it waits for on the queue is there).
    static bool Rests(const Waiter& w, bool queueReady) { return w.waiting && !w.poked && !(w.onQueue && queueReady); }
    void StopWorker(std::unique_lock<std::mutex>& lk);
    void ClearQueues();       // under m_mutex
    void ClearFramesLocked();
    void StopFeeder();
    bool OpenStreamFromFile(const recstream::StreamHeader& header);
    bool StartFeeder(uint64_t fromTicks);
    void Feed(std::string path, bool raw, uint64_t fromTicks);
    bool QueueFileData(std::vector<uint8_t>&& block);
    // When the frame at the head of the queue is due (under m_mutex).
    Pace Due(const Frame& frame, int64_t now, int64_t* waitMs);
    // `late`: the frame found too late. Under m_mutex.
    void SkipToKeyFrame(const Frame& late);
    // Whether decoding every frame up to the next key frame would make that
    // one late (under m_mutex).
    bool NextKeyOutOfReach(const Frame& frame);
    // Wall us until the clock reaches recorder time `t` (false: the clock
    // stands or is not anchored). Under m_mutex.
    bool UsUntil(int64_t t, double* us);
    // Shows a frame. `unlessPaused`: a frame taken for play (not for a step),
    // which goes back to the queue when a pause came meanwhile.
    void Present(Frame frame, bool unlessPaused, uint64_t generation);
    // Shows a frame of the history (callback: to the display callback too).
    void ShowKept(const Picture& picture, bool callback);
    void DeliverBlocks(std::unique_lock<std::mutex>& lk);
    void CheckKey(std::unique_lock<std::mutex>& lk);
    void JoinClock(std::shared_ptr<Clock> clock);   // under m_mutex
    // Tells the group's clock whether this port holds it (in a group and
    // playing: it may wait for its decoder or for its next recording, or be
    // late showing what it has) and where: within a second of what it shows
    // from, or up to the next picture it has ready when that lies further;
    // in time, before the next second until it has that second's first
    // picture ready; passing over its pictures, before the key frame it goes
    // for when it reaches that one in time, else nowhere. Under m_mutex,
    // after anything that changes that.
    void UpdateClockHold();
    // Recorder ms of the next picture decoded and not shown yet (INT64_MIN:
    // none). Under m_mutex.
    int64_t NextPictureT() const;
    void SetPausedLocked(bool paused);
    bool SetSpeedLocked(int speed, bool play, uint32_t outOfRange);

    const int m_number;
    std::atomic<uint32_t> m_lastError{0};

    std::mutex m_mutex;

    // stages
    std::shared_ptr<Surface> m_surface;
    Presenter m_presenter;
    SourceQueue m_source;
    std::shared_ptr<Clock> m_clock;
    Decoder m_decoder;   // decode thread (and a caller stepping back: its units)

    // stream
    bool m_streamOpen = false;
    bool m_streamFromFile = false;
    bool m_decoderStale = true;
    uint32_t m_openMode = OSTRUM_STREAM_FILE;
    recstream::StreamHeader m_header{};   // of the recording being decoded
    std::string m_key;
    bool m_keyChecked = false;
    int m_keyState = 0;   // 0 fine / not enciphered, 1 missing, 2 mismatch
    size_t m_demuxBuffered = 0;
    bool m_demuxStale = false;   // the demultiplexer's bytes make no unit and nothing new came
    bool m_decoderPending = false;
    // Units being decoded and frames being presented outside the lock: they
    // are still to come for anyone asking how much is left.
    int m_inFlight = 0;
    uint64_t m_generation = 0;
    // Frames before this recorder time are decoded but not shown (the target
    // of a move inside a file).
    int64_t m_dropBefore = INT64_MIN;

    FrameQueue m_frames;   // decoded frames waiting for their time
    bool m_refit = false;   // the view or the region changed
    uint32_t m_frameNum = 0;
    int m_width = 0;
    int m_height = 0;

    // play state
    bool m_playing = false;
    bool m_paused = false;
    bool m_singleFrame = false;   // held by a frame step (ends with the pause)
    int m_speed = 0;              // the speed step; the clock runs at its rate
    int m_stepForward = 0;
    bool m_keyOnly = false;
    bool m_reverse = false;
    uint32_t m_throwB = 0;
    QWidget* m_window = nullptr;
    int64_t m_lastPresentWall = 0;
    bool m_moved = false;   // started or moved, and no frame shown since
    int64_t m_lastDropBehind = -1;   // how late the last frame dropped for lateness was (-1: one was shown since)

    // callbacks
    OSTRUM_ADDITION_DATA_CB m_addCb = nullptr;
    void* m_addUser = nullptr;
    OSTRUM_ENCRYPT_TYPE_CB m_encCb = nullptr;
    void* m_encUser = nullptr;
    OSTRUM_RUNTIME_INFO_CB m_rtCb = nullptr;
    void* m_rtUser = nullptr;
    OSTRUM_DISPLAY_CB m_dispCb = nullptr;
    OSTRUM_SOURCE_ROOM_CB m_roomCb = nullptr;
    void* m_roomUser = nullptr;

    // sync
    int m_group = -1;
    bool m_countedPaused = false;
    // Recorder ms the port shows from: the last frame shown, or the time a
    // move goes to (INT64_MIN: not known yet).
    int64_t m_holdFrom = INT64_MIN;
    int64_t m_clockHold = INT64_MAX;   // as told to the clock
    bool m_clockHoldLapses = false;    // ... for a second after the port stopped

    // sound
    bool m_soundWanted = false;

    // file
    bool m_fileOpen = false;
    bool m_fileRaw = false;
    std::string m_filePath;
    OSTRUM_FILE_TIME m_fileFirst{};
    OSTRUM_FILE_TIME m_fileLast{};
    recstream::StreamHeader m_fileHeader{};   // the stream the file plays as
    bool m_feeding = false;                   // the feeder has not read the whole file yet
    bool m_restartHeader = false;             // the file is read again from its first recording
    std::thread m_feeder;
    std::atomic<bool> m_feederStop{false};

    // decode thread and presenting thread
    std::thread m_worker;          // decoding
    std::thread m_presentThread;
    bool m_quit = false;
    Waiter m_decode;
    Waiter m_present;
    bool m_skipRequested = false;  // the presenter asks the decoder to skip to a key frame
    // Late, it passes over its pictures up to the key frame at the clock's
    // time: it has none of the time between to hold its group for.
    bool m_passingOver = false;
    // ... to the key frame of this recorder ms, which it reaches in time
    // (INT64_MIN: to the first one not behind the clock).
    int64_t m_passOverTo = INT64_MIN;
    // When (NowMs) it began skipping to a key frame without showing a
    // picture since; INT64_MIN while it is not.
    int64_t m_skipSince = INT64_MIN;
    static constexpr int64_t kLoneSkipMs = 1000;
    // Its data ended while it passed over (alone): the last key frame it
    // passed over is shown, late as it is; until a picture is shown.
    bool m_takesLastKey = false;
    bool m_showHeld = false;   // a test holds the showing of frames
    std::condition_variable m_settledCv;
    uint64_t m_workerGeneration = ~0ull;
    int64_t m_idleSince = 0;
    // How long decoding takes on the clock (measured, or a test's costs).
    DecodeTime m_decodeTime;
};

// Port table.
std::shared_ptr<Port> FindPort(int port);

}  // namespace vintrel
