// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayControlBar/VideoTimeSliderWidget.h"

#include <QMetaType>
#include <QVBoxLayout>

#include "chart/MultiTimeSlider.h"
#include "ziraz/sharetools.h"

namespace {
// Logs a failed connection with this file's path and the given line; construction carries on.
void ReportConnectFailure(int line) {
    ShareTools::debugMessage(QString("connect failure! %1:%2 in VideoTimeSliderWidget::VideoTimeSliderWidget")
                                 .arg(__FILE__)
                                 .arg(line));
}
}  // namespace

VideoTimeSliderWidget::VideoTimeSliderWidget(QWidget* parent) : QWidget(parent) {
    // Registers time_t under that name so that the slider's time_t signals, named that way in the
    // string-based connects below, can pass through queued connections.
    qRegisterMetaType<time_t>("time_t");
    if (objectName().isEmpty()) setObjectName("VideoTimeSliderWidget");
    resize(1130, 567);
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_slider = new CMultiTimeSlider(this);
    m_slider->setObjectName("multiTimeSlider");
    m_layout->addWidget(m_slider);
    setWindowTitle(tr("VideoTimeSliderWidget"));

    m_slider->setRowCount(kRowCount);
    QStringList captions;
    static const char* const kCaptions[] = {
        QT_TR_NOOP("window01"), QT_TR_NOOP("window02"), QT_TR_NOOP("window03"), QT_TR_NOOP("window04"),
        QT_TR_NOOP("window05"), QT_TR_NOOP("window06"), QT_TR_NOOP("window07"), QT_TR_NOOP("window08"),
        QT_TR_NOOP("window09"), QT_TR_NOOP("window10"), QT_TR_NOOP("window11"), QT_TR_NOOP("window12"),
        QT_TR_NOOP("window13"), QT_TR_NOOP("window14"), QT_TR_NOOP("window15"), QT_TR_NOOP("window16")};
    // The build fails if the caption count differs from kRowCount, so a new row needs a new
    // caption.
    static_assert(sizeof(kCaptions) / sizeof(kCaptions[0]) == kRowCount, "one caption per row");
    // QT_TR_NOOP only marks the strings for extraction; tr translates them here at run time.
    for (const char* caption : kCaptions) captions << tr(caption);
    m_slider->setRowCaptions(captions);

    // String-based connects are checked only at run time. Both forward the slider's signals
    // unchanged as this widget's own signals.
    if (!connect(m_slider, SIGNAL(MouseClick(int, time_t)), this, SIGNAL(signalMouseClick(int, time_t))))
        ReportConnectFailure(__LINE__);
    if (!connect(m_slider, SIGNAL(Mousedrag(time_t)), this, SIGNAL(signalDrag(time_t))))
        ReportConnectFailure(__LINE__);
}

VideoTimeSliderWidget::~VideoTimeSliderWidget() = default;

// m_currentTime keeps the last time passed on to the slider.
void VideoTimeSliderWidget::onPlayTime(time_t uTime) {
    m_slider->setCurrentTime(uTime);
    m_currentTime = uTime;
}

// Replaces a row: it clears the row's filter and drawn records and overwrites the stored list.
// setRecords appends instead. For example, with row 3 holding [a], setRecords(3, [b]) shows [a,
// b], while onAddSingleTime(3, [b]) shows [b].
void VideoTimeSliderWidget::onAddSingleTime(int index, QList<CDateTimePair> times) {
    m_slider->clearRowFilter(index);
    m_slider->clearRow(index);
    m_rows[index] = times;
    m_slider->setRowRecords(times, index);
}

// The keys are unsigned row numbers cast to int, and each row is replaced as in onAddSingleTime.
void VideoTimeSliderWidget::onAddBatchTime(QMap<uint, QList<CDateTimePair>> times) {
    for (auto it = times.cbegin(); it != times.cend(); ++it) onAddSingleTime(static_cast<int>(it.key()), it.value());
}

void VideoTimeSliderWidget::setSearchRange(const QDateTime& start, const QDateTime& end) {
    m_slider->setSearchRange(start, end);
}

void VideoTimeSliderWidget::setDays(const QDate& first, const QDate& last) { m_slider->setDays(first, last); }

// Appends to the row's stored list, which is created empty on first use, then redraws the whole
// accumulated list.
void VideoTimeSliderWidget::setRecords(int row, const QList<CDateTimePair>& times) {
    QList<CDateTimePair>& shown = m_rows[row];
    shown += times;
    m_slider->setRowRecords(shown, row);
}

void VideoTimeSliderWidget::setAllRecords(const QMap<uint, QList<CDateTimePair>>& times) {
    for (auto it = times.cbegin(); it != times.cend(); ++it) setRecords(static_cast<int>(it.key()), it.value());
}

void VideoTimeSliderWidget::setDragging(bool dragging) { m_slider->setDragging(dragging); }

// Unlike clearRowRecords, this also drops the row's filter.
void VideoTimeSliderWidget::clearRow(int row) {
    m_slider->clearRowFilter(row);
    clearRowRecords(row);
}

void VideoTimeSliderWidget::clearRowRecords(int row) {
    m_rows.remove(row);
    m_slider->clearRow(row);
}
void VideoTimeSliderWidget::clearRowFilter(int row) { m_slider->clearRowFilter(row); }
void VideoTimeSliderWidget::clearAllRows() {
    m_rows.clear();
    m_slider->clearAllRows();
}
void VideoTimeSliderWidget::clearAllFilters() { m_slider->clearAllFilters(); }
// Clearing m_rows as well makes later setRecords calls start from empty lists instead of appending
// to old ones.
void VideoTimeSliderWidget::resetSlider() {
    m_rows.clear();
    m_slider->reset();
}

// Does what resetSlider does and also removes every filter.
void VideoTimeSliderWidget::reset() {
    resetSlider();
    clearAllFilters();
}

void VideoTimeSliderWidget::addFilterEntry(int row, const QIcon& icon, const QString& text, int type) {
    m_slider->addFilterEntry(row, icon, text, type);
}

CTimeRectSeries* VideoTimeSliderWidget::findRow(uint key) const { return m_slider->findRow(key); }

unsigned VideoTimeSliderWidget::rowStartTime(unsigned row) const { return m_slider->rowStartTime(row); }
