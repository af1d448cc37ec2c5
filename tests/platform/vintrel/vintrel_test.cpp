// SPDX-License-Identifier: GPL-3.0-or-later
// The player library stand-in: ports, input buffer, real decoding into a
// widget, controls, vehicle data, keys, snapshots and file times.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "kel_test/test_support.h"
#include "platform/fallowin/mp4_probe.h"
#include "recording_fixture.h"
#include "recstream/recstream.h"
#include "vintrel/test_hooks.h"
#include "vintrel/vintrel.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string TempPath(const char* name) { return (kel_test::ProgramFolder() + "/" + name).toStdString(); }

// Feeds a recording into a port from a thread of its own, as the storage
// reader does: header first (by the caller), then blocks, retrying while the
// player's buffer is full.
class Feeder {
public:
    Feeder(int port, std::vector<uint8_t> bytes, size_t block = 16384) : m_port(port), m_bytes(std::move(bytes)) {
        m_thread = std::thread([this, block] {
            for (size_t at = 40; at < m_bytes.size() && !m_stop;) {
                uint32_t n = static_cast<uint32_t>(std::min(block, m_bytes.size() - at));
                if (Ostrum_InputData(m_port, m_bytes.data() + at, n)) {
                    at += n;
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
            m_done = true;
        });
    }
    ~Feeder() {
        m_stop = true;
        m_thread.join();
    }
    bool Done() const { return m_done; }

private:
    int m_port;
    std::vector<uint8_t> m_bytes;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

struct Seen {
    std::mutex m;
    std::vector<std::string> blocks;
    std::set<uint32_t> frameHashes;
    int frames = 0;
    int keyMissing = 0;
    int keyMismatch = 0;
};
Seen* g_seen = nullptr;

void OnDisplay(int, const char* buf, int size, int, int, int, int type) {
    if (!g_seen || type != OSTRUM_PIC_RGB32) return;
    uint32_t h = 2166136261u;
    for (int i = 0; i < size; i += 61) h = (h ^ static_cast<uint8_t>(buf[i])) * 16777619u;
    std::lock_guard<std::mutex> lk(g_seen->m);
    g_seen->frames++;
    g_seen->frameHashes.insert(h);
}
void OnAddition(int, const OSTRUM_ADDITION_DATA* d, void* user) {
    auto* seen = static_cast<Seen*>(user);
    std::lock_guard<std::mutex> lk(seen->m);
    if (d->dataType == OSTRUM_ADDITION_VEHICLE) seen->blocks.emplace_back(d->data, d->length);
}
void OnEncrypt(int, const OSTRUM_ENCRYPT_INFO* info, void* user) {
    auto* seen = static_cast<Seen*>(user);
    std::lock_guard<std::mutex> lk(seen->m);
    if (info->keySet == 0) seen->keyMissing++;
}
void OnRuntime(int, const OSTRUM_RUNTIME_INFO* info, void* user) {
    auto* seen = static_cast<Seen*>(user);
    std::lock_guard<std::mutex> lk(seen->m);
    if (info->errorCode == OSTRUM_RUNTIME_KEY_MISMATCH) seen->keyMismatch++;
}

uint32_t Packed(int y, int mo, int d, int h, int mi, int s) {
    return uint32_t(y - 2000) << 26 | uint32_t(mo) << 22 | uint32_t(d) << 17 | uint32_t(h) << 12 | uint32_t(mi) << 6 |
           uint32_t(s);
}

}  // namespace

TEST(VintrelPorts, AllocationAndBadPorts) {
    int a = -1, b = -1;
    ASSERT_TRUE(Ostrum_GetPort(&a));
    ASSERT_TRUE(Ostrum_GetPort(&b));
    EXPECT_NE(a, b);
    EXPECT_TRUE(Ostrum_FreePort(a));
    EXPECT_FALSE(Ostrum_FreePort(a));
    EXPECT_EQ(Ostrum_GetLastError(a), static_cast<uint32_t>(OSTRUM_ERR_PORT));
    int c = -1;
    ASSERT_TRUE(Ostrum_GetPort(&c));
    EXPECT_EQ(c, a);  // the lowest free port is handed out again
    EXPECT_FALSE(Ostrum_Play(9999, nullptr));
    EXPECT_FALSE(Ostrum_InputData(b, "x", 1));  // no stream open
    EXPECT_EQ(Ostrum_GetLastError(b), static_cast<uint32_t>(OSTRUM_ERR_ORDER));
    uint8_t junk[40] = {'X'};
    EXPECT_FALSE(Ostrum_OpenStream(b, junk, 40, 0));
    EXPECT_EQ(Ostrum_GetLastError(b), static_cast<uint32_t>(OSTRUM_ERR_HEADER));
    Ostrum_FreePort(b);
    Ostrum_FreePort(c);
}

TEST(VintrelStream, InputRefusedWhileFullUntilReset) {
    const std::string path = TempPath("full.rec");
    vintrel_test::RecordingSpec spec;
    spec.seconds = 1;
    ASSERT_TRUE(vintrel_test::WriteRecording(path, spec));
    auto bytes = ReadAll(path);
    int port = -1;
    ASSERT_TRUE(Ostrum_GetPort(&port));
    ASSERT_TRUE(Ostrum_OpenStream(port, bytes.data(), 40, OSTRUM_MIN_SOURCE_BUFFER));
    std::vector<uint8_t> block(40000, 0);
    EXPECT_TRUE(Ostrum_InputData(port, block.data(), 40000));
    EXPECT_FALSE(Ostrum_InputData(port, block.data(), 40000));  // nothing plays: the buffer stays full
    EXPECT_EQ(Ostrum_GetLastError(port), static_cast<uint32_t>(OSTRUM_ERR_BUF_FULL));
    EXPECT_EQ(Ostrum_GetSourceBufferRemain(port), 40000u);
    EXPECT_GT(Ostrum_GetBufferValue(port, OSTRUM_BUF_FRAMES_LEFT), 0u);
    EXPECT_TRUE(Ostrum_ResetSourceBuffer(port));
    EXPECT_EQ(Ostrum_GetSourceBufferRemain(port), 0u);
    EXPECT_TRUE(Ostrum_InputData(port, block.data(), 40000));
    // A block larger than the whole buffer is still taken by an empty buffer.
    EXPECT_TRUE(Ostrum_ResetSourceBuffer(port));
    std::vector<uint8_t> big(OSTRUM_MIN_SOURCE_BUFFER * 2, 0);
    EXPECT_TRUE(Ostrum_InputData(port, big.data(), static_cast<uint32_t>(big.size())));
    EXPECT_TRUE(Ostrum_InputData(port, nullptr, uint32_t(-1)));  // end of stream
    EXPECT_EQ(Ostrum_GetSpecialData(port), 0u);                // nothing shown yet
    EXPECT_TRUE(Ostrum_CloseStream(port));
    Ostrum_FreePort(port);
}

// A recording cut inside its last unit (a medium holding less than the
// recording's index says): once the rest has played, nothing is left to
// come, so a player waiting for the end of the recording moves on. Once the
// cut unit's bytes counted as waiting for ever. Every whole picture is shown:
// paced on the clock turned by hand, the port is never late.
TEST(VintrelStream, ARecordingCutInsideItsLastUnitPlaysOut) {
    const std::string path = TempPath("cut.rec");
    vintrel_test::RecordingSpec spec;
    spec.seconds = 1;
    ASSERT_TRUE(vintrel_test::WriteRecording(path, spec));
    const auto bytes = ReadAll(path);
    // Cut 100 bytes before the end of the last pack that carries a picture.
    recstream::PacketScanner scanner(0, false);
    scanner.Feed(bytes.data(), bytes.size());
    scanner.Finish();
    recstream::Packet packet;
    size_t cut = 0;
    uint32_t pictures = 0;
    while (scanner.Next(&packet))
        for (const recstream::Pes& pes : packet.pes)
            if (pes.streamId == recstream::kStreamVideo && pes.hasPts) {
                cut = packet.offset + packet.size - 100;
                ++pictures;
            }
    ASSERT_GT(cut, 40u);
    const vintrel::ScopedManualClock manual(1000000);
    int port = -1;
    ASSERT_TRUE(Ostrum_GetPort(&port));
    ASSERT_TRUE(Ostrum_SetStreamOpenMode(port, OSTRUM_STREAM_FILE));
    ASSERT_TRUE(Ostrum_OpenStream(port, bytes.data(), 40, 2 * 1024 * 1024));
    ASSERT_TRUE(Ostrum_Play(port, nullptr));
    ASSERT_TRUE(Ostrum_InputData(port, bytes.data() + 40, static_cast<uint32_t>(cut - 40)));
    auto playedOut = [&] {
        return Ostrum_GetBufferValue(port, OSTRUM_BUF_FRAMES_LEFT) == 0 && Ostrum_GetSourceBufferRemain(port) == 0;
    };
    // A frame at a time, then the half second without new data after which
    // the cut unit's bytes count as nothing to come.
    for (int step = 0; step < 100 && !playedOut(); ++step) vintrel::AdvanceManualClock(40);
    EXPECT_TRUE(playedOut());
    const uint32_t shown = Ostrum_GetCurrentFrameNum(port);
    EXPECT_EQ(shown, pictures - 1);   // every whole picture
    EXPECT_TRUE(Ostrum_FreePort(port));
}

TEST(VintrelPlay, DecodesIntoWidgetWithControlsAndVehicleData) {
    const std::string path = TempPath("play.rec");
    vintrel_test::RecordingSpec spec;
    spec.seconds = 4;
    ASSERT_TRUE(vintrel_test::WriteRecording(path, spec));
    auto bytes = ReadAll(path);

    QWidget window;
    window.resize(320, 240);
    window.show();
    Seen seen;
    g_seen = &seen;
    int port = -1;
    ASSERT_TRUE(Ostrum_GetPort(&port));
    ASSERT_TRUE(Ostrum_SetStreamOpenMode(port, OSTRUM_STREAM_FILE));
    ASSERT_TRUE(Ostrum_SetAdditionDataCallBack(port, OSTRUM_ADDITION_VEHICLE, &OnAddition, &seen));
    ASSERT_TRUE(Ostrum_OpenStream(port, bytes.data(), 40, 2 * 1024 * 1024));
    ASSERT_TRUE(Ostrum_SetDisplayCallBack(port, &OnDisplay));
    ASSERT_TRUE(Ostrum_Play(port, &window));
    Feeder feeder(port, bytes);

    ASSERT_TRUE(kel_test::WaitUntil([&] { return Ostrum_GetCurrentFrameNum(port) >= 5; }));
    // The played time is a second of the recording: the first, unless a
    // starved machine let the player fall behind and skip ahead.
    const uint32_t t0 = Ostrum_GetSpecialData(port);
    EXPECT_GE(t0, Packed(2024, 3, 1, 12, 0, 0));
    EXPECT_LT(t0, Packed(2024, 3, 1, 12, 0, 3));
    const QImage firstGrab = window.grab().toImage();
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Ostrum_GetSpecialData(port) > t0; }));  // the played time advances
    // The picture on screen changes.
    ASSERT_TRUE(kel_test::WaitUntil([&] { return window.grab().toImage() != firstGrab; }));
    {
        std::lock_guard<std::mutex> lk(seen.m);
        EXPECT_GT(seen.frameHashes.size(), 3u);
    }
    int w = 0, h = 0;
    ASSERT_TRUE(Ostrum_GetPictureSize(port, &w, &h));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);

    // Pause holds the picture: once it returns, no frame is shown until a
    // step asks for one; single steps move by one frame either way.
    ASSERT_TRUE(Ostrum_Pause(port, 1));
    const uint32_t n = Ostrum_GetCurrentFrameNum(port);
    auto bmp = [&] {
        std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4 + 1024);
        uint32_t size = 0;
        EXPECT_TRUE(Ostrum_GetBMP(port, out.data(), static_cast<uint32_t>(out.size()), &size));
        out.resize(size);
        return out;
    };
    const std::vector<uint8_t> before = bmp();
    ASSERT_TRUE(Ostrum_OneByOne(port));
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Ostrum_GetCurrentFrameNum(port) > n; }));
    EXPECT_NE(bmp(), before);
    ASSERT_TRUE(Ostrum_OneByOneBack(port));
    EXPECT_EQ(bmp(), before);   // the very picture shown before the step
    // The step was the one frame shown since the pause, while the stream kept
    // coming and its frames fell due.
    EXPECT_EQ(Ostrum_GetCurrentFrameNum(port), n + 1);

    std::vector<uint8_t> jpeg(w * h * 3 / 2);
    uint32_t got = 0;
    ASSERT_TRUE(Ostrum_GetJPEG(port, jpeg.data(), static_cast<uint32_t>(jpeg.size()), &got));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(jpeg.data(), static_cast<int>(got), "JPG"));
    EXPECT_EQ(decoded.size(), QSize(320, 240));
    std::vector<uint8_t> tiny(10);
    EXPECT_FALSE(Ostrum_GetBMP(port, tiny.data(), 10, &got));
    EXPECT_EQ(Ostrum_GetLastError(port), static_cast<uint32_t>(OSTRUM_ERR_BUF_TOO_SMALL));

    OSTRUM_RECT zoom{0, 0, 160, 120};
    EXPECT_TRUE(Ostrum_SetDisplayRegion(port, 0, &zoom, nullptr, 1));
    OSTRUM_RECT bad{100, 0, 50, 120};
    EXPECT_FALSE(Ostrum_SetDisplayRegion(port, 0, &bad, nullptr, 1));
    EXPECT_TRUE(Ostrum_SetDisplayRegion(port, 0, nullptr, nullptr, 1));

    ASSERT_TRUE(Ostrum_Play(port, &window));  // leaves single-frame mode
    ASSERT_TRUE(kel_test::WaitUntil([&] { return feeder.Done(); }));
    Ostrum_InputData(port, nullptr, uint32_t(-1));
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Ostrum_GetBufferValue(port, OSTRUM_BUF_FRAMES_LEFT) == 0; }));
    EXPECT_EQ(Ostrum_GetSpecialData(port), Packed(2024, 3, 1, 12, 0, 3));
    {
        std::lock_guard<std::mutex> lk(seen.m);
        ASSERT_EQ(seen.blocks.size(), 4u);
        EXPECT_EQ(seen.blocks[0].rfind("$QORMOBILE,KELREC,E,240301120000|", 0), 0u) << seen.blocks[0];
        EXPECT_NE(seen.blocks[3].find("240301120003"), std::string::npos);
    }
    EXPECT_TRUE(Ostrum_Stop(port));
    EXPECT_TRUE(Ostrum_CloseStream(port));
    EXPECT_TRUE(Ostrum_FreePort(port));
    g_seen = nullptr;
}

