// SPDX-License-Identifier: GPL-3.0-or-later
#include "fallowin/mp4_head_cut.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "mp4_boxes.h"

namespace fallowin {

namespace {

// A 32-bit field set from a count or a length kept within it.
void Set32(uint8_t* p, uint64_t v) { PutBe32(p, static_cast<uint32_t>(v)); }
// Appends `v` as four big-endian bytes, the layout used here for every box size, type and table
// entry.
void Put32(std::vector<uint8_t>* out, uint32_t v) {
    uint8_t b[4];
    PutBe32(b, v);
    out->insert(out->end(), b, b + 4);
}

// One parsed box with no header kept: Write rebuilds the header from `type` and the size of what
// follows. `container` decides whether `data` or `children` holds the content.
struct Box {
    uint32_t type = 0;
    bool container = false;
    std::vector<uint8_t> data;   // a leaf's payload
    std::vector<Box> children;   // a container's boxes
};

// Reads the boxes lying back to back in `p[0, size)` into `out`, descending into every type
// IsContainer accepts. It fails as soon as ReadBox rejects a header, and a partly filled `out`
// then means nothing.
bool Parse(const uint8_t* p, size_t size, std::vector<Box>* out) {
    for (uint64_t at = 0; at < size;) {
        uint32_t type = 0;
        uint64_t header = 0, length = 0;
        if (!ReadBox(p, at, size, &type, &header, &length)) return false;
        Box box;
        box.type = type;
        box.container = IsContainer(type);
        if (box.container) {
            // A container's content runs from the end of its header to the end of its length, and
            // is parsed by the same rules as the top level.
            if (!Parse(p + at + header, static_cast<size_t>(length - header), &box.children)) return false;
        } else {
            box.data.assign(p + at + header, p + at + length);
        }
        out->push_back(std::move(box));
        at += length;
    }
    return true;
}

// Appends `box` and its whole subtree with 8-byte headers only, so a box first read with a 16-byte
// header comes back 8 bytes shorter.
void Write(const Box& box, std::vector<uint8_t>* out) {
    const size_t start = out->size();
    // The size is written as zero first and patched once all content, nested boxes included, has
    // been appended.
    Put32(out, 0);
    Put32(out, box.type);
    if (box.container) {
        for (const Box& child : box.children) Write(child, out);
    } else {
        out->insert(out->end(), box.data.begin(), box.data.end());
    }
    Set32(out->data() + start, out->size() - start);
}

// Gives the first box of `type` in `boxes`, or null; later boxes of the same type are never seen.
Box* Find(std::vector<Box>& boxes, uint32_t type) {
    for (Box& box : boxes)
        if (box.type == type) return &box;
    return nullptr;
}

// A full box's payload holds at least `n` bytes after its version and flags.
bool Holds(const Box* box, size_t n) { return box && box->data.size() >= 4 + n; }

struct TrackCut {
    bool video = false;
    uint32_t timescale = 0;
    uint64_t duration = 0;   // media timescale
    uint64_t removed = 0;    // of the length the header gave, media timescale
    // Samples that survive, always a prefix of the track in sample order.
    uint32_t kept = 0;
    int64_t spanTicks = 0;   // presentation, earliest to latest kept sample
    uint64_t end = 0;        // file offset after the last byte kept
};

// Cuts one track's sample tables to its samples that end at or before file
// offset `bound`.
bool CutTrack(Box& trak, uint64_t bound, TrackCut* cut) {
    Box* mdia = Find(trak.children, FourCC("mdia"));
    if (!mdia) return false;
    Box* mdhd = Find(mdia->children, FourCC("mdhd"));
    Box* hdlr = Find(mdia->children, FourCC("hdlr"));
    Box* minf = Find(mdia->children, FourCC("minf"));
    Box* stbl = minf ? Find(minf->children, FourCC("stbl")) : nullptr;
    // The sizes asked for cover version 0: the handler type lies at offset 8 of "hdlr", and the
    // timescale and length at 12 and 16 of "mdhd". Version 1 moves these to 20 and 24 and is
    // checked next.
    if (!Holds(mdhd, 20) || !Holds(hdlr, 8) || !stbl) return false;
    cut->video = Be32(hdlr->data.data() + 8) == FourCC("vide");
    const bool mdhdLong = mdhd->data[0] == 1;
    if (mdhdLong && !Holds(mdhd, 32)) return false;
    cut->timescale = Be32(mdhd->data.data() + (mdhdLong ? 20 : 12));

    Box* stsz = Find(stbl->children, FourCC("stsz"));
    Box* stsc = Find(stbl->children, FourCC("stsc"));
    Box* stco = Find(stbl->children, FourCC("stco"));
    Box* co64 = Find(stbl->children, FourCC("co64"));
    Box* stts = Find(stbl->children, FourCC("stts"));
    // "stco" wins when both offset tables are present, and `chunkEntry` follows the same choice.
    Box* chunks = stco ? stco : co64;
    if (!Holds(stsz, 8) || !Holds(stsc, 4) || !Holds(chunks, 4) || !Holds(stts, 4)) return false;

    // Sizes, chunks and their samples.
    const uint8_t* z = stsz->data.data();
    const uint32_t constantSize = Be32(z + 4);
    const uint32_t count = Be32(z + 8);
    // Each table's entry count is checked against its bytes before any entry is read, so the
    // lambdas below stay inside their payloads. A constant sample size leaves "stsz" without
    // per-sample entries.
    if (constantSize == 0 && stsz->data.size() < 12 + uint64_t(count) * 4) return false;
    const uint32_t chunkCount = Be32(chunks->data.data() + 4);
    const size_t chunkEntry = co64 && !stco ? 8 : 4;
    if (chunks->data.size() < 8 + uint64_t(chunkCount) * chunkEntry) return false;
    const uint32_t runs = Be32(stsc->data.data() + 4);
    if (stsc->data.size() < 8 + uint64_t(runs) * 12) return false;
    // Sample and chunk numbers count from zero here, while "stsc" and "stss" store numbers from
    // one.
    auto sizeOf = [&](uint32_t s) { return constantSize ? constantSize : Be32(z + 12 + size_t(s) * 4); };
    auto chunkOffset = [&](uint32_t c) {
        const uint8_t* e = chunks->data.data() + 8 + size_t(c) * chunkEntry;
        return chunkEntry == 8 ? Be64(e) : uint64_t(Be32(e));
    };

    uint32_t kept = 0, lastChunk = 0, inLastChunk = 0;
    uint64_t end = 0;
    bool beyond = false;
    uint32_t run = 0;
    // Samples lie back to back from each chunk's offset, and the walk stops at the first sample
    // ending past `bound`. With `bound` 1000 and a chunk at 900 holding samples of 50 and 60
    // bytes, the first ends at 950 and stays; the second would end at 1010 and stops everything.
    for (uint32_t c = 0; c < chunkCount && kept < count && !beyond; ++c) {
        while (run + 1 < runs && Be32(stsc->data.data() + 8 + size_t(run + 1) * 12) <= c + 1) ++run;
        // The while above leaves `run` on the last entry whose first chunk, counted from one, is
        // at or before chunk `c`. With no entries at all, nothing is kept.
        const uint32_t perChunk = runs ? Be32(stsc->data.data() + 8 + size_t(run) * 12 + 4) : 0;
        uint64_t at = chunkOffset(c);
        for (uint32_t k = 0; k < perChunk && kept < count; ++k) {
            const uint64_t next = at + sizeOf(kept);
            if (next > bound) {
                beyond = true;
                break;
            }
            at = next;
            ++kept;
            lastChunk = c;
            inLastChunk = k + 1;
            // `end` takes the largest end seen, since chunk offsets need not grow with the chunk
            // number.
            end = std::max(end, next);
        }
    }
    cut->kept = kept;
    cut->end = end;

    // Sizes.
    Set32(stsz->data.data() + 8, kept);
    if (constantSize == 0) stsz->data.resize(12 + size_t(kept) * 4);
    // Chunks: up to the last one holding a sample kept; its run of samples
    // per chunk ends with it.
    const uint32_t chunksKept = kept ? lastChunk + 1 : 0;
    Set32(chunks->data.data() + 4, chunksKept);
    chunks->data.resize(8 + size_t(chunksKept) * chunkEntry);
    std::vector<uint8_t> newRuns;
    uint32_t newRunCount = 0;
    // Entries are copied unless the one reaching the last kept chunk has a different count. With
    // one entry {1, 10, 1} and 25 samples kept, `chunksKept` is 3 and `inLastChunk` 5, giving {1,
    // 10, 1} then {3, 5, 1}. Nothing kept leaves the table empty.
    for (uint32_t r = 0; r < runs && kept; ++r) {
        const uint8_t* e = stsc->data.data() + 8 + size_t(r) * 12;
        const uint32_t first = Be32(e);
        if (first > chunksKept) break;
        const uint32_t nextFirst = r + 1 < runs ? Be32(e + 12) : std::numeric_limits<uint32_t>::max();
        const uint32_t perChunk = Be32(e + 4);
        if (nextFirst > chunksKept && perChunk != inLastChunk) {
            // The run reaches the last chunk, which now holds fewer samples.
            if (first < chunksKept) {
                newRuns.insert(newRuns.end(), e, e + 12);
                ++newRunCount;
            }
            Put32(&newRuns, chunksKept);
            Put32(&newRuns, inLastChunk);
            // The split-off entry keeps the sample description index of the entry it came from.
            newRuns.insert(newRuns.end(), e + 8, e + 12);
            ++newRunCount;
            break;
        }
        newRuns.insert(newRuns.end(), e, e + 12);
        ++newRunCount;
    }
    stsc->data.resize(8);
    Set32(stsc->data.data() + 4, newRunCount);
    stsc->data.insert(stsc->data.end(), newRuns.begin(), newRuns.end());

    // Times: decoding times from "stts", presentation offsets from "ctts".
    std::vector<int64_t> decode;
    decode.reserve(kept);
    {
        // Counts are clipped so exactly `kept` times come out. Entries {3, 1000} and {5, 500} with
        // 4 kept give times 0, 1000, 2000, 3000, the table {3, 1000}, {1, 500} and a duration of
        // 3500.
        const uint32_t entries = Be32(stts->data.data() + 4);
        if (stts->data.size() < 8 + uint64_t(entries) * 8) return false;
        std::vector<uint8_t> cutRuns;
        uint32_t cutCount = 0;
        uint64_t t = 0;
        for (uint32_t e = 0; e < entries && decode.size() < kept; ++e) {
            const uint8_t* p = stts->data.data() + 8 + size_t(e) * 8;
            const uint32_t n = std::min<uint32_t>(Be32(p), kept - static_cast<uint32_t>(decode.size()));
            const uint32_t delta = Be32(p + 4);
            for (uint32_t i = 0; i < n; ++i) {
                decode.push_back(static_cast<int64_t>(t));
                t += delta;
            }
            if (n) {
                Put32(&cutRuns, n);
                Put32(&cutRuns, delta);
                ++cutCount;
            }
        }
        // A table that times fewer samples than were kept fails the track.
        if (decode.size() < kept) return false;
        cut->duration = t;
        stts->data.resize(8);
        Set32(stts->data.data() + 4, cutCount);
        stts->data.insert(stts->data.end(), cutRuns.begin(), cutRuns.end());
    }
    // Presentation times start as decoding times; samples beyond the reach of "ctts" keep them.
    std::vector<int64_t> present = decode;
    if (Box* ctts = Find(stbl->children, FourCC("ctts"))) {
        if (!Holds(ctts, 4)) return false;
        const uint32_t entries = Be32(ctts->data.data() + 4);
        if (ctts->data.size() < 8 + uint64_t(entries) * 8) return false;
        std::vector<uint8_t> cutRuns;
        uint32_t cutCount = 0;
        size_t s = 0;
        for (uint32_t e = 0; e < entries && s < kept; ++e) {
            const uint8_t* p = ctts->data.data() + 8 + size_t(e) * 8;
            const uint32_t n = std::min<uint32_t>(Be32(p), kept - static_cast<uint32_t>(s));
            // The offset is read as signed and written back bit for bit, so a clipped run keeps
            // its meaning.
            const int32_t offset = static_cast<int32_t>(Be32(p + 4));
            for (uint32_t i = 0; i < n; ++i) present[s++] += offset;
            if (n) {
                Put32(&cutRuns, n);
                Put32(&cutRuns, static_cast<uint32_t>(offset));
                ++cutCount;
            }
        }
        ctts->data.resize(8);
        Set32(ctts->data.data() + 4, cutCount);
        ctts->data.insert(ctts->data.end(), cutRuns.begin(), cutRuns.end());
    }
    if (kept) {
        // The span runs from the earliest to the latest presentation time: times 0, 3000 and 1000
        // give 3000 ticks.
        const auto range = std::minmax_element(present.begin(), present.end());
        cut->spanTicks = *range.second - *range.first;
    }
    // Key frames, sample dependencies and sample groups of the samples kept.
    if (Box* stss = Find(stbl->children, FourCC("stss"))) {
        if (!Holds(stss, 4)) return false;
        const uint32_t entries = Be32(stss->data.data() + 4);
        if (stss->data.size() < 8 + uint64_t(entries) * 4) return false;
        // Key-frame numbers count from one, and the scan stops at the first number past `kept`.
        uint32_t n = 0;
        while (n < entries && Be32(stss->data.data() + 8 + size_t(n) * 4) <= kept) ++n;
        Set32(stss->data.data() + 4, n);
        stss->data.resize(8 + size_t(n) * 4);
    }
    // "sdtp" holds one byte per sample after version and flags, so `4 + kept` bytes keep exactly
    // the kept samples.
    if (Box* sdtp = Find(stbl->children, FourCC("sdtp")))
        if (sdtp->data.size() > 4 + size_t(kept)) sdtp->data.resize(4 + size_t(kept));
    for (Box& box : stbl->children) {
        if (box.type != FourCC("sbgp") || !Holds(&box, 8)) continue;
        // Version 1 adds a four-byte grouping parameter, moving the entry count from 8 to 12.
        const size_t at = box.data[0] == 1 ? 12 : 8;   // the entry count
        if (box.data.size() < at + 4) return false;
        const uint32_t entries = Be32(box.data.data() + at);
        if (box.data.size() < at + 4 + uint64_t(entries) * 8) return false;
        // Run lengths are clipped to the samples left: {10, 1} and {10, 2} with 15 kept become
        // {10, 1} and {5, 2}.
        uint32_t left = kept, n = 0;
        for (; n < entries && left > 0; ++n) {
            uint8_t* p = box.data.data() + at + 4 + size_t(n) * 8;
            const uint32_t samples = std::min(Be32(p), left);
            Set32(p, samples);
            left -= samples;
        }
        Set32(box.data.data() + at, n);
        box.data.resize(at + 4 + size_t(n) * 8);
    }

    // The track's length.
    const uint64_t length = mdhdLong ? Be64(mdhd->data.data() + 24) : Be32(mdhd->data.data() + 16);
    if (kept == count) return true;   // nothing cut: the lengths stay as the muxer gave them
    // A header length below the kept samples' time gives zero rather than wrapping.
    cut->removed = length > cut->duration ? length - cut->duration : 0;
    if (mdhdLong) PutBe64(mdhd->data.data() + 24, cut->duration);
    else Set32(mdhd->data.data() + 16, cut->duration);
    return true;
}

// Shortens a track's length in its header and its last edit by `removed`
// (movie timescale); gives the length it then has.
bool ShortenTrack(Box& trak, uint64_t removed, uint64_t* length) {
    Box* tkhd = Find(trak.children, FourCC("tkhd"));
    // "tkhd" keeps the track length at offset 20 in version 0 and at 28 in version 1.
    if (!Holds(tkhd, 20)) return false;
    const bool longHeader = tkhd->data[0] == 1;
    if (longHeader && !Holds(tkhd, 32)) return false;
    uint8_t* field = tkhd->data.data() + (longHeader ? 28 : 20);
    const uint64_t before = longHeader ? Be64(field) : Be32(field);
    *length = before > removed ? before - removed : 0;
    if (longHeader) PutBe64(field, *length);
    else Set32(field, *length);
    Box* edts = Find(trak.children, FourCC("edts"));
    Box* elst = edts ? Find(edts->children, FourCC("elst")) : nullptr;
    // Without a readable edit list, only the header length changes, and that still counts as
    // success.
    if (!Holds(elst, 4)) return true;
    const bool longEntries = elst->data[0] == 1;
    const size_t entry = longEntries ? 20 : 12;
    const uint32_t entries = Be32(elst->data.data() + 4);
    if (entries == 0 || elst->data.size() < 8 + uint64_t(entries) * entry) return true;
    // Only the last entry's segment length, its first field, shrinks, floored at zero; an empty or
    // short list stays as it was.
    uint8_t* last = elst->data.data() + 8 + size_t(entries - 1) * entry;
    const uint64_t span = longEntries ? Be64(last) : Be32(last);
    const uint64_t rest = span > removed ? span - removed : 0;
    if (longEntries) PutBe64(last, rest);
    else Set32(last, rest);
    return true;
}

// NoRoomToFill: the rewritten movie box would leave 1 to 7 spare bytes before the media data box,
// too few for a box header.
enum class Outcome { Cut, Failed, NoRoomToFill };

// `head` must end with the media data box's header, with the body following directly. The movie
// box is rewritten for the samples that fit, padding keeps the media data box at its offset, and
// its size is set to the kept body bytes.
Outcome CutOnce(const std::vector<uint8_t>& head, uint64_t bodyLimit, std::vector<uint8_t>* out, Mp4HeadCut* result) {
    // The top-level boxes: the media data's header ends the head.
    size_t at = 0, moovAt = 0, moovLength = 0, mdatAt = 0, mdatHeader = 0;
    std::vector<std::pair<size_t, size_t>> others;   // boxes between the movie box and the media data
    bool haveMoov = false, haveMdat = false;
    while (head.size() - at >= 8) {
        uint64_t length = Be32(head.data() + at);
        const uint32_t type = Be32(head.data() + at + 4);
        size_t header = 8;
        // A 32-bit size of 1 means a 64-bit size follows, making the header 16 bytes.
        if (length == 1) {
            if (head.size() - at < 16) return Outcome::Failed;
            length = Be64(head.data() + at + 8);
            header = 16;
        }
        // The media data box's length describes the body outside `head`, so it is never checked.
        if (type == FourCC("mdat")) {
            haveMdat = true;
            mdatAt = at;
            mdatHeader = header;
            break;
        }
        if (length < header || length > head.size() - at) return Outcome::Failed;
        if (type == FourCC("moov")) {
            haveMoov = true;
            moovAt = at;
            moovLength = static_cast<size_t>(length);
        } else if (haveMoov && type != FourCC("free") && type != FourCC("skip") && type != FourCC("wide")) {
            // "free", "skip" and "wide" after the movie box are left out, so their bytes join the
            // gap refilled below.
            others.emplace_back(at, static_cast<size_t>(length));
        }
        at += static_cast<size_t>(length);
    }
    // The head must end exactly at the media data header, with the movie box wholly before it.
    if (!haveMoov || !haveMdat || mdatAt + mdatHeader != head.size() || moovAt + moovLength > mdatAt) return Outcome::Failed;

    std::vector<Box> top;
    if (!Parse(head.data() + moovAt, moovLength, &top) || top.size() != 1) return Outcome::Failed;
    Box& moov = top[0];
    Box* mvhd = Find(moov.children, FourCC("mvhd"));
    if (!Holds(mvhd, 16)) return Outcome::Failed;
    const bool mvhdLong = mvhd->data[0] == 1;
    if (mvhdLong && !Holds(mvhd, 28)) return Outcome::Failed;
    const uint32_t movieScale = Be32(mvhd->data.data() + (mvhdLong ? 20 : 12));
    if (movieScale == 0) return Outcome::Failed;

    const uint64_t bodyStart = head.size();
    // Chunk offsets are file offsets. A 4096-byte head and a `bodyLimit` of 1000000 keep samples
    // ending at or before 1004096.
    const uint64_t bound = bodyStart + bodyLimit;
    uint64_t end = bodyStart, movieLength = 0;
    bool shortened = false;
    Mp4HeadCut cut;
    for (Box& box : moov.children) {
        if (box.type != FourCC("trak")) continue;
        TrackCut track;
        if (!CutTrack(box, bound, &track) || track.timescale == 0) return Outcome::Failed;
        // What was cut off, in the movie's timescale (never more).
        uint64_t length = 0;
        // 4500 ticks removed at timescale 90000 in a movie of timescale 1000 give 4500 * 1000 /
        // 90000 = 50.
        if (!ShortenTrack(box, track.removed * movieScale / track.timescale, &length)) return Outcome::Failed;
        movieLength = std::max(movieLength, length);
        shortened = shortened || track.removed > 0;
        end = std::max(end, track.end);
        // Only the first video track with kept samples fills the video figures; 270000 ticks at
        // 90000 give 3000 ms.
        if (track.video && track.kept > 0 && cut.videoSamples == 0) {
            cut.videoSamples = track.kept;
            cut.videoSpanMs = track.spanTicks * 1000 / track.timescale;
        }
    }
    if (cut.videoSamples == 0) return Outcome::Failed;
    if (shortened && mvhdLong) PutBe64(mvhd->data.data() + 24, movieLength);
    else if (shortened) Set32(mvhd->data.data() + 16, movieLength);
    // `end` is the highest kept sample end across all tracks; body bytes between it and the bound
    // are dropped too.
    cut.bodyBytes = end - bodyStart;

    std::vector<uint8_t> movie;
    Write(moov, &movie);
    size_t used = moovAt + movie.size();
    for (const auto& box : others) used += box.second;
    if (used > mdatAt) return Outcome::Failed;
    const size_t gap = mdatAt - used;
    // A gap of 1 to 7 bytes cannot hold a box. The caller learns how many body bytes this attempt
    // would have kept.
    if (gap > 0 && gap < 8) {
        result->bodyBytes = cut.bodyBytes;   // no box that small: the caller keeps less
        return Outcome::NoRoomToFill;
    }

    out->assign(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(moovAt));
    out->insert(out->end(), movie.begin(), movie.end());
    if (movie.size() == moovLength) {
        // The tables kept their size: what followed them stays as it was.
        out->insert(out->end(), head.begin() + static_cast<std::ptrdiff_t>(moovAt + moovLength), head.end());
    } else {
        // The kept boxes follow the movie box, a "free" box of `gap` bytes pads, and the media
        // data header keeps its old offset.
        for (const auto& box : others)
            out->insert(out->end(), head.begin() + static_cast<std::ptrdiff_t>(box.first),
                        head.begin() + static_cast<std::ptrdiff_t>(box.first + box.second));
        if (gap > 0) {
            Put32(out, static_cast<uint32_t>(gap));
            Put32(out, FourCC("free"));
            out->resize(out->size() + gap - 8, 0);
        }
        out->insert(out->end(), head.begin() + static_cast<std::ptrdiff_t>(mdatAt), head.end());
    }
    // Chunk offsets were not rewritten, so the output must be exactly as long as `head` for them
    // to still point into the body.
    if (out->size() != head.size()) return Outcome::Failed;
    const size_t mdat = mdatAt;
    // A 16-byte header has its 64-bit size at offset 8; an 8-byte header needs the new size to fit
    // 32 bits.
    if (mdatHeader == 16) {
        PutBe64(out->data() + mdat + 8, 16 + cut.bodyBytes);
    } else {
        if (8 + cut.bodyBytes > std::numeric_limits<uint32_t>::max()) return Outcome::Failed;
        Set32(out->data() + mdat, 8 + cut.bodyBytes);
    }
    *result = cut;
    return Outcome::Cut;
}

}  // namespace

// Returns false at once when `out` or `cut` is null. Otherwise, on failure `out` is cleared and
// `cut` is untouched.
bool CutMp4Head(const std::vector<uint8_t>& head, uint64_t bodyLimit, std::vector<uint8_t>* out, Mp4HeadCut* cut) {
    if (!out || !cut) return false;
    // Where the tables shrink by less than the smallest box, the last
    // sample goes too, and so on.
    for (int attempt = 0; attempt < 64; ++attempt) {
        Mp4HeadCut result;
        // Every attempt starts from the unchanged `head`, so nothing from an earlier attempt
        // carries over.
        const Outcome outcome = CutOnce(head, bodyLimit, out, &result);
        if (outcome == Outcome::Cut) {
            *cut = result;
            return true;
        }
        // Any other failure ends the retries, as does an attempt that would keep no body bytes.
        if (outcome == Outcome::Failed || result.bodyBytes == 0) break;
        // One byte below what the attempt would have kept drops at least the sample ending there:
        // 5000 kept leads to a limit of 4999.
        bodyLimit = result.bodyBytes - 1;
    }
    out->clear();
    return false;
}

}  // namespace fallowin
