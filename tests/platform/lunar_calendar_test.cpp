/*
 * Drives a LunarCalendar widget through real Qt events and checks both its selection and the order
 * and timing of its signals. The fixture shows a calendar at a fixed size and connects its four
 * signals to lambdas that append lines to a string log. Each test calls start() to select a date,
 * flush that date's dateSet and clear the log. It then acts and compares the log with an expected
 * sequence after processEvents. The cases treat 1901-02-19 to 2048-12-31 as the calendar's range,
 * expect dateSet and dayClicked only once the event loop runs, and expect dayHovered at once.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/widgets/lunar_calendar.h"

namespace ledgerleaf {
namespace {

using Arrow = LunarCalendar::Arrow;

// ISO form gives log lines such as "dateSet 2023-03-08", so expected logs can be written as plain
// strings.
std::string show(QDate date) {
    return date.toString(Qt::ISODate).toStdString();
}

// A shown calendar at the size the desk gives it, with a log of its events in the order they
// reach a receiver.
class LunarCalendarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fixed size keeps the geometry from dayRect and arrowRect the same in every test; the
        // widget is shown so it can take mouse and key events and be grabbed.
        calendar.resize(365, 262);
        calendar.show();
        // Each lambda reads selectedDate when the signal is delivered, not when it was emitted, so
        // a log line records the selection as it stands at delivery.
        QObject::connect(&calendar, &LunarCalendar::dateSet,
                         [this] { log.push_back("dateSet " + show(calendar.selectedDate())); });
        QObject::connect(&calendar, &LunarCalendar::dayClicked,
                         [this] { log.push_back("dayClicked " + show(calendar.selectedDate())); });
        QObject::connect(&calendar, &LunarCalendar::dayHovered, [this] { log.push_back("hover"); });
        QObject::connect(&calendar, &LunarCalendar::wheelNotches, [this](int notches) {
            log.push_back("wheel " + std::to_string(notches));
        });
    }

    // Selects a date and lets its dateSet pass, then starts a fresh log.
    void start(QDate date) {
        // A failed ASSERT in a helper returns only from start(), not from the test, so the case
        // goes on with whatever selection the calendar still has.
        ASSERT_TRUE(calendar.setDate(date.year(), date.month(), date.day())) << show(date);
        // Delivers the queued dateSet of this selection now, so it does not show up in the log of
        // the action under test.
        QApplication::processEvents();
        log.clear();
    }

    // A mouse move without buttons, delivered to the widget like one from the window system.
    void moveMouse(QPoint pos) {
        // No button is held and none changed, so the widget sees a plain hover move; sendEvent
        // delivers it at once, which lets the hover test check the log right after the call.
        QMouseEvent move(QEvent::MouseMove, pos, calendar.mapToGlobal(pos), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&calendar, &move);
    }

    void turnWheel(int delta) {
        const QPointF pos = calendar.rect().center();
        // Only the vertical angle delta is set and the pixel delta is empty; at 120 units per
        // notch, a delta of 240 is two notches.
        QWheelEvent wheel(pos, calendar.mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&calendar, &wheel);
    }

    // The centre of the cell left of a day's cell (the day before, unless it starts a row).
    QPoint leftOf(QDate date) const {
        // Stepping back one cell width assumes cells of equal width; for a day in the first column
        // the point lands left of the grid.
        const QRect cell = calendar.dayRect(date);
        return cell.center() - QPoint(cell.width(), 0);
    }

    LunarCalendar calendar;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(LunarCalendarTest, SetDateAcceptsOnlyRealDatesInsideTheRange) {
    struct Case {
        int year, month, day;
        bool accepted;
    };
    // Covers months 0 and 13, days 0 and 32, April 31, February 29 in a leap year and a common
    // year, the day before and the first day of the range, its last day and the day after, and
    // years 1900, 0 and negative.
    const Case cases[] = {
        {2023, 0, 10, false}, {2023, 13, 10, false}, {2023, 5, 0, false},  {2023, 5, 32, false},
        {2023, 4, 31, false}, {2024, 2, 29, true},   {2023, 2, 29, false}, {1901, 2, 18, false},
        {1901, 2, 19, true},  {2048, 12, 31, true},  {2049, 1, 1, false},  {1900, 6, 15, false},
        {0, 1, 1, false},     {-2023, 3, 1, false},  {2023, 3, 22, true},
    };
    const QDate before(2011, 4, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        start(before);
        EXPECT_EQ(calendar.setDate(c.year, c.month, c.day), c.accepted);
        // setDate has returned but nothing is logged yet; this holds only if dateSet is queued
        // rather than emitted directly.
        EXPECT_TRUE(log.empty()) << "the event must wait for the caller to return";
        QApplication::processEvents();
        if (c.accepted) {
            const QDate date(c.year, c.month, c.day);
            EXPECT_EQ(calendar.selectedDate(), date);
            EXPECT_FALSE(calendar.dayRect(date).isEmpty()) << "the selected day is on the page";
            EXPECT_EQ(log, Log{"dateSet " + show(date)});
        } else {
            EXPECT_EQ(calendar.selectedDate(), before);
            EXPECT_TRUE(log.empty());
        }
    }
}

TEST_F(LunarCalendarTest, SelectedDateTimeIsTheSelectedDayAt235959) {
    start(QDate(2011, 4, 10));
    // 2011-04-10 is day 40643 after 1899-12-30.
    EXPECT_NEAR(calendar.selectedDateTime(), 40643 + 86399.0 / 86400.0, 1e-9);
    start(QDate(1901, 2, 19));
    // 1899-12-30 to 1901-01-01 is 2 + 365 = 367 days, plus 31 for January and 18 more gives 416
    // for 1901-02-19; the fraction 86399/86400 is 23:59:59.
    EXPECT_NEAR(calendar.selectedDateTime(), 416 + 86399.0 / 86400.0, 1e-9);
}

TEST_F(LunarCalendarTest, ClickQueuesDateSetThenDayClicked) {
    struct Case {
        const char* what;
        QDate start;
        std::function<QPoint(const LunarCalendar&)> where;
        Qt::MouseButton button;
        QDate selected;
        Log events;
    };
    // A click on the already selected day still raises both signals, and a day of the next month
    // shown on the page is selectable; the right button, a cell outside the range and the weekday
    // heads must raise nothing.
    const Case cases[] = {
        {"a day of the month", QDate(2023, 3, 22),
         [](const LunarCalendar& c) { return c.dayRect(QDate(2023, 3, 8)).center(); },
         Qt::LeftButton, QDate(2023, 3, 8), Log{"dateSet 2023-03-08", "dayClicked 2023-03-08"}},
        {"the selected day again", QDate(2023, 3, 22),
         [](const LunarCalendar& c) { return c.dayRect(QDate(2023, 3, 22)).center(); },
         Qt::LeftButton, QDate(2023, 3, 22), Log{"dateSet 2023-03-22", "dayClicked 2023-03-22"}},
        {"a day of the next month", QDate(2023, 3, 22),
         [](const LunarCalendar& c) { return c.dayRect(QDate(2023, 4, 1)).center(); },
         Qt::LeftButton, QDate(2023, 4, 1), Log{"dateSet 2023-04-01", "dayClicked 2023-04-01"}},
        {"the right button", QDate(2023, 3, 22),
         [](const LunarCalendar& c) { return c.dayRect(QDate(2023, 3, 8)).center(); },
         Qt::RightButton, QDate(2023, 3, 22), Log{}},
        {"the day before the first day", QDate(1901, 2, 25),
         [](const LunarCalendar& c) {
             // The cell left of the range's first day would hold 1901-02-18, so clicking it must
             // change nothing.
             const QRect first = c.dayRect(QDate(1901, 2, 19));
             return first.center() - QPoint(first.width(), 0);
         },
         Qt::LeftButton, QDate(1901, 2, 25), Log{}},
        {"the weekday heads", QDate(2023, 3, 22),
         [](const LunarCalendar& c) {
             // The first of the month lies in the top row, so eight pixels above its cell falls in
             // the weekday head row.
             return c.dayRect(QDate(2023, 3, 1)).topLeft() + QPoint(5, -8);
         },
         Qt::LeftButton, QDate(2023, 3, 22), Log{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.start);
        QTest::mouseClick(&calendar, c.button, Qt::NoModifier, c.where(calendar));
        EXPECT_TRUE(log.empty()) << "nothing may be raised while the click is handled";
        QApplication::processEvents();
        EXPECT_EQ(log, c.events);
        EXPECT_EQ(calendar.selectedDate(), c.selected);
        // Whatever the click did, the selected day must still be drawn on the current page.
        EXPECT_FALSE(calendar.dayRect(c.selected).isEmpty());
    }
}

TEST_F(LunarCalendarTest, HoverIsRaisedAtOnceOnEachNewDay) {
    start(QDate(2023, 3, 22));
    const QRect eighth = calendar.dayRect(QDate(2023, 3, 8));
    const QRect ninth = calendar.dayRect(QDate(2023, 3, 9));

    moveMouse(eighth.center());
    EXPECT_EQ(log, Log{"hover"}) << "raised at once, without waiting for the event loop";
    moveMouse(eighth.topLeft() + QPoint(3, 3));
    EXPECT_EQ(log.size(), 1u) << "moving within the same day is not another day";
    moveMouse(ninth.center());
    EXPECT_EQ(log.size(), 2u);
    // The arrow lies in the header, away from every day cell.
    moveMouse(calendar.arrowRect(Arrow::NextMonth).center());
    EXPECT_EQ(log.size(), 2u) << "the header is no day";
    moveMouse(ninth.center());
    EXPECT_EQ(log.size(), 3u) << "coming back onto a day counts again";

    start(QDate(1901, 2, 25));
    moveMouse(leftOf(QDate(1901, 2, 19)));
    EXPECT_TRUE(log.empty()) << "1901-02-18 is not a day of the calendar";
    moveMouse(calendar.dayRect(QDate(1901, 2, 19)).center());
    EXPECT_EQ(log, Log{"hover"});
    // Running the event loop after a hover must deliver no queued dateSet.
    QApplication::processEvents();
    EXPECT_EQ(log, Log{"hover"}) << "hovering selects nothing";
}

TEST_F(LunarCalendarTest, WheelReportsWholeNotchesAndDoesNothingElse) {
    struct Case {
        int delta;
        Log events;
    };
    const Case cases[] = {
        {240, Log{"wheel 2"}},
        {-120, Log{"wheel -1"}},
        {-300, Log{"wheel -2"}},  // truncated toward zero
        {60, Log{}},              // less than a notch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        start(QDate(2023, 3, 22));
        turnWheel(c.delta);
        QApplication::processEvents();
        EXPECT_EQ(log, c.events);
        // Turning the wheel only reports notches; it neither selects a date nor turns the page
        // here.
        EXPECT_EQ(calendar.selectedDate(), QDate(2023, 3, 22));
    }
}

TEST_F(LunarCalendarTest, OwnNavigationKeepsTheSelectionOnThePage) {
    struct Case {
        QDate start;
        std::function<void(LunarCalendar&)> act;
        QDate selected;  // equal to start: refused, no event
    };
    // Builds an action that left-clicks the centre of the given arrow.
    const auto click = [](Arrow arrow) {
        return [arrow](LunarCalendar& c) {
            QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, c.arrowRect(arrow).center());
        };
    };
    const auto key = [](Qt::Key k) { return [k](LunarCalendar& c) { QTest::keyClick(&c, k); }; };
    // Month and year steps clamp the day to the target month's length: 03-31 gives 04-30 or 02-28,
    // and 2024-02-29 next year gives 2025-02-28. Keys move by a day (Right/Left), a week (Up:
    // 03-03 to 02-24) or a month (PageDown).
    const Case cases[] = {
        {QDate(2023, 3, 31), click(Arrow::NextMonth), QDate(2023, 4, 30)},
        {QDate(2023, 3, 31), click(Arrow::PreviousMonth), QDate(2023, 2, 28)},
        {QDate(2024, 2, 29), click(Arrow::NextYear), QDate(2025, 2, 28)},
        {QDate(2023, 1, 15), click(Arrow::PreviousYear), QDate(2022, 1, 15)},
        {QDate(2023, 12, 15), click(Arrow::NextMonth), QDate(2024, 1, 15)},
        // The range limits: clamp into it, or refuse a month with no day in it.
        {QDate(1901, 3, 10), click(Arrow::PreviousMonth), QDate(1901, 2, 19)},
        {QDate(1902, 2, 10), click(Arrow::PreviousYear), QDate(1901, 2, 19)},
        {QDate(1901, 2, 25), click(Arrow::PreviousMonth), QDate(1901, 2, 25)},
        {QDate(1901, 12, 25), click(Arrow::PreviousYear), QDate(1901, 12, 25)},
        {QDate(2048, 12, 5), click(Arrow::NextMonth), QDate(2048, 12, 5)},
        {QDate(2048, 3, 10), click(Arrow::NextYear), QDate(2048, 3, 10)},
        // The keyboard moves the selection the same way.
        {QDate(2023, 3, 31), key(Qt::Key_Right), QDate(2023, 4, 1)},
        {QDate(2023, 3, 3), key(Qt::Key_Up), QDate(2023, 2, 24)},
        {QDate(2023, 1, 31), key(Qt::Key_PageDown), QDate(2023, 2, 28)},
        {QDate(1901, 2, 19), key(Qt::Key_Left), QDate(1901, 2, 19)},
        {QDate(2048, 12, 31), key(Qt::Key_Right), QDate(2048, 12, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << show(c.start) << " -> " << show(c.selected));
        start(c.start);
        c.act(calendar);
        QApplication::processEvents();
        EXPECT_EQ(calendar.selectedDate(), c.selected);
        EXPECT_FALSE(calendar.dayRect(c.selected).isEmpty()) << "the selection is on the page";
        // A refused move must raise nothing, and an accepted one exactly one dateSet and no
        // dayClicked.
        if (c.selected == c.start) {
            EXPECT_TRUE(log.empty());
        } else {
            EXPECT_EQ(log, Log{"dateSet " + show(c.selected)});
        }
    }
}

// Every month of the range is drawn, the partly covered first and last pages among them.
TEST_F(LunarCalendarTest, DrawsEveryMonthOfTheRange) {
    // A fixed today keeps the drawing independent of the clock.
    calendar.setToday(QDate(2023, 3, 8));
    // Starts at the range's first day, since 1901-02-01 would be refused; each pass then resets to
    // day 1, so addMonths steps through month starts up to 2048-12-01.
    for (QDate month(1901, 2, 19); month <= QDate(2048, 12, 1); month = month.addMonths(1)) {
        ASSERT_TRUE(calendar.setDate(month.year(), month.month(), month.day()));
        // grab() paints the whole widget into a pixmap, so each page is fully drawn.
        ASSERT_FALSE(calendar.grab().isNull()) << show(month);
        month.setDate(month.year(), month.month(), 1);
    }
}

}  // namespace
}  // namespace ledgerleaf