// Mean difference per colour channel of two pictures of one size (255 when
// the sizes differ).
double MeanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c)
            sum += std::abs(qRed(p[c]) - qRed(q[c])) + std::abs(qGreen(p[c]) - qGreen(q[c])) +
                   std::abs(qBlue(p[c]) - qBlue(q[c]));
    }
    return sum / (3.0 * x.width() * x.height());
}

// A view smaller than the picture gets the picture (or its zoomed part) made
// at the view's size; snapshots stay whole; a view that grows, or a region
// that changes, while paused gets the shown frame made again.
// The key frame the picture on screen was decoded from, to the millisecond
// (key frames every 1.2 s here), also for a picture stepped back to.
TEST(VintrelPlay, KeyTimeOfTheFrameOnScreen) {
    const std::string path = TempPath("keys.rec");
    vintrel_test::RecordingSpec spec;
    spec.seconds = 3;
    spec.gop = 30;
    ASSERT_TRUE(vintrel_test::WriteRecording(path, spec));
    auto bytes = ReadAll(path);
    int port = -1;
    ASSERT_TRUE(Ostrum_GetPort(&port));
    ASSERT_TRUE(Ostrum_OpenStream(port, bytes.data(), 40, 2 * 1024 * 1024));
    ASSERT_TRUE(Ostrum_Play(port, nullptr));
    OSTRUM_FILE_TIME shown{}, key{};
    EXPECT_FALSE(Ostrum_GetPlayedKeyTime(port, &key));   // nothing on screen yet
    EXPECT_EQ(Ostrum_GetLastError(port), static_cast<uint32_t>(OSTRUM_ERR_NO_PICTURE));
    Feeder feeder(port, bytes);
    auto ms = [](const OSTRUM_FILE_TIME& t) { return (t.minute * 60 + t.second) * 1000 + t.millisecond; };
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Ostrum_GetPlayedTime(port, &shown) && ms(shown) >= 1280; }));
    ASSERT_TRUE(Ostrum_Pause(port, 1));
    ASSERT_TRUE(Ostrum_GetPlayedTime(port, &shown));
    ASSERT_LT(ms(shown), 2400);
    ASSERT_TRUE(Ostrum_GetPlayedKeyTime(port, &key));
    EXPECT_EQ(std::vector<int>({key.year, key.month, key.day, key.hour, key.minute, key.second, key.millisecond}),
              std::vector<int>({2024, 3, 1, 12, 0, 1, 200}));
    while (ms(shown) >= 1200) {
        ASSERT_TRUE(Ostrum_OneByOneBack(port));
        ASSERT_TRUE(Ostrum_GetPlayedTime(port, &shown));
    }
    EXPECT_EQ(ms(shown), 1160);
    ASSERT_TRUE(Ostrum_GetPlayedKeyTime(port, &key));
    EXPECT_EQ(ms(key), 0);
    Ostrum_FreePort(port);
}

namespace {
// A recording of `seconds` of pictures of that size, written as `name`.
std::string RecordingOfSize(const char* name, int width, int height, int seconds) {
    const std::string path = TempPath(name);
    vintrel_test::RecordingSpec spec;
    spec.width = width;
    spec.height = height;
    spec.seconds = seconds;
    EXPECT_TRUE(vintrel_test::WriteRecording(path, spec));
    return path;
}
}  // namespace

