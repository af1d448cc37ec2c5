// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_fit.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QToolButton>
#include <QTreeView>
#include <QRegExp>

#include <functional>

#include "chart/ChartLayer.h"

namespace text_fit {

namespace {

// Walks visible widget trees and checks that each shown text fits the room its widget gives it:
// labels, buttons, horizontal headers, combo boxes, item views, tab bars, spin boxes and the drawn
// labels of chart axis panels. Walker::walk hands the root and each descendant to check, which
// picks the test by widget type, counts texts and buttons in m_report and records each misfit
// through fault, prefixed with the where string and Describe(w). A text shortened with the
// ellipsis character passes only for object names in m_allowed, and is then listed in
// m_report.elided. Item views named in m_whole must also show every cell without a sideways
// scroll.
const QChar kEllipsis(0x2026);
// Two labels of a time axis closer than this read as one.
const int kLabelsApart = 4;

// Protected members of the Qt classes, reached through a pointer to member
// taken in a derived class (the object need not be of that class).
struct ViewAccess : QAbstractItemView {
    // viewOptions is protected. Taking its address inside the derived struct gives a member
    // pointer that can be called on any QAbstractItemView, returning the options the view paints
    // its items with.
    static QStyleOptionViewItem Options(const QAbstractItemView* v) { return (v->*(&ViewAccess::viewOptions))(); }
};
struct HeaderAccess : QHeaderView {
    // Calls the protected sectionSizeFromContents, which gives the size the header computes from
    // the section's contents, not its current width.
    static QSize SectionSize(const QHeaderView* h, int section) {
        return (h->*(&HeaderAccess::sectionSizeFromContents))(section);
    }
};
struct TabAccess : QTabBar {
    // Calls the protected tabSizeHint, the size the bar would like for tab i.
    static QSize TabSize(const QTabBar* t, int i) { return (t->*(&TabAccess::tabSizeHint))(i); }
};

// Drops the mnemonic markers Qt shows as underlines. "&&" is first parked as a placeholder
// character so that it survives the removal of lone '&', then it is restored as one '&': "Save &&
// &Quit" becomes "Save & Quit".
QString ButtonText(const QAbstractButton* b) {
    QString text = b->text();
    text.replace(QLatin1String("&&"), QString(QChar(0xFFFF)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0xFFFF), QLatin1Char('&'));
    return text;
}

// The width of the widest line. An empty text splits into one empty line, so it gives 0.
int TextWidth(const QFontMetrics& fm, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

// The largest difference over the three channels: (10,200,30) against (60,190,30) gives 50.
int ColourStep(QRgb a, QRgb b) {
    return qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
}

// True when the widget's picture inside its frame shows more than a face:
// a face is of one colour along each row (a flat face, or one shaded from
// top to bottom in small steps). A text, an icon or a picture makes a row
// of more than one colour, or (a level line) a sharp step down a column.
bool DrawsSomething(QWidget* w) {
    const QImage image = w->grab().toImage();
    // Skips up to 3 px of frame on each side, but at most a quarter of the shorter side. An 8x20
    // image gets an inset of 2.
    const int inset = qMin(3, qMin(image.width(), image.height()) / 4);
    const QRect inner = image.rect().adjusted(inset, inset, -inset, -inset);
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        // The row's left pixel is the reference every other pixel of the row must match.
        const QRgb first = image.pixel(inner.left(), y);
        for (int x = inner.left() + 1; x <= inner.right(); ++x)
            if (image.pixel(x, y) != first) return true;
        // A step of more than 40 in any channel against the row above counts as drawn. Gentle
        // shading stays below that.
        if (y > inner.top() && ColourStep(first, image.pixel(inner.left(), y - 1)) > 40) return true;
    }
    // An image too small to leave any inner pixels also ends here, as drawing nothing.
    return false;
}

// The part of the widget that its window shows (parents and covering
// siblings cut off the rest), in the widget's own coordinates.
QRect ShownPart(QWidget* w) { return w->visibleRegion().boundingRect(); }

}  // namespace

// For example "QLabel#status", or only the class name when the object has no name.
QString Describe(const QWidget* w) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) name += QLatin1Char('#') + w->objectName();
    return name;
}

