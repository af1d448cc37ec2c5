// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/InterfaceHelpers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QImage>
#include <QLayout>
#include <QLocale>
#include <QMimeData>
#include <QPixmapCache>
#include <QRegExp>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <algorithm>

// --- paths and files ---------------------------------------------------------

QString AppDirPath() { return QCoreApplication::applicationDirPath() + QLatin1Char('/'); }

// A relative path is joined to the program's folder, whose path from AppDirPath ends with '/':
// "skins/a.png" becomes that folder followed by "skins/a.png". An absolute path comes back as
// given.
QString MakeAbsolutePath(const QString& path) {
    if (QFileInfo(path).isRelative()) return AppDirPath() + path;
    return path;
}

// Null mime data gives an empty list.
QStringList LocalFilesFromMimeData(const QMimeData* mime) {
    QStringList files;
    if (!mime) return files;
    for (const QUrl& url : mime->urls()) {
        // A URL that is not a local file gives an empty string here and is left out, so only local
        // files reach the list.
        const QString local = url.toLocalFile();
        if (!local.isEmpty()) files << local;
    }
    return files;
}

// --- images and window shapes -------------------------------------------------

QPixmap LoadPixmapCached(const QString& path) {
    // The cache is keyed by the path itself. A file that fails to load is never inserted, so each
    // later call reads it again; an entry the cache has dropped is decoded again the same way.
    QPixmap pixmap;
    if (QPixmapCache::find(path, &pixmap)) return pixmap;
    const QImage image(path);
    pixmap = QPixmap::fromImage(image, Qt::OrderedDither | Qt::OrderedAlphaDither);
    if (pixmap.isNull()) return QPixmap();
    QPixmapCache::insert(path, pixmap);
    return pixmap;
}

namespace {

// Keeps the radius between 0 and half the shorter side, so corner circles never cross the
// rectangle: 100 x 40 with 30 gives 20.
int ClampRadius(const QRect& rect, int r) {
    const int half = std::min(rect.width(), rect.height()) / 2;
    return std::max(0, std::min(r, half));
}

// A circle of diameter 2r touching the chosen corner's two edges; QRect's right() and bottom() are
// the last pixels inside, hence the +1. No radius gives an empty region.
QRegion Corner(const QRect& rect, int r, bool right, bool bottom) {
    if (r <= 0) return QRegion();
    const int x = right ? rect.right() - 2 * r + 1 : rect.left();
    const int y = bottom ? rect.bottom() - 2 * r + 1 : rect.top();
    return QRegion(x, y, 2 * r, 2 * r, QRegion::Ellipse);
}

}  // namespace

QRegion RoundedRegion(const QRect& rect, int r) {
    r = ClampRadius(rect, r);
    // Two crossing rectangles cover all but the four r x r corner squares, which the four circles
    // then fill in round.
    QRegion region(rect.adjusted(r, 0, -r, 0));
    region += QRegion(rect.adjusted(0, r, 0, -r));
    region += Corner(rect, r, false, false);
    region += Corner(rect, r, true, false);
    region += Corner(rect, r, false, true);
    region += Corner(rect, r, true, true);
    return region;
}

QRegion LeftRoundedRegion(const QRect& rect, int r) {
    r = ClampRadius(rect, r);
    // Only the left edge is inset here, so the full-height band reaches the right corners and
    // keeps them square.
    QRegion region(rect.adjusted(r, 0, 0, 0));
    region += QRegion(rect.adjusted(0, r, 0, -r));
    region += Corner(rect, r, false, false);
    region += Corner(rect, r, false, true);
    return region;
}

QRegion RightRoundedRegion(const QRect& rect, int r) {
    r = ClampRadius(rect, r);
    // The mirror of LeftRoundedRegion: the right edge is inset, so the left corners stay square.
    QRegion region(rect.adjusted(0, 0, -r, 0));
    region += QRegion(rect.adjusted(0, r, 0, -r));
    region += Corner(rect, r, true, false);
    region += Corner(rect, r, true, true);
    return region;
}