TEST(VintrelPlay, ScreenGetsThePictureAtItsViewSize) {
    auto bytes = ReadAll(RecordingOfSize("fit.rec", 640, 480, 2));
    // Played up to its fifth picture on the clock turned by hand: however
    // slow the machine, no picture comes late and none is passed over.
    std::optional<vintrel::ScopedManualClock> manual;
    manual.emplace(1000000);

    QWidget window;
    window.resize(160, 120);
    window.show();
    int port = -1;
    ASSERT_TRUE(Ostrum_GetPort(&port));
    ASSERT_TRUE(Ostrum_SetStreamOpenMode(port, OSTRUM_STREAM_FILE));
    ASSERT_TRUE(Ostrum_OpenStream(port, bytes.data(), 40, 2 * 1024 * 1024));
    ASSERT_TRUE(Ostrum_Play(port, &window));
    Feeder feeder(port, bytes);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return feeder.Done() && Ostrum_GetCurrentFrameNum(port) >= 1; }));
    for (int turn = 0; turn < 100 && Ostrum_GetCurrentFrameNum(port) < 5; ++turn) vintrel::AdvanceManualClock(40);
    ASSERT_GE(Ostrum_GetCurrentFrameNum(port), 5u);
    ASSERT_TRUE(Ostrum_Pause(port, 1));
    manual.reset();
    const uint32_t n = Ostrum_GetCurrentFrameNum(port);
    ASSERT_TRUE(Ostrum_OneByOne(port));   // a known frame on screen: the step's, and no later one
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Ostrum_GetCurrentFrameNum(port) > n; }));
    ASSERT_EQ(Ostrum_GetCurrentFrameNum(port), n + 1);
    QWidget* view = window.findChild<QWidget*>("vintrel_view");
    ASSERT_NE(view, nullptr);

    int w = 0, h = 0;
    ASSERT_TRUE(Ostrum_GetPictureSize(port, &w, &h));
    EXPECT_EQ(QSize(w, h), QSize(640, 480));
    std::vector<uint8_t> bmp(640 * 480 * 4 + 1024);
    uint32_t size = 0;
    ASSERT_TRUE(Ostrum_GetBMP(port, bmp.data(), static_cast<uint32_t>(bmp.size()), &size));
    QImage whole;
    ASSERT_TRUE(whole.loadFromData(bmp.data(), static_cast<int>(size), "BMP"));
    EXPECT_EQ(whole.size(), QSize(640, 480));

    auto shows = [&](const QImage& expected, double within = 12) {
        return kel_test::WaitUntil([&] { return MeanDifference(view->grab().toImage(), expected) < within; });
    };
    EXPECT_TRUE(shows(whole.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));

    // Zoom on the upper left quarter while paused.
    OSTRUM_RECT quarter{0, 0, 320, 240};
    ASSERT_TRUE(Ostrum_SetDisplayRegion(port, 0, &quarter, nullptr, 1));
    EXPECT_TRUE(shows(whole.copy(0, 0, 320, 240).scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    ASSERT_TRUE(Ostrum_SetDisplayRegion(port, 0, nullptr, nullptr, 1));
    EXPECT_TRUE(shows(whole.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));

    // An odd width: the picture is made one column narrower (the scaler's
    // fast path), the view's last column black.
    window.resize(161, 120);
    {
        QImage expected(161, 120, QImage::Format_RGB32);
        expected.fill(Qt::black);
        QPainter painter(&expected);
        painter.drawImage(0, 0, whole.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        painter.end();
        EXPECT_TRUE(shows(expected)) << MeanDifference(view->grab().toImage(), expected);
        const QImage shown = view->grab().toImage();
        ASSERT_EQ(shown.size(), QSize(161, 120));
        for (int y = 0; y < 120; ++y) ASSERT_EQ(shown.pixel(160, y) & 0xffffff, 0u) << y;
    }

    // A big window, narrower by less than half: the picture is scaled before
    // it is converted to RGB (any height; an odd width as above), also a
    // zoomed region made larger.
    const struct {
        QSize window;
        QRect region;
    } big[] = {{{480, 360}, {}}, {{482, 361}, {}}, {{481, 359}, {}}, {{480, 360}, {0, 0, 320, 240}}};
    for (const auto& c : big) {
        SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height() << " region "
                                        << c.region.width() << "x" << c.region.height());
        OSTRUM_RECT region{c.region.left(), c.region.top(), c.region.right() + 1, c.region.bottom() + 1};
        ASSERT_TRUE(Ostrum_SetDisplayRegion(port, 0, c.region.isValid() ? &region : nullptr, nullptr, 1));
        window.resize(c.window);
        const QImage source = c.region.isValid() ? whole.copy(c.region) : whole;
        QImage expected(c.window, QImage::Format_RGB32);
        expected.fill(Qt::black);
        QPainter painter(&expected);
        painter.drawImage(
            0, 0,
            source.scaled(c.window.width() & ~1, c.window.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        painter.end();
        EXPECT_TRUE(shows(expected, 6)) << MeanDifference(view->grab().toImage(), expected);
        // Painted into a part of a larger image (as into a window's own, at
        // the view's place): the part asked for is the picture, nothing
        // else changes. The picture made for the new size may still come in
        // after the first one shown: compared where a grab before the render
        // and one after it agree.
        std::string differs;
        const bool rendered = kel_test::WaitUntil([&] {
            const QImage grabbed = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QImage into(c.window + QSize(40, 30), QImage::Format_RGB32);
            into.fill(0xff00ff00);
            const QRect part(7, 5, c.window.width() / 2, c.window.height() / 3);
            view->render(&into, QPoint(13, 11), QRegion(part));
            if (view->grab().toImage().convertToFormat(QImage::Format_RGB32) != grabbed) return false;
            for (int y = 0; y < into.height(); ++y)
                for (int x = 0; x < into.width(); ++x) {
                    const QPoint in = QPoint(x, y) - QPoint(13, 11) + part.topLeft();
                    const QRgb want =
                        QRect(QPoint(13, 11), part.size()).contains(x, y) ? grabbed.pixel(in) : 0xff00ff00;
                    if (into.pixel(x, y) != want) {
                        differs = std::to_string(x) + "," + std::to_string(y);
                        return false;
                    }
                }
            return true;
        });
        EXPECT_TRUE(rendered) << "the last render differs at " << differs;
    }
    ASSERT_TRUE(Ostrum_SetDisplayRegion(port, 0, nullptr, nullptr, 1));

    // The window grows past the picture while paused: the whole picture, sharp.
    window.resize(800, 600);
    EXPECT_TRUE(shows(whole.scaled(800, 600), 2)) << MeanDifference(view->grab().toImage(), whole.scaled(800, 600));

    EXPECT_TRUE(Ostrum_Stop(port));
    EXPECT_TRUE(Ostrum_CloseStream(port));
    EXPECT_TRUE(Ostrum_FreePort(port));
}

// The window around a view asks for a redraw whenever it paints something
// of its own (its title's time, every second). While pictures come in, the
// next picture's paint is that redraw: each picture is converted for the
// screen once. A view whose pictures have stopped is redrawn, at once or
// when the next picture does not come.
TEST(VintrelPlay, ARedrawWhilePlayingComesWithTheNextPicture) {
    const std::string path = RecordingOfSize("redraw.rec", 320, 240, 2);
    const vintrel::ScopedManualClock manual(1000000);
    QWidget window;
    window.resize(320, 240);
    window.show();
    int port = -1;
    ASSERT_TRUE(Ostrum_GetPort(&port));
    ASSERT_TRUE(Ostrum_OpenFile(port, path.c_str()));
    ASSERT_TRUE(Ostrum_Play(port, &window));
    QWidget* view = window.findChild<QWidget*>("vintrel_view");
    ASSERT_NE(view, nullptr);
    struct Paints : QObject {
        int whole = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint &&
                static_cast<QPaintEvent*>(event)->rect().contains(static_cast<QWidget*>(watched)->rect()))
                ++whole;
            return false;
        }
    } paints;
    view->installEventFilter(&paints);
    auto settle = [] {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    };
    // A picture at a time, a redraw asked for after each.
    for (int step = 0; step < 10; ++step) {
        ASSERT_TRUE(kel_test::WaitUntil([&] { return Ostrum_GetBufferValue(port, OSTRUM_BUF_VIDEO) > 0; }));
        const uint32_t frame = Ostrum_GetCurrentFrameNum(port);
        const int before = paints.whole;
        vintrel::AdvanceManualClock(40);
        ASSERT_TRUE(kel_test::WaitUntil([&] { return Ostrum_GetCurrentFrameNum(port) > frame && paints.whole > before; }));
        const int painted = paints.whole;
        ASSERT_TRUE(Ostrum_RefreshPlay(port));
        settle();
        EXPECT_EQ(paints.whole, painted) << "step " << step;
    }
    // Paused right after a picture: the redraw asked for then comes once no
    // picture follows; one asked for later comes at once.
    ASSERT_TRUE(Ostrum_Pause(port, 1));
    const int paused = paints.whole;
    ASSERT_TRUE(Ostrum_RefreshPlay(port));
    vintrel::AdvanceManualClock(200);
    EXPECT_TRUE(kel_test::WaitUntil([&] { return paints.whole == paused + 1; }));
    ASSERT_TRUE(Ostrum_RefreshPlay(port));
    EXPECT_TRUE(kel_test::WaitUntil([&] { return paints.whole == paused + 2; }));
    settle();
    EXPECT_EQ(paints.whole, paused + 2);
    view->removeEventFilter(&paints);
    EXPECT_TRUE(Ostrum_FreePort(port));
}

TEST(VintrelPlay, SpeedStepsAreBounded) {
    const std::string path = TempPath("speed.rec");
    vintrel_test::RecordingSpec spec;
    spec.seconds = 1;
    ASSERT_TRUE(vintrel_test::WriteRecording(path, spec));
    auto bytes = ReadAll(path);
    int port = -1;
    ASSERT_TRUE(Ostrum_GetPort(&port));
    ASSERT_TRUE(Ostrum_OpenStream(port, bytes.data(), 40, 0));
    EXPECT_FALSE(Ostrum_Fast(port));  // not playing yet
    ASSERT_TRUE(Ostrum_Play(port, nullptr));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Ostrum_Fast(port));
    EXPECT_FALSE(Ostrum_Fast(port));
    EXPECT_EQ(Ostrum_GetLastError(port), static_cast<uint32_t>(OSTRUM_ERR_SPEED_LIMIT));
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(Ostrum_Slow(port));
    EXPECT_FALSE(Ostrum_Slow(port));
    EXPECT_TRUE(Ostrum_SetDecodeFrameType(port, OSTRUM_DECODE_KEY_ONLY));
    EXPECT_FALSE(Ostrum_SetDecodeFrameType(port, 7));
    EXPECT_TRUE(Ostrum_SetSycGroup(port, 1));
    EXPECT_TRUE(Ostrum_SetSycGroup(port, -1));
    EXPECT_FALSE(Ostrum_SetSycGroup(port, 2));
    Ostrum_FreePort(port);
}

TEST(VintrelPlay, KeyFramesOnlyShowsOnlyKeyFrames) {
    const std::string path = TempPath("keys.rec");
    vintrel_test::RecordingSpec spec;
    spec.seconds = 3;
    spec.gop = 25;
    ASSERT_TRUE(vintrel_test::WriteRecording(path, spec));
    auto bytes = ReadAll(path);
    int port = -1;
    ASSERT_TRUE(Ostrum_GetPort(&port));
    ASSERT_TRUE(Ostrum_SetStreamOpenMode(port, OSTRUM_STREAM_LIVE));
    ASSERT_TRUE(Ostrum_OpenStream(port, bytes.data(), 40, 0));
    ASSERT_TRUE(Ostrum_SetDecodeFrameType(port, OSTRUM_DECODE_KEY_ONLY));
    ASSERT_TRUE(Ostrum_Play(port, nullptr));
    ASSERT_TRUE(Ostrum_InputData(port, bytes.data() + 40, static_cast<uint32_t>(bytes.size() - 40)));
    ASSERT_TRUE(Ostrum_InputData(port, nullptr, uint32_t(-1)));
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Ostrum_GetBufferValue(port, OSTRUM_BUF_FRAMES_LEFT) == 0; }));
    EXPECT_EQ(Ostrum_GetCurrentFrameNum(port), 3u);  // one key frame per second
    Ostrum_FreePort(port);
}

