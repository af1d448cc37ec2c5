// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/Settings.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "ziraz/ziraz.h"
#include "storage/KelLogging.h"

namespace {

// The position in this table is the SettingKey value. SettingKeyName reads it by index, so the
// order must follow the enum, and the count must stay kSettingKeyCount.
const char* const kKeyNames[kSettingKeyCount] = {
    "CaptureSaveType",   "CaptureSavePath",  "ClipPackageSize",       "ClipSavePath",
    "DownloadPackageSize", "DownloadSavePath", "EvidenceVideoSavePath", "EvidencePictureSavePath",
    "DecodeFrameType",   "SecretKey",        "EnableSpeedAlarm",      "SpeedUnitType",
    "SpeedValue",        "VoicePath",        "MapKey",                "ChannelNum",
    "MapType",           "DownloadVideoType",
};

const char kRoot[] = "Settings";
const char kValue[] = "Value";
const char kVoicePath[] = "VoicePath";

}  // namespace

QString DefaultVoicePath() { return QDir::cleanPath(ziraz::GetTargetPathFile(QStringLiteral("alarm_input.wav"))); }

QString SettingKeyName(int key) {
    // Guards the table read for any int, including values that come from outside the enum.
    if (key < 0 || key >= kSettingKeyCount) return QString();
    return QLatin1String(kKeyNames[key]);
}

// ---- CSettings ---------------------------------------------------------------

CSettings::CSettings() = default;
CSettings::CSettings(const QString& key, const QString& value) : m_key(key), m_value(value) {}
// Only the source is locked, because the new object cannot be shared yet. The mutex is not copied;
// the new object gets its own.
CSettings::CSettings(const CSettings& other) {
    std::lock_guard<std::mutex> l(other.m_lock);
    m_key = other.m_key;
    m_value = other.m_value;
}
CSettings& CSettings::operator=(const CSettings& other) {
    if (this == &other) return *this;
    // The source is copied into locals under its own lock, and only then is this object locked.
    // The two locks are never held at once, so two threads assigning a and b to each other cannot
    // deadlock.
    QString key, value;
    {
        std::lock_guard<std::mutex> l(other.m_lock);
        key = other.m_key;
        value = other.m_value;
    }
    std::lock_guard<std::mutex> l(m_lock);
    m_key = key;
    m_value = value;
    return *this;
}
CSettings::~CSettings() = default;

void CSettings::SetKey(const QString& key) {
    std::lock_guard<std::mutex> l(m_lock);
    m_key = key;
}
void CSettings::SetValue(const QString& value) {
    std::lock_guard<std::mutex> l(m_lock);
    m_value = value;
}
QString CSettings::GetKey() const {
    std::lock_guard<std::mutex> l(m_lock);
    return m_key;
}
QString CSettings::GetValue() const {
    std::lock_guard<std::mutex> l(m_lock);
    return m_value;
}

// ---- CSettingsStore ------------------------------------------------------------

std::atomic<CSettingsStore*> CSettingsStore::s_instance{nullptr};

CSettingsStore* CSettingsStore::GetInstance() {
    // Double-checked creation. The acquire load pairs with the release store, so a thread that
    // sees the pointer also sees a fully built store. The second load runs under the mutex and
    // catches a store that another creator made meanwhile. The store is never deleted.
    CSettingsStore* store = s_instance.load(std::memory_order_acquire);
    if (!store) {
        static ZUN_Mutex creation;
        ZUN_Guard guard(creation);
        store = s_instance.load(std::memory_order_relaxed);
        if (!store) {
            store = new CSettingsStore;
            s_instance.store(store, std::memory_order_release);
        }
    }
    return store;
}

CSettingsStore::CSettingsStore() = default;

CSettingsStore::~CSettingsStore() {
    // A pointer held twice, for example after ReplaceAll was given the same entry twice, is
    // deleted only once.
    std::set<CSettings*> unique(m_entries.begin(), m_entries.end());
    for (CSettings* e : unique) delete e;
}

bool CSettingsStore::Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCDebug(lcKelStorage).noquote() << "No file to read...";
        // When the file cannot be opened, the store is left unchanged.
        return false;
    }

    // Entries are parsed into a local list and appended under the lock only at the end, so readers
    // never wait while the file is read. Existing entries stay. Loading twice therefore holds each
    // key twice, and every lookup finds the earlier one.
    std::vector<CSettings*> loaded;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        // The root element is skipped. The inner loop consumes each key up to its end tag, so only
        // direct children of the root become entries.
        if (xml.name() == QLatin1String(kRoot)) continue;

        // One key element: its own "Value" child gives the value. Reading
        // stops at the key's end tag, so a key without a value does not take
        // the next key's.
        auto* entry = new CSettings;
        entry->SetKey(xml.name().toString());
        QString value;
        bool haveValue = false;
        // depth counts the elements open inside the key. readElementText consumes the Value's end
        // tag itself, so that tag never lowers depth. In <A><X><Value>1</Value></X></A>, X raises
        // depth to 2, the Value is then not taken, and A gets an empty value.
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            QXmlStreamReader::TokenType t = xml.readNext();
            if (t == QXmlStreamReader::StartElement) {
                if (depth == 1 && !haveValue && xml.name() == QLatin1String(kValue)) {
                    value = xml.readElementText(QXmlStreamReader::SkipChildElements);
                    haveValue = true;
                } else {
                    ++depth;
                }
            } else if (t == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        if (value.isEmpty() && entry->GetKey() == QLatin1String(kVoicePath)) value = DefaultVoicePath();
        entry->SetValue(value);
        loaded.push_back(entry);
    }
    // On malformed XML the reader's atEnd turns true. Both loops stop, and the entries read so far
    // are still appended.
    file.close();

    ZUN_Guard guard(m_lock);
    m_entries.insert(m_entries.end(), loaded.begin(), loaded.end());
    return true;
}

