// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/CodePage.h"

#include <QTextCodec>

// The flag is ignored. Without a locale codec, QString(const char*) reads the bytes as UTF-8.
QString LocalToUnicode(const char* text, bool flag) {
    Q_UNUSED(flag);
    if (!text) return QString();
    if (QTextCodec* codec = QTextCodec::codecForLocale()) return codec->toUnicode(text);
    return QString(text);
}

QByteArray UnicodeToLocal(const QString& text, bool flag) {
    Q_UNUSED(flag);
    if (QTextCodec* codec = QTextCodec::codecForLocale()) return codec->fromUnicode(text);
    return text.toLocal8Bit();
}

std::string UnicodeToLocalStdString(const QString& text, bool flag) {
    Q_UNUSED(flag);
    if (QTextCodec* codec = QTextCodec::codecForLocale()) {
        QByteArray bytes = codec->fromUnicode(text);
        return std::string(bytes.constData());  // up to the first zero byte
    }
    // Without a locale codec, the text is given as UTF-8 rather than in a local encoding.
    return text.toStdString();
}