TEST(VintrelKeys, MissingWrongAndRightKey) {
    const std::string path = TempPath("secret.rec");
    vintrel_test::RecordingSpec spec;
    spec.seconds = 1;
    spec.key = "road-key-42";
    ASSERT_TRUE(vintrel_test::WriteRecording(path, spec));
    auto bytes = ReadAll(path);
    struct Case {
        const char* key;
        int missing, mismatch;
        bool frames;
    } cases[] = {{"", 1, 0, false}, {"wrong", 0, 1, false}, {"road-key-42", 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Seen seen;
        int port = -1;
        ASSERT_TRUE(Ostrum_GetPort(&port));
        ASSERT_TRUE(Ostrum_SetStreamOpenMode(port, OSTRUM_STREAM_LIVE));
        if (*c.key) {
            ASSERT_TRUE(Ostrum_SetSecretKey(port, 1, c.key, static_cast<int>(std::strlen(c.key) * 8)));
        }
        ASSERT_TRUE(Ostrum_OpenStream(port, bytes.data(), 40, 0));
        Ostrum_SetEncryptTypeCallBack(port, 1, &OnEncrypt, &seen);
        Ostrum_SetRunTimeInfoCallBackEx(port, 1, &OnRuntime, &seen);
        ASSERT_TRUE(Ostrum_Play(port, nullptr));
        ASSERT_TRUE(Ostrum_InputData(port, bytes.data() + 40, static_cast<uint32_t>(bytes.size() - 40)));
        ASSERT_TRUE(Ostrum_InputData(port, nullptr, uint32_t(-1)));
        ASSERT_TRUE(kel_test::WaitUntil([&] { return Ostrum_GetBufferValue(port, OSTRUM_BUF_FRAMES_LEFT) == 0; }));
        std::lock_guard<std::mutex> lk(seen.m);
        EXPECT_EQ(seen.keyMissing, c.missing);
        EXPECT_EQ(seen.keyMismatch, c.mismatch);
        EXPECT_EQ(Ostrum_GetCurrentFrameNum(port) == 25u, c.frames);
        Ostrum_FreePort(port);
    }
}

TEST(VintrelFiles, TotalTimeOfRecordingAndContainer) {
    const std::string raw = TempPath("ch01_20240301120000.mp4");  // a raw recording named like a clip
    vintrel_test::RecordingSpec spec;
    spec.seconds = 3;
    ASSERT_TRUE(vintrel_test::WriteRecording(raw, spec));
    int port = -1;
    ASSERT_TRUE(Ostrum_GetPort(&port));
    ASSERT_TRUE(Ostrum_OpenFile(port, raw.c_str()));
    OSTRUM_FILE_TIME first{}, last{};
    ASSERT_TRUE(Ostrum_GetFileTotalTime(port, &first, &last));
    EXPECT_EQ(first.year, 2024);
    EXPECT_EQ(first.month, 3);
    EXPECT_EQ(first.day, 1);
    EXPECT_EQ(first.hour, 12);
    EXPECT_EQ(first.second, 0);
    EXPECT_EQ(last.second, 2);
    ASSERT_TRUE(Ostrum_CloseFile(port));

    // Converted container files: recorder time from the comment or creation time.
    struct Case {
        const char* name;
        QStringList meta;
        int firstSecond, lastSecond, firstHour;
    } cases[] = {
        // 4 s at 10 frames a second: the last frame is 3.9 s after the first.
        {"created.mp4", {"-metadata", "creation_time=2024-05-06T07:08:09.000000Z"}, 9, 12, 7},
        {"commented.mp4", {"-metadata", "comment=recorder_start=20240506101010"}, 10, 13, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string mp4 = TempPath(c.name);
        QStringList args = {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t", "4",
                            "-c:v", "mpeg4"};
        args << c.meta << QString::fromStdString(mp4);
        ASSERT_EQ(QProcess::execute("ffmpeg", args), 0);
        ASSERT_TRUE(Ostrum_OpenFile(port, mp4.c_str()));
        ASSERT_TRUE(Ostrum_GetFileTotalTime(port, &first, &last));
        EXPECT_EQ(first.month, 5);
        EXPECT_EQ(first.hour, c.firstHour);
        EXPECT_EQ(first.second, c.firstSecond);
        EXPECT_EQ(last.second, c.lastSecond);
        ASSERT_TRUE(Ostrum_CloseFile(port));
    }
    EXPECT_FALSE(Ostrum_OpenFile(port, TempPath("missing.mp4").c_str()));
    Ostrum_FreePort(port);
}

// Played on the clock turned by hand: the port is never late, so it leaves
// out no picture, the last one included.
TEST(VintrelFiles, OpenedRecordingPlays) {
    const std::string raw = TempPath("fileplay.rec");
    vintrel_test::RecordingSpec spec;
    spec.seconds = 2;
    ASSERT_TRUE(vintrel_test::WriteRecording(raw, spec));
    const vintrel::ScopedManualClock manual(1000000);
    int port = -1;
    ASSERT_TRUE(Ostrum_GetPort(&port));
    ASSERT_TRUE(Ostrum_OpenFile(port, raw.c_str()));
    OSTRUM_FILE_TIME shown{};
    EXPECT_FALSE(Ostrum_GetPlayedTime(port, &shown));   // nothing on screen yet
    EXPECT_EQ(Ostrum_GetLastError(port), static_cast<uint32_t>(OSTRUM_ERR_NO_PICTURE));
    ASSERT_TRUE(Ostrum_Play(port, nullptr));
    // A picture at a time, each decoded before the clock reaches it.
    auto turnUntil = [&](const std::function<bool()>& done) {
        for (int turn = 0; turn < 100 && !done(); ++turn) {
            EXPECT_TRUE(kel_test::WaitUntil(
                [&] { return Ostrum_GetBufferValue(port, OSTRUM_BUF_VIDEO) > 0 || Ostrum_GetBufferValue(port, OSTRUM_BUF_FRAMES_LEFT) == 0; }));
            vintrel::AdvanceManualClock(40);
        }
        return done();
    };
    ASSERT_TRUE(turnUntil([&] { return Ostrum_GetSpecialData(port) == Packed(2024, 3, 1, 12, 0, 1); }));
    // The last of the 50 pictures stays on screen, to the millisecond.
    ASSERT_TRUE(turnUntil([&] { return Ostrum_GetPlayedTime(port, &shown) && shown.millisecond == 960; }));
    EXPECT_EQ(std::vector<int>({shown.year, shown.month, shown.day, shown.hour, shown.minute, shown.second}),
              std::vector<int>({2024, 3, 1, 12, 0, 1}));
    EXPECT_TRUE(Ostrum_CloseFile(port));
    Ostrum_FreePort(port);
}

namespace {

// A converted file of 6 s at 10 pictures a second with MPEG audio, its
// recorder time from `meta`, a key frame every `gop` pictures.
std::string ConvertedFile(const std::string& name, int gop, const QStringList& meta) {
    const std::string path = TempPath(name.c_str());
    QStringList args = {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-f", "lavfi",
                        "-i", "sine=frequency=440:sample_rate=32000", "-t", "6", "-c:v", "mpeg4", "-g",
                        QString::number(gop), "-c:a", "mp2"};
    args << meta << QString::fromStdString(path);
    return QProcess::execute("ffmpeg", args) == 0 ? path : std::string();
}

OSTRUM_FILE_TIME FileTime(int64_t recorderMs) {
    const time_t t = static_cast<time_t>(recorderMs / 1000);
    struct tm tmv = {};
    gmtime_r(&t, &tmv);
    return OSTRUM_FILE_TIME{tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec,
                            static_cast<int32_t>(recorderMs % 1000)};
}

// Top-level boxes of an .mp4 file, in order.
std::vector<std::string> Boxes(const std::string& path) {
    const std::vector<uint8_t> b = ReadAll(path);
    std::vector<std::string> names;
    for (size_t at = 0; at + 8 <= b.size();) {
        uint64_t size = (uint64_t(b[at]) << 24) | (uint64_t(b[at + 1]) << 16) | (uint64_t(b[at + 2]) << 8) | b[at + 3];
        names.emplace_back(reinterpret_cast<const char*>(&b[at + 4]), 4);
        if (size == 1 && at + 16 <= b.size()) {
            size = 0;
            for (int i = 8; i < 16; ++i) size = (size << 8) | b[at + i];
        }
        if (size < 8) break;
        at += size;
    }
    return names;
}

}  // namespace

// Clips of a converted file: from the key frame at or before the first
// picture asked for to the last one, copied as they are, each picture at its
// recorder time.
TEST(VintrelFiles, CutCopiesAConvertedFilesSpanFromItsKeyFrame) {
    const QStringList created = {"-metadata", "creation_time=2024-05-06T07:08:09.000000Z"};
    const QStringList commented = {"-metadata", "comment=recorder_start=20240506101010"};
    const int64_t t0 = kel_test::CivilMs(2024, 5, 6, 7, 8, 9);
    const int64_t c0 = kel_test::CivilMs(2024, 5, 6, 10, 10, 10);
    struct Case {
        const char* name;
        int gop;
        const QStringList& meta;
        int64_t start;          // recorder time of the file's first picture
        int64_t from, to;       // after `start`, milliseconds
        int64_t first, last;    // pictures of the clip, after `start`
    } cases[] = {
        {"a key frame each second", 10, created, t0, 2350, 4000, 2000, 4000},
        {"a key frame every 0.7 s", 7, created, t0, 2350, 3000, 2100, 3000},
        {"from a key frame", 10, created, t0, 3000, 3000, 3000, 3000},
        {"from before the file", 10, created, t0, -9000, 1000, 0, 1000},
        {"to after the file", 10, created, t0, 4500, 60000, 4000, 5900},
        {"recorder time from the comment", 10, commented, c0, 1000, 2500, 1000, 2500},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = ConvertedFile("cut_source_" + std::to_string(n) + ".mp4", c.gop, c.meta);
        ASSERT_FALSE(source.empty());
        const std::string clip = TempPath(("cut_" + std::to_string(n++) + ".mp4").c_str());
        const OSTRUM_FILE_TIME from = FileTime(c.start + c.from), to = FileTime(c.start + c.to);
        ASSERT_TRUE(Ostrum_CutFile(source.c_str(), &from, &to, clip.c_str()));

        const std::vector<std::string> boxes = Boxes(clip);
        ASSERT_GE(boxes.size(), 3u);
        EXPECT_EQ(boxes.front(), "ftyp");
        EXPECT_LT(std::find(boxes.begin(), boxes.end(), "moov"), std::find(boxes.begin(), boxes.end(), "mdat"));
        const kel_test::Mp4Probe probe = kel_test::ProbeMp4(clip, true);
        ASSERT_TRUE(probe.opened);
        EXPECT_EQ(probe.videoCodec, "mpeg4");
        EXPECT_EQ(probe.audioCodec, kel_test::ProbeMp4(source, false).audioCodec);   // the sound goes along
        EXPECT_FALSE(probe.audioCodec.empty());
        EXPECT_EQ(probe.logErrors, 0);
        EXPECT_EQ(probe.decodeErrors, 0);
        // Every picture decodes, from the first on.
        const int pictures = static_cast<int>((c.last - c.first) / 100 + 1);
        EXPECT_EQ(probe.videoPackets, pictures);
        EXPECT_EQ(probe.decodedFrames, pictures);
        // The clip's second, then each picture's place in it.
        const int64_t firstMs = c.start + c.first;
        EXPECT_EQ(probe.creationTime, QDateTime::fromMSecsSinceEpoch(firstMs / 1000 * 1000, Qt::UTC)
                                          .toString("yyyy-MM-ddThh:mm:ss.000000Z")
                                          .toStdString());
        EXPECT_NEAR(probe.firstTime, (firstMs % 1000) / 1000.0, 0.001);
        EXPECT_NEAR(probe.lastTime - probe.firstTime, (c.last - c.first) / 1000.0, 0.001);

        // The player finds it at the times it was cut from.
        int port = -1;
        ASSERT_TRUE(Ostrum_GetPort(&port));
        ASSERT_TRUE(Ostrum_OpenFile(port, clip.c_str()));
        OSTRUM_FILE_TIME first{}, last{};
        ASSERT_TRUE(Ostrum_GetFileTotalTime(port, &first, &last));
        const OSTRUM_FILE_TIME wantFirst = FileTime(firstMs), wantLast = FileTime(c.start + c.last);
        EXPECT_EQ(std::vector<int>({first.hour, first.minute, first.second}),
                  std::vector<int>({wantFirst.hour, wantFirst.minute, wantFirst.second}));
        EXPECT_EQ(std::vector<int>({last.hour, last.minute, last.second}),
                  std::vector<int>({wantLast.hour, wantLast.minute, wantLast.second}));
        Ostrum_FreePort(port);
    }
}

TEST(VintrelFiles, CutRefusesWhatItCannotCopy) {
    const std::string source = ConvertedFile("cut_refused.mp4", 10, {"-metadata", "creation_time=2024-05-06T07:08:09Z"});
    ASSERT_FALSE(source.empty());
    const std::string raw = TempPath("cut_raw.rec");
    vintrel_test::RecordingSpec spec;
    spec.seconds = 2;
    ASSERT_TRUE(vintrel_test::WriteRecording(raw, spec));
    const int64_t t0 = kel_test::CivilMs(2024, 5, 6, 7, 8, 9);
    const OSTRUM_FILE_TIME early = FileTime(t0 + 1000), late = FileTime(t0 + 2000), after = FileTime(t0 + 7000);
    const OSTRUM_FILE_TIME rawFrom = FileTime(kel_test::CivilMs(2024, 3, 1, 12, 0, 0)), rawTo = FileTime(kel_test::CivilMs(2024, 3, 1, 12, 0, 1));
    struct Case {
        const char* name;
        std::string source;
        const OSTRUM_FILE_TIME* from;
        const OSTRUM_FILE_TIME* to;
        std::string target;
    } cases[] = {
        {"no picture at or after the start", source, &after, &after, TempPath("cut_x1.mp4")},
        {"end before start", source, &late, &early, TempPath("cut_x2.mp4")},
        {"a recorder file", raw, &rawFrom, &rawTo, TempPath("cut_x3.mp4")},
        {"a folder that does not exist", source, &early, &late, TempPath("missing/cut_x4.mp4")},
        {"no file", TempPath("absent.mp4"), &early, &late, TempPath("cut_x5.mp4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Ostrum_CutFile(c.source.c_str(), c.from, c.to, c.target.c_str()));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(c.target)));
    }
}

namespace {

// Seconds on the file's clock of the start of its first sound packet and of
// the end of its last; false without sound.
bool SoundSpan(const std::string& path, double* begin, double* end) {
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return false;
    bool any = false;
    const int audio = avformat_find_stream_info(fmt, nullptr) >= 0
                          ? av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)
                          : -1;
    AVPacket* pkt = av_packet_alloc();
    while (audio >= 0 && pkt && av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == audio && pkt->pts != AV_NOPTS_VALUE) {
            const double tb = av_q2d(fmt->streams[audio]->time_base);
            const double b = pkt->pts * tb, e = (pkt->pts + pkt->duration) * tb;
            *begin = any ? std::min(*begin, b) : b;
            *end = any ? std::max(*end, e) : e;
            any = true;
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    return any;
}

}  // namespace

// Where a recording that goes on after a given time could start without
// losing a moment: its last key frame at or before its first picture later
// than that time, and whether a key frame later than that time lies in the
// span (where Ostrum_CutFileAfter starts). No picture later than that time
// in the span: refused as such.
TEST(VintrelFiles, ResumeKeyFrameIsTheLastOneBeforeTheFirstPictureAfterTheTime) {
    const int64_t t0 = kel_test::CivilMs(2024, 5, 6, 7, 8, 9);
    // Key frames at 0, 0.7, 1.4, 2.1, 2.8, 3.5, 4.2, 4.9 and 5.6 s; pictures
    // every 0.1 s to 5.9 s.
    const std::string source =
        ConvertedFile("resume_key_source.mp4", 7, {"-metadata", "creation_time=2024-05-06T07:08:09.000000Z"});
    ASSERT_FALSE(source.empty());
    struct Case {
        const char* name;
        int64_t after, to;   // after the file's first picture, milliseconds
        int64_t key;         // -1: refused, no picture after `after` in the span
        bool keyAfter;
    } cases[] = {
        {"after inside a GOP", 2350, 4000, 2100, true},
        {"after the picture before a key frame", 2050, 4000, 2100, true},
        {"after exactly on a key frame's time", 2100, 4000, 2100, true},
        {"no key frame after it in the span", 2150, 2700, 2100, false},
        {"after a picture between key frames, in the span's last second", 5650, 60000, 5600, false},
        {"before the file", -1500, 2000, 0, true},
        {"after the last picture", 5900, 60000, -1, false},
        {"after later than the span's end", 3000, 2000, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OSTRUM_FILE_TIME after = FileTime(t0 + c.after), to = FileTime(t0 + c.to);
        OSTRUM_FILE_TIME key{};
        OSTRUM_BOOL keyAfter = 7;
        uint32_t error = 12345;
        const bool found = Ostrum_GetResumeKeyFrame(source.c_str(), &after, &to, &key, &keyAfter, &error) != 0;
        EXPECT_EQ(keyAfter != 0, c.keyAfter);
        if (c.key < 0) {
            EXPECT_FALSE(found);
            EXPECT_EQ(error, uint32_t(OSTRUM_ERR_NO_FRAME));
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(error, uint32_t(OSTRUM_ERR_NONE));
        const OSTRUM_FILE_TIME want = FileTime(t0 + c.key);
        EXPECT_EQ(std::vector<int>({key.year, key.month, key.day, key.hour, key.minute, key.second, key.millisecond}),
                  std::vector<int>({want.year, want.month, want.day, want.hour, want.minute, want.second,
                                    want.millisecond}));
    }
    uint32_t error = 0;
    OSTRUM_FILE_TIME key{};
    const OSTRUM_FILE_TIME some = FileTime(t0 + 1000);
    EXPECT_FALSE(Ostrum_GetResumeKeyFrame(source.c_str(), nullptr, &some, &key, nullptr, &error));
    EXPECT_EQ(error, uint32_t(OSTRUM_ERR_PARAM));
}

// The clip of a recording that goes on where an earlier one of its time line
// left off: it starts with the first key frame later than the time given
// (the pictures before that key frame could not be decoded without those
// taken before), holds no picture of a moment up to that time, and its sound
// lies over its pictures. Where no key frame later than that time lies in
// the span, nothing is written and the reason says so. Either way the
// pictures later than that time that the clip lacks are counted.
TEST(VintrelFiles, CutAfterStartsWithTheFirstKeyFrameLaterThanTheTimeGiven) {
    const int64_t t0 = kel_test::CivilMs(2024, 5, 6, 7, 8, 9);
    // Key frames at 0, 0.7, 1.4, 2.1, 2.8, 3.5, 4.2, 4.9 and 5.6 s; pictures
    // every 0.1 s to 5.9 s.
    const std::string source =
        ConvertedFile("cut_after_source.mp4", 7, {"-metadata", "creation_time=2024-05-06T07:08:09.000000Z"});
    ASSERT_FALSE(source.empty());
    struct Case {
        const char* name;
        int64_t after, to;      // after the file's first picture, milliseconds
        int64_t first, last;    // pictures of the clip; -1: nothing is cut
    } cases[] = {
        {"after = before the file", -1500, 2000, 0, 2000},
        {"after inside a GOP", 2350, 4000, 2800, 4000},
        {"after exactly on a key frame's time", 2100, 4000, 2800, 4000},
        {"after just before a key frame", 2099, 3000, 2100, 3000},
        {"after a picture between key frames, in the span's last second", 5650, 60000, -1, -1},
        {"the next key frame after the span's end", 2150, 2700, -1, -1},
        {"after the last picture", 5900, 60000, -1, -1},
        {"after later than the span's end", 3000, 2000, -1, -1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string clip = TempPath(("cut_after_" + std::to_string(n++) + ".mp4").c_str());
        const OSTRUM_FILE_TIME after = FileTime(t0 + c.after), to = FileTime(t0 + c.to);
        uint32_t error = 12345, lost = 12345;
        const bool cut = Ostrum_CutFileAfter(source.c_str(), &after, &to, clip.c_str(), &error, &lost) != 0;
        // The pictures later than `after` (up to `to`) that the clip lacks:
        // those before its first, or all of them when nothing is cut.
        uint32_t missing = 0;
        for (int64_t ms = 0; ms <= 5900; ms += 100)
            if (ms > c.after && ms <= c.to && (c.first < 0 || ms < c.first)) ++missing;
        EXPECT_EQ(lost, missing);
        if (c.first < 0) {
            EXPECT_FALSE(cut);
            EXPECT_EQ(error, uint32_t(OSTRUM_ERR_NO_FRAME));
            EXPECT_FALSE(QFile::exists(QString::fromStdString(clip)));
            continue;
        }
        ASSERT_TRUE(cut);
        EXPECT_EQ(error, uint32_t(OSTRUM_ERR_NONE));
        const kel_test::Mp4Probe probe = kel_test::ProbeMp4(clip, true);
        ASSERT_TRUE(probe.opened);
        EXPECT_EQ(probe.logErrors, 0);
        EXPECT_EQ(probe.decodeErrors, 0);
        // Every picture decodes, from the first (a key frame) on, each at its
        // recorder time: the clip's second, then its place in it.
        const int pictures = static_cast<int>((c.last - c.first) / 100 + 1);
        EXPECT_EQ(probe.videoPackets, pictures);
        ASSERT_EQ(probe.decodedFrames, pictures);
        ASSERT_FALSE(probe.pictureKeys.empty());
        EXPECT_TRUE(probe.pictureKeys.front());
        const int64_t firstMs = t0 + c.first;
        EXPECT_EQ(probe.creationTime, QDateTime::fromMSecsSinceEpoch(firstMs / 1000 * 1000, Qt::UTC)
                                          .toString("yyyy-MM-ddThh:mm:ss.000000Z")
                                          .toStdString());
        ASSERT_EQ(probe.pictureTimes.size(), size_t(pictures));
        for (int i = 0; i < pictures; ++i)
            EXPECT_NEAR(probe.pictureTimes[size_t(i)], (firstMs % 1000 + 100 * i) / 1000.0, 0.001)
                << "picture " << i;
        // The picture before the clip's first was taken before (or is no
        // picture of the file), the clip's first is later than `after`.
        EXPECT_GT(c.first, c.after);
        // The sound goes along over the pictures: from the first picture's
        // time to the end of the last, to within one sound frame (36 ms).
        double begin = 0, end = 0;
        ASSERT_TRUE(SoundSpan(clip, &begin, &end));
        EXPECT_NEAR(begin, probe.firstTime, 0.037);
        EXPECT_NEAR(end, probe.lastTime + 0.1, 0.037);

        // The player finds it at the times it was cut from, to the millisecond.
        int port = -1;
        ASSERT_TRUE(Ostrum_GetPort(&port));
        ASSERT_TRUE(Ostrum_OpenFile(port, clip.c_str()));
        OSTRUM_FILE_TIME first{}, last{};
        ASSERT_TRUE(Ostrum_GetFileTotalTime(port, &first, &last));
        const OSTRUM_FILE_TIME wantFirst = FileTime(firstMs), wantLast = FileTime(t0 + c.last);
        EXPECT_EQ(std::vector<int>({first.hour, first.minute, first.second, first.millisecond}),
                  std::vector<int>({wantFirst.hour, wantFirst.minute, wantFirst.second, wantFirst.millisecond}));
        EXPECT_EQ(std::vector<int>({last.hour, last.minute, last.second, last.millisecond}),
                  std::vector<int>({wantLast.hour, wantLast.minute, wantLast.second, wantLast.millisecond}));
        Ostrum_FreePort(port);
    }
    // Arguments: a missing one is refused as such, a recorder file as
    // Ostrum_CutFile refuses it; neither writes anything.
    const OSTRUM_FILE_TIME some = FileTime(t0 + 1000);
    uint32_t error = 0;
    EXPECT_FALSE(Ostrum_CutFileAfter(source.c_str(), nullptr, &some, TempPath("cut_after_x1.mp4").c_str(), &error, nullptr));
    EXPECT_EQ(error, uint32_t(OSTRUM_ERR_PARAM));
    const std::string raw = TempPath("cut_after_raw.rec");
    vintrel_test::RecordingSpec spec;
    spec.seconds = 2;
    ASSERT_TRUE(vintrel_test::WriteRecording(raw, spec));
    const OSTRUM_FILE_TIME rawAfter = FileTime(kel_test::CivilMs(2024, 3, 1, 12, 0, 0)), rawTo = FileTime(kel_test::CivilMs(2024, 3, 1, 12, 0, 1));
    EXPECT_FALSE(Ostrum_CutFileAfter(raw.c_str(), &rawAfter, &rawTo, TempPath("cut_after_x2.mp4").c_str(), nullptr, nullptr));
    for (const char* name : {"cut_after_x1.mp4", "cut_after_x2.mp4"})
        EXPECT_FALSE(QFile::exists(QString::fromStdString(TempPath(name)))) << name;
}

TEST(VintrelPictures, ConvertWritesFilesAndRefusesBadBuffers) {
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(qRgb(200, 10, 10));
    const std::string jpg = TempPath("x.jpg"), bmp = TempPath("x.bmp");
    ASSERT_TRUE(Ostrum_ConvertToJpegFile(reinterpret_cast<const char*>(img.constBits()), static_cast<int>(img.sizeInBytes()),
                                         8, 6, OSTRUM_PIC_RGB32, jpg.c_str()));
    ASSERT_TRUE(Ostrum_ConvertToBmpFile(reinterpret_cast<const char*>(img.constBits()), static_cast<int>(img.sizeInBytes()),
                                        8, 6, OSTRUM_PIC_RGB32, bmp.c_str()));
    EXPECT_EQ(QImage(QString::fromStdString(bmp)).pixel(3, 3), qRgb(200, 10, 10));
    EXPECT_EQ(QImage(QString::fromStdString(jpg)).size(), QSize(8, 6));
    EXPECT_FALSE(Ostrum_ConvertToBmpFile(reinterpret_cast<const char*>(img.constBits()), 10, 8, 6, OSTRUM_PIC_RGB32,
                                         TempPath("y.bmp").c_str()));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(TempPath("y.bmp"))));
}

TEST(VintrelSound, WithoutDeviceFailsGracefully) {
    const std::string path = TempPath("sound.rec");
    vintrel_test::RecordingSpec spec;
    spec.seconds = 1;
    ASSERT_TRUE(vintrel_test::WriteRecording(path, spec));
    auto bytes = ReadAll(path);
    int port = -1;
    ASSERT_TRUE(Ostrum_GetPort(&port));
    ASSERT_TRUE(Ostrum_OpenStream(port, bytes.data(), 40, 0));
    ASSERT_TRUE(Ostrum_Play(port, nullptr));
    if (!Ostrum_PlaySound(port)) {
        EXPECT_EQ(Ostrum_GetLastError(port), static_cast<uint32_t>(OSTRUM_ERR_NO_AUDIO_DEVICE));
    } else {
        EXPECT_TRUE(Ostrum_SetVolume(port, 1000));
    }
    EXPECT_TRUE(Ostrum_StopSound());
    Ostrum_FreePort(port);
}

// The speed step is set in one call and read back with the pause and the
// single frames: what the callers show is what the port does.
TEST(VintrelPlay, SpeedIsSetInOneCallAndReadBackWithPauseAndSteps) {
    const std::string path = TempPath("speed_state.rec");
    vintrel_test::RecordingSpec spec;
    spec.seconds = 2;
    ASSERT_TRUE(vintrel_test::WriteRecording(path, spec));
    auto bytes = ReadAll(path);
    const vintrel::ScopedManualClock manual(3000000);
    int port = -1;
    ASSERT_TRUE(Ostrum_GetPort(&port));
    auto state = [&] {
        OSTRUM_PLAY_STATE s{-9, -9, -9};
        EXPECT_TRUE(Ostrum_GetPlayState(port, &s));
        return std::vector<int>{s.speed, s.paused, s.singleFrame};
    };
    EXPECT_EQ(state(), (std::vector<int>{0, 0, 0}));   // nothing open
    EXPECT_FALSE(Ostrum_GetPlayState(port, nullptr));
    EXPECT_EQ(Ostrum_GetLastError(port), static_cast<uint32_t>(OSTRUM_ERR_PARAM));
    OSTRUM_PLAY_STATE none{};
    EXPECT_FALSE(Ostrum_GetPlayState(OSTRUM_MAX_PORTS, &none));
    ASSERT_TRUE(Ostrum_OpenStream(port, bytes.data(), 40, 0));
    EXPECT_FALSE(Ostrum_SetSpeed(port, 2));   // not playing yet
    EXPECT_EQ(Ostrum_GetLastError(port), static_cast<uint32_t>(OSTRUM_ERR_ORDER));
    ASSERT_TRUE(Ostrum_InputData(port, bytes.data() + 40, static_cast<uint32_t>(bytes.size() - 40)));
    ASSERT_TRUE(Ostrum_Play(port, nullptr));
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Ostrum_GetSpecialData(port) != 0; }));

    // Each row: the control, whether it is taken, then speed, paused, single frame.
    struct Row {
        const char* what;
        std::function<OSTRUM_BOOL()> control;
        bool taken;
        std::vector<int> after;
        uint32_t error;
    } rows[] = {
        {"set 3", [&] { return Ostrum_SetSpeed(port, 3); }, true, {3, 0, 0}, 0},
        {"set 5", [&] { return Ostrum_SetSpeed(port, 5); }, false, {3, 0, 0}, OSTRUM_ERR_PARAM},
        {"set -5", [&] { return Ostrum_SetSpeed(port, -5); }, false, {3, 0, 0}, OSTRUM_ERR_PARAM},
        {"fast", [&] { return Ostrum_Fast(port); }, true, {4, 0, 0}, 0},
        {"fast at the top", [&] { return Ostrum_Fast(port); }, false, {4, 0, 0}, OSTRUM_ERR_SPEED_LIMIT},
        {"pause", [&] { return Ostrum_Pause(port, 1); }, true, {4, 1, 0}, 0},
        {"set -2 held", [&] { return Ostrum_SetSpeed(port, -2); }, true, {-2, 1, 0}, 0},
        {"slow plays", [&] { return Ostrum_Slow(port); }, true, {-3, 0, 0}, 0},
        {"step", [&] { return Ostrum_OneByOne(port); }, true, {-3, 1, 1}, 0},
        {"set 1 in steps", [&] { return Ostrum_SetSpeed(port, 1); }, true, {1, 1, 1}, 0},
        {"pause in steps", [&] { return Ostrum_Pause(port, 1); }, true, {1, 1, 1}, 0},
        {"play on", [&] { return Ostrum_Pause(port, 0); }, true, {1, 0, 0}, 0},
        {"step again", [&] { return Ostrum_OneByOne(port); }, true, {1, 1, 1}, 0},
        {"play", [&] { return Ostrum_Play(port, nullptr); }, true, {1, 0, 0}, 0},
        {"set 0", [&] { return Ostrum_SetSpeed(port, 0); }, true, {0, 0, 0}, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.control() != 0, r.taken) << r.what;
        if (!r.taken) {
            EXPECT_EQ(Ostrum_GetLastError(port), r.error) << r.what;
        }
        EXPECT_EQ(state(), r.after) << r.what;
    }

    // Each port has its own speed step: one that joins a group keeps it, and
    // so does one that leaves.
    int other = -1;
    ASSERT_TRUE(Ostrum_GetPort(&other));
    ASSERT_TRUE(Ostrum_OpenStream(other, bytes.data(), 40, 0));
    ASSERT_TRUE(Ostrum_Play(other, nullptr));
    ASSERT_TRUE(Ostrum_SetSycGroup(port, 1));
    ASSERT_TRUE(Ostrum_SetSpeed(port, 2));
    ASSERT_TRUE(Ostrum_SetSycGroup(other, 1));
    OSTRUM_PLAY_STATE joined{};
    ASSERT_TRUE(Ostrum_GetPlayState(other, &joined));
    EXPECT_EQ(joined.speed, 0);
    ASSERT_TRUE(Ostrum_SetSycGroup(port, -1));
    EXPECT_EQ(state()[0], 2);

    // A new stream plays at normal speed.
    ASSERT_TRUE(Ostrum_SetSycGroup(other, -1));
    ASSERT_TRUE(Ostrum_CloseStream(port));
    EXPECT_EQ(state(), (std::vector<int>{0, 0, 0}));
    ASSERT_TRUE(Ostrum_OpenStream(port, bytes.data(), 40, 0));
    EXPECT_EQ(state(), (std::vector<int>{0, 0, 0}));
    Ostrum_FreePort(other);
    Ostrum_FreePort(port);
}

TEST(VintrelSync, GroupedPortsKeepInStepOnTheRecorderClock) {
    vintrel_test::RecordingSpec early, late;
    early.seconds = 4;
    late.seconds = 2;
    late.startTime = early.startTime + 2;  // the second channel starts two seconds later
    const std::string a = TempPath("sync_a.rec"), b = TempPath("sync_b.rec");
    ASSERT_TRUE(vintrel_test::WriteRecording(a, early));
    ASSERT_TRUE(vintrel_test::WriteRecording(b, late));
    auto bytesA = ReadAll(a), bytesB = ReadAll(b);
    // On the clock turned by hand: however slowly the machine decodes, no
    // port falls behind the group's time.
    const vintrel::ScopedManualClock manual(1000000);
    int pa = -1, pb = -1;
    ASSERT_TRUE(Ostrum_GetPort(&pa));
    ASSERT_TRUE(Ostrum_GetPort(&pb));
    for (auto [port, bytes] : {std::make_pair(pa, &bytesA), std::make_pair(pb, &bytesB)}) {
        ASSERT_TRUE(Ostrum_SetSycGroup(port, 0));
        ASSERT_TRUE(Ostrum_OpenStream(port, bytes->data(), 40, 0));
        ASSERT_TRUE(Ostrum_InputData(port, bytes->data() + 40, static_cast<uint32_t>(bytes->size() - 40)));
    }
    ASSERT_TRUE(Ostrum_Play(pa, nullptr));
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Ostrum_GetSpecialData(pa) != 0; }));
    ASSERT_TRUE(Ostrum_Play(pb, nullptr));
    auto turnUntil = [](const std::function<bool()>& done) {
        for (int turn = 0; turn < 200 && !done(); ++turn) vintrel::AdvanceManualClock(40);
        return done();
    };
    // The later channel holds its first frame until the group's clock gets there.
    ASSERT_TRUE(turnUntil([&] { return Ostrum_GetSpecialData(pb) != 0; }));
    EXPECT_GE(Ostrum_GetSpecialData(pa), Packed(2024, 3, 1, 12, 0, 1));
    ASSERT_TRUE(turnUntil([&] { return Ostrum_GetSpecialData(pa) >= Packed(2024, 3, 1, 12, 0, 3); }));
    const uint32_t ta = Ostrum_GetSpecialData(pa), tb = Ostrum_GetSpecialData(pb);
    EXPECT_LE((ta > tb ? ta - tb : tb - ta), 1u);
    Ostrum_FreePort(pa);
    Ostrum_FreePort(pb);
}

