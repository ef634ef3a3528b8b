/*
 * Draws and drives a month page of 42 days, starting on the Sunday on or before the selected
 * month's first day, with lunar text under each Gregorian day number. All geometry is recomputed
 * from the current widget size on every call, so painting, hit-testing (dayAt, arrowAt) and
 * dayRect agree without any cached layout. selected_ is the state the page follows. setDate, the
 * arrows, the keyboard and clicks all change it through select(), which repaints and queues
 * dateSet. Mouse press and release share pressedDay_ and pressedArrow_, and hovered_ feeds both
 * the hover shade and dayHovered.
 */
#include "platform/widgets/lunar_calendar.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <optional>

#include "calendar/day_cell_text.h"
#include "calendar/festivals.h"
#include "calendar/lunar_names.h"
#include "calendar/lunar_table.h"
#include "core/date_time.h"

namespace ledgerleaf {
namespace {

// The page and its inks.
const QColor kPaper(0xff, 0xfd, 0xf7);
const QColor kHeaderBand(0xf2, 0xea, 0xdc);
const QColor kRule(0xdd, 0xd3, 0xc2);
const QColor kInk(0x2b, 0x2b, 0x2b);
const QColor kWeekendInk(0xc0, 0x39, 0x2b);
const QColor kLunarInk(0x7a, 0x70, 0x64);
const QColor kMonthStartInk(0xb4, 0x5f, 0x06);
const QColor kSolarTermInk(0x1e, 0x7d, 0x3a);
// Deep crimson: apart from the weekend red of the day numbers, legible on paper and selection.
const QColor kFestivalInk(0xb3, 0x12, 0x3c);
const QColor kMutedInk(0xc2, 0xba, 0xad);
const QColor kArrowInk(0x6e, 0x60, 0x4e);
const QColor kSelectedFill(0xd9, 0xe7, 0xfb);
const QColor kSelectedEdge(0x4f, 0x86, 0xd6);
const QColor kHoverFill(0xf1, 0xeb, 0xe0);
const QColor kTodayEdge(0xe0, 0x66, 0x2f);
// The marks of days with an entry: a blue dot for a memo, a teal frame for a picture.
const QColor kMemoMark(0x2f, 0x6f, 0xc4);
const QColor kPictureMark(0x1b, 0x8a, 0x7a);

// Indexed from Sunday at 0, matching the Sunday-first columns and the dayOfWeek() % 7 index also
// used for kWeekdayNames.
constexpr std::array<const char*, 7> kWeekdayHeads = {"日", "一", "二", "三", "四", "五", "六"};
constexpr std::array<const char*, 7> kWeekdayNames = {"星期日", "星期一", "星期二", "星期三",
                                                      "星期四", "星期五", "星期六"};
// In the order of Arrow, so the index arrowAt returns picks the tooltip directly; kSteps in
// mouseReleaseEvent relies on the same order.
constexpr std::array<const char*, 4> kArrowTips = {"上一年", "上一月", "下一月", "下一年"};

constexpr int kRows = 6;
constexpr int kColumns = 7;

// Both overloads pass the byte length explicitly, so the conversion takes exactly the given bytes;
// a string_view need not be terminated at all.
QString text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}
QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Painting dereferences the result for each date it draws, so callers there pass only dates that
// inRange accepts.
std::optional<LunarDate> lunarOf(QDate date) {
    return LunarTable::find(date.year(), date.month(), date.day());
}

// An invalid QDate fails first, so an impossible day built by setDate, such as 2023-02-30, is
// refused here.
bool inRange(QDate date) {
    return date.isValid() && date >= LunarCalendar::firstDate() &&
           date <= LunarCalendar::lastDate();
}

bool isWeekend(QDate date) {
    return date.dayOfWeek() >= 6;  // Saturday 6, Sunday 7
}

// Takes the font by value so the widget's own font is left unchanged; the 8 px floor keeps text
// from vanishing in a small widget.
QFont sized(QFont font, int pixels, int weight = QFont::Normal) {
    font.setPixelSize(std::max(pixels, 8));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// The lunar year with its animal, for the header and the tooltips: 癸卯年 兔.
QString lunarYearText(int lunarYear) {
    return text(yearStemBranch(lunarYear)) + QStringLiteral("年 ") + text(zodiacAnimal(lunarYear));
}

}  // namespace

// Mouse tracking makes mouseMoveEvent arrive without a button held, which hover needs; StrongFocus
// lets both Tab and a click give the arrow keys to the calendar.
LunarCalendar::LunarCalendar(QWidget* parent) : QWidget(parent), selected_(firstDate()) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(sizeHint());
}

