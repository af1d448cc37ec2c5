// SPDX-License-Identifier: GPL-3.0-or-later
#include "Map/MapEnvironment.h"

#include <QMutex>
#include <QMutexLocker>

#include <caldrune/caldrune.h>
#include "common/MapKeyHolder.h"

namespace {
// Both source slots share this lock. Readers copy a slot while holding it and call the copy after
// releasing it, so a source that calls back into these functions does not block on the lock.
QMutex g_lock;
std::function<int()> g_language;
std::function<QString()> g_key;
}  // namespace

namespace MapEnvironment {

int CurrentLanguage() {
    std::function<int()> source;
    {
        QMutexLocker lock(&g_lock);
        source = g_language;
    }
    // With no source installed, the language comes from the configuration manager.
    if (source) return source();
    return apt::ConfigureManager::getCurrentLanguage();
}

QString MapKey() {
    std::function<QString()> source;
    {
        QMutexLocker lock(&g_lock);
        source = g_key;
    }
    if (source) return source();
    // With no source installed, the key comes from the shared key holder.
    return MapKeyHolder::instance()->key();
}

// Swaps in the new source and returns the one it replaces, so a caller can put the old one back
// later. Passing an empty function returns to the default lookup.
std::function<int()> SetLanguageSource(std::function<int()> source) {
    QMutexLocker lock(&g_lock);
    std::swap(g_language, source);
    return source;
}

std::function<QString()> SetMapKeySource(std::function<QString()> source) {
    QMutexLocker lock(&g_lock);
    std::swap(g_key, source);
    return source;
}

}  // namespace MapEnvironment
