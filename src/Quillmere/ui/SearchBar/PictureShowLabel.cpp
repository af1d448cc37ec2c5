// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchBar/PictureShowLabel.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QUrl>

// Reads the whole file and decodes from the first 0xFF 0xD8 byte pair onward, skipping any bytes
// before it. A file without that pair goes to the regular loader. A file that cannot be opened
// ends up as a null pixmap.
QPixmap loadPicturePixmap(const QString& path) {
    QByteArray bytes;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    QPixmap pixmap;
    int start = -1;
    for (int i = 0; i + 1 < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) == 0xFF && static_cast<unsigned char>(bytes[i + 1]) == 0xD8) {
            start = i;
            break;
        }
    }
    if (start >= 0) {
        pixmap.loadFromData(reinterpret_cast<const uchar*>(bytes.constData()) + start,
                            static_cast<uint>(bytes.size() - start));
    } else {
        pixmap.load(path);
    }
    return pixmap;
}

PictureShowLabel::PictureShowLabel(QWidget* parent) : QLabel(parent) {}

// baseName stops at the first dot: "/pics/cam1.2.png" gives "/pics/cam1_temp.jpg", beside the
// source.
QString PictureShowLabel::tempCopyPath(const QString& path) {
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.baseName() + QStringLiteral("_temp.jpg");
}

// Returns an empty string when no path is set, the picture cannot be loaded, or the save fails.
QString PictureShowLabel::saveTempCopy() const {
    if (m_picturePath.isEmpty()) return QString();
    const QPixmap pixmap = loadPicturePixmap(m_picturePath);
    if (pixmap.isNull()) return QString();
    const QString target = tempCopyPath(m_picturePath);
    return pixmap.save(target, "jpg") ? target : QString();
}

void PictureShowLabel::mouseDoubleClickEvent(QMouseEvent*) {
    const QString target = saveTempCopy();
    // The saved copy opens in the system's default viewer. Nothing happens when no copy was
    // written.
    if (!target.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(target));
}
