// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/ErrorText.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

namespace {

// The system's own English texts, which the catalogue translates.
struct KnownError {
    // The errno value compared with SystemErrorText's argument.
    int error;
    const char* text;
};

// QT_TRANSLATE_NOOP only marks each English text for the catalogue under the "SystemError"
// context; the table keeps the untranslated literal, and translation happens at lookup.
const KnownError kKnownErrors[] = {
    {ENOENT, QT_TRANSLATE_NOOP("SystemError", "No such file or directory")},
    {EACCES, QT_TRANSLATE_NOOP("SystemError", "Permission denied")},
    {EPERM, QT_TRANSLATE_NOOP("SystemError", "Operation not permitted")},
    {EIO, QT_TRANSLATE_NOOP("SystemError", "Input/output error")},
    {ENXIO, QT_TRANSLATE_NOOP("SystemError", "No such device or address")},
    {ENODEV, QT_TRANSLATE_NOOP("SystemError", "No such device")},
    {EBUSY, QT_TRANSLATE_NOOP("SystemError", "Device or resource busy")},
    {ENOMEDIUM, QT_TRANSLATE_NOOP("SystemError", "No medium found")},
    {ENOTDIR, QT_TRANSLATE_NOOP("SystemError", "Not a directory")},
    {EISDIR, QT_TRANSLATE_NOOP("SystemError", "Is a directory")},
    {EROFS, QT_TRANSLATE_NOOP("SystemError", "Read-only file system")},
    {ENOSPC, QT_TRANSLATE_NOOP("SystemError", "No space left on device")},
    {EDQUOT, QT_TRANSLATE_NOOP("SystemError", "Disk quota exceeded")},
    {EFBIG, QT_TRANSLATE_NOOP("SystemError", "File too large")},
    {ENAMETOOLONG, QT_TRANSLATE_NOOP("SystemError", "File name too long")},
    {ELOOP, QT_TRANSLATE_NOOP("SystemError", "Too many levels of symbolic links")},
    {EMFILE, QT_TRANSLATE_NOOP("SystemError", "Too many open files")},
    {EINVAL, QT_TRANSLATE_NOOP("SystemError", "Invalid argument")},
};

}  // namespace

// Linear search of the table: a listed number such as EACCES comes back in the catalogue's words,
// any other such as ETIMEDOUT as strerror gives it, decoded from the local 8-bit encoding and
// untranslated.
QString SystemErrorText(int error) {
    for (const KnownError& known : kKnownErrors)
        if (known.error == error) return QCoreApplication::translate("SystemError", known.text);
    return QString::fromLocal8Bit(std::strerror(error));
}
