// SPDX-License-Identifier: GPL-3.0-or-later
#include "files.h"

#include <QBuffer>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>


#include "demux.h"
#include "wincompat/drives.h"

namespace vintrel {

// A thin wrapper over the recstream calendar arithmetic.
int64_t RecorderSeconds(int year, int month, int day, int hour, int minute, int second) {
    return recstream::FieldsToSeconds(year, month, day, hour, minute, second);
}

// Fills every field but the millisecond, which ReadFileTimes sets.
void RecorderSecondsToFields(int64_t seconds, OSTRUM_FILE_TIME* out) {
    const recstream::CivilTime c = recstream::SecondsToCivil(seconds);
    out->year = c.year;
    out->month = c.month;
    out->day = c.day;
    out->hour = c.hour;
    out->minute = c.minute;
    out->second = c.second;
}

uint32_t PlayerError(fallowin::Mp4Status status) {
    switch (status) {
    case fallowin::Mp4Status::Ok: return OSTRUM_ERR_NONE;
    case fallowin::Mp4Status::Param: return OSTRUM_ERR_PARAM;
    case fallowin::Mp4Status::Unsupported: return OSTRUM_ERR_UNSUPPORTED;
    case fallowin::Mp4Status::FileOpen: return OSTRUM_ERR_FILE_OPEN;
    case fallowin::Mp4Status::NoTime: return OSTRUM_ERR_NO_TIME;
    case fallowin::Mp4Status::NoMemory: return OSTRUM_ERR_NO_MEMORY;
    case fallowin::Mp4Status::Decoder: return OSTRUM_ERR_DECODER;
    case fallowin::Mp4Status::FileWrite: return OSTRUM_ERR_FILE_WRITE;
    case fallowin::Mp4Status::NoFrame: return OSTRUM_ERR_NO_FRAME;
    }
    // A status outside the listed ones counts as unsupported.
    return OSTRUM_ERR_UNSUPPORTED;
}

namespace {

// The window size used for the head scan, for each step of the backward header search and for the
// tail scan.
constexpr size_t kScanWindow = 2 * 1024 * 1024;

bool IsStreamHeader(const uint8_t* p) {
    recstream::StreamHeader h;
    // Copied into a struct so that an unaligned position in the buffer can be read; the caller
    // makes sure kHeaderSize bytes follow p.
    std::memcpy(&h, p, sizeof h);
    return std::memcmp(h.magic, "QRS1", 4) == 0 && h.version == 1 && h.headerSize == recstream::kHeaderSize;
}

size_t ReadAt(std::ifstream& in, uint64_t offset, std::vector<uint8_t>* buf) {
    // Clears the eof and fail flags a short read before left set, so this seek and read work.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(buf->data()), static_cast<std::streamsize>(buf->size()));
    // Can be less than the buffer size near the end of the file; the buffer itself keeps its size.
    return static_cast<size_t>(in.gcount());
}

// Offset of the last stream header of a recorder file: a file joined from
// several recordings carries one before each of them. Reads the file from
// its end backwards, one window at a time.
uint64_t LastHeaderOffset(std::ifstream& in, uint64_t fileSize, std::vector<uint8_t>* buf) {
    // Consecutive windows share kHeaderSize - 1 bytes; only starts below `end` are searched, but
    // the read runs past it, so a header starting there is still checked whole.
    const size_t overlap = recstream::kHeaderSize - 1;
    uint64_t end = fileSize;
    // The file's own header at offset 0 is never a candidate; a result of 0 means the file holds a
    // single recording.
    while (end > recstream::kHeaderSize) {
        // Each window ends at `end` and is clamped so it never starts before kHeaderSize.
        const uint64_t from = end > buf->size() + recstream::kHeaderSize ? end - buf->size() : recstream::kHeaderSize;
        const size_t got = ReadAt(in, from, buf);
        const size_t usable = static_cast<size_t>(std::min<uint64_t>(got, end - from));
        size_t left = usable;
        // memrchr searches backwards, so the latest header in the window is found first; a 'Q'
        // that is no header lowers the limit to just before it.
        while (const void* hit = memrchr(buf->data(), 'Q', left)) {
            const size_t i = static_cast<size_t>(static_cast<const uint8_t*>(hit) - buf->data());
            if (i + recstream::kHeaderSize <= got && IsStreamHeader(buf->data() + i)) return from + i;
            left = i;
        }
        if (from == recstream::kHeaderSize) break;
        end = from + overlap;
    }
    return 0;
}

// Recorder milliseconds of the earliest (`first`) or latest video frame of
// the units handed out by `demux`, on the clock of `header`; a stream header
// met among the units starts a new clock. False when no video unit was seen.
bool FrameTime(PsDemux* demux, recstream::StreamHeader* header, bool first, int64_t* ms) {
    PesUnit u;
    bool any = false;
    int64_t best = 0;
    while (demux->Next(&u)) {
        if (u.streamId == kUnitStreamHeader) {
            // For the earliest frame, reading stops at the second recording once a frame has been
            // seen; a header met before any frame becomes the clock.
            if (first && any) break;   // the first recording ends here
            std::memcpy(header, u.data, sizeof *header);
            // For the latest frame, only frames after the latest header count, so times from
            // different recordings are never compared.
            any = false;
            continue;
        }
        // Only video streams (0xE0 to 0xEF) with a PTS count.
        if (u.streamId < 0xE0 || u.streamId > 0xEF || !u.hasPts) continue;
        // Header start seconds to ms, plus the 90 kHz PTS in ms: startTime 100 and pts 180000 give
        // 100000 + 2000 = 102000.
        const int64_t t = int64_t(header->startTime) * 1000 + int64_t(u.pts / 90);
        // Minimum or maximum over all frames, not the first or last met, since frames need not
        // arrive in time order.
        if (!any || (first ? t < best : t > best)) best = t;
        any = true;
    }
    *ms = best;
    return any;
}

// First and last frame time of a recorder file, in recorder milliseconds.
bool ScanRawTimes(const std::string& path, uint64_t fileSize, const recstream::StreamHeader& head, int64_t* first,
                  int64_t* last) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> buf(kScanWindow);
    recstream::StreamHeader clock = head;
    PsDemux demux;
    // The head window starts right after the file's own header.
    demux.Feed(buf.data(), ReadAt(in, recstream::kHeaderSize, &buf));
    if (!FrameTime(&demux, &clock, true, first)) return false;