QRegion TopRoundedRegion(const QRect& rect, int r) {
    r = ClampRadius(rect, r);
    // The band starts r below the top and runs down to the bottom edge, so only the top corners
    // are rounded.
    QRegion region(rect.adjusted(0, r, 0, 0));
    region += QRegion(rect.adjusted(r, 0, -r, 0));
    region += Corner(rect, r, false, false);
    region += Corner(rect, r, true, false);
    return region;
}

// --- validators ---------------------------------------------------------------

namespace {

const char* const kDottedQuad = "(\\d+)(\\.)(\\d+)(\\.)(\\d+)(\\.)(\\d+)";

// Reads captures 1, 3, 5, 7 of a dotted-quad match that covers the whole
// text; a number too long to convert counts as out of range.
bool ReadDottedQuad(const QString& text, int numbers[4]) {
    QRegExp quad{QString::fromLatin1(kDottedQuad)};
    if (quad.indexIn(text) != 0 || quad.matchedLength() != text.size()) return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // Captures 1, 3, 5 and 7 hold the numbers; 2, 4 and 6 are the dots.
        const uint value = quad.cap(1 + 2 * i).toUInt(&ok);
        if (!ok || value > 255) return false;
        numbers[i] = static_cast<int>(value);
    }
    return true;
}

bool IsHexGroup(const QString& part) {
    static const QRegExp group(QStringLiteral("[0-9A-Fa-f]{1,4}"));
    return group.exactMatch(part);
}

}  // namespace

bool IsValidIPv4(const QString& text) {
    // Any character other than a digit or a dot refuses the text before the dots are counted and
    // each number's range is checked.
    if (QRegExp(QStringLiteral("[^0-9.]")).indexIn(text) >= 0) return false;
    if (text.count(QLatin1Char('.')) != 3) return false;
    int numbers[4];
    if (!ReadDottedQuad(text, numbers)) return false;
    return numbers[3] != 0;
}

bool IsValidIPv4Parts(const QString& text) {
    // Empty parts are kept, so "1..2.3" still gives four parts, and its empty one then fails to
    // convert.
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4) return false;
    static const QRegExp digits(QStringLiteral("[0-9]+"));
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const uint value = parts[i].toUInt(&ok, 10);
        // Each part must be made of digits only and be at most 255, and the fourth must not be 0.
        if (!ok || !digits.exactMatch(parts[i]) || value > 255) return false;
        if (i == 3 && value == 0) return false;
    }
    return true;
}

bool IsValidIPv6(const QString& input) {
    QString text = input;
    // Anything from the last '%' on, a zone as in "fe80::1%eth0", is dropped before the groups are
    // read.
    const int zone = text.lastIndexOf(QLatin1Char('%'));
    if (zone >= 0) text.truncate(zone);
    const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    const int n = parts.size();
    // Even "::" splits into three empty parts, so fewer than three cannot be valid; more than
    // eight means too many groups.
    if (n < 3 || n > 8) return false;
    const int c = text.count(QStringLiteral("::"));
    if (n == 8 && c > 1) return false;
    // Without exactly one "::" nothing is compressed, so all eight groups must be there, or seven
    // when a dotted IPv4 tail stands in for the last two.
    if (c != 1) {
        const int needed = text.contains(QLatin1Char('.')) ? 7 : 8;
        if (n < needed) return false;
    }
    // Walks from the last part. An empty part at either end passes only as half of a leading or
    // trailing "::"; empty parts inside come from the "::" itself and pass. "fe80::1%eth0" gives
    // "fe80", "", "1" and passes.
    for (int i = n - 1; i >= 0; --i) {
        const QString& part = parts[i];
        if (part.isEmpty()) {
            if (i == n - 1) {
                if (!parts[i - 1].isEmpty()) return false;
            } else if (i == 0) {
                if (!parts[1].isEmpty()) return false;
            }
            continue;
        }
        if (IsHexGroup(part)) continue;
        if (i == n - 1 && IsValidIPv4Parts(part)) continue;
        return false;
    }
    return true;
}

