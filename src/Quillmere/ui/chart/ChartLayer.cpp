// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/ChartLayer.h"
#include "chart/SliderSupport.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <climits>
#include <cmath>

// Rounds half up through floor(r + 0.5), so 2.5 gives 3 and -2.5 gives -2. NaN gives 0, and values
// beyond the int range are clamped before the cast, because casting an out-of-range double to int
// is undefined behaviour.
int NearestPixel(double r) {
    if (std::isnan(r)) {
        return 0;
    }
    const double f = std::floor(r + 0.5);
    if (f >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (f <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(f);
}

namespace {

using chart_support::ClockOfDay;
using chart_support::Trunc64;

}  // namespace

// ---------------------------------------------------------------- CAxisScale

CAxisScale::CAxisScale(CAxisPanel* owner) : m_owner(owner) {}

void CAxisScale::range(double& lower, double& upper) const {
    lower = m_lower;
    upper = m_upper;
}

void CAxisScale::setRange(double lower, double upper) {
    m_lower = lower;
    m_upper = upper;
}

int CAxisScale::coordToPixel(double value) const {
    // A normal axis measures the offset from lower and a reversed one from upper. For example,
    // with range 0..100 on pixels 10..210 the factor is 2: value 25 gives offset 50 and pixel 60,
    // and the reversed axis gives (100 - 25) * 2 = 150 and pixel 160. The panel's y axis is
    // reversed, so larger values sit higher on screen.
    const double offset = m_reversed ? (m_upper - value) * m_factor : (value - m_lower) * m_factor;
    const int n = NearestPixel(offset);
    // Keep the sum inside the int range.
    const qint64 p = static_cast<qint64>(m_start) + n;
    // The start plus the rounded offset is summed in 64 bits, so a large offset clamps to INT_MAX
    // or INT_MIN instead of wrapping.
    return static_cast<int>(std::clamp<qint64>(p, INT_MIN, INT_MAX));
}

double CAxisScale::pixelToCoord(int pixel) const {
    // Orientation picks the direction, not the reversed flag, so this inverts coordToPixel for a
    // normal horizontal axis and a reversed vertical one, which is how the panel sets them up. For
    // example, with start 10, length 200 and span 100, pixel 60 moves 25: a horizontal axis gives
    // 25 and a vertical one gives 75.
    const double moved = m_length == 0 ? 0.0 : (static_cast<double>(pixel) - m_start) * m_span / m_length;
    return m_horizontal ? m_lower + moved : m_upper - moved;
}

// Without an owner, the ends set by setPixelRange are kept and only rescaled. With an owner, end
// is start plus the plot width or height, one past the rectangle's last column or row.
void CAxisScale::updateLayout() {
    if (m_owner) {
        const QRect r = m_owner->plotRect();
        if (m_horizontal) {
            m_start = r.left();
            m_end = m_start + m_owner->plotWidth();
        } else {
            m_start = r.top();
            m_end = m_start + m_owner->plotHeight();
        }
    }
    rescale();
}

// Derived values must be refreshed whenever the ends or the range change. A zero span gives factor
// 0, so every value maps onto start. If end lies before start, the length is negative.
void CAxisScale::rescale() {
    m_length = m_end - m_start;
    m_centre = (m_start + m_end) / 2;
    m_span = m_upper - m_lower;
    m_factor = m_span == 0.0 ? 0.0 : m_length / m_span;
}

// For an axis with an owner, the next updateLayout overwrites these ends with the plot rectangle.
void CAxisScale::setPixelRange(int start, int end) {
    m_start = start;
    m_end = end;
    rescale();
}

// ---------------------------------------------------------------- CAxisPanel

CAxisPanel::CAxisPanel() : m_yAxis(this), m_xAxis(this) {
    // The y axis is vertical and reversed so that values grow upward. Both axes start with the
    // range 0..100.
    m_yAxis.setHorizontal(false);
    m_yAxis.setReversed(true);
    m_yAxis.setRange(0, 100);
    m_xAxis.setHorizontal(true);
    m_xAxis.setReversed(false);
    m_xAxis.setRange(0, 100);
}

// The panel owns its series, so each one is deleted here.
CAxisPanel::~CAxisPanel() { clearSeries(); }

// The width and height are cached because every axis layout and several series read them on each
// draw.
void CAxisPanel::setPlotRect(const QRect& rect) {
    m_plotRect = rect;
    m_plotWidth = rect.width();
    m_plotHeight = rect.height();
}

// The axes are members of the panel, so these pointers stay valid for as long as the series
// belongs to this panel.
void CAxisPanel::bind(CChartSeries* series) { series->bindTo(this, &m_xAxis, &m_yAxis); }

// Refusing duplicates keeps a series from being deleted twice by clearSeries.
void CAxisPanel::addSeries(CChartSeries* series) {
    if (!series || m_series.contains(series)) {
        return;
    }
    bind(series);
    m_series.append(series);
}

void CAxisPanel::insertSeries(int index, CChartSeries* series) {
    if (!series || m_series.contains(series)) {
        return;
    }
    bind(series);
    // For example, an index of -3 inserts at the front, and an index past the end appends.
    m_series.insert(std::clamp(index, 0, m_series.size()), series);
}

CChartSeries* CAxisPanel::seriesAt(int index) const {
    return index >= 0 && index < m_series.size() ? m_series.at(index) : nullptr;
}

// Returns the first match in list order. Series that do not override type() all report -1 and
// share that value.
CChartSeries* CAxisPanel::findSeries(int type) const {
    for (CChartSeries* s : m_series) {
        if (s->type() == type) {
            return s;
        }
    }
    return nullptr;
}

// Appends to `out` without clearing it first.
void CAxisPanel::seriesOfType(int type, QList<CChartSeries*>& out) const {
    for (CChartSeries* s : m_series) {
        if (s->type() == type) {
            out.append(s);
        }
    }
}

// Out-of-range indexes are ignored. A removed series is deleted, not handed back.
void CAxisPanel::removeSeriesAt(int index) {
    if (index < 0 || index >= m_series.size()) {
        return;
    }
    delete m_series.takeAt(index);
}

void CAxisPanel::clearSeries() {
    // The list is emptied before the deletes run, so the panel never holds pointers to series
    // already destroyed.
    const QList<CChartSeries*> all = m_series;
    m_series.clear();
    qDeleteAll(all);
}

// Both axes are laid out even when the painter is null, so draw(nullptr) refreshes the pixel
// mapping without painting. Series later in the list paint over earlier ones.
void CAxisPanel::draw(QPainter* painter) {
    m_yAxis.updateLayout();
    m_xAxis.updateLayout();
    if (!painter) {
        return;
    }
    for (CChartSeries* s : m_series) {
        s->draw(painter);
    }
}

// -------------------------------------------------------------- CChartSeries

CChartSeries::~CChartSeries() = default;

// x and y are always cleared together, so both vectors keep the same length.
void CChartSeries::clear() {
    m_x.clear();
    m_y.clear();
}

void CChartSeries::bindTo(CAxisPanel* owner, CAxisScale* xAxis, CAxisScale* yAxis) {
    m_owner = owner;
    m_xAxis = xAxis;
    m_yAxis = yAxis;
}

void CChartSeries::addPoint(double x, double y) {
    m_x.append(x);
    m_y.append(y);
}

// The current point count becomes x, so successive values land at x = 0, 1, 2 and so on.
void CChartSeries::appendValue(double y) { addPoint(m_x.size(), y); }

// Only m_x is bounds-checked; addPoint grows both vectors in step, so m_y has the same size.
void CChartSeries::setPoint(int index, double x, double y) {
    if (index < 0 || index >= m_x.size()) {
        return;
    }
    m_x[index] = x;
    m_y[index] = y;
}

// An empty series reports 0 rather than dereferencing an end iterator.
double CChartSeries::minX() const { return m_x.isEmpty() ? 0.0 : *std::min_element(m_x.begin(), m_x.end()); }
double CChartSeries::maxX() const { return m_x.isEmpty() ? 0.0 : *std::max_element(m_x.begin(), m_x.end()); }
double CChartSeries::minY() const { return m_y.isEmpty() ? 0.0 : *std::min_element(m_y.begin(), m_y.end()); }
double CChartSeries::maxY() const { return m_y.isEmpty() ? 0.0 : *std::max_element(m_y.begin(), m_y.end()); }

// Out-of-range indexes give pixel 0 rather than failing.
int CChartSeries::xPixel(int index) const {
    return index >= 0 && index < m_x.size() ? xPixelOf(m_x.at(index)) : 0;
}
int CChartSeries::yPixel(int index) const {
    return index >= 0 && index < m_y.size() ? yPixelOf(m_y.at(index)) : 0;
}
// An unbound series maps everything to 0.
int CChartSeries::xPixelOf(double value) const { return m_xAxis ? m_xAxis->coordToPixel(value) : 0; }
int CChartSeries::yPixelOf(double value) const { return m_yAxis ? m_yAxis->coordToPixel(value) : 0; }
double CChartSeries::xValueAt(int pixel) const { return m_xAxis ? m_xAxis->pixelToCoord(pixel) : 0.0; }
double CChartSeries::yValueAt(int pixel) const { return m_yAxis ? m_yAxis->pixelToCoord(pixel) : 0.0; }

// ------------------------------------------------------------- CLineSeries

void CLineSeries::draw(QPainter* painter) {
    // At least two points are needed to draw a line. Only x goes through the axis; each y is used
    // directly as a pixel row.
    if (!m_xAxis || m_x.size() < 2) {
        return;
    }
    painter->setPen(QPen(m_color, m_penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    QPainterPath path;
    path.moveTo(xPixel(0), m_y.at(0));
    for (int i = 1; i < m_x.size(); ++i) {
        const int x = xPixel(i);
        // Step style draws a horizontal run at the previous height, then the vertical change. For
        // example, pixel points (0,10) and (5,20) draw 0,10 → 5,10 → 5,20.
        if (m_styleFlag) {
            path.lineTo(x, m_y.at(i - 1));
        }
        path.lineTo(x, m_y.at(i));
        // Each step starts a new subpath at the point just reached, so no pen join links it to the
        // next step.
        path.moveTo(x, m_y.at(i));
    }
    painter->drawPath(path);
}

// -------------------------------------------------------------- CBarSeries

void CBarSeries::draw(QPainter* painter) {
    if (!m_xAxis || !m_yAxis) {
        return;
    }
    painter->setPen(QPen(m_color, m_penWidth));
    painter->setBrush(Qt::NoBrush);
    // Each bar is about one pen width wide, centred on its x pixel: from x - half to x + half.
    const int half = m_penWidth / 2;
    // Bars rise from the pixel of the y range's lower end. normalized() keeps the rectangle valid
    // whether a value lies above or below that base.
    const int base = yPixelOf(m_yAxis->lower());
    for (int i = 0; i < m_x.size(); ++i) {
        const int x = xPixel(i);
        painter->drawRect(QRect(QPoint(x - half, yPixel(i)), QPoint(x + half, base)).normalized());
    }
}

// ------------------------------------------------------------- CAreaSeries

void CAreaSeries::draw(QPainter* painter) {
    if (!m_owner || m_x.size() < 2) {
        return;
    }
    // The plot height is used directly as the bottom y, so the fill closes down to y = height
    // below the first and last points.
    const int h = m_owner->plotHeight();
    QPolygon polygon;
    polygon << QPoint(xPixel(0), h);
    if (!m_styleFlag) {
        for (int i = 0; i < m_x.size(); ++i) {
            polygon << QPoint(xPixel(i), yPixel(i));
        }
    }
    polygon << QPoint(xPixel(m_x.size() - 1), h);
    painter->setPen(m_color);
    painter->setBrush(QBrush(m_color, Qt::SolidPattern));
    painter->drawPolygon(polygon, Qt::OddEvenFill);
}

// ------------------------------------------------------- CBackGroundSeries

void CBackGroundSeries::draw(QPainter* painter) {
    if (!m_owner) {
        return;
    }
    const int w = m_owner->plotWidth();
    painter->setPen(QColor("#383C41"));
    for (int i = 0; i < m_y.size(); ++i) {
        const int p = yPixel(i);
        // Lines within the top 32 pixels are skipped; the header band painted at the end covers
        // rows 0..31.
        if (p >= 32) {
            painter->drawLine(1, p, w + 300, p);
        }
        // save/restore keeps the caption pen and font from carrying over to the next row line.
        painter->save();
        painter->setPen(QPen(QBrush(QColor("#949697")), 2));
        if (i < m_captions.size()) {
            // Captions pair with y values by index. Rows beyond the caption list get a line with
            // no text.
            painter->setFont(captionFont(painter->font(), m_captions.at(i)));
            painter->drawText(QRect(kCaptionLeft, p, 112, 24), Qt::AlignLeft | Qt::AlignVCenter, m_captions.at(i));
        }
        painter->restore();
    }
    // The header band is painted after the rows so that it lies on top of them, followed by the
    // two full-height vertical lines.
    painter->setBrush(QColor("#21262b"));
    painter->drawRect(QRect(0, 0, w + 300, 32));
    painter->setPen(QPen(QColor("#383C41"), 1));
    painter->drawLine(87, 0, 87, m_owner->plotHeight());
    painter->drawLine(0, 0, 0, m_owner->plotHeight());
}

// When a font is set in points, pixelSize() is -1, so QFontInfo supplies the real pixel size.
QFont CBackGroundSeries::captionFont(const QFont& font, const QString& caption) {
    QFont fitted = font;
    const int width = QFontMetrics(font).horizontalAdvance(caption);
    if (width <= kCaptionRoom) return fitted;
    const qreal pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // The first guess scales the size by room over width, and the loop then shrinks it one pixel
    // at a time until the caption fits or reaches 6. For example, with a room of 72, a 96-pixel
    // caption at 12 px gives 12 * 72 / 96 = 9 px.
    int size = qMax(6, static_cast<int>(pixels * kCaptionRoom / width));
    fitted.setPixelSize(size);
    while (size > 6 && QFontMetrics(fitted).horizontalAdvance(caption) > kCaptionRoom) fitted.setPixelSize(--size);
    return fitted;
}

// ------------------------------------------------------------- CAxisSeries

CAxisSeries::CAxisSeries() : lineColor(255, 255, 255, 255), tickColor(255, 255, 255, 255) { font.setPointSize(7); }

// Steps longer than 21600 seconds label only the hour of day. For example, t = 90000 gives "1", t
// = -3600 wraps to 82800 and gives "23", and a nonzero midnight such as 172800 reads "24", not
// "0".
QString CAxisSeries::labelFor(qint64 t, int interval) {
    if (interval > 21600) {
        if (t != 0 && t % 86400 == 0) {
            return QStringLiteral("24");
        }
        qint64 s = t % 86400;
        if (s < 0) {
            s += 86400;
        }
        return QString::number(s / 3600);
    }
    return ClockOfDay(t);
}

int CAxisSeries::labelEvery(double tickPixels, int labelWidth, int gap) {
    // Also rejects NaN, since the comparison is false.
    if (!(tickPixels > 0)) return 0;
    const double need = labelWidth + gap;
    for (int k : {1, 2, 3, 4, 6, 12})
        if (k * tickPixels >= need) return k;
    // For example, ticks 1 px apart with labels 30 wide and a gap of 8 need 38 px: no k up to 12
    // fits, so the result is 12 * ceil(38 / 12) = 48. The 1e6 cap keeps the product inside int;
    // above it the result is 0.
    const double dozens = std::ceil(need / (12 * tickPixels));
    return dozens < 1e6 ? 12 * static_cast<int>(dozens) : 0;
}

void CAxisSeries::draw(QPainter* painter) {
    // Cleared first, so after any early return the lists report no labels.
    m_drawnLabels.clear();
    m_drawnRects.clear();
    // A step of zero or less would never reach the upper end.
    if (m_interval <= 0 || !m_xAxis) {
        return;
    }
    const double lower = m_xAxis->lower();
    const double upper = m_xAxis->upper();
    // Also rejects NaN ends.
    if (!(lower <= upper)) {
        return;
    }
    painter->setPen(lineColor);
    // Ticks land on multiples of the interval. For example, lower 125.5 with interval 60 gives 125
    // % 60 = 5 and first = 120.5, which is below lower, so first moves to 180.5 and the loop
    // starts at 180. For lower -90, -90 % 60 = -30 gives first = -60.
    const qint64 lowerT = Trunc64(lower);
    double first = lower - static_cast<double>(lowerT % m_interval);
    if (lower > first) {
        first += m_interval;
    }
    struct Tick {
        qint64 t;
        int x;
        QString label;
    };
    QVector<Tick> ticks;
    for (qint64 t = Trunc64(first); static_cast<double>(t) <= upper; t += m_interval) {
        int x = xPixelOf(static_cast<double>(t));
        // The upper end maps to one past the last plot column, so a tick there moves in by one
        // pixel; a tick exactly on the lower end moves in by one to match.
        if (static_cast<double>(t) == upper) {
            x -= 1;
        } else if (static_cast<double>(t) == lower) {
            x += 1;
        }
        painter->fillRect(QRect(x - 1, tickBottom - 18, tickWidth, tickHeight), tickColor);
        ticks.push_back({t, x, labelFor(t, m_interval)});
    }
    if (ticks.isEmpty()) return;

    // With the style flag set, the painter's current font and pen are kept.
    if (!m_styleFlag) {
        painter->setFont(font);
        painter->setPen(QColor(255, 255, 255, 255));
    }
    // Labels as wide as they are drawn never touch: every k-th tick carries
    // one, k chosen from the widest label and the ticks' spacing on screen,
    // and the labelled times stay the same while the axis pans.
    const QFontMetrics metrics = painter->fontMetrics();
    // Measuring the widest label lets a single label spacing serve every tick.
    int widest = 0;
    for (const Tick& tick : ticks) widest = std::max(widest, metrics.horizontalAdvance(tick.label));
    const double span = upper - lower;
    // This is the on-screen distance between ticks. For example, interval 60 on a 600-pixel axis
    // spanning 3600 seconds gives 10 px.
    const double tickPixels = span > 0 ? m_interval * static_cast<double>(m_xAxis->length()) / span : 0;
    // A lone tick is always labelled.
    const int every = ticks.size() == 1 ? 1 : labelEvery(tickPixels, widest, kLabelGap);
    if (every <= 0) return;

    for (const Tick& tick : ticks) {
        // Floor division makes n count intervals from t = 0 for negative times too; the remainder
        // below is then kept non-negative. For example, t = -60 with interval 60 gives n = -1, and
        // with every = 2 that gives ((-1 % 2) + 2) % 2 = 1, so the label is skipped.
        qint64 n = tick.t / m_interval;
        if (tick.t % m_interval != 0 && tick.t < 0) --n;
        if (((n % every) + every) % every != 0) continue;
        // Measures the label, then centres it horizontally on the tick.
        QRect r = painter->boundingRect(QRect(tick.x, labelTop, 15, 8), Qt::AlignLeft, tick.label);
        r.moveCenter(QPoint(tick.x, r.center().y()));
        if (m_styleFlag) {
            const int w = r.width();
            // Shifts the label left by half its width and up by 6; the target below then adds the
            // 6 back.
            r.adjust(-w / 2, -6, -w / 2, 0);
        }
        QRect target(r.x(), r.y() + 6, r.width(), r.height());
        // A label at either end stays over the axis, clear of the buttons
        // beside it.
        if (m_xAxis->length() > target.width()) {
            // End labels are pulled inside the axis only when the axis is wider than the label.
            if (target.right() > m_xAxis->end()) target.moveRight(m_xAxis->end());
            if (target.left() < m_xAxis->start()) target.moveLeft(m_xAxis->start());
        }
        // Moved in from an end, a label may come up to its neighbour: it
        // is left out rather than drawn against it.
        if (!m_drawnRects.isEmpty() && target.left() < m_drawnRects.last().right() + 1 + kLabelGap) {
            continue;
        }
        // An empty label gives an invalid rectangle and is neither drawn nor recorded.
        if (target.isValid()) {
            painter->drawText(target, Qt::AlignLeft, tick.label);
            m_drawnLabels << tick.label;
            m_drawnRects << target;
        }
    }
}

// -------------------------------------------------------- CMouseTextSeries

void CMouseTextSeries::clear() {
    // A single space, not an empty string, so draw() still proceeds after a clear.
    m_text = QStringLiteral(" ");
    CChartSeries::clear();
}

void CMouseTextSeries::draw(QPainter* painter) {
    // Nothing is drawn unless the text is non-empty and the value lies within the x axis range.
    if (!m_xAxis || m_text.isEmpty() || m_value < m_xAxis->lower() || m_value > m_xAxis->upper()) {
        return;
    }
    painter->setPen(m_color);
    // The text is placed at the value's x pixel, at a fixed y of 10.
    const QRect r = painter->boundingRect(QRect(xPixelOf(m_value), 10, 15, 8), Qt::AlignLeft, m_text);
    if (r.isValid()) {
        painter->drawText(r, Qt::AlignLeft, m_text);
    }
}

// ----------------------------------------------------------- CGrooveSeries

namespace {
// The pixmap of the resource, or a plain stand-in of the given size when the
// resource is not part of the program.
QPixmap PixmapOr(const QString& path, int w, int h, const QColor& colour) {
    QPixmap p(path);
    if (p.isNull()) {
        p = QPixmap(w, h);
        p.fill(colour);
    }
    return p;
}
}  // namespace

CGrooveSeries::CGrooveSeries()
    : m_left(PixmapOr(":/images/public/Timeslider/slider-left-bar.png", 4, 11, QColor(90, 90, 90))),
      m_middle(PixmapOr(":/images/public/Timeslider/slider-bar.png", 4, 11, QColor(70, 70, 70))),
      m_right(PixmapOr(":/images/public/Timeslider/slider-right-bar.png", 4, 11, QColor(90, 90, 90))) {}

// The groove's y comes from the first y value. The left cap starts at the pixel of lower, and the
// right cap ends at the pixel of upper.
void CGrooveSeries::draw(QPainter* painter) {
    if (!m_xAxis || m_y.isEmpty()) {
        return;
    }
    const int y = static_cast<int>(Trunc64(m_y.at(0)));
    const int left = xPixelOf(m_xAxis->lower());
    const int right = xPixelOf(m_xAxis->upper());
    painter->drawPixmap(left, y, m_left);
    const int midLeft = left + m_left.width();
    const int midRight = right - m_right.width();
    // The middle is stretched between the caps and skipped when they meet. For example, with left
    // 10, right 110 and caps 4 wide, the middle spans 14..106 and is 92 wide.
    if (midRight > midLeft) {
        painter->drawPixmap(QRect(midLeft, y, midRight - midLeft, m_grooveHeight), m_middle);
    }
    painter->drawPixmap(right - m_right.width(), y, m_right);
}

// --------------------------------------------------------- CTimeRectSeries

namespace {
// Left pixel and width of a span [x1, x2] shown on the x axis, or false when
// nothing of it is visible. Narrow spans (even inverted ones) are one pixel.
bool VisibleSpan(const CChartSeries& s, double x1, double x2, int& left, int& width) {
    // The caller must have a bound x axis; both callers check for one first. A span is shown when
    // either end lies within the range or it covers the whole range. Its ends are clamped to the
    // range. For example, on range 0..100 over pixels 0..200, span 50..150 gives left 100 and
    // width 100.
    const CAxisScale* axis = s.xAxis();
    const double lower = axis->lower();
    const double upper = axis->upper();
    const bool x1In = x1 >= lower && x1 <= upper;
    const bool x2In = x2 >= lower && x2 <= upper;
    const bool covers = x1 <= lower && x2 >= upper;
    if (!x1In && !x2In && !covers) {
        return false;
    }
    left = s.xPixelOf(std::max(x1, lower));
    const int right = s.xPixelOf(std::min(x2, upper));
    const qint64 w = static_cast<qint64>(right) - left;
    // A width under 2, including a negative one, becomes 1.
    width = w < 2 ? 1 : static_cast<int>(std::min<qint64>(w, INT_MAX));
    return true;
}
}  // namespace

void CTimeRectSeries::clear() {
    m_rects.clear();
    // A filter of {-1} lets every record type through.
    m_filter = QList<int>{-1};
    m_bandTop = -1;
    m_bandBottom = -1;
    m_drawnBand = false;
    CChartSeries::clear();
}

void CTimeRectSeries::addRect(const QPoint& begin, const QPoint& end, const QBrush& brush, int type) {
    // operator[] creates a type's group on first use. QMap keeps groups in ascending type order,
    // so higher types paint over lower ones.
    m_rects[type].append(TimeRect{begin, end, brush, type});
}

// The type's key stays in the map with an empty group.
void CTimeRectSeries::clearType(int type) {
    auto it = m_rects.find(type);
    if (it != m_rects.end()) {
        it->clear();
    }
}

int CTimeRectSeries::rectCount() const {
    int n = 0;
    for (const auto& v : m_rects) {
        n += v.size();
    }
    return n;
}

// -1 in the filter passes every type; an empty filter passes none.
bool CTimeRectSeries::passesFilter(int type) const { return m_filter.contains(-1) || m_filter.contains(type); }

void CTimeRectSeries::draw(QPainter* painter) {
    // Band state is reset on each draw, so contains() reflects only this draw.
    m_bandTop = -1;
    m_bandBottom = -1;
    m_drawnBand = false;
    if (!m_xAxis || !m_yAxis) {
        return;
    }
    for (auto it = m_rects.cbegin(); it != m_rects.cend(); ++it) {
        for (const TimeRect& r : it.value()) {
            if (!passesFilter(r.type)) {
                continue;
            }
            int left = 0;
            int width = 0;
            if (!VisibleSpan(*this, r.begin.x(), r.end.x(), left, width)) {
                continue;
            }
            // With y mapping on, y values go through the y axis; otherwise they are already
            // pixels.
            const int top = m_yMapping ? yPixelOf(r.begin.y()) : r.begin.y();
            const int bottom = m_yMapping ? yPixelOf(r.end.y()) : r.end.y();
            // Only the last band drawn is remembered: the last rectangle in type order, then in
            // insertion order.
            m_bandTop = top;
            m_bandBottom = bottom;
            m_drawnBand = true;
            painter->fillRect(QRect(left, top, width, bottom - top), r.brush);
        }
    }
}

bool CTimeRectSeries::contains(const QPoint& point) const {
    // The point is a widget pixel and the band is kept in pixels, so the two
    // compare directly whatever the y scale is.
    if (!m_drawnBand) {
        return false;
    }
    // Only y is compared; the point's x is not checked.
    const int y = point.y();
    return m_bandTop <= y && y <= m_bandBottom;
}

// -------------------------------------------------------------- CTagSeries

CTagSeries::CTagSeries(const QPixmap& icon) : m_icon(icon) {}

void CTagSeries::clear() {
    m_tags.clear();
    m_iconRects.clear();
    CChartSeries::clear();
}

void CTagSeries::addTag(const QPoint& begin, const QPoint& end, const QString& text) {
    m_tags.append(Tag{begin, end, text});
}

void CTagSeries::draw(QPainter* painter) {
    // Icon rectangles are rebuilt on every draw, so tagAt() matches only what is currently shown.
    m_iconRects.clear();
    if (!m_xAxis) {
        return;
    }
    int lastIconRight = -1;
    for (const Tag& tag : m_tags) {
        int left = 0;
        int width = 0;
        if (!VisibleSpan(*this, tag.begin.x(), tag.end.x(), left, width)) {
            continue;
        }
        painter->fillRect(QRect(left, tag.begin.y(), width, tag.end.y() - tag.begin.y()), m_brush);
        // An icon is drawn only when the tag starts past the previous icon's right edge (left +
        // 16). For example, tags at pixels 100 and 110 both get their fill, but only the first
        // gets an icon.
        if (left > lastIconRight) {
            painter->drawPixmap(left, tag.begin.y() - 20, m_icon);
            lastIconRight = left + 16;
            // The key is the tag's begin x, or the axis lower end for a tag starting before it,
            // truncated to int. A later icon with the same key replaces the earlier one.
            const int key = static_cast<int>(std::max<double>(tag.begin.x(), m_xAxis->lower()));
            m_iconRects.insert(key, QRect(left, tag.begin.y() - 20, 18, 18));
        }
    }
}

// The first hit in ascending key order wins; `key` is left untouched when nothing is hit.
bool CTagSeries::tagAt(const QPoint& point, int& key) const {
    for (auto it = m_iconRects.cbegin(); it != m_iconRects.cend(); ++it) {
        if (it.value().contains(point)) {
            key = it.key();
            return true;
        }
    }
    return false;
}

// Matches the first tag whose begin x equals x exactly; an empty string means no match.
QString CTagSeries::textAt(int x) const {
    for (const Tag& tag : m_tags) {
        if (tag.begin.x() == x) {
            return tag.text;
        }
    }
    return QString();
}

void CTagSeries::removeTag(int x) {
    // Only the first tag with that begin x is removed.
    for (int i = 0; i < m_tags.size(); ++i) {
        if (m_tags.at(i).begin.x() == x) {
            m_tags.remove(i);
            return;
        }
    }
}

// ------------------------------------------------------------ CImageSeries

void CImageSeries::addImage(int x, int y, const QPixmap& pixmap) { m_images.append(Image{QPoint(x, y), pixmap}); }

// x is drawn as a raw pixel and y goes through the y axis. Images whose row falls above pixel 28
// are not drawn.
void CImageSeries::draw(QPainter* painter) {
    if (!m_yAxis) {
        return;
    }
    for (const Image& image : m_images) {
        const int p = yPixelOf(image.position.y());
        if (p >= 28) {
            painter->drawPixmap(image.position.x(), p, image.pixmap);
        }
    }
}

// Hit-testing uses the image's drawn position and size. The first image in insertion order wins,
// and `index` is left untouched when nothing is hit.
bool CImageSeries::imageAt(const QPoint& point, int& index) const {
    if (!m_yAxis) {
        return false;
    }
    for (int i = 0; i < m_images.size(); ++i) {
        const Image& image = m_images.at(i);
        const QRect r(QPoint(image.position.x(), yPixelOf(image.position.y())), image.pixmap.size());
        if (r.contains(point)) {
            index = i;
            return true;
        }
    }
    return false;
}
