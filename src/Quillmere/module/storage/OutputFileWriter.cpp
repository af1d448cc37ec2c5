// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/OutputFileWriter.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "fallowin/mp4_head_cut.h"
#include "storage/Settings.h"
#include "savefile/savefile.h"
#include "storage/KelLogging.h"

namespace {

constexpr uint32_t kStreamHeaderSize = 40;
constexpr size_t kMovePiece = 512u << 10;

void Debug(const QString& line) { qCDebug(lcKelStorage).noquote() << line; }

// SetOutputWriteFault: the failing byte and the error (0: none).
std::atomic<uint64_t> g_faultAt{0};
std::atomic<int> g_faultError{0};

// One write into an output file at `offset` (at the file's position with a
// negative one), as write(2) and pwrite(2) give it; an injected fault fails
// the write from its byte on, after what lies before it is written.
ssize_t OutputWrite(int fd, const uint8_t* data, size_t size, int64_t offset) {
    const int fault = g_faultError.load();
    if (fault != 0) {
        const off_t at = offset < 0 ? ::lseek(fd, 0, SEEK_CUR) : static_cast<off_t>(offset);
        const uint64_t failAt = g_faultAt.load();
        if (at >= 0) {
            if (static_cast<uint64_t>(at) >= failAt) {
                errno = fault;
                return -1;
            }
            size = static_cast<size_t>(std::min<uint64_t>(size, failAt - static_cast<uint64_t>(at)));
        }
    }
    return offset < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, static_cast<off_t>(offset));
}

// The whole of `size` bytes at `offset` (or at the file's end with a
// negative offset); false on a failure.
bool WriteFully(int fd, const uint8_t* data, size_t size, int64_t offset = -1) {
    while (size > 0) {
        const ssize_t n = OutputWrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;   // a write that takes nothing: no room
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
        if (offset >= 0) offset += n;
    }
    return true;
}

bool ReadFully(int fd, uint8_t* data, size_t size, int64_t offset) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

// Puts the container's head in front of the `body` bytes the file holds from
// its start. Where the file system inserts whole blocks at a file's start
// (the head is a whole number of blocks), the body stays where it lies on
// the disk; elsewhere it is moved back by the head's size, from its end on.
//
// The file grows only by writing at its end: some file systems (FAT through
// a user-space driver) refuse a write that starts past the end, or lose the
// bytes of one that starts inside and runs past it. So the room for the
// head is first added as zeros at the end, and every move lands inside.
//
// `bodyIntact` (may be null) tells after a failure whether the body still
// lies where it was (nothing of it was moved yet).
bool PlaceHead(int fd, const uint8_t* head, size_t headSize, uint64_t body, bool* bodyIntact = nullptr) {
    if (bodyIntact) *bodyIntact = true;
    if (headSize == 0) return true;
    bool inserted = false;
#ifdef FALLOC_FL_INSERT_RANGE
    inserted = body > 0 && ::fallocate(fd, FALLOC_FL_INSERT_RANGE, 0, static_cast<off_t>(headSize)) == 0;
#endif
    if (!inserted) {
        const std::vector<uint8_t> zeros(std::min<size_t>(kMovePiece, headSize), 0);
        for (uint64_t at = body; at < body + headSize;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(zeros.size(), body + headSize - at));
            if (!WriteFully(fd, zeros.data(), n, static_cast<int64_t>(at))) return false;
            at += n;
        }
        std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(kMovePiece, body)));
        if (bodyIntact && body > 0) *bodyIntact = false;
        for (uint64_t end = body; end > 0;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), end));
            const uint64_t from = end - n;
            if (!ReadFully(fd, piece.data(), n, static_cast<int64_t>(from)) ||
                !WriteFully(fd, piece.data(), n, static_cast<int64_t>(from + headSize)))
                return false;
            end = from;
        }
    }
    if (bodyIntact && inserted) *bodyIntact = false;
    return WriteFully(fd, head, headSize, 0);
}

}  // namespace

void SetOutputWriteFault(uint64_t atByte, int error) {
    g_faultAt = atByte;
    g_faultError = error;
}