namespace {

// The pictures a port handed to the display callback: stream time (ms) and a
// hash of the whole picture, in order.
struct Shows {
    std::mutex m;
    std::vector<int> stamps;
    std::vector<uint32_t> hashes;
};
Shows* g_shows = nullptr;

void OnShow(int, const char* buf, int size, int, int, int stamp, int) {
    uint32_t h = 2166136261u;
    for (int i = 0; i < size; ++i) h = (h ^ static_cast<uint8_t>(buf[i])) * 16777619u;
    std::lock_guard<std::mutex> lk(g_shows->m);
    g_shows->stamps.push_back(stamp);
    g_shows->hashes.push_back(h);
}

std::vector<int> Stamps(Shows& shows) {
    std::lock_guard<std::mutex> lk(shows.m);
    return shows.stamps;
}

std::vector<int> Range(int from, int to, int step = 40) {
    std::vector<int> out;
    for (int t = from; t <= to; t += step) out.push_back(t);
    return out;
}

std::vector<int> Joined(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Plays `bytes` on a fresh port (whole stream given at once) paced on the
// manual clock; the first picture is on screen when it returns.
// `endTold`: the end of the data is told after them (as a file's reader
// does), else never (as a feeder that has nothing more does).
int PlayOnManualClock(const std::vector<uint8_t>& bytes, int group, Shows* shows, bool endTold = true) {
    g_shows = shows;
    int port = -1;
    EXPECT_TRUE(Ostrum_GetPort(&port));
    EXPECT_TRUE(Ostrum_SetSycGroup(port, group));
    EXPECT_TRUE(Ostrum_OpenStream(port, bytes.data(), 40, static_cast<uint32_t>(bytes.size())));
    EXPECT_TRUE(Ostrum_InputData(port, bytes.data() + 40, static_cast<uint32_t>(bytes.size() - 40)));
    if (endTold) EXPECT_TRUE(Ostrum_InputData(port, nullptr, uint32_t(-1)));
    EXPECT_TRUE(Ostrum_SetDisplayCallBack(port, &OnShow));
    EXPECT_TRUE(Ostrum_Play(port, nullptr));
    EXPECT_TRUE(kel_test::WaitUntil([&] { return Ostrum_GetCurrentFrameNum(port) >= 1; }));
    vintrel::AdvanceManualClock(0);
    return port;
}

// A recording of `seconds` written and read back whole; `gop` frames from one
// key frame to the next (0: the fixture's).
std::vector<uint8_t> Sample(const char* name, int seconds, int gop = 0) {
    const std::string path = TempPath(name);
    vintrel_test::RecordingSpec spec;
    spec.seconds = seconds;
    if (gop > 0) spec.gop = gop;
    EXPECT_TRUE(vintrel_test::WriteRecording(path, spec));
    return ReadAll(path);
}

// A port playing `bytes` on the manual clock set to `clockMs`; at the end
// the port goes and the real clock is back.
struct ManualPlay {
    ManualPlay(const std::vector<uint8_t>& bytes, int group, int64_t clockMs, bool endTold = true) : clock(clockMs) {
        port = PlayOnManualClock(bytes, group, &shows, endTold);
    }
    ~ManualPlay() {
        Ostrum_FreePort(port);
        g_shows = nullptr;
    }
    vintrel::ScopedManualClock clock;
    Shows shows;
    int port = -1;
};

}  // namespace

// A window that falls behind its clock (turned by hand here, so every
// lateness is exact): in a group it drops, without converting them, the
// frames whose successor is already due and shows the one of the group's
// time; alone it shows every late frame. More than a second behind, either
// passes over everything up to the first key frame (one a second here) not
// behind the clock and shows that one when the clock gets there: neither the
// frames before it nor those of the key frame it passed, 0.94 s late.
TEST(VintrelPace, LateWindowDropsFramesAndSkipsToTheNextKeyFrame) {
    const auto bytes = Sample("late.rec", 5, 25);
    struct Case {
        int group;
        std::vector<int> after440;   // pictures shown once the clock is 400 ms further
    };
    for (const Case& c : {Case{0, {0, 40, 440}}, Case{-1, Range(0, 440)}}) {
        SCOPED_TRACE(c.group);
        ManualPlay play(bytes, c.group, 1000000);
        Shows& shows = play.shows;
        const int port = play.port;
        EXPECT_EQ(Stamps(shows), std::vector<int>({0}));
        vintrel::AdvanceManualClock(40);
        EXPECT_EQ(Stamps(shows), std::vector<int>({0, 40}));
        vintrel::AdvanceManualClock(400);
        EXPECT_EQ(Stamps(shows), c.after440);
        EXPECT_EQ(Ostrum_GetCurrentFrameNum(port), c.after440.size());
        vintrel::AdvanceManualClock(1500);   // 1.46 s behind; key frames at 1.94 s behind and 60 ms ahead
        EXPECT_EQ(Stamps(shows), c.after440);
        vintrel::AdvanceManualClock(60);
        EXPECT_EQ(Stamps(shows), Joined(c.after440, {2000}));
        vintrel::AdvanceManualClock(40);
        EXPECT_EQ(Stamps(shows), Joined(c.after440, {2000, 2040}));
        OSTRUM_FILE_TIME shown{};
        ASSERT_TRUE(Ostrum_GetPlayedTime(port, &shown));
        EXPECT_EQ(std::vector<int>({shown.second, shown.millisecond}), std::vector<int>({2, 40}));
    }
}

// A window of a group whose decoder keeps up with the recording but needs
// 300 ms for a key frame (on the clock turned by hand), more than the five
// frames it decodes ahead: once it knows how far apart its key frames are
// (from the second one on), it leaves out the last frames before a key frame
// so that the key frame is decoded in time. Every second begins at its time,
// as in the group's other windows; what the window loses is the end of the
// second before. No picture is shown a frame late or more.
TEST(VintrelPace, AStarvedWindowOfAGroupShowsEveryKeyFrameOnTime) {
    ManualPlay play(Sample("starved.rec", 4, 25), 0, 4000000);
    Shows& shows = play.shows;
    vintrel::SetDecodeCost(play.port, 30, 300);
    std::string late, keys;
    size_t seen = 1;
    for (int clock = 10; clock <= 3500; clock += 10) {
        vintrel::AdvanceManualClock(10);
        const std::vector<int> stamps = Stamps(shows);
        for (; seen < stamps.size(); ++seen)
            if (clock - stamps[seen] >= 40) late += std::to_string(stamps[seen]) + "@" + std::to_string(clock) + " ";
        if (clock % 1000 == 0 && clock >= 2000) keys += std::to_string(stamps.back()) + " ";
    }
    EXPECT_EQ(late, "");
    EXPECT_EQ(keys, "2000 3000 ");
    // Second 2 went on as long as the key frame after it stayed in reach.
    const std::vector<int> stamps = Stamps(shows);
    EXPECT_GT(std::count_if(stamps.begin(), stamps.end(), [](int t) { return t > 2000 && t < 3000; }), 15);
}

// A window whose decoder needs more of the clock for a key frame (1.2 s) than
// there is from one key frame to the next (1 s), and 100 ms for each 40 ms
// picture (a machine loaded many times over), with its recording arriving as
// fast as it plays (from a stream, or a disk that is slow too): every key
// frame it meets while it skips is too close to decode in time. It still
// shows pictures, later and fewer, each later in the recording than the one
// before: a window of its own, once it has passed over its pictures for a
// second, shows the next key frame it meets and goes on from there; the only
// window of a group holds the group's time at the key frame it goes for.
TEST(VintrelPace, AStarvedWindowWithoutPartnersKeepsShowingPictures) {
    const auto bytes = Sample("starved-alone.rec", 8, 25);
    for (const int group : {-1, 0}) {
        SCOPED_TRACE(group < 0 ? "a window of its own" : "the only window of a group");
        const vintrel::ScopedManualClock manual(5000000);
        Shows shows;
        g_shows = &shows;
        int port = -1;
        ASSERT_TRUE(Ostrum_GetPort(&port));
        struct Free {
            int port;
            ~Free() {
                Ostrum_FreePort(port);
                g_shows = nullptr;
            }
        } release{port};
        ASSERT_TRUE(Ostrum_SetSycGroup(port, group));
        ASSERT_TRUE(Ostrum_OpenStream(port, bytes.data(), 40, static_cast<uint32_t>(bytes.size())));
        // The recording's bytes as its time goes by, half a second ahead.
        const size_t perMs = (bytes.size() - 40) / 8000 + 1;
        size_t given = 40;
        auto giveUpTo = [&](int ms) {
            const size_t to = std::min(bytes.size(), 40 + perMs * size_t(ms + 500));
            if (to > given) {
                ASSERT_TRUE(Ostrum_InputData(port, bytes.data() + given, uint32_t(to - given)));
            }
            given = to;
        };
        giveUpTo(0);
        ASSERT_TRUE(Ostrum_SetDisplayCallBack(port, &OnShow));
        ASSERT_TRUE(Ostrum_Play(port, nullptr));
        ASSERT_TRUE(kel_test::WaitUntil([&] { return Ostrum_GetCurrentFrameNum(port) >= 1; }));
        vintrel::AdvanceManualClock(0);   // its display buffer full: the same start on any machine
        vintrel::SetDecodeCost(port, 100, 1200);
        int shownAt = 0, longest = 0;
        size_t seen = Stamps(shows).size();
        for (int clock = 10; clock <= 8000; clock += 10) {
            giveUpTo(clock);
            vintrel::AdvanceManualClock(10);
            const std::vector<int> stamps = Stamps(shows);
            if (stamps.size() > seen) {
                seen = stamps.size();
                shownAt = clock;
            }
            longest = std::max(longest, clock - shownAt);
        }
        const std::vector<int> stamps = Stamps(shows);
        std::string all;
        for (int t : stamps) all += std::to_string(t) + " ";
        EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end())) << all;
        EXPECT_GE(stamps.back(), 5000) << all;
        // A second behind before it skips, a second of passing over, up to a
        // second more to the next key frame it meets, and that one's 1.2 s of
        // decoding.
        EXPECT_LE(longest, 4500) << "ms of the clock without a new picture; shown: " << all;
    }
}