    const uint64_t lastHeader = LastHeaderOffset(in, fileSize, &buf);
    clock = head;
    uint64_t from = recstream::kHeaderSize;
    // The last recording's header is the clock for the tail, and the tail scan starts after it.
    if (lastHeader > 0) {
        ReadAt(in, lastHeader, &buf);
        std::memcpy(&clock, buf.data(), sizeof clock);
        from = lastHeader + recstream::kHeaderSize;
    }
    // Only the final window is scanned; it may begin inside a pack, and the demux then resyncs to
    // the next start code.
    if (fileSize > kScanWindow && fileSize - kScanWindow > from) from = fileSize - kScanWindow;
    PsDemux tail;
    tail.Feed(buf.data(), ReadAt(in, from, &buf));
    if (!FrameTime(&tail, &clock, false, last)) *last = *first;
    // The last time is never earlier than the first.
    if (*last < *first) *last = *first;
    return true;
}

}  // namespace

uint32_t ReadFileTimes(const char* path, FileTimes* out) {
    std::string mapped = wincompat::MapPath(path);
    // Set before the open, so the caller has the mapped path even when this call fails.
    out->mappedPath = mapped;
    FILE* f = std::fopen(mapped.c_str(), "rb");
    if (!f) return OSTRUM_ERR_FILE_OPEN;
    unsigned char head[recstream::kHeaderSize] = {};
    size_t got = std::fread(head, 1, sizeof head, f);
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fclose(f);
    int64_t first = 0, last = 0;
    // A file starting with the header magic is read as a raw recorder stream; any other file is
    // read as MP4.
    if (got == sizeof head && std::memcmp(head, "QRS1", 4) == 0) {
        std::memcpy(&out->header, head, sizeof head);
        if (!ScanRawTimes(mapped, static_cast<uint64_t>(size), out->header, &first, &last)) return OSTRUM_ERR_FILE_OPEN;
        out->raw = true;
    } else {
        const uint32_t err = PlayerError(fallowin::PictureSpan(mapped, &first, &last, &out->header));
        if (err != OSTRUM_ERR_NONE) return err;
        out->raw = false;
    }
    out->firstMs = first;
    // To the millisecond: the second of each, then the share of it.
    auto fields = [](int64_t ms, OSTRUM_FILE_TIME* t) {
        // Rounds toward minus infinity so the millisecond stays in 0..999: -1500 gives a second of
        // -2 and 500 ms.
        const int64_t second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
        RecorderSecondsToFields(second, t);
        t->millisecond = static_cast<int32_t>(ms - second * 1000);
    };
    fields(first, &out->first);
    fields(last, &out->last);
    return OSTRUM_ERR_NONE;
}