bool IsValidSubnetMask(const QString& text) {
    static const QString pattern = QStringLiteral("(254|252|248|240|224|192|128|0)\\.0\\.0\\.0|") +
                                   QStringLiteral("255\\.(254|252|248|240|224|192|128|0)\\.0\\.0|") +
                                   QStringLiteral("255\\.255\\.(254|252|248|240|224|192|128|0)\\.0|") +
                                   QStringLiteral("255\\.255\\.255\\.(254|252|248|240|224|192|128|0)");
    // exactMatch requires the whole text to match one alternative.
    return QRegExp(pattern).exactMatch(text);
}

bool IsMulticastIPv4(const QString& text) {
    int numbers[4];
    // Reads the text as a whole dotted quad like IsValidIPv4, but without its character and
    // last-number checks; the first number alone decides, 224 to 239 inclusive.
    if (!ReadDottedQuad(text, numbers)) return false;
    return numbers[0] >= 224 && numbers[0] <= 239;
}

bool IsValidMac(const QString& text) {
    static const QString pattern = QStringLiteral(
        "[0-9A-Fa-f]{2}:[0-9A-Fa-f]{2}:[0-9A-Fa-f]{2}:[0-9A-Fa-f]{2}:[0-9A-Fa-f]{2}:[0-9A-Fa-f]{2}");
    // Six two-digit hex groups joined by colons, making up the whole text; hyphens as separators
    // are refused.
    return QRegExp(pattern).exactMatch(text);
}

bool IsValidFileName(const QString& text) {
    // An empty name is refused.
    if (text.isEmpty()) return false;
    static const char* const forbidden[] = {"'", "\\", "/", ":", "*", "?", "\"", "<", ">", "|"};
    QStringList escaped;
    // Each character is escaped so that those special to regular expressions, such as '\\', '*',
    // '?' and '|', match literally in the alternation.
    for (const char* c : forbidden) escaped << QRegExp::escape(QLatin1String(c));
    const QRegExp pattern(QLatin1Char('(') + escaped.join(QLatin1Char('|')) + QLatin1Char(')'));
    // One forbidden character anywhere in the text refuses it.
    return pattern.indexIn(text) < 0;
}

// --- texts and code pages -----------------------------------------------------

QString QuoteForHtml(const QString& text) {
    // The text's markup characters are escaped first, then the whole is wrapped in &quot;
    // entities: a"b becomes &quot;a&quot;b&quot;.
    QString quoted = QStringLiteral("&quot;%1&quot;").arg(text.toHtmlEscaped());
    quoted.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return quoted;
}

bool IsGbkText(const char* text) {
    if (!text) return false;
    // Looks at each pair of adjacent bytes, stopping at the terminating zero; a text shorter than
    // two bytes gives false.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p[0] && p[1]; ++p) {
        const unsigned lead = p[0], trail = p[1];
        // The first pair whose lead and trail bytes both fall in one of the two ranges makes the
        // answer true; pure ASCII never does, as both lead ranges start above 0x7F.
        if (lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA0 && trail <= 0xFE) return true;
        if (lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE) return true;
    }
    return false;
}

QString EventTypeName(int type) {
    switch (type) {
    case 0: return QStringLiteral("None");
    case 2: return QStringLiteral("MouseButtonPress");
    case 3: return QStringLiteral("MouseButtonRelease");
    case 4: return QStringLiteral("MouseButtonDblClick");
    case 5: return QStringLiteral("MouseMove");
    case 6: return QStringLiteral("KeyPress");
    case 7: return QStringLiteral("KeyRelease");
    case 8: return QStringLiteral("FocusIn");
    case 9: return QStringLiteral("FocusOut");
    case 10: return QStringLiteral("Enter");
    case 11: return QStringLiteral("Leave");
    case 12: return QStringLiteral("Paint");
    case 13: return QStringLiteral("Move");
    case 14: return QStringLiteral("Resize");
    case 17: return QStringLiteral("Show");
    case 18: return QStringLiteral("Hide");
    case 24: return QStringLiteral("WindowActivate");
    case 25: return QStringLiteral("WindowDeactivate");
    case 31: return QStringLiteral("Wheel");
    case 127: return QStringLiteral("HoverEnter");
    case 128: return QStringLiteral("HoverLeave");
    case 129: return QStringLiteral("HoverMove");
    // A value not named above comes back as its decimal number, e.g. 99 gives "99".
    default: return QString::number(type);
    }
}