QDate LunarCalendar::firstDate() {
    return QDate(LunarTable::kFirstYear, LunarTable::kFirstMonth, LunarTable::kFirstDay);
}

QDate LunarCalendar::lastDate() {
    return QDate(LunarTable::kLastYear, LunarTable::kLastMonth, LunarTable::kLastDay);
}

// A day outside the month is not checked here: QDate yields an invalid date for it, inRange then
// refuses it, and so nothing changes and no dateSet is queued.
bool LunarCalendar::setDate(int year, int month, int day) {
    if (month < 1 || month > 12 || year > LunarTable::kLastYear)
        return false;
    const QDate date(year, month, day);
    if (!inRange(date))
        return false;  // an impossible day, or a date before the first day
    select(date);
    return true;
}

double LunarCalendar::selectedDateTime() const {
    const DateTimeParts parts{selected_.year(), selected_.month(), selected_.day(), 23, 59, 59};
    return fromParts(parts).value();  // every date of the range has a value
}

// Only repaints; no signal is queued, since the selection is unchanged.
void LunarCalendar::setToday(QDate today) {
    today_ = today;
    update();
}

// Callers range-check the date first. Because the page follows selected_, selecting a day of
// another month also turns the page.
void LunarCalendar::select(QDate date) {
    selected_ = date;
    update();
    queue(&LunarCalendar::dateSet);
}

// A queued invoke of the lambda defers the emit to a later pass of the event loop. Calls queued in
// order are delivered in order, which puts dayClicked after the dateSet queued by the same click.
void LunarCalendar::queue(void (LunarCalendar::*signal)()) {
    QMetaObject::invokeMethod(
        this, [this, signal] { emit(this->*signal)(); }, Qt::QueuedConnection);
}

// Works from the first of the target month, and the day-of-month clamp comes afterwards: from
// 2023-01-31 with +1, the first is 2023-02-01 and the day becomes min(31, 28), giving 2023-02-28.
// A month partly in the range is allowed and the target is clamped into it, so stepping back one
// month from 1901-03-10 lands on 1901-02-19.
bool LunarCalendar::moveMonths(int months) {
    const QDate first = QDate(selected_.year(), selected_.month(), 1).addMonths(months);
    if (!first.isValid() || first > lastDate())
        return false;
    const QDate last = first.addDays(first.daysInMonth() - 1);
    if (last < firstDate())
        return false;
    const QDate target(first.year(), first.month(), std::min(selected_.day(), first.daysInMonth()));
    select(std::clamp(target, firstDate(), lastDate()));
    return true;
}

// Uses the same steps as kSteps and the same two range checks as moveMonths, without selecting
// anything, so a muted arrow is one whose click moveMonths would refuse.
bool LunarCalendar::arrowEnabled(Arrow arrow) const {
    const QDate first = QDate(selected_.year(), selected_.month(), 1);
    const int months = arrow == Arrow::PreviousYear    ? -12
                       : arrow == Arrow::PreviousMonth ? -1
                       : arrow == Arrow::NextMonth     ? 1
                                                       : 12;
    const QDate target = first.addMonths(months);
    return target <= lastDate() && target.addDays(target.daysInMonth() - 1) >= firstDate();
}

