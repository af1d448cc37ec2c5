// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/DateTimePair.h"

CDateTimePair::CDateTimePair() = default;
CDateTimePair::CDateTimePair(const QDateTime& start, const QDateTime& end) : m_start(start), m_end(end) {}

void CDateTimePair::registerMetaType() {
    qRegisterMetaType<CDateTimePair>("CDateTimePair");
    qRegisterMetaType<QList<CDateTimePair>>("QList<CDateTimePair>");
}

namespace {
// Runs registerMetaType during static initialisation of this file, so queued signals can carry the
// type with no explicit call; the comma expression only supplies true.
const bool g_registered = (CDateTimePair::registerMetaType(), true);
}