bool OutputFileExists(const std::string& path) {
    if (path.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

namespace {

// Anything of that name, also a file that cannot be read or a link that
// leads nowhere, takes it.
bool LocalNameTaken(const std::string& local) {
    struct stat st {};
    return ::lstat(local.c_str(), &st) == 0;
}

// A ".part" of the name holds it while it is being written, or cannot be
// told to be left over.
bool PartHoldsName(const std::string& part) {
    return LocalNameTaken(part) && GetOutputPartState(part) != OutputPartState::Abandoned;
}

bool NameTaken(const std::string& path) {
    return !path.empty() && (LocalNameTaken(path) || PartHoldsName(path + ".part"));
}

// The lock that tells that the part of this descriptor has its writer (an
// open file description's own lock: no other descriptor of the program
// lets it go, only the last one of this description, or the program's end).
void HoldOutputPart(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0)
        Debug(QStringLiteral("output part: no lock (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
}

// Creates "<name>.part" for the candidate, or, where that one is left over
// by a writer that is gone, the first free "<name> (n).part" beside it.
int CreateOutputPart(const std::string& candidate, bool besideLeftover, std::string* part) {
    std::string path = candidate + ".part";
    int fd = savefile::CreateNew(path);
    for (int n = 1; besideLeftover && fd < 0 && errno == EEXIST && n < 1000; ++n) {
        if (GetOutputPartState(path) != OutputPartState::Abandoned) break;
        path = savefile::NumberedPath(candidate + ".part", n);
        fd = savefile::CreateNew(path);
    }
    if (fd < 0) return -1;
    HoldOutputPart(fd);
    *part = path;
    return fd;
}

std::string ClaimOutputName(const std::string& path, int* fd, bool besideLeftover, std::string* part) {
    *fd = -1;
    return savefile::TakeFreeName(path, [fd, besideLeftover, part](const std::string& candidate) {
        if (candidate.empty()) {
            errno = ENOENT;
            return false;
        }
        if (LocalNameTaken(candidate)) {
            errno = EEXIST;
            return false;
        }
        std::string created;
        *fd = CreateOutputPart(candidate, besideLeftover, &created);
        if (*fd < 0) return false;
        // A save of the name that ended between the look above and the
        // claim (its "<name>.part" renamed to the name) has it: the claim
        // goes back, and the next name is tried.
        if (LocalNameTaken(candidate)) {
            ::close(*fd);
            *fd = -1;
            std::remove(created.c_str());
            errno = EEXIST;
            return false;
        }
        *part = created;
        return true;
    });
}

}  // namespace

OutputPartState GetOutputPartState(const std::string& part) {
    struct stat st {};
    if (part.empty() || ::lstat(part.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return OutputPartState::Unknown;
    const int fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return OutputPartState::Unknown;
    // Asked, not taken: a lock of another description (of this program
    // too) is reported as it stands.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const int rc = ::fcntl(fd, F_OFD_GETLK, &lock);
    struct stat held {};
    const bool empty = ::fstat(fd, &held) == 0 && held.st_size == 0;
    ::close(fd);
    if (rc != 0) return OutputPartState::Unknown;
    if (lock.l_type != F_UNLCK) return OutputPartState::Writing;
    // A writer takes its lock between creating the part and its first byte:
    // an empty part without a lock may be one just claimed, and still holds
    // its name.
    return empty ? OutputPartState::Unknown : OutputPartState::Abandoned;
}

std::vector<std::string> FindLeftoverParts(const std::vector<std::string>& folders) {
    std::vector<std::string> all;
    for (const std::string& top : folders) {
        if (top.empty()) continue;
        const QDir dir(QString::fromLocal8Bit(top.c_str()));
        QStringList looked{dir.absolutePath()};
        for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
            looked << sub.absoluteFilePath();
        for (const QString& folder : looked) {
            for (const QFileInfo& f :
                 QDir(folder).entryInfoList({QStringLiteral("*.part")}, QDir::Files | QDir::System, QDir::Name)) {
                const std::string path = f.absoluteFilePath().toLocal8Bit().toStdString();
                if (GetOutputPartState(path) == OutputPartState::Writing) continue;
                if (std::find(all.begin(), all.end(), path) == all.end()) all.push_back(path);
            }
        }
    }
    return all;
}

std::string FreeOutputPath(const std::string& folder, const std::string& stem, const std::string& extension) {
    const std::string path = folder + stem + extension;
    std::string free = path;
    for (int n = 1; NameTaken(free); ++n) free = savefile::NumberedPath(path, n);
    return free;
}

std::string ClaimOutputPath(const std::string& path, int* fd) {
    std::string part;
    return ClaimOutputName(path, fd, false, &part);
}

std::string ClaimOutputFile(const std::string& path, int* fd, std::string* part) {
    return ClaimOutputName(path, fd, true, part);
}

std::string MoveToFreeOutputPath(const std::string& from, const std::string& to) {
    // Its bytes are on the disk before it has the name.
    if (from.empty() || !savefile::SyncFileAt(from)) return std::string();
    std::string target;
    const std::string taken = savefile::TakeFreeName(to, [&](const std::string& candidate) {
        target = candidate;
        if (target.empty()) {
            errno = ENOENT;
            return false;
        }
        // A name another save has claimed (its "<name>.part" being
        // written) is that save's: not this one's to take.
        if (target + ".part" != from && PartHoldsName(target + ".part")) {
            errno = EEXIST;
            return false;
        }
        return savefile::RenameNoReplace(from, target);
    });
    if (taken.empty()) return std::string();
    // And the name is, before it is reported: a file that may be gone after
    // a power cut is no saved file.
    if (!savefile::SyncFolderOf(target)) {
        std::remove(target.c_str());
        return std::string();
    }
    return taken;
}

// ---- TransformWrapper ----------------------------------------------------------

TransformWrapper::TransformWrapper() = default;

TransformWrapper::~TransformWrapper() { Stop(); }

int TransformWrapper::Create(const uint8_t* header, uint32_t headerSize, const std::string& key) {
    Stop();
    m_totalIn = 0;
    m_totalOut = 0;
    DREBEN_CREATE_PARAM param{};
    param.header = header;
    param.headerSize = headerSize;
    param.targetType = DREBEN_TARGET_MP4;
    DREBEN_HANDLE handle = nullptr;
    DREBEN_STATUS st = DREBEN_Create(&handle, &param);
    if (st != DREBEN_OK) {
        Debug(QString::asprintf("DREBEN_Create Fail, error:%x", st));
        m_handle = nullptr;
        return -1;
    }
    auto fail = [&](const char* format) {
        Debug(QString::asprintf(format, st));
        DREBEN_Release(handle);
        m_handle = nullptr;
        return -1;
    };
    if (!key.empty()) {
        st = DREBEN_SetEncryptKey(handle, DREBEN_KEY_RECORDER, key.data(), static_cast<uint32_t>(key.size() * 8));
        if (st != DREBEN_OK) return fail("DREBEN_SetEncryptKey Fail,  error:%x");
    }
    st = DREBEN_RegisterDetailDataCallBack(handle, &TransformWrapper::OnDetailData, this);
    if (st != DREBEN_OK) return fail("DREBEN_RegisterDetailDataCallBack Fail,  error:%x");
    st = DREBEN_Start(handle, nullptr, nullptr);
    if (st != DREBEN_OK) return fail("DREBEN_Start Fail,  error:%x");
    m_handle = handle;
    return 0;
}

void TransformWrapper::SetDataCallback(DataCallback callback, void* user) {
    m_user.store(user);
    m_callback.store(callback);
}

int TransformWrapper::InputData(const uint8_t* data, uint32_t size) {
    if (!m_handle) {
        Debug(QStringLiteral("InputData, not start(handle is null)!"));
        return 0;
    }
    m_totalIn += size;
    const DREBEN_STATUS st = DREBEN_InputData(m_handle, DREBEN_INPUT_STREAM, data, size);
    if (st != DREBEN_OK) {
        Debug(QString::asprintf("DREBEN_InputData error:0x%x, Total:%llu, size:%u", st,
                                static_cast<unsigned long long>(m_totalIn), size));
        return -1;
    }
    return 0;
}

void TransformWrapper::Stop() {
    m_totalIn = 0;
    m_totalOut = 0;
    if (m_handle) {
        DREBEN_Stop(m_handle);
        DREBEN_Release(m_handle);
        m_handle = nullptr;
    }
    m_callback.store(nullptr);
    m_user.store(nullptr);
}

void TransformWrapper::OnDetailData(DREBEN_DETAIL_DATA* record, void* user) {
    TransformWrapper* self = static_cast<TransformWrapper*>(user);
    if (!self || !record) {
        Debug(QStringLiteral("pTrans == NULL || pDataInfo == NULL"));
        return;
    }
    const DataCallback callback = self->m_callback.load();
    if (!callback) return;
    switch (record->dataType) {
    case DREBEN_DATA_PROGRESS:
    case DREBEN_DATA_STREAM_INFO:
    case DREBEN_DATA_END: return;  // not part of the file
    default: break;
    }
    self->m_totalOut += record->dataLength;
    callback(record, self->m_user.load());
}

// ---- WriteBehind -------------------------------------------------------------------

namespace {
// A piece is one request to a user-space file system; the page cache takes
// writes this large in large blocks, at less cost a byte than small ones.
constexpr size_t kPiece = 1u << 20;
constexpr size_t kBehindBytes = 8u << 20;   // waiting to be written at most
// Written bytes are handed to the disk this many at a time, and dropped
// from the cache one such window behind the one the disk is writing.
constexpr uint64_t kPushWindow = 8u << 20;

// A user-space file system (a FAT stick through its driver) gets the pages
// of a write through the cache one small request at a time; a write past
// the cache reaches it whole, as one large request.
bool UserSpaceFileSystem(int fd) {
    struct statfs fs {};
    return fstatfs(fd, &fs) == 0 && static_cast<unsigned long>(fs.f_type) == 0x65735546;   // FUSE
}
}  // namespace

void WriteBehind::FreeBytes::operator()(uint8_t* p) const { std::free(p); }

WriteBehind::WriteBehind() = default;

WriteBehind::~WriteBehind() { Finish(); }

void WriteBehind::Start(FILE* file, bool behind) {
    Finish();
    m_fd = file ? fileno(file) : -1;
    m_failed = false;
    m_error = 0;
    m_ending = false;
    const off_t base = m_fd >= 0 ? ::lseek(m_fd, 0, SEEK_CUR) : -1;
    m_behind = behind && base >= 0;
    m_base = base;
    m_written = m_pushed = m_dropped = 0;
    m_flags = m_fd >= 0 ? fcntl(m_fd, F_GETFL) : -1;
    m_direct = m_behind && m_flags >= 0 && !(m_flags & O_APPEND) && UserSpaceFileSystem(m_fd) &&
               fcntl(m_fd, F_SETFL, m_flags | O_DIRECT) == 0;
    if (m_direct) m_behind = false;   // nothing of it stays in the cache
    m_maxPieces = kBehindBytes / kPiece;
    m_current = NewPiece();
    m_thread = std::thread([this] { Run(); });
}

WriteBehind::Piece WriteBehind::NewPiece() {
    Piece piece;
    piece.data.reset(static_cast<uint8_t*>(std::malloc(kPiece)));
    return piece;
}

void WriteBehind::QueueCurrent(std::unique_lock<std::mutex>& lock) {
    m_changed.wait(lock, [this] { return m_full.size() < m_maxPieces || m_failed.load(); });
    Piece next;
    if (!m_spare.empty()) {
        next = std::move(m_spare.back());
        m_spare.pop_back();
    } else {
        next = NewPiece();
    }
    next.size = 0;
    m_full.push_back(std::move(m_current));
    m_current = std::move(next);
    m_changed.notify_all();
}

bool WriteBehind::Put(const uint8_t* data, size_t size) {
    if (!m_thread.joinable() || m_failed.load()) return false;
    while (size > 0) {
        if (!m_current.data) {
            m_failed = true;   // no memory for a piece
            return false;
        }
        const size_t n = std::min(size, kPiece - m_current.size);
        std::memcpy(m_current.data.get() + m_current.size, data, n);
        m_current.size += n;
        data += n;
        size -= n;
        if (m_current.size == kPiece) {
            std::unique_lock<std::mutex> lock(m_lock);
            QueueCurrent(lock);
        }
    }
    return !m_failed.load();
}

bool WriteBehind::Finish() {
    if (!m_thread.joinable()) return !m_failed.load();
    {
        std::unique_lock<std::mutex> lock(m_lock);
        if (m_current.size > 0) QueueCurrent(lock);
        m_ending = true;
        m_changed.notify_all();
    }
    m_thread.join();
    StopDirect();
    m_full.clear();
    m_spare.clear();
    m_current = Piece();
    m_fd = -1;
    return !m_failed.load();
}

void WriteBehind::StopDirect() {
    if (!m_direct) return;
    m_direct = false;
    fcntl(m_fd, F_SETFL, m_flags);
}

bool WriteBehind::Write(const Piece& piece) {
    const uint8_t* data = piece.data.get();
    size_t left = piece.size;
    while (left > 0) {
        const ssize_t n = OutputWrite(m_fd, data, left, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EINVAL && m_direct) {
            // The file system refuses writes past the cache after all.
            StopDirect();
            continue;
        }
        if (n <= 0) {
            int expected = 0;
            m_error.compare_exchange_strong(expected, n == 0 ? ENOSPC : errno);
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
        m_written += static_cast<uint64_t>(n);
    }
    return true;
}

// Hands the written bytes to the disk a window at a time (`last`: what is
// left of them too), and drops from the cache what the disk has written of
// the window before. The disk writes one window while the next is filled.
bool WriteBehind::PushBehind(bool last) {
    if (!m_behind) return true;
    if (m_written - m_pushed >= kPushWindow || (last && m_written > m_pushed)) {
        if (::sync_file_range(m_fd, m_base + off_t(m_pushed), off_t(m_written - m_pushed), SYNC_FILE_RANGE_WRITE) != 0)
            return PushRefused();
        m_pushed = m_written;
    }
    const uint64_t until = last ? m_pushed : (m_pushed > kPushWindow ? m_pushed - kPushWindow : 0);
    if (until <= m_dropped) return true;
    const off_t from = m_base + off_t(m_dropped);
    const off_t length = off_t(until - m_dropped);
    if (::sync_file_range(m_fd, from, length,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0)
        return PushRefused();
    ::posix_fadvise(m_fd, from, length, POSIX_FADV_DONTNEED);
    m_dropped = until;
    return true;
}

// sync_file_range failed: the disk's own failure ends the file; a file
// system that does not take it keeps its pages for the flush at the end.
bool WriteBehind::PushRefused() {
    const int error = errno;
    if (error == EIO || error == ENOSPC || error == EDQUOT) {
        int expected = 0;
        m_error.compare_exchange_strong(expected, error);
        return false;
    }
    m_behind = false;
    return true;
}

void WriteBehind::Run() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_full.empty() || m_ending; });
        if (m_full.empty()) break;
        Piece piece = std::move(m_full.front());
        m_full.pop_front();
        lock.unlock();
        if (!m_failed.load() && (!Write(piece) || !PushBehind(false))) m_failed = true;
        lock.lock();
        m_spare.push_back(std::move(piece));
        m_changed.notify_all();
    }
    lock.unlock();
    if (!m_failed.load() && !PushBehind(true)) m_failed = true;
}

// ---- CStreamFileWriter ------------------------------------------------------------

CStreamFileWriter::CStreamFileWriter() = default;

CStreamFileWriter::~CStreamFileWriter() { Close(); }

bool CStreamFileWriter::Open(const std::string& path, bool append) {
    Close();
    std::string name = path;
    std::string part;
    FILE* file = nullptr;
    if (append) {
        if (!path.empty()) file = fopen(path.c_str(), "ab+");
    } else {
        // The name is ours from here on: a second download or clip of the
        // same name, in this program or another, is written beside it.
        int fd = -1;
        name = ClaimOutputFile(path, &fd, &part);
        if (!name.empty()) {
            file = fdopen(fd, "wb+");
            if (!file) {
                ::close(fd);
                std::remove(part.c_str());
            }
        }
    }
    if (!file) return false;

    m_file = file;
    m_path = name;
    m_writePath = append ? name : part;
    m_append = append;
    m_bytesWritten = 0;
    m_bodyBytes = 0;
    m_headWritten = false;
    m_heldHead.clear();
    m_bodyIntact = true;
    m_headError = 0;
    m_haveHeader = false;
    m_failed = false;
    m_kept = false;
    m_gate.ResetCounts();
    m_oneLine = false;
    m_lineTaken = timeline::kNothingTaken;
    m_handedOver.clear();
    // The key also serves raw files: enciphered recordings joined into one
    // file are enciphered again on the first recording's terms.
    m_key = CSettingsStore::GetInstance()->GetValueText(SettingKey::SecretKey).toStdString();
    if (append) {
        m_behind.Start(m_file);
        return true;
    }

    bool ok = false;
    const int videoType =
        CSettingsStore::GetInstance()->GetValueText(SettingKey::DownloadVideoType).trimmed().toInt(&ok);
    m_convert = ok && videoType >= 1;
    // A new file goes to the disk behind its writes, and out of the cache.
    m_behind.Start(m_file, true);
    return true;
}

uint32_t CStreamFileWriter::Write(const uint8_t* data, uint32_t size) {
    if (!m_file || !data || size == 0) return 0;
    if (!m_convert) return m_gate.Feed(data, size, [this](uint8_t* d, size_t n) { return Pass(d, n); }) ? size : 0;
    if (size == kStreamHeaderSize && !m_transform.IsRunning()) {
        if (m_transform.Create(data, size, m_key) != 0) return 0;
        m_transform.SetDataCallback(&CStreamFileWriter::TransHandler, this);
        recstream::StreamHeader header;
        const bool parsed = recstream::ParseHeader(data, size, &header);
        m_gate.Begin(parsed ? &header : nullptr);
        return size;
    }
    if (!m_transform.IsRunning()) {
        m_transform.InputData(data, size);  // refused: no header yet
        return 0;
    }
    if (!m_gate.Feed(data, size, [this](uint8_t* d, size_t n) { return Pass(d, n); })) return 0;
    return size;
}

uint32_t CStreamFileWriter::WriteInPlace(uint8_t* data, uint32_t size) {
    if (!m_file || !data || size == 0) return 0;
    if (m_convert) return Write(data, size);
    return m_gate.FeedInPlace(data, size, [this](uint8_t* d, size_t n) { return Pass(d, n); }) ? size : 0;
}

bool CStreamFileWriter::Pass(uint8_t* data, size_t size) {
    // The gate has handed on the last pack of the recording before the one
    // handed over to: that one starts here.
    if (!data) return StartHandedOver();
    if (m_convert) {
        if (m_transform.InputData(data, static_cast<uint32_t>(size)) != 0) {
            m_failed = true;
            return false;
        }
        return true;
    }
    return m_joiner.Active()
               ? m_joiner.FeedInPlace(data, size, [this](const uint8_t* d, size_t n) { return WriteRaw(d, n); })
               : WriteRaw(data, size);
}

void CStreamFileWriter::SetSpan(int64_t start, int64_t end) { m_gate.SetSpan(start, end); }

bool CStreamFileWriter::EndRecording() {
    if (!m_file) return false;
    if (m_convert && !m_transform.IsRunning()) return true;
    return m_gate.End([this](uint8_t* d, size_t n) { return Pass(d, n); });
}

bool CStreamFileWriter::WriteHeader(const uint8_t* header, uint32_t size) {
    if (!m_file || !header || size != kStreamHeaderSize) return false;
    // The recording before it ends here: what it left cut never reaches the
    // file, where it would swallow the start of this one.
    EndRecording();
    if (m_oneLine) {
        m_lineTaken = std::max(m_lineTaken, m_gate.RecordingLastTaken());
        m_gate.SetResumeAfter(m_lineTaken);
    }
    recstream::StreamHeader next;
    const bool parsed = recstream::ParseHeader(header, size, &next);
    const bool running = m_convert ? m_transform.IsRunning() : m_haveHeader;
    if (running && m_gate.HandsOverTo(parsed)) {
        // Where this recording starts, and what of the last seconds of the
        // one before it stays, is known once its first picture later than
        // the last one taken comes: it is joined on then (StartHandedOver).
        m_handedOver.assign(header, header + size);
        m_handedOverHeader = next;
        m_gate.Begin(&next);
        return true;
    }
    // What the gate held back of the recording before it goes first.
    if (!ReleaseHeld()) return false;
    if (m_convert) {
        if (!m_transform.IsRunning()) return Write(header, size) == size;
        // A recording joined on: the transform takes its header in the
        // stream and goes on at its start time.
        if (m_transform.InputData(header, size) != 0) {
            m_failed = true;
            return false;
        }
        m_gate.Begin(parsed ? &next : nullptr);
        return true;
    }
    if (!FinishJoin()) return false;
    if (!m_haveHeader) {
        m_haveHeader = parsed && BytesWritten() == 0;
        if (m_haveHeader) m_header = next;
        m_gate.Begin(parsed ? &next : nullptr);
        return WriteRaw(header, size);
    }
    m_gate.Begin(parsed ? &next : nullptr);
    if (parsed && m_joiner.Begin(m_header, next, m_key)) return true;
    // Kept as it came, with its own header: nothing of it is lost.
    Debug(QStringLiteral("CStreamFileWriter: a joined recording keeps its own header"));
    return WriteRaw(header, size);
}

bool CStreamFileWriter::StartHandedOver() {
    if (m_handedOver.empty()) return true;
    std::vector<uint8_t> header;
    header.swap(m_handedOver);
    if (m_convert) {
        if (m_transform.InputData(header.data(), static_cast<uint32_t>(header.size())) != 0) {
            m_failed = true;
            return false;
        }
        return true;
    }
    if (!FinishJoin()) return false;
    if (m_joiner.Begin(m_header, m_handedOverHeader, m_key)) return true;
    Debug(QStringLiteral("CStreamFileWriter: a joined recording keeps its own header"));
    return WriteRaw(header.data(), header.size());
}

bool CStreamFileWriter::ReleaseHeld() {
    return m_gate.Release([this](uint8_t* d, size_t n) { return Pass(d, n); });
}

bool CStreamFileWriter::WriteRaw(const uint8_t* data, size_t size) {
    if (!m_behind.Put(data, size)) {
        m_failed = true;
        return false;
    }
    m_bytesWritten += size;
    return true;
}

bool CStreamFileWriter::FinishJoin() {
    if (!m_joiner.Active()) return true;
    return m_joiner.Finish([this](const uint8_t* d, size_t n) { return WriteRaw(d, n); });
}

void CStreamFileWriter::TransHandler(DREBEN_DETAIL_DATA* record, void* user) {
    if (user) static_cast<CStreamFileWriter*>(user)->OnTransData(record);
}

void CStreamFileWriter::OnTransData(DREBEN_DETAIL_DATA* record) {
    if (!m_convert || !m_file || !record) return;
    if (!record->data && record->dataLength) return;
    if (!record->isFileHead) {
        if (record->dataLength && !m_behind.Put(record->data, record->dataLength)) m_failed = true;
        m_bodyBytes += record->dataLength;
        return;
    }
    // The container's head starts the file; the body written so far follows
    // it. Where the body did not reach the disk whole (a full drive), the
    // head describes more than the file holds: it is kept aside for
    // KeepWhole, which cuts it down to what is on the disk.
    bool intact = true;
    if (!m_behind.Finish() || HasFailed() ||
        !PlaceHead(fileno(m_file), record->data, record->dataLength, m_bodyBytes, &intact)) {
        // The body is on the disk but the head found no room: the drive is
        // as full as when a write of the body fails.
        if (!HasFailed()) m_headError = errno;
        m_failed = true;
        m_bodyIntact = intact;
        m_heldHead.assign(record->data, record->data + record->dataLength);
        return;
    }
    m_headWritten = true;
}

void CStreamFileWriter::Abandon() {
    if (!m_file) return;
    m_failed = true;
    m_kept = false;
    Close();
}

bool CStreamFileWriter::WriteOut() {
    if (!m_file) return false;
    // What the gate holds back for a hand-over goes out first, into the
    // transform or the file.
    EndRecording();
    ReleaseHeld();
    if (m_convert) {
        // The transform finishes the container: its body reaches the disk
        // and its head is put in front (or kept aside, see OnTransData).
        m_transform.Stop();
        m_transform.SetDataCallback(nullptr, nullptr);
        return !HasFailed() && m_headWritten;
    }
    FinishJoin();
    m_behind.Finish();
    return !HasFailed();
}

bool CStreamFileWriter::KeepConverted(uint64_t* frames, int64_t* firstMs, int64_t* lastMs) {
    // The transform finishes its container; its head comes aside (see
    // OnTransData), describing every picture it was given.
    m_transform.Stop();
    m_transform.SetDataCallback(nullptr, nullptr);
    m_convert = false;
    m_behind.Finish();
    std::vector<uint8_t> head;
    head.swap(m_heldHead);
    if (head.empty() || !m_bodyIntact) return false;
    // The body as the disk holds it: the transform's body up to where the
    // writes stopped.
    const int fd = fileno(m_file);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < 0) return false;
    uint64_t limit = std::min<uint64_t>(static_cast<uint64_t>(st.st_size), m_bodyBytes);
    // A drive that refused a write for another reason than room (a write
    // error) may refuse any write past what it took: the file finished here
    // stays within those bytes, the samples at the end making way for the
    // head.
    const uint64_t ceiling =
        OutOfSpace() ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(st.st_size);
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::vector<uint8_t> cutHead;
        fallowin::Mp4HeadCut cut;
        if (!fallowin::CutMp4Head(head, limit, &cutHead, &cut)) return false;
        if (cut.bodyBytes + cutHead.size() > ceiling) {
            const uint64_t over = cut.bodyBytes + cutHead.size() - ceiling;
            if (cut.bodyBytes <= over) return false;
            limit = cut.bodyBytes - over;
            continue;
        }
        if (::ftruncate(fd, static_cast<off_t>(cut.bodyBytes)) != 0) return false;
        // The head takes room of its own in front of the body: the samples
        // at the end make way for it where the drive has none.
        struct statvfs vfs {};
        if (::fstatvfs(fd, &vfs) != 0) return false;
        const uint64_t room = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
        const uint64_t need = cutHead.size() + std::max<uint64_t>(vfs.f_bsize, 4096);
        if (room < need) {
            if (cut.bodyBytes <= need - room) return false;
            limit = cut.bodyBytes - (need - room);
            continue;
        }
        bool intact = true;
        if (!PlaceHead(fd, cutHead.data(), cutHead.size(), cut.bodyBytes, &intact) || !savefile::SyncFile(fd))
            return false;
        m_kept = true;
        *frames = cut.videoSamples;
        *firstMs = m_gate.FirstFrameMs();
        *lastMs = *firstMs >= 0 ? *firstMs + cut.videoSpanMs : -1;
        return true;
    }
    return false;
}

bool CStreamFileWriter::KeepWhole(uint64_t* frames, int64_t* firstMs, int64_t* lastMs) {
    if (!m_file || m_append || !HasFailed()) return false;
    if (m_convert) return KeepConverted(frames, firstMs, lastMs);
    // What the writer still holds never reaches the disk.
    m_behind.Finish();
    // The file as the disk holds it: the stream up to where the writes
    // stopped, its last pack perhaps cut.
    const int in = ::open(m_writePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    std::vector<uint8_t> buffer(1u << 20);
    recstream::StreamHeader header{};
    std::unique_ptr<recstream::PacketScanner> scanner;
    uint64_t offset = 0;
    uint64_t keep = 0;
    uint64_t count = 0;
    int64_t first = -1;
    int64_t last = -1;
    bool readFailed = false;
    for (;;) {
        const ssize_t n = ::pread(in, buffer.data(), buffer.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readFailed = true;
        if (n <= 0) break;
        if (!scanner) {
            if (!recstream::ParseHeader(buffer.data(), static_cast<size_t>(n), &header)) break;
            scanner.reset(new recstream::PacketScanner(header.startTime, false));
        }
        scanner->Feed(buffer.data(), static_cast<size_t>(n));
        offset += static_cast<uint64_t>(n);
        // Only packs followed by the next one are whole: the last one is
        // not taken, as it may be cut (no Finish).
        recstream::Packet packet;
        while (scanner->Next(&packet)) {
            if (packet.kind != recstream::kPacketPack) continue;
            bool frame = false;
            for (const recstream::Pes& pes : packet.pes) {
                if ((pes.streamId & 0xF0) != recstream::kStreamVideo || !pes.hasPts) continue;
                frame = true;
                const int64_t ms = static_cast<int64_t>(header.startTime) * 1000 + static_cast<int64_t>(pes.pts / 90);
                if (first < 0 || ms < first) first = ms;
                if (ms > last) last = ms;
            }
            if (frame) ++count;
            keep = packet.offset + packet.size;
        }
    }
    ::close(in);
    if (readFailed || count == 0 || keep == 0) return false;
    const int fd = fileno(m_file);
    if (::ftruncate(fd, static_cast<off_t>(keep)) != 0 || !savefile::SyncFile(fd)) return false;
    m_kept = true;
    *frames = count;
    *firstMs = first;
    *lastMs = last;
    return true;
}

bool CStreamFileWriter::Close(const std::string& newName) {
    if (!m_file) return false;
    bool ok = true;
    if (!EndRecording()) ok = false;
    if (!ReleaseHeld()) ok = false;
    if (m_convert) {
        // The transform hands out its last record (the head) before Stop
        // returns.
        m_transform.Stop();
        m_transform.SetDataCallback(nullptr, nullptr);
        m_convert = false;
        if (!m_headWritten) ok = false;  // no container: nothing usable was written
    }
    if (!FinishJoin()) ok = false;
    if (!m_behind.Finish()) ok = false;
    if (fflush(m_file) != 0) ok = false;
    // On the disk through the descriptor that wrote it, which is told of a
    // failure of any write that went through the cache.
    if (ok && !savefile::SyncFile(fileno(m_file))) ok = false;
    if (fclose(m_file) != 0) ok = false;
    m_file = nullptr;
    if (m_failed.load()) ok = false;
    // Cut back to what the disk holds whole, and flushed (KeepWhole).
    if (m_kept) ok = true;

    // The file takes its name without replacing any: one that another
    // program or window saved under it meanwhile stays.
    const std::string target = newName.empty() ? m_path : newName;
    if (!m_append) {
        std::string taken;
        if (ok) taken = MoveToFreeOutputPath(m_writePath, target);
        if (taken.empty()) {
            ok = false;
            std::remove(m_writePath.c_str());
        } else {
            m_path = taken;
        }
    } else if (ok && target != m_writePath) {
        const std::string taken = MoveToFreeOutputPath(m_writePath, target);
        if (taken.empty()) ok = false;
        else m_path = taken;
    }
    m_headWritten = false;
    m_haveHeader = false;
    m_kept = false;
    m_key.clear();
    return ok;
}