// ---- geometry ----

QRect LunarCalendar::headerRect() const {
    // Heights scale with the widget from its 262-pixel hint, so at height 262 the header is 28 px
    // and the weekday row 20 px; the floors are 20 and 14 px.
    return QRect(0, 0, width(), std::max(20, height() * 28 / 262));
}

QRect LunarCalendar::weekdayRect() const {
    const QRect header = headerRect();
    return QRect(0, header.bottom() + 1, width(), std::max(14, height() * 20 / 262));
}

// Edges come from integer division of the whole extent, so neighbouring cells share borders and
// the 42 cells tile the grid without gaps. At width 365, column 0 spans 0 to 52 and column 6 spans
// 312 to 365. The footer strip is taken off the bottom first.
QRect LunarCalendar::cellRect(int row, int column) const {
    const int top = weekdayRect().bottom() + 1;
    const int rows = height() - footer_ - top;
    const int y0 = top + row * rows / kRows;
    const int y1 = top + (row + 1) * rows / kRows;
    const int x0 = column * width() / kColumns;
    const int x1 = (column + 1) * width() / kColumns;
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// dayOfWeek gives Monday 1 to Sunday 7, so % 7 counts the days since Sunday: a month starting on a
// Wednesday goes back 3 days, and one starting on a Sunday goes back none.
QDate LunarCalendar::pageStart() const {
    const QDate first(selected_.year(), selected_.month(), 1);
    return first.addDays(-(first.dayOfWeek() % 7));  // back to Sunday
}

QRect LunarCalendar::dayRect(QDate date) const {
    if (!inRange(date))
        return {};
    // The index counts days from the page's first cell; 0 to 41 map to row index / 7 and column
    // index % 7, and anything else is off the page.
    const qint64 index = pageStart().daysTo(date);
    if (index < 0 || index >= kRows * kColumns)
        return {};
    return cellRect(int(index / kColumns), int(index % kColumns));
}

QRect LunarCalendar::arrowRect(Arrow arrow) const {
    const QRect header = headerRect();
    // Arrow boxes are as wide as the header is tall, and at least 20 px. At 365 by 28 the back
    // arrows occupy x 4 to 59 and the forward ones 305 to 360, two boxes side by side at each end.
    const int w = std::max(20, header.height());
    switch (arrow) {
        case Arrow::PreviousYear:
            return QRect(4, 0, w, header.height());
        case Arrow::PreviousMonth:
            return QRect(4 + w, 0, w, header.height());
        case Arrow::NextMonth:
            return QRect(width() - 4 - 2 * w, 0, w, header.height());
        case Arrow::NextYear:
            return QRect(width() - 4 - w, 0, w, header.height());
    }
    return {};
}

// Rejects points in the header, the weekday row or the footer before scanning the cells; a cell
// whose day lies outside the range still yields an invalid date.
QDate LunarCalendar::dayAt(QPoint point) const {
    const int top = weekdayRect().bottom() + 1;
    if (point.y() < top || point.y() >= height() - footer_ || point.x() < 0 ||
        point.x() >= width()) {
        return {};
    }
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            if (cellRect(row, column).contains(point)) {
                const QDate date = pageStart().addDays(row * kColumns + column);
                return inRange(date) ? date : QDate();
            }
        }
    }
    return {};
}

// Returns the index in Arrow order, which mouseReleaseEvent uses with kSteps and event() uses with
// kArrowTips.
int LunarCalendar::arrowAt(QPoint point) const {
    for (int i = 0; i < 4; ++i) {
        if (arrowRect(Arrow(i)).contains(point))
            return i;
    }
    return -1;
}

// ---- input ----

void LunarCalendar::mousePressEvent(QMouseEvent* event) {
    // Both the arrow and the day under the press are recorded, and at most one is set, since the
    // header lies above the grid.
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    pressedArrow_ = arrowAt(point);
    pressedDay_ = dayAt(point);
}

