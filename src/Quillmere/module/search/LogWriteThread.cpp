// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/LogWriteThread.h"

#include <QAbstractItemModel>
#include <QDebug>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include "storage/KelLogging.h"

namespace {

// An element name must stay a name after translation; a translation that is
// not one falls back to the untranslated name.
bool IsXmlName(const QString& name) {
    // A name must start with a letter or '_' and go on with letters, digits, '_', '-' or '.'; a
    // translation such as "Disk No" fails on its space, so ColumnNames keeps the untranslated key.
    if (name.isEmpty()) return false;
    const QChar first = name.at(0);
    if (!first.isLetter() && first != QLatin1Char('_')) return false;
    for (const QChar c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-') && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

// Cell texts keep only the characters that an XML 1.0 document may hold.
QString XmlText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        // A high surrogate followed by a low one is copied as a pair, and ++i skips the low half;
        // a surrogate without its partner is dropped below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++i));
            continue;
        }
        if (c.isSurrogate()) continue;
        // Below 0x20 only tab, line feed and carriage return are kept.
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) continue;
        if (u == 0xFFFE || u == 0xFFFF) continue;
        out.append(c);
    }
    return out;
}

const char kParameterType[] = "ParameterType";

}  // namespace

CLogWriteThread::CLogWriteThread() : QThread(nullptr) {}

// The destructor blocks until run() returns, so the object is never destroyed while an export is
// still writing.
CLogWriteThread::~CLogWriteThread() { wait(); }

QStringList CLogWriteThread::ColumnNames() {
    QStringList names;
    names << QStringLiteral("ID") << QStringLiteral("OperationTime") << QStringLiteral("MajorType")
          << QStringLiteral("MinorType") << QStringLiteral("LocalOperator") << QStringLiteral("RemoteOperator")
          << QStringLiteral("RemoteHostAddress") << QString::fromLatin1(kParameterType);
    // The first eight names are fixed and the last four go through tr(); a name's position is the
    // model column it labels.
    const char* const translated[] = {QT_TR_NOOP("ChannelNo"), QT_TR_NOOP("DiskNo"), QT_TR_NOOP("AlarmInput"),
                                      QT_TR_NOOP("AlarmOutput")};
    for (const char* key : translated) {
        const QString name = tr(key);
        names << (IsXmlName(name) ? name : QString::fromLatin1(key));
    }
    return names;
}

void CLogWriteThread::run() {
    QSaveFile file(m_filePath);
    // The path is checked and opened before the model, so an empty or unopenable path always
    // reports OpenFailed; QSaveFile writes to a temporary file and replaces the target only on
    // commit.
    if (m_filePath.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCDebug(lcKelSearch) << "Error: cannot write file";
        emit signalSendWriteOver(OpenFailed);
        return;
    }
    if (!m_model) {
        // Nothing to export: leave whatever the path holds.
        file.cancelWriting();
        emit signalSendWriteOver(CloseFailed);
        return;
    }

    const QStringList names = ColumnNames();
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setCodec("UTF-8");
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("LogTypes"));
    const int rows = m_model->rowCount();
    // Only columns that have a name are written: a model with 15 columns and 12 names writes 12,
    // and one with 5 columns writes 5.
    const int columns = qMin(m_model->columnCount(), names.size());
    xml.writeStartElement(QStringLiteral("Logs"));
    for (int row = 0; row < rows; ++row) {
        xml.writeStartElement(QStringLiteral("Log"));
        for (int column = 0; column < columns; ++column) {
            const QString& name = names.at(column);
            // The ParameterType column is never written, but it keeps its place, so the columns
            // after it keep their names.
            if (name == QLatin1String(kParameterType)) continue;
            const QString text = m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
            xml.writeTextElement(name, XmlText(text));
        }
        xml.writeEndElement();  // Log
    }
    xml.writeEndElement();  // Logs
    xml.writeEndElement();  // LogTypes
    xml.writeEndDocument();

    // commit runs only when the writer reports no error; otherwise the QSaveFile goes out of scope
    // uncommitted and the file at the path is left as it was.
    const bool ok = !xml.hasError() && file.commit();
    emit signalSendWriteOver(ok ? Written : CloseFailed);
}