bool CSettingsStore::Save(const QString& path, QString* error) const {
    std::vector<std::pair<QString, QString>> rows;
    {
        // Keys and values are copied under the lock, so the slow file write runs without blocking
        // readers.
        ZUN_Guard guard(m_lock);
        rows.reserve(m_entries.size());
        for (const CSettings* e : m_entries) rows.emplace_back(e->GetKey(), e->GetValue());
    }

    // QSaveFile writes to a temporary file. The target is replaced only by commit(), so any early
    // return leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qCDebug(lcKelStorage).noquote() << "Error: cannot write file";
        // The system's reason (a read-only medium, no rights) where it has one.
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        // When the folder itself is not writable, errno from access() gives the system's reason.
        // Otherwise the reason is the QSaveFile's own error text.
        if (error)
            *error = access(folder.constData(), W_OK) != 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                                            : file.errorString();
        return false;
    }
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QLatin1String(kRoot));
    for (const auto& row : rows) {
        // writeStartElement with an empty name would produce invalid XML.
        if (row.first.isEmpty()) continue;  // no element can carry it
        xml.writeStartElement(row.first);
        xml.writeTextElement(QLatin1String(kValue), row.second);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // commit() does not report a failed flush of the buffered tail (a full
    // disk, a file-size limit) and would put a cut-short file in place.
    errno = 0;
    const bool flushed = !xml.hasError() && file.flush();
    const int flushError = errno;
    if (!flushed || !file.commit()) {
        qCDebug(lcKelStorage).noquote() << "Error: cannot write file";
        // A failed write of the buffered tail leaves the reason in errno only.
        if (error)
            *error = !flushed && flushError != 0 ? QString::fromLocal8Bit(std::strerror(flushError)) : file.errorString();
        return false;
    }
    return true;
}

// The pointer is handed out past the lock. Callers then rely on the entry's own locked accessors.
// The entry lives until the store is destroyed, or until ReplaceAll leaves it out, which hands it
// back to the caller.
CSettings* CSettingsStore::GetValue(int key) const {
    const QString name = SettingKeyName(key);
    if (name.isEmpty()) return nullptr;
    ZUN_Guard guard(m_lock);
    for (CSettings* e : m_entries)
        if (e->GetKey() == name) return e;
    return nullptr;
}

bool CSettingsStore::GetValueText(int key, QString* out) const {
    const QString name = SettingKeyName(key);
    ZUN_Guard guard(m_lock);
    for (const CSettings* e : m_entries) {
        // For an index outside the table the loop ends at once. The caller then gets false and a
        // cleared *out, as for an unset key.
        if (name.isEmpty()) break;
        if (e->GetKey() == name) {
            if (out) *out = e->GetValue();
            return true;
        }
    }
    if (out) out->clear();
    return false;
}

QString CSettingsStore::GetValueText(int key) const {
    // An unset key and a key set to an empty text both give an empty string here.
    QString value;
    GetValueText(key, &value);
    return value;
}

bool CSettingsStore::SetValueText(int key, const QString& value) {
    const QString name = SettingKeyName(key);
    if (name.isEmpty()) return false;
    ZUN_Guard guard(m_lock);
    for (CSettings* e : m_entries) {
        if (e->GetKey() == name) {
            e->SetValue(value);
            return true;
        }
    }
    // A new key goes to the end of the list, so Save writes it last.
    m_entries.push_back(new CSettings(name, value));
    return true;
}

void CSettingsStore::GetAll(std::vector<CSettings*>& out) const {
    ZUN_Guard guard(m_lock);
    // Only the pointers are copied. The store still owns the entries, so the caller must not
    // delete them while the store holds them.
    out = m_entries;
}

void CSettingsStore::ReplaceAll(std::vector<CSettings*> entries) {
    // Nulls are dropped before the lock is taken. After the swap, `entries` holds the old list,
    // and it is destroyed on return without deleting what it points to.
    entries.erase(std::remove(entries.begin(), entries.end(), nullptr), entries.end());
    ZUN_Guard guard(m_lock);
    m_entries.swap(entries);
}