void LunarCalendar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    // The pressed state is read and then cleared before acting, so a later release cannot reuse
    // this press.
    const int arrow = pressedArrow_;
    const bool fromDay = pressedDay_.isValid();
    pressedArrow_ = -1;
    pressedDay_ = QDate();
    // An arrow acts only if the release lands on the same arrow as the press, so dragging off
    // cancels it. kSteps follows the Arrow order: -12, -1, 1 and 12 months.
    if (arrow >= 0 && arrowAt(point) == arrow) {
        static constexpr int kSteps[] = {-12, -1, 1, 12};
        moveMonths(kSteps[arrow]);
        return;
    }
    const QDate day = dayAt(point);
    // A day click needs only that the press began on a day. The day under the release is the one
    // selected, and dayClicked is then queued behind select's dateSet.
    if (fromDay && day.isValid()) {
        select(day);
        queue(&LunarCalendar::dayClicked);
    }
}

void LunarCalendar::mouseMoveEvent(QMouseEvent* event) {
    const QDate day = dayAt(event->position().toPoint());
    // hovered_ also becomes invalid over the header or a blank cell, which removes the hover shade
    // without emitting dayHovered.
    if (day == hovered_)
        return;
    hovered_ = day;
    update();
    if (day.isValid())
        emit dayHovered();
}

// Clears the hover shade when the pointer leaves, since no further move event arrives to do it.
void LunarCalendar::leaveEvent(QEvent*) {
    hovered_ = QDate();
    update();
}

void LunarCalendar::wheelEvent(QWheelEvent* event) {
    // Accepted even when no notch is counted, so the wheel event does not go on to a parent.
    event->accept();
    const int notches = event->angleDelta().y() / 120;  // C++ division truncates toward zero
    // A delta of 60 gives 0 and emits nothing, while -240 gives -2; a partial delta is not carried
    // over to the next event.
    if (notches != 0)
        emit wheelNotches(notches);
}

void LunarCalendar::keyPressEvent(QKeyEvent* event) {
    QDate target;
    switch (event->key()) {
        case Qt::Key_Left:
            target = selected_.addDays(-1);
            break;
        case Qt::Key_Right:
            target = selected_.addDays(1);
            break;
        case Qt::Key_Up:
            target = selected_.addDays(-7);
            break;
        case Qt::Key_Down:
            target = selected_.addDays(7);
            break;
        case Qt::Key_PageUp:
            moveMonths(-1);
            return;
        case Qt::Key_PageDown:
            moveMonths(1);
            return;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    // Arrow keys move by a day or a week and may cross into a neighbouring month, which turns the
    // page; a step past either end of the range is ignored.
    if (inRange(target))
        select(target);
}

bool LunarCalendar::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    QString tip;
    // The arrows are tested first; otherwise the day under the point supplies the tooltip.
    if (const int arrow = arrowAt(help->pos()); arrow >= 0) {
        tip = QString::fromUtf8(kArrowTips[arrow]);
    } else if (const QDate day = dayAt(help->pos()); day.isValid()) {
        tip = dayToolTip(day);
    }
    // With no text, any shown tooltip is hidden and the event is ignored; true is returned either
    // way, so QWidget::event never handles the tooltip.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), tip, this);
    }
    return true;
}