// A window of its own whose recording is all there (a file read ahead to its
// end) and whose decoder needs more of the clock for a key frame (1.5 s) than
// there is from one key frame to the next, and 100 ms for each 40 ms picture:
// passing over its pictures, it finds every key frame left too close to
// decode in time, up to the end of the recording, where no later one comes.
// It shows the last key frame it passed over, late as that is, instead of
// staying on the picture it stopped at; also once paused and played again
// (its clock anchored anew on the next picture, as after a move), and where
// the end of the data is never told (a feeder with nothing more to give).
TEST(VintrelPace, AStarvedWindowShowsAKeyFrameBeforeItsRecordingEnds) {
    const auto bytes = Sample("starved-end.rec", 6, 25);
    struct Case {
        bool pause;
        bool endTold;
    };
    for (const Case c : {Case{false, true}, Case{true, true}, Case{false, false}}) {
        const bool pause = c.pause;
        SCOPED_TRACE(std::string(pause ? "paused and played again" : "playing on") +
                     (c.endTold ? "" : ", the end never told"));
        ManualPlay play(bytes, -1, 7000000, c.endTold);
        const int port = play.port;
        const auto shown = [&] { return Stamps(play.shows).back(); };
        for (int turn = 0; turn < 200 && shown() < 1300; ++turn) vintrel::AdvanceManualClock(10);
        ASSERT_GE(shown(), 1300);
        if (pause) {
            ASSERT_TRUE(Ostrum_Pause(port, 1));
            vintrel::AdvanceManualClock(2000);
            ASSERT_TRUE(Ostrum_Pause(port, 0));
            ASSERT_TRUE(Ostrum_Play(port, nullptr));
        }
        vintrel::SetDecodeCost(port, 100, 1500);
        for (int turn = 0; turn < 1000 && shown() < 5000; ++turn) vintrel::AdvanceManualClock(10);
        const std::vector<int> stamps = Stamps(play.shows);
        std::string all;
        for (int t : stamps) all += std::to_string(t) + " ";
        EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end())) << all;
        EXPECT_EQ(stamps.back(), 5000) << all;
    }
}