void Walker::fault(const QString& where, const QWidget* w, const QString& what) {
    // Each line reads "where > Class#name: what".
    m_report.faults << where + QLatin1String(" > ") + Describe(w) + QLatin1String(": ") + what;
}

// True only for a text that holds the ellipsis, has a different, non-empty tooltip and belongs to
// a widget whose name is in m_allowed. The name is added to m_report.elided on every pass, so it
// may repeat.
bool Walker::elidedOnPurpose(const QWidget* w, const QString& shown, const QString& tip) {
    if (!shown.contains(kEllipsis) || tip.isEmpty() || tip == shown) return false;
    if (!m_allowed.contains(w->objectName())) return false;
    // A path may lose part of its folder, never of the file's name: that is
    // what tells one saved file from the next.
    const int cut = std::max(tip.lastIndexOf(QLatin1Char('/')), tip.lastIndexOf(QLatin1Char('\\')));
    // cut is -1 when the tooltip has no separator, and then the file-name test is skipped.
    // Newlines are dropped so that a name wrapped over lines still matches.
    if (cut >= 0 && !QString(shown).remove(QLatin1Char('\n')).contains(tip.mid(cut + 1))) return false;
    m_report.elided << w->objectName();
    return true;
}

// findChildren is recursive, so every descendant is checked, not only direct children. Zero-sized
// or hidden children are skipped, but a visible root is checked whatever its size.
void Walker::walk(QWidget* root, const QString& where) {
    if (!root || !root->isVisible()) return;
    check(root, where);
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (!child->isVisible() || child->width() <= 0 || child->height() <= 0) continue;
        check(child, where);
    }
}