QString PassString(const QString& text) { return text; }

QString FormatFileSize(uint64_t bytes) {
    // The default locale formats the numbers, so decimal and group separators follow the user's
    // settings.
    const QLocale locale;
    const uint64_t kb = 1024ULL, mb = kb * 1024, gb = mb * 1024, tb = gb * 1024;
    // Units are powers of 1024; TB shows three decimals, GB two, MB one.
    if (bytes >= tb) return QStringLiteral("%1 TB").arg(locale.toString(double(bytes) / double(tb), 'f', 3));
    if (bytes >= gb) return QStringLiteral("%1 GB").arg(locale.toString(double(bytes) / double(gb), 'f', 2));
    if (bytes >= mb) return QStringLiteral("%1 MB").arg(locale.toString(double(bytes) / double(mb), 'f', 1));
    // Kilobytes are whole and truncated: 1536 and 2047 bytes both give "1 KB". Below 1024 the
    // plain count comes back, with no unit.
    if (bytes >= kb) return QStringLiteral("%1 KB").arg(locale.toString(qulonglong(bytes >> 10)));
    return QString::number(bytes);
}

// --- geometry -----------------------------------------------------------------

namespace {

QScreen* ScreenOfWidget(const QWidget* widget) {
    // A null widget, or one with no screen, falls back to the primary screen, which is itself null
    // when there is no screen; the callers check for that.
    QScreen* screen = widget ? widget->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

QScreen* ScreenOfPoint(const QPoint& point) {
    QScreen* screen = QGuiApplication::screenAt(point);
    return screen ? screen : QGuiApplication::primaryScreen();
}

bool AnyAvailableContains(const QPoint& point) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().contains(point)) return true;
    return false;
}

bool AnyAvailableCoversRow(int y) {
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect a = s->availableGeometry();
        if (y >= a.top() && y <= a.bottom()) return true;
    }
    return false;
}

bool AnyAvailableCoversColumn(int x) {
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect a = s->availableGeometry();
        if (x >= a.left() && x <= a.right()) return true;
    }
    return false;
}

}  // namespace

QRect FitRectToScreen(const QRect& rect, const QWidget* widget) {
    QScreen* screen = ScreenOfWidget(widget);
    if (!screen) return rect;
    const QRect s = screen->geometry();
    QRect result = rect;
    // The rectangle is only moved left or up, never right or down, and never resized; the whole
    // screen counts here, reserved areas included.
    if (result.x() + result.width() > s.right()) result.moveLeft(s.right() - result.width());
    if (result.y() + result.height() > s.bottom()) result.moveTop(s.bottom() - result.height());
    return result;
}

QRect PopupGeometryBelow(const QRect& anchor, QWidget* popup) {
    if (!popup) return QRect();
    // Activating the layout first gives popup->rect() the size its contents need before it is
    // read.
    if (popup->layout()) popup->layout()->activate();
    const int w = popup->rect().width();
    const int h = popup->rect().height();
    QRect result(anchor.bottomLeft(), QSize(w, h));
    QScreen* screen = ScreenOfPoint(anchor.center());
    if (!screen) return result;
    const QRect s = screen->geometry();
    // Opens above the anchor when there is no room below and there is room above: an anchor from y
    // 1000 to 1020 on a 1080-high screen with a 200-high popup gets top 800.
    if (anchor.bottom() + h > s.bottom() && anchor.top() - h >= s.top()) result.moveTop(anchor.top() - h);
    // Horizontally it starts no further left than the screen and is pulled back when its right
    // side would pass the screen's right edge.
    const int x = std::max(anchor.x(), s.x());
    result.moveLeft(x + w > s.right() ? s.right() - w : x);
    return result;
}