QString LunarCalendar::dayToolTip(QDate day) const {
    // Gives an empty string both for a day outside the range and for a day the table has no entry
    // for.
    const std::optional<LunarDate> found = inRange(day) ? lunarOf(day) : std::nullopt;
    if (!found)
        return {};
    const LunarDate& lunar = *found;
    // The three .arg(int) calls fill %1 to %3 with the Gregorian numbers, and then the
    // multi-argument arg fills %4 to %7 with the weekday name, the lunar year with its animal, the
    // lunar month name and the lunar day name.
    QString tip =
        QStringLiteral("%1年%2月%3日 %4\n农历%5 %6%7")
            .arg(day.year())
            .arg(day.month())
            .arg(day.day())
            .arg(QString::fromUtf8(kWeekdayNames[day.dayOfWeek() % 7]), lunarYearText(lunar.year),
                 text(lunarMonthName(lunar.month, lunar.leap)), text(lunarDayName(lunar.day)));
    // Festivals and then the solar term are appended to the lunar line, while the preview, when
    // the source gives one, goes on a line of its own.
    const std::string festivals = joinedFestivals(festivalsOn(day.year(), day.month(), day.day()));
    if (!festivals.empty())
        tip += QLatin1Char(' ') + text(festivals);
    if (lunar.solarTerm >= 0)
        tip += QLatin1Char(' ') + text(solarTermName(lunar.solarTerm));
    if (previews_) {
        const QString preview = previews_(day);
        if (!preview.isEmpty())
            tip += QLatin1Char('\n') + preview;
    }
    return tip;
}

void LunarCalendar::contextMenuEvent(QContextMenuEvent* event) {
    QDate day = dayAt(event->pos());
    // From the keyboard's menu key: the selected day, wherever the mouse is.
    if (event->reason() == QContextMenuEvent::Keyboard)
        day = selected_;
    if (!day.isValid()) {
        event->ignore();
        return;
    }
    event->accept();
    // With the keyboard, the menu is placed at the centre of the selected day's cell, or of the
    // widget when dayRect is empty; with the mouse, it goes at the click's global position.
    const QRect cell = dayRect(day);
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard
                          ? mapToGlobal(cell.isEmpty() ? rect().center() : cell.center())
                          : event->globalPos();
    emit dayMenuRequested(day, at);
}

// ---- painting ----

void LunarCalendar::paintEvent(QPaintEvent*) {
    // Order matters: paper, header, weekday row, then the cells, then the border over the cells'
    // outer edges, and the focus frame last.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), kPaper);
    paintHeader(painter);
    paintWeekdays(painter);
    const QDate start = pageStart();
    // Cells of days outside the range are skipped and stay plain paper.
    for (int i = 0; i < kRows * kColumns; ++i) {
        const QDate date = start.addDays(i);
        if (inRange(date))
            paintDay(painter, date, cellRect(i / kColumns, i % kColumns));
    }
    painter.setPen(kRule);
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1 px antialiased border on whole pixels instead of blurring it
    // over two.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    paintFocus(painter);
}