// Two windows in step on the clock turned by hand; the second one's decoder
// needs 120 ms of the clock for each 40 ms picture. It falls behind within
// its first second, before it has met a second key frame, and passes over
// its pictures to a key frame whose time it cannot tell yet; there its
// decoder stalls for three seconds of the clock (a machine loaded several
// times over). The group waits for it: the first window never shows a second
// more than one after the second one's picture on screen, and once the
// second one decodes again both go on together.
TEST(VintrelSync, AWindowPassingOverToAKeyFrameNotYetKnownHoldsTheGroup) {
    const auto bytes = Sample("passing.rec", 5, 25);
    const vintrel::ScopedManualClock manual(6000000);
    Shows shows;
    int ports[2] = {-1, -1};
    struct Free {
        int* ports;
        ~Free() {
            vintrel::HoldDecoder(ports[1], false);
            for (int i = 0; i < 2; ++i) Ostrum_FreePort(ports[i]);
            g_shows = nullptr;
        }
    } release{ports};
    for (int& port : ports) port = PlayOnManualClock(bytes, 0, &shows);
    // Recorder ms of the picture on screen, from the recording's start (-1: none).
    auto shown = [](int port) {
        OSTRUM_FILE_TIME t{};
        if (!Ostrum_GetPlayedTime(port, &t)) return -1;
        return t.minute * 60000 + t.second * 1000 + t.millisecond;
    };
    ASSERT_TRUE(kel_test::WaitUntil([&] { return shown(ports[0]) == 0 && shown(ports[1]) == 0; }));
    // Its display buffer full (the decoder waits for room), from here on
    // each of its pictures costs the clock's time.
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Ostrum_GetBufferValue(ports[1], OSTRUM_BUF_VIDEO) == 5; }));
    vintrel::SetDecodeCost(ports[1], 120);
    vintrel::AdvanceManualClock(0);
    std::string apart;
    int a = 0, b = 0;
    auto turn = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            vintrel::AdvanceManualClock(10);
            a = shown(ports[0]);
            b = shown(ports[1]);
            const std::string pair = std::to_string(a) + "/" + std::to_string(b) + " ";
            if (std::abs(a / 1000 - b / 1000) > 1 && apart.size() < 80 &&
                (apart.size() < pair.size() || apart.compare(apart.size() - pair.size(), pair.size(), pair) != 0))
                apart += pair;   // each distinct pair once
        }
    };
    // At 560 ms its picture of 400 ms comes out 160 ms late, later than the
    // one dropped before it: it passes over to its next key frame, and its
    // decoder stalls before the next unit.
    turn(56);
    ASSERT_EQ(a, 560);
    ASSERT_LT(b, 400);
    vintrel::HoldDecoder(ports[1], true);
    const int heldAt = b;
    turn(300);
    EXPECT_EQ(b, heldAt) << "the stalled window showed something";
    EXPECT_LT(a, 2000);
    vintrel::HoldDecoder(ports[1], false);
    // Both go on to the recording's last second.
    for (int i = 0; i < 1000 && !(a >= 4000 && b >= 4000); ++i) turn(1);
    EXPECT_EQ(apart, "") << "a/b (ms shown)";
    EXPECT_GE(b, 4000);
}