QPoint FitPointToScreens(const QPoint& point) {
    if (QGuiApplication::screens().isEmpty()) return point;
    // A point inside any screen's usable area is returned as it is.
    if (AnyAvailableContains(point)) return point;
    QScreen* screen = ScreenOfPoint(point);
    if (!screen) return point;
    const QRect a = screen->availableGeometry();
    const QRect s = screen->geometry();
    // Which corners of the full screen lie in its usable area tells where the reserved strip is:
    // both top corners usable puts it at the bottom. The point moves to the usable edge only when
    // no screen's usable area continues past that side. A 1920 x 1080 screen with a 40-pixel
    // bottom bar turns (500, 1060) into (500, 1039).
    if (a.contains(s.topLeft()) && a.contains(s.topRight())) {
        return AnyAvailableCoversRow(s.bottom() + 1) ? point : QPoint(point.x(), a.bottom());
    }
    // Both left corners usable: the strip is on the right, so x moves to the usable area's right
    // edge.
    if (a.contains(s.topLeft()) && a.contains(s.bottomLeft())) {
        return AnyAvailableCoversColumn(s.right() + 1) ? point : QPoint(a.right(), point.y());
    }
    // Both right corners usable: the strip is on the left, so x moves to the usable area's left
    // edge.
    if (a.contains(s.topRight()) && a.contains(s.bottomRight())) {
        return AnyAvailableCoversColumn(s.x() - 1) ? point : QPoint(a.x(), point.y());
    }
    // Otherwise the strip is taken to be at the top, and y moves to the usable area's top.
    return AnyAvailableCoversRow(s.top() + 1) ? point : QPoint(point.x(), a.y());
}

void FitSizeToRatio(int a, int b, int w, int h, int* outWidth, int* outHeight) {
    // Without a positive a and b the size stays w x h; a null output pointer is skipped.
    int rw = w, rh = h;
    if (a > 0 && b > 0) {
        // 64-bit products: a*h and w*b overflow int for large sizes.
        const int64_t widthAtHeight = int64_t(a) * h / b;
        // For 16:9 in 1920 x 1200, widthAtHeight is 2133, so 1920 fits and the height becomes
        // 1080; in 1920 x 1000 it is 1777, so the size is 1777 x 1000. Divisions round down.
        if (w <= widthAtHeight) {
            rw = w;
            rh = static_cast<int>(int64_t(w) * b / a);
        } else {
            rw = static_cast<int>(widthAtHeight);
            rh = h;
        }
    }
    if (outWidth) *outWidth = rw;
    if (outHeight) *outHeight = rh;
}

bool IsDayValidForMonth(int month, int day) {
    // Only these pairs are refused; 29 February passes whatever the year, and month and day are
    // not otherwise range-checked.
    if (month == 2 && (day == 30 || day == 31)) return false;
    if ((month == 4 || month == 6 || month == 9 || month == 11) && day == 31) return false;
    return true;
}

// --- coordinates, checksum, ordering -------------------------------------------

double LongitudeToDegrees(uint32_t value) {
    // The value counts hundredths of a second: 360000 per degree, 6000 per minute. 4350000 gives
    // 12 degrees with 30000 left, that is 5 minutes and 0 hundredths, so 12.0833.
    const uint32_t degrees = value / 360000;
    const uint32_t minutes = value % 360000 / 6000;
    const uint32_t hundredths = value % 360000 % 6000;
    return degrees + minutes / 60.0 + hundredths / 100.0 / 3600.0;
}

// Latitude is read with the same encoding as longitude.
double LatitudeToDegrees(uint32_t value) { return LongitudeToDegrees(value); }

namespace {

int ChecksumOf(const char* bytes, int count) {
    // Null bytes or a count of zero or less give 0.
    if (!bytes || count <= 0) return 0;
    // Sums at most the first four bytes as signed chars, reducing modulo 65535 at each step; a
    // byte above 0x7F counts as negative, so 1, 2, 3, 0xFF give 5 and a sum can be below zero.
    int s = static_cast<signed char>(bytes[0]) % 65535;
    for (int i = 1; i < count && i < 4; ++i) s = (s + static_cast<signed char>(bytes[i])) % 65535;
    return s;
}

}  // namespace

