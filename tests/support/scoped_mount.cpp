// SPDX-License-Identifier: GPL-3.0-or-later
#include "kel_test/scoped_mount.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kel_test {

namespace {

// Compared with statfs's f_type in OnFuse to tell that the folder now shows a user-space file
// system.
constexpr long kFuseMagic = 0x65735546;

bool MakeFolder(const std::string& folder, std::string* why) {
    // A folder that is already there is taken as it is.
    if (::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST) return true;
    *why = "cannot make " + folder + ": " + std::strerror(errno);
    return false;
}

// Runs a program to its end; false (with its output in `why`) on a failure.
// `out` (may be null) receives what it printed.
bool Run(const QString& program, const QStringList& arguments, std::string* why, std::string* out = nullptr) {
    // Only these four system folders are searched, not PATH; a program not found there fails with
    // "is not installed".
    const QString exe = QStandardPaths::findExecutable(program, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"});
    if (exe.isEmpty()) {
        *why = program.toStdString() + " is not installed";
        return false;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, arguments);
    // At most a minute: a program that hangs, crashes or exits with a code other than 0 fails, and
    // its merged output goes into why.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = program.toStdString() + " failed: " + p.readAll().toStdString();
        return false;
    }
    // Trimmed so that a device path printed by losetup --show comes without its trailing newline.
    if (out) *out = p.readAll().trimmed().toStdString();
    return true;
}

// Mounted through a user-space driver: what the folder shows is that file system.
bool OnFuse(const std::string& folder, std::string* why) {
    struct statfs fs {};
    // Either a statfs that fails or a file system type other than the user-space one means the
    // image does not show on the folder.
    if (::statfs(folder.c_str(), &fs) != 0 || fs.f_type != kFuseMagic) {
        *why = "the image did not mount on " + folder;
        return false;
    }
    return true;
}

}  // namespace

ScopedMount ScopedMount::Tmpfs(const std::string& folder, unsigned long bytes) {
    ScopedMount m;
    m.m_folder = folder;
    // On any failure m_mounted stays false and m_why holds the reason, which the caller reads
    // after checking ok().
    if (!MakeFolder(folder, &m.m_why)) return m;
    // For 96 KiB, bytes is 98304 and the options read "size=98304,mode=0755".
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("kel-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        m.m_why = std::string("cannot mount a memory file system: ") + std::strerror(errno);
        return m;
    }
    m.m_mounted = true;
    return m;
}

ScopedMount ScopedMount::FuseFat(const std::string& folder, unsigned long bytes) {
    ScopedMount m;
    m.m_folder = folder;
    // Checked first, so that a machine without the fuse device skips before any folder or image is
    // made.
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        m.m_why = "no /dev/fuse";
        return m;
    }
    if (!MakeFolder(folder, &m.m_why)) return m;
    // The image lies beside the folder, for example card0.img next to card0.
    m.m_image = folder + ".img";
    ::unlink(m.m_image.c_str());
    // mkfs.vfat takes its size in 1 KiB blocks: 32 MiB, 33554432 bytes, gives 32768.
    if (!Run("mkfs.vfat", {"-C", QString::fromStdString(m.m_image), QString::number(bytes / 1024)}, &m.m_why))
        return m;
    // The driver mounts, then goes on in the background.
    if (!Run("fusefat", {"-o", "rw+", QString::fromStdString(m.m_image), QString::fromStdString(folder)}, &m.m_why))
        return m;
    if (!OnFuse(folder, &m.m_why)) return m;
    m.m_mounted = true;
    return m;
}

ScopedMount ScopedMount::FuseExfat(const std::string& folder, unsigned long bytes) {
    ScopedMount m;
    m.m_folder = folder;
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        m.m_why = "no /dev/fuse";
        return m;
    }
    if (!MakeFolder(folder, &m.m_why)) return m;
    m.m_image = folder + ".img";
    const int fd = ::open(m.m_image.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    // The file is given its full size as a sparse file, and mkfs.exfat then formats it as it is.
    const bool sized = fd >= 0 && ::ftruncate(fd, off_t(bytes)) == 0;
    // errno is saved before close can change it; when the size is missing it holds the error of
    // open or of ftruncate, whichever failed.
    const int code = errno;
    if (fd >= 0) ::close(fd);
    if (!sized) {
        m.m_why = "cannot make the image " + m.m_image + ": " + std::strerror(code);
        return m;
    }
    if (!Run("mkfs.exfat", {QString::fromStdString(m.m_image)}, &m.m_why)) return m;
    // The driver takes a block device when it runs as root.
    if (!Run("losetup", {"--find", "--show", QString::fromStdString(m.m_image)}, &m.m_why, &m.m_loop)) return m;
    if (!Run("mount.exfat-fuse", {QString::fromStdString(m.m_loop), QString::fromStdString(folder)}, &m.m_why))
        return m;
    if (!OnFuse(folder, &m.m_why)) return m;
    m.m_mounted = true;
    return m;
}

ScopedMount::ScopedMount(ScopedMount&& other) noexcept
    : m_folder(std::move(other.m_folder)), m_image(std::move(other.m_image)), m_loop(std::move(other.m_loop)),
      m_mounted(other.m_mounted), m_why(std::move(other.m_why)) {
    // The moved-from object must not unmount, detach or delete what now belongs to the new one.
    other.m_mounted = false;
    other.m_image.clear();
    other.m_loop.clear();
}

ScopedMount::~ScopedMount() {
    if (m_mounted) {
        // A user-space driver ends when its file system is unmounted.
        if (::umount2(m_folder.c_str(), 0) != 0) ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    if (!m_loop.empty()) {
        std::string ignored;
        Run("losetup", {"--detach", QString::fromStdString(m_loop)}, &ignored);
    }
    // The image is removed last, after the unmount and after the loop device has been let go.
    if (!m_image.empty()) ::unlink(m_image.c_str());
}

}  // namespace kel_test