// The frames already decoded are shown on time while the decoder is stuck
// in a unit (a key frame that takes long on a busy machine); the decoder
// goes on where it stopped.
TEST(VintrelPace, DecodedFramesAreShownWhileTheDecoderIsBusy) {
    const auto bytes = Sample("busy.rec", 2);
    for (int group : {0, -1}) {
        SCOPED_TRACE(group);
        ManualPlay play(bytes, group, 3000000);
        Shows& shows = play.shows;
        const int port = play.port;
        ASSERT_TRUE(kel_test::WaitUntil([&] { return Ostrum_GetBufferValue(port, OSTRUM_BUF_VIDEO) == 5; }));
        vintrel::HoldDecoder(port, true);
        for (int i = 0; i < 5; ++i) vintrel::AdvanceManualClock(40);
        EXPECT_EQ(Stamps(shows), Range(0, 200));
        vintrel::HoldDecoder(port, false);
        for (int i = 0; i < 5; ++i) vintrel::AdvanceManualClock(40);
        EXPECT_EQ(Stamps(shows), Range(0, 400));
    }
}

// A playing window keeps no decoded pictures for stepping back; pausing
// starts the history with the picture on screen, and stepping back past it
// decodes again from the key frame before: the very pictures shown while
// playing, across a key frame. Playing again lets them go.
TEST(VintrelPace, OnlyAPausedWindowKeepsPicturesForSteppingBack) {
    ManualPlay play(Sample("history.rec", 3, 25), -1, 2000000);
    Shows& shows = play.shows;
    const int port = play.port;
    for (int i = 0; i < 30; ++i) {
        vintrel::AdvanceManualClock(40);
        EXPECT_EQ(vintrel::KeptPictureBytes(port), 0u);
    }
    ASSERT_EQ(Stamps(shows), Range(0, 1200));
    std::vector<uint32_t> played;
    {
        std::lock_guard<std::mutex> lk(shows.m);
        played = shows.hashes;
    }
    ASSERT_TRUE(Ostrum_Pause(port, 1));
    const size_t one = vintrel::KeptPictureBytes(port);
    EXPECT_GE(one, 320u * 240u * 3 / 2);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Ostrum_OneByOneBack(port)) << i;   // back to 880, before the key frame at 1000
    {
        std::lock_guard<std::mutex> lk(shows.m);
        const std::vector<int> back(shows.stamps.begin() + 31, shows.stamps.end());
        EXPECT_EQ(back, std::vector<int>({1160, 1120, 1080, 1040, 1000, 960, 920, 880}));
        for (size_t i = 31; i < shows.stamps.size(); ++i)
            EXPECT_EQ(shows.hashes[i], played[static_cast<size_t>(shows.stamps[i] / 40)]) << shows.stamps[i];
    }
    OSTRUM_FILE_TIME key{};
    ASSERT_TRUE(Ostrum_GetPlayedKeyTime(port, &key));
    EXPECT_EQ(std::vector<int>({key.second, key.millisecond}), std::vector<int>({0, 0}));
    EXPECT_GT(vintrel::KeptPictureBytes(port), one);
    ASSERT_TRUE(Ostrum_Pause(port, 0));
    EXPECT_EQ(vintrel::KeptPictureBytes(port), 0u);
}