void LunarCalendar::paintFocus(QPainter& painter) const {
    // With the keyboard focus, the selected day carries the style's focus mark: the arrow
    // keys move it.
    if (!hasFocus())
        return;
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // The frame is inset 2 px inside the selected cell. Antialiasing is turned off so the style's
    // frame lands on whole pixels, and this does not affect other drawing because the focus frame
    // is painted last.
    option.rect = dayRect(selected_).adjusted(2, 2, -2, -2);
    option.backgroundColor = kPaper;
    painter.setRenderHint(QPainter::Antialiasing, false);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void LunarCalendar::paintHeader(QPainter& painter) const {
    const QRect header = headerRect();
    painter.fillRect(header, kHeaderBand);

    // Arrows as drawn chevrons: one for a month, two for a year.
    for (int i = 0; i < 4; ++i) {
        const Arrow arrow = Arrow(i);
        const QRectF box = arrowRect(arrow);
        const bool back = arrow == Arrow::PreviousYear || arrow == Arrow::PreviousMonth;
        const int count = arrow == Arrow::PreviousYear || arrow == Arrow::NextYear ? 2 : 1;
        // Each chevron is 2h tall and h wide, with h at 16% of the box height, and the chevrons of
        // a year arrow are spaced 1.1h apart about the centre. With a 28 px header, h is about 4.5
        // and the two chevrons sit about 2.5 px either side of the centre.
        const qreal h = box.height() * 0.16;
        const qreal step = h * 1.1;
        QPainterPath path;
        for (int c = 0; c < count; ++c) {
            const qreal offset = (c - (count - 1) / 2.0) * step;
            const qreal tipX = box.center().x() + (back ? -h / 2 : h / 2) + offset;
            const qreal tailX = box.center().x() + (back ? h / 2 : -h / 2) + offset;
            path.moveTo(tailX, box.center().y() - h);
            path.lineTo(tipX, box.center().y());
            path.lineTo(tailX, box.center().y() + h);
        }
        // A muted arrow is still drawn and still hit-tested; only moveMonths refuses its step.
        QPen pen(arrowEnabled(arrow) ? kArrowInk : kMutedInk, 1.7);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }

    // 2023年3月  癸卯年 兔, centred between the arrows.
    const QString month = QStringLiteral("%1年%2月").arg(selected_.year()).arg(selected_.month());
    // select is only reached with dates inside the range, so the lookup for the selected date is
    // taken as present.
    const QString year = lunarYearText(lunarOf(selected_)->year);
    const QFont monthFont = sized(font(), header.height() * 15 / 28, QFont::Bold);
    const QFont yearFont = sized(font(), header.height() * 13 / 28);
    const int gap = header.height() / 2;
    const int monthWidth = QFontMetrics(monthFont).horizontalAdvance(month);
    const int yearWidth = QFontMetrics(yearFont).horizontalAdvance(year);
    // The month and the lunar year are centred together as one group, each text centred in a box
    // of its own measured width. At a header height of 28 px the fonts are 15 and 13 px and the
    // gap is 14 px.
    int x = header.center().x() - (monthWidth + gap + yearWidth) / 2;
    painter.setFont(monthFont);
    painter.setPen(kInk);
    painter.drawText(QRect(x, header.top(), monthWidth, header.height()), Qt::AlignCenter, month);
    x += monthWidth + gap;
    painter.setFont(yearFont);
    painter.setPen(kMonthStartInk);
    painter.drawText(QRect(x, header.top(), yearWidth, header.height()), Qt::AlignCenter, year);
}

void LunarCalendar::paintWeekdays(QPainter& painter) const {
    const QRect row = weekdayRect();
    painter.setFont(sized(font(), row.height() * 12 / 20));
    for (int column = 0; column < kColumns; ++column) {
        // Each weekday head takes its column's left edge and width from the cells, so it lines up
        // with the grid below, whose column widths vary by a pixel.
        const QRect cell(cellRect(0, column).left(), row.top(), cellRect(0, column).width(),
                         row.height());
        // Columns 0 and 6 are Sunday and Saturday on the Sunday-first page.
        const bool weekend = column == 0 || column == 6;
        painter.setPen(weekend ? kWeekendInk : kLunarInk);
        painter.drawText(cell, Qt::AlignCenter, QString::fromUtf8(kWeekdayHeads[column]));
    }
    painter.setPen(kRule);
    painter.drawLine(QPointF(4, row.bottom() + 0.5), QPointF(width() - 4, row.bottom() + 0.5));
}

void LunarCalendar::paintDay(QPainter& painter, QDate date, QRect cell) const {
    const LunarDate lunar = *lunarOf(date);
    // Days of the leading and trailing weeks belong to the neighbouring months and are muted.
    const bool muted = date.month() != selected_.month();
    const QRectF box = QRectF(cell).adjusted(1.5, 1.5, -1.5, -1.5);
    const qreal radius = 4;

    // The hover shade is drawn only on a day that is not selected. Today's ring comes after, over
    // either, and is inset half a pixel so its 2 px pen stays inside the box.
    if (date == selected_) {
        painter.setPen(QPen(kSelectedEdge, 1));
        painter.setBrush(kSelectedFill);
        painter.drawRoundedRect(box, radius, radius);
    } else if (date == hovered_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kHoverFill);
        painter.drawRoundedRect(box, radius, radius);
    }
    if (date == today_) {
        painter.setPen(QPen(kTodayEdge, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }

    // Gregorian day above, lunar text below.
    const int numberHeight = cell.height() * 19 / 36;
    // The number takes 19/36 of the cell height and the lunar text the rest: a 36 px cell gives a
    // 19 px band with a 15 px number and a 17 px band with 12 px lunar text.
    const QRect numberBox(cell.left(), cell.top(), cell.width(), numberHeight);
    const QRect lunarBox(cell.left(), cell.top() + numberHeight, cell.width(),
                         cell.height() - numberHeight);

    painter.setFont(sized(font(), cell.height() * 15 / 36, QFont::DemiBold));
    painter.setPen(muted ? kMutedInk : isWeekend(date) ? kWeekendInk : kInk);
    painter.drawText(numberBox, Qt::AlignHCenter | Qt::AlignBottom, QString::number(date.day()));

    const std::vector<std::string_view> festivals =
        festivalsOn(date.year(), date.month(), date.day());
    // Ink is chosen in the same order as the cell's text: festival, then solar term, then the
    // lunar month's first day. A muted day overrides all of these.
    QColor ink = kLunarInk;
    if (!festivals.empty()) {
        ink = kFestivalInk;
    } else if (lunar.solarTerm >= 0) {
        ink = kSolarTermInk;
    } else if (lunar.day == 1) {
        ink = kMonthStartInk;
    }
    if (muted)
        ink = kMutedInk;
    const QString below = text(dayCellText(lunar, festivals));
    QFont lunarFont = sized(font(), cell.height() * 12 / 36,
                            festivals.empty() || muted ? QFont::Normal : QFont::DemiBold);
    // A long name (闰十一月) shrinks rather than spill into the next cell.
    while (lunarFont.pixelSize() > 8 &&
           QFontMetrics(lunarFont).horizontalAdvance(below) > cell.width() - 4) {
        // Shrinks one pixel at a time down to 8 px; at 8 px the text is drawn even if it is still
        // wider than the cell less 4 px.
        lunarFont.setPixelSize(lunarFont.pixelSize() - 1);
    }
    painter.setFont(lunarFont);
    painter.setPen(ink);
    painter.drawText(lunarBox, Qt::AlignHCenter | Qt::AlignTop, below);

    // dayEntry calls the entry source once for each painted cell, up to 42 times a paint; marks
    // are drawn only when either flag is set.
    if (const DayEntry entry = dayEntry(date); entry.memo || entry.picture)
        paintMarks(painter, entry, box, muted);
}

void LunarCalendar::paintMarks(QPainter& painter, DayEntry entry, QRectF box, bool muted) const {
    // Small enough to stay clear of the day number, in the cell's top corners.
    const qreal size = std::clamp(box.height() / 6.5, 3.0, 6.0);
    // The mark size is the box height divided by 6.5, kept between 3 and 6 px, so a 33 px box
    // gives about 5.1 px. The memo dot sits in the top-right corner and the picture frame, 1.35
    // times as wide as it is tall, in the top-left, both 2.5 px in from the edges.
    const qreal inset = 2.5;
    if (entry.memo) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(muted ? kMutedInk : kMemoMark);
        painter.drawEllipse(QRectF(box.right() - inset - size, box.top() + inset, size, size));
    }
    if (entry.picture) {
        // A tiny picture frame with a peak inside.
        const QRectF frame(box.left() + inset, box.top() + inset, size * 1.35, size);
        QPen pen(muted ? kMutedInk : kPictureMark, 1);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame);
        painter.setPen(Qt::NoPen);
        painter.setBrush(muted ? kMutedInk : kPictureMark);
        const QPointF peak[] = {{frame.left(), frame.bottom()},
                                {frame.center().x(), frame.top() + frame.height() * 0.35},
                                {frame.right(), frame.bottom()}};
        // The peak is a filled triangle from the frame's bottom corners up to a point 35% of the
        // frame's height below its top.
        painter.drawPolygon(peak, 3);
    }
}

}  // namespace ledgerleaf