void Walker::check(QWidget* w, const QString& where) {
    // The widget's own font measures all texts below, except the spin box, which uses its line
    // edit's font.
    const QFontMetrics fm = w->fontMetrics();

    // A time axis: its labels as last drawn, which is what the widget shows.
    if (auto* panel = dynamic_cast<CAxisPanel*>(w)) {
        QList<CChartSeries*> axes;
        // Only the series that turn out to be CAxisSeries are checked. This block does not return,
        // so the panel still goes through the tests below.
        panel->seriesOfType(1, axes);
        for (CChartSeries* series : axes) {
            auto* axis = dynamic_cast<CAxisSeries*>(series);
            if (!axis) continue;
            const QVector<QRect>& rects = axis->drawnLabelRects();
            const QStringList& labels = axis->drawnLabels();
            const CAxisScale& x = panel->xAxis();
            // The rectangles and labels are read at the same index, in drawing order.
            for (int i = 0; i < rects.size(); ++i) {
                ++m_report.texts;
                if (rects[i].left() < x.start() || rects[i].right() > x.end())
                    fault(where, w, QStringLiteral("axis label '%1' (%2 to %3 px) lies beyond the axis (%4 to %5 px)")
                                        .arg(labels[i])
                                        .arg(rects[i].left())
                                        .arg(rects[i].right())
                                        .arg(x.start())
                                        .arg(x.end()));
                // The gap counts the pixels strictly between two labels. A previous right edge at
                // 100 and a left edge at 103 give 2, which is under kLabelsApart.
                if (i > 0 && rects[i].left() - rects[i - 1].right() - 1 < kLabelsApart)
                    fault(where, w, QStringLiteral("axis labels '%1' and '%2' touch (%3 px apart)")
                                        .arg(labels[i - 1], labels[i])
                                        .arg(rects[i].left() - rects[i - 1].right() - 1));
            }
        }
    }

    if (auto* label = qobject_cast<QLabel*>(w)) {
        const QString raw = label->text();
        // A label showing a movie or a pixmap gets no text check.
        if (raw.isEmpty() || label->movie()) return;
        if (!label->pixmap(Qt::ReturnByValue).isNull()) return;
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(raw));
        QString text = raw;
        if (rich) {
            QTextDocument doc;
            doc.setHtml(raw);
            // Rich text is measured as its plain text: "<b>Save</b>" becomes "Save".
            text = doc.toPlainText().trimmed();
        }
        if (text.isEmpty()) return;
        ++m_report.texts;
        // An ellipsis that is not allowed ends the check here, with no size tests.
        if (text.contains(kEllipsis) && !elidedOnPurpose(label, text, label->toolTip())) {
            fault(where, label, QStringLiteral("'%1' is shortened with \u2026").arg(text));
            return;
        }
        // What is shortened on purpose must fit as shortened.
        const int margin = label->margin();
        int indent = label->indent();
        // A negative indent means the label's own default: half the width of 'x' when it has a
        // frame, else none.
        if (indent < 0) indent = label->frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
        const QRect cr = label->contentsRect();
        // For example, a contents width of 120 with a margin of 2 and no indent leaves 116.
        const int room = cr.width() - 2 * margin - indent;
        const QRect shown = ShownPart(label);
        if (label->wordWrap()) {
            // The height the label asks for at its present width, with 1 px of slack.
            const int needH = label->heightForWidth(label->width());
            if (needH > label->height() + 1)
                fault(where, label,
                      QStringLiteral("'%1' needs %2 px of height, has %3").arg(text).arg(needH).arg(label->height()));
            // A line breaks at blanks, and anywhere in Chinese text: a word
            // without either must fit one line.
            for (const QString& word : text.split(QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                if (!word.contains(QRegExp(QStringLiteral("[\\x2e80-\\x9fff\\xff00-\\xffef]"))) &&
                    fm.horizontalAdvance(word) > room)
                    fault(where, label, QStringLiteral("'%1' (the word '%2') needs %3 px, has %4")
                                            .arg(text, word)
                                            .arg(fm.horizontalAdvance(word))
                                            .arg(room));
            // A path (a word that starts with "/" or a drive) lies on one
            // line: the lines laid out as the label lays them out.
            if (!rich) {
                QString laid = text;
                // A line separator makes QTextLayout break where the label breaks on '\n'.
                laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
                QTextLayout layout(laid, label->font());
                QTextOption option(label->alignment());
                option.setWrapMode(QTextOption::WordWrap);
                layout.setTextOption(option);
                layout.beginLayout();
                // Every line gets the label's room. The loop ends when createLine returns an
                // invalid line, once the text runs out.
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
                    line.setLineWidth(room);
                layout.endLayout();
                // A path starts at the text's start or after whitespace, with '/' or a drive
                // letter, colon and slash, and runs to the next blank. Group 2 is the path itself:
                // in "Saved to C:\data\run.csv" it is "C:\data\run.csv".
                static const QRegularExpression path(QStringLiteral("(^|\\s)((/|[A-Za-z]:[\\\\/])\\S+)"),
                                                     QRegularExpression::UseUnicodePropertiesOption);
                for (auto it = path.globalMatch(laid); it.hasNext();) {
                    const QRegularExpressionMatch m = it.next();
                    // The lines holding the path's first and last characters must be the same.
                    const QTextLine first = layout.lineForTextPosition(m.capturedStart(2));
                    const QTextLine last = layout.lineForTextPosition(m.capturedEnd(2) - 1);
                    if (first.isValid() && last.isValid() && first.lineNumber() != last.lineNumber())
                        fault(where, label, QStringLiteral("'%1' breaks the path '%2' over lines %3 to %4")
                                                .arg(text, m.captured(2))
                                                .arg(first.lineNumber() + 1)
                                                .arg(last.lineNumber() + 1));
                }
            }
            return;
        }
        if (rich) return;  // pictures in rich text: the height check above is all
        // Only plain, unwrapped labels reach the width tests.
        const int needW = TextWidth(fm, text);
        if (needW > room) {
            fault(where, label, QStringLiteral("'%1' needs %2 px, has %3").arg(text).arg(needW).arg(room));
        } else if (shown.width() < label->width() && needW > shown.width() - 2 * margin - indent) {
            fault(where, label, QStringLiteral("'%1' needs %2 px, what holds it shows %3")
                                    .arg(text)
                                    .arg(needW)
                                    .arg(shown.width() - 2 * margin - indent));
        }
        const int lines = text.count(QLatin1Char('\n')) + 1;
        // One line needs the font height, n lines need n line spacings: 3 lines at a spacing of 16
        // need 48 px, with 2 px of slack.
        const int needH = lines == 1 ? fm.height() : lines * fm.lineSpacing();
        if (needH > cr.height() - 2 * margin + 2)
            fault(where, label,
                  QStringLiteral("'%1' needs %2 px of height, has %3").arg(text).arg(needH).arg(cr.height() - 2 * margin));
        return;
    }

    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // Buttons are counted even when they show no text.
        ++m_report.buttons;
        const QString text = ButtonText(button);
        const auto* tool = qobject_cast<QToolButton*>(button);
        // The text counts as hidden only on an icon-only tool button that has an icon, or when it
        // is empty.
        const bool textShown = !text.isEmpty() && !(tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly &&
                                                      !button->icon().isNull());
        if (!textShown) {
            if (!DrawsSomething(button)) fault(where, button, QStringLiteral("draws neither a text nor a picture"));
            return;
        }
        ++m_report.texts;
        // A plain button with an icon, or a tool button set to text beside icon, adds the icon
        // width and a 4 px gap. Other tool button styles measure the text alone: a 60 px text
        // beside a 16 px icon needs 80.
        const bool iconBeside = !button->icon().isNull() &&
                                (!tool || tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon);
        const int needW = TextWidth(fm, text) + (iconBeside ? button->iconSize().width() + 4 : 0);
        QRect room;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        if (qobject_cast<QPushButton*>(button)) {
            // The style's content rectangle for an option built like the button's own.
            room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        } else if (qobject_cast<QCheckBox*>(button)) {
            room = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
        } else if (qobject_cast<QRadioButton*>(button)) {
            room = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        } else {
            // Other buttons get their whole rectangle less 3 px on each side.
            room = button->rect().adjusted(3, 0, -3, 0);
        }
        // The height is tested only when the width fits, against one line of the font.
        if (needW > room.width())
            fault(where, button, QStringLiteral("'%1' needs %2 px, has %3").arg(text).arg(needW).arg(room.width()));
        else if (fm.height() > button->height())
            fault(where, button,
                  QStringLiteral("'%1' needs %2 px of height, has %3").arg(text).arg(fm.height()).arg(button->height()));
        return;
    }

    if (auto* header = qobject_cast<QHeaderView*>(w)) {
        // Headers without a model, and vertical headers, are not checked.
        if (!header->model() || header->orientation() != Qt::Horizontal) return;
        const int viewWidth = header->viewport()->width();
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i)) continue;
            const int left = header->sectionViewportPosition(i);
            // Only the left edge is tested, so a section cut off at the right is still checked.
            if (left < 0 || left >= viewWidth) continue;  // scrolled out of view
            const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
            if (text.isEmpty()) continue;
            ++m_report.texts;
            const int needW = HeaderAccess::SectionSize(header, i).width();
            if (needW > header->sectionSize(i))
                fault(where, header, QStringLiteral("section '%1' needs %2 px, has %3")
                                         .arg(text)
                                         .arg(needW)
                                         .arg(header->sectionSize(i)));
        }
        return;
    }

    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Editable and empty combo boxes are skipped.
        if (combo->isEditable() || combo->currentText().isEmpty()) return;
        ++m_report.texts;
        // The option describes a non-editable combo so that the style reports the field the
        // current text is drawn in.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.frame = combo->hasFrame();
        option.currentText = combo->currentText();
        option.currentIcon = combo->itemIcon(combo->currentIndex());
        option.iconSize = combo->iconSize();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const int needW = fm.horizontalAdvance(option.currentText) +
                          (option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4);
        if (needW > field.width())
            fault(where, combo,
                  QStringLiteral("'%1' needs %2 px, has %3").arg(option.currentText).arg(needW).arg(field.width()));
        return;
    }

    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        QAbstractItemModel* model = view->model();
        if (!model) return;
        const QRect viewport = view->viewport()->rect();
        // Each cell copies these options and sets its own rectangle before asking the delegate.
        const QStyleOptionViewItem base = ViewAccess::Options(view);
        const bool whole = m_whole.contains(view->objectName());
        auto* tree = qobject_cast<QTreeView*>(view);
        int looked = 0;
        std::function<void(const QModelIndex&)> rows = [&](const QModelIndex& parent) {
            // looked limits the width checks to 400 cells over the whole recursion, and counts
            // only cells that reach the delegate.
            for (int r = 0; r < model->rowCount(parent) && looked < 400; ++r) {
                const QModelIndex first = model->index(r, 0, parent);
                // A hidden tree row is skipped together with its children.
                if (tree && tree->isRowHidden(r, parent)) continue;
                for (int c = 0; c < model->columnCount(parent); ++c) {
                    const QModelIndex index = model->index(r, c, parent);
                    const QRect rect = view->visualRect(index);
                    const QString text = index.data(Qt::DisplayRole).toString();
                    // In a view named in m_whole, a cell with text that overlaps the viewport
                    // vertically but reaches past its left or right edge is reported and gets no
                    // width check.
                    if (whole && rect.isValid() && rect.top() < viewport.bottom() && rect.bottom() > viewport.top() &&
                        !text.isEmpty() && (rect.right() > viewport.right() || rect.left() < viewport.left())) {
                        ++m_report.texts;
                        fault(where, view,
                              QStringLiteral("cell '%1' (%2 to %3 px) lies beyond the view's %4 px: it needs a "
                                             "sideways scroll")
                                  .arg(text)
                                  .arg(rect.left())
                                  .arg(rect.right() + 1)
                                  .arg(viewport.width()));
                        continue;
                    }
                    // Otherwise, cells off screen, starting at the right edge, or without text are
                    // skipped.
                    if (!rect.isValid() || !viewport.intersects(rect)) continue;
                    if (rect.left() >= viewport.right()) continue;
                    if (text.isEmpty()) continue;
                    ++looked;
                    ++m_report.texts;
                    QStyleOptionViewItem option = base;
                    option.rect = rect;
                    // The delegate's size hint for the cell, with the view's options at the cell's
                    // rectangle.
                    const int needW = view->itemDelegate(index)->sizeHint(option, index).width();
                    if (needW <= rect.width()) continue;
                    // In allowed views an over-wide cell is listed as elided instead, once per
                    // cell.
                    if (m_allowed.contains(view->objectName())) {
                        m_report.elided << view->objectName();
                        continue;
                    }
                    fault(where, view,
                          QStringLiteral("cell '%1' needs %2 px, has %3").arg(text).arg(needW).arg(rect.width()));
                }
                // Only expanded tree rows are entered. Other views check their top-level rows
                // only.
                if (tree && tree->isExpanded(first)) rows(first);
            }
        };
        rows(view->rootIndex());
        return;
    }

    if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            // Hidden tabs and tabs without text are skipped. The width has 1 px of slack.
            if (!tabs->isTabVisible(i) || tabs->tabText(i).isEmpty()) continue;
            ++m_report.texts;
            const int needW = TabAccess::TabSize(tabs, i).width();
            if (needW > tabs->tabRect(i).width() + 1)
                fault(where, tabs, QStringLiteral("tab '%1' needs %2 px, has %3")
                                       .arg(tabs->tabText(i))
                                       .arg(needW)
                                       .arg(tabs->tabRect(i).width()));
        }
        return;
    }

    if (auto* box = qobject_cast<QAbstractSpinBox*>(w)) {
        // The first line edit child found holds the shown text.
        auto* edit = box->findChild<QLineEdit*>();
        if (!edit || box->text().isEmpty()) return;
        ++m_report.texts;
        // A line edit keeps 2 pixels either side of its text and one for the
        // cursor.
        const int room = edit->contentsRect().width() - 2 * 2 - 1;
        const int needW = edit->fontMetrics().horizontalAdvance(box->text());
        if (needW > room) fault(where, box, QStringLiteral("'%1' needs %2 px, has %3").arg(box->text()).arg(needW).arg(room));
    }
}

}  // namespace text_fit