QByteArray EncodeImage(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // Quality 90 for "JPG" (compared case-sensitively), the default for any other format.
    if (!rgb.save(&buffer, format, std::strcmp(format, "JPG") == 0 ? 90 : -1)) return QByteArray();
    return bytes;
}

QImage ImageFromBuffer(const char* buffer, int size, int width, int height, int type) {
    if (!buffer || width <= 0 || height <= 0) return QImage();
    if (type == OSTRUM_PIC_RGB32) {
        // The buffer must hold tightly packed rows of 4 bytes a pixel.
        if (size < width * height * 4) return QImage();
        // The wrapping QImage does not own the buffer; copy() gives an image that outlives it.
        return QImage(reinterpret_cast<const uchar*>(buffer), width, height, width * 4, QImage::Format_RGB32).copy();
    }
    if (type == OSTRUM_PIC_I420) {
        // I420 needs even sides: the full Y plane, then U and V planes of a quarter size each.
        if ((width & 1) || (height & 1) || size < width * height * 3 / 2) return QImage();
        QImage img(width, height, QImage::Format_RGB32);
        const uint8_t* y = reinterpret_cast<const uint8_t*>(buffer);
        const uint8_t* u = y + width * height;
        const uint8_t* v = u + width * height / 4;
        for (int r = 0; r < height; ++r) {
            QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(r));
            for (int c = 0; c < width; ++c) {
                int Y = y[r * width + c] - 16, U = u[(r / 2) * (width / 2) + c / 2] - 128,
                    V = v[(r / 2) * (width / 2) + c / 2] - 128;
                auto clip = [](int x) { return x < 0 ? 0 : x > 255 ? 255 : x; };
                // Limited-range BT.601 to RGB in 8-bit fixed point: the +128 rounds before the
                // shift by 8, and clip holds each channel to 0..255.
                line[c] = qRgb(clip((298 * Y + 409 * V + 128) >> 8), clip((298 * Y - 100 * U - 208 * V + 128) >> 8),
                               clip((298 * Y + 516 * U + 128) >> 8));
            }
        }
        return img;
    }
    return QImage();
}

bool WriteImageFile(const QImage& image, const char* format, const char* path) {
    if (image.isNull() || !path || !*path) return false;
    QByteArray bytes = EncodeImage(image, format);
    if (bytes.isEmpty()) return false;
    QFile file(QString::fromLocal8Bit(wincompat::MapPath(path).c_str()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // Every byte and the close checked: a disk that fills is told, not left
    // as a short picture.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // A short write or failed flush leaves no partial file behind.
        file.close();
        file.remove();
        return false;
    }
    file.close();
    // The close can still report an error after a successful flush.
    if (file.error() != QFileDevice::NoError) {
        file.remove();
        return false;
    }
    return true;
}

bool KeyFits(const recstream::StreamHeader& header, const std::string& key) {
    // Compares only the key's check value with the one stored in the header.
    return recstream::KeyCheck(key) == header.keyCheck;
}
void Decipher(const recstream::StreamHeader& header, const std::string& key, uint8_t streamId, uint64_t pts,
              uint8_t* data, size_t size) {
    recstream::CipherPayload(header, key, streamId, pts, data, size);
}

}  // namespace vintrel