int Checksum4(const char* bytes) { return ChecksumOf(bytes, 4); }

int ComputeBlockChecksum(const char* buffer, int offset, int length) {
    if (!buffer || offset < 0) return 0;
    // A negative length means the rest of the four-byte block from offset: offset 1 reads 3 bytes.
    // At most four bytes are summed, whatever the length.
    if (length < 0) length = 4 - offset;
    return ChecksumOf(buffer + offset, std::min(length, 4));
}

// Comparators by row, left edge or top edge, for use with sorting algorithms.
bool RowLess(const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); }
bool RectXLess(const QRect& a, const QRect& b) { return a.x() < b.x(); }
bool RectYLess(const QRect& a, const QRect& b) { return a.y() < b.y(); }

void FitToContent(QWidget* widget, int minWidth, int height) {
    if (!widget) return;
    // The height is fixed; the width may grow without bound but never below minWidth or the
    // widget's size hint.
    widget->setFixedHeight(height);
    widget->setMaximumWidth(QWIDGETSIZE_MAX);
    widget->setMinimumWidth(qMax(minWidth, widget->sizeHint().width()));
}

void WidenColumnsToContents(QAbstractItemView* view, bool exact) {
    if (!view || !view->model()) return;
    QHeaderView* header = nullptr;
    if (auto* table = qobject_cast<QTableView*>(view)) header = table->horizontalHeader();
    else if (auto* tree = qobject_cast<QTreeView*>(view)) header = tree->header();
    if (!header) return;
    // Polishing first makes the size hints use the style's fonts and margins.
    view->ensurePolished();
    int lastShown = -1;
    // The last shown column is found by visual order from the right, then kept as a logical index,
    // as the loop below walks logical ones.
    for (int v = header->count() - 1; v >= 0 && lastShown < 0; --v)
        if (!header->isSectionHidden(header->logicalIndex(v))) lastShown = header->logicalIndex(v);
    int others = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c)) continue;
        // A column needs the wider of its contents and its header.
        const int needed = qMax(view->sizeHintForColumn(c), header->sectionSizeHint(c));
        if (c == lastShown && header->stretchLastSection()) {
            // It gets what the others leave of the view; where that is not
            // enough it stops stretching and takes its own width (the view
            // scrolls).
            // (Before the view is shown its width means nothing yet.)
            if (!view->isVisible() || view->viewport()->width() - others >= needed) continue;
            header->setStretchLastSection(false);
        }
        // A column only grows, unless exact is set: then an interactive column other than the last
        // also shrinks to what it needs.
        if (header->sectionSize(c) < needed || (exact && c != lastShown && header->sectionSize(c) > needed &&
                                                 header->sectionResizeMode(c) == QHeaderView::Interactive))
            header->resizeSection(c, needed);
        // others adds up the widths of the columns already handled, which is what the stretching
        // last column is weighed against.
        others += header->sectionSize(c);
    }
}

void KeepColumnsToContents(QAbstractItemView* view, bool exact) {
    if (!view || !view->model()) return;
    QAbstractItemModel* model = view->model();
    // The timer is a child of the view, so it, and the connections it is the context of, go with
    // the view.
    auto* timer = new QTimer(view);
    timer->setSingleShot(true);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, view, [view, exact] { WidenColumnsToContents(view, exact); });
    // Single-shot with no interval: model changes within one pass of the event loop restart it and
    // lead to one widening once control returns to the loop.
    auto later = [timer] { timer->start(); };
    QObject::connect(model, &QAbstractItemModel::dataChanged, timer, later);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, timer, later);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, timer, later);
    QObject::connect(model, &QAbstractItemModel::modelReset, timer, later);
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, timer, later);
    // Widened at once too, for the data the model already holds.
    WidenColumnsToContents(view, exact);
}
