// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's error texts in the operator's language: the errors of files
// and disks an operator meets (a missing device, no rights to it, a read
// error, a full drive) in the catalogue's words, any other as the system
// says it.
#include <QString>

// The text of the error number `error` (errno), translated.
QString SystemErrorText(int error);
