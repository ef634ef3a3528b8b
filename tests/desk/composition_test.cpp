// Pinyin composed through an input method around everything that changes the day shown or
// reads the record again: a composition still open becomes text on the day it was typed on,
// one the user cancelled is never stored, and no day gets another day's words.
#include <gmock/gmock.h>

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QTreeWidget>
#include <QWheelEvent>
#include <functional>
#include <map>

#include "desk/same_day_actions.h"
#include "desk/same_day_window.h"
#include "desk_test_base.h"

namespace ledgerleaf {
namespace {

using test::settle;

// What the input method does, as the editor receives it.
void composeInEditor(QWidget* editor, const QString& preedit) {
    QInputMethodEvent event(
        preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(preedit.size()), 1)});
    QCoreApplication::sendEvent(editor, &event);
}
void commitInEditor(QWidget* editor, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(editor, &event);
}
void cancelInEditor(QWidget* editor) {
    QInputMethodEvent event;
    QCoreApplication::sendEvent(editor, &event);
}

// The diary every case starts from: three days of April 2011 (today is the 10th) and one of
// the year before, and the desk on 2011-04-05, a day without a record.
class CompositionTest : public test::DeskTestBase {
  public:
    // For the actions of the table.
    using DeskTestBase::calendar;
    using DeskTestBase::child;
    using DeskTestBase::clickDay;
    using DeskTestBase::desk;
    using DeskTestBase::monthList;
    using DeskTestBase::program;
    using DeskTestBase::resultList;

  protected:
    void SetUp() override {
        DeskTestBase::SetUp();
        addDay(day(2011, 4, 10), "今天写的");
        addDay(day(2011, 4, 20), "二十日的");
        addDay(day(2011, 4, 25), "廿五日的");
        addDay(day(2010, 4, 5), "去年今日");
        openDesk();
        clickDay(QDate(2011, 4, 5));
        editor()->setFocus();
        // Words committed earlier on the day: saved as typing is.
        commitInEditor(editor(), QStringLiteral("日记："));
        settle();
    }

    // The memo of each fixture day on disk.
    std::map<std::string, std::string> stored() const {
        std::map<std::string, std::string> out;
        for (const auto& [y, m, d] : std::initializer_list<std::tuple<int, int, int>>{
                 {2011, 4, 5}, {2011, 4, 10}, {2011, 4, 20}, {2011, 4, 25}, {2010, 4, 5}})
            out[QDate(y, m, d).toString(Qt::ISODate).toStdString()] =
                program.memoOnDisk(day(y, m, d));
        return out;
    }

  public:
    int monthRowOf(const QString& text) const {
        const QStringList texts = monthList()->texts();
        return int(texts.indexOf(text));
    }
    void searchFor(const QString& keyword) {
        child<QLineEdit>("搜索内容编辑框")->setText(keyword);
        child<QPushButton>("搜索按钮")->click();
        settle();
    }
};

enum class Pinyin { Open, Cancelled };
void PrintTo(Pinyin pinyin, std::ostream* out) {
    *out << (pinyin == Pinyin::Open ? "open" : "cancelled");
}

struct DeskAction {
    const char* name;
    // Runs before the pinyin is typed (a search whose result is chosen later, a window).
    std::function<void(CompositionTest&)> prepare;
    std::function<void(CompositionTest&)> act;
    // The day the desk shows afterwards.
    QDate shownAfter;
};
void PrintTo(const DeskAction& action, std::ostream* out) {
    *out << action.name;
}

std::vector<DeskAction> deskActions() {
    const QDate a(2011, 4, 5);
    auto none = [](CompositionTest&) {};
    return {
        {"CalendarClick", none, [](CompositionTest& t) { t.clickDay(QDate(2011, 4, 20)); },
         QDate(2011, 4, 20)},
        {"CalendarKey", none,
         [](CompositionTest& t) {
             t.calendar()->setFocus();
             QTest::keyClick(t.calendar(), Qt::Key_Right);
         },
         QDate(2011, 4, 6)},
        {"WheelOverCalendar", none,
         [](CompositionTest& t) {
             // One notch away from the user: a month back, on the 15th.
             const QPointF at = t.calendar()->rect().center();
             QWheelEvent wheel(at, t.calendar()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(t.calendar(), &wheel);
         },
         QDate(2011, 3, 15)},
        {"GoToToday", none,
         [](CompositionTest& t) { t.child<QPushButton>("转到今日按钮")->click(); },
         QDate(2011, 4, 10)},
        {"MonthListRow", none,
         [](CompositionTest& t) {
             // The save of the 5th adds a row above the clicked one.
             const int row = t.monthRowOf(QStringLiteral("2011年4月20日"));
             ASSERT_GE(row, 0);
             const QRect rect = t.monthList()->visualItemRect(t.monthList()->item(row));
             QTest::mouseClick(t.monthList()->viewport(), Qt::LeftButton, {}, rect.center());
         },
         QDate(2011, 4, 20)},
        {"SearchResult", [](CompositionTest& t) { t.searchFor(QStringLiteral("廿五")); },
         [](CompositionTest& t) { t.resultList()->setCurrentRow(0); }, QDate(2011, 4, 25)},
        {"SameDayRow",
         [](CompositionTest& t) {
             t.desk->sameDay().openWindow(QDate(2011, 4, 5));
             settle();
         },
         [](CompositionTest& t) {
             QTreeWidget* tree = t.desk->sameDay().window()->rows();
             tree->setCurrentItem(tree->topLevelItem(0)->child(0));
             QTest::keyClick(tree, Qt::Key_Return);
         },
         QDate(2010, 4, 5)},
        {"ExportAll", none,
         [](CompositionTest& t) {
             t.program.dialogs.expectMessage();
             t.child<QPushButton>("全库导出按钮")->click();
         },
         a},
        {"ExportResults", [](CompositionTest& t) { t.searchFor(QStringLiteral("日")); },
         [](CompositionTest& t) {
             t.program.dialogs.expectMessage();
             t.child<QPushButton>("结果导出按钮")->click();
         },
         a},
        {"ProtectCancelled", none,
         [](CompositionTest& t) {
             t.program.dialogs.expectInputCancel();
             t.program.dialogs.expectMessage();
             QTest::mouseDClick(t.child("未锁图片框"), Qt::LeftButton);
         },
         a},
        {"ClearAnsweredNo", none,
         [](CompositionTest& t) {
             t.program.dialogs.expectMessage(MessageAnswer::No);
             QTest::mouseDClick(t.child("数据库情况状态栏"), Qt::LeftButton);
         },
         a},
        {"Collapse", none,
         [](CompositionTest& t) { QTest::mouseDClick(t.child("收起备忘按钮"), Qt::LeftButton); },
         a},
    };
}

class CompositionAroundDeskActions
    : public CompositionTest,
      public ::testing::WithParamInterface<std::tuple<DeskAction, Pinyin>> {};

TEST_P(CompositionAroundDeskActions, WordsStayOnTheDayTheyWereTypedOn) {
    const auto& [action, pinyin] = GetParam();
    action.prepare(*this);
    if (HasFatalFailure())
        return;
    if (pinyin == Pinyin::Open) {
        composeInEditor(editor(), QStringLiteral("shi"));
        composeInEditor(editor(), QStringLiteral("世界"));
    } else {
        composeInEditor(editor(), QStringLiteral("ce shi"));
        cancelInEditor(editor());
    }

    action.act(*this);
    settle();
    if (HasFatalFailure())
        return;

    EXPECT_EQ(calendar()->selectedDate(), action.shownAfter);
    const std::string onA = pinyin == Pinyin::Open ? "日记：世界" : "日记：";
    const std::map<std::string, std::string> expected{{"2011-04-05", onA},
                                                      {"2011-04-10", "今天写的"},
                                                      {"2011-04-20", "二十日的"},
                                                      {"2011-04-25", "廿五日的"},
                                                      {"2010-04-05", "去年今日"}};
    EXPECT_EQ(stored(), expected);
    // What the editor shows is the day shown, whole, with nothing still composed in it.
    const auto shown = expected.find(action.shownAfter.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(editor()->toPlainText().toStdString(),
              shown == expected.end() ? std::string() : shown->second);
    for (QTextBlock block = editor()->document()->begin(); block.isValid(); block = block.next())
        EXPECT_TRUE(block.layout()->preeditAreaText().isEmpty());
    EXPECT_FALSE(desk->savePending());
    EXPECT_THAT(program.dialogs.unexpected(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(EveryDayChange, CompositionAroundDeskActions,
                         ::testing::Combine(::testing::ValuesIn(deskActions()),
                                            ::testing::Values(Pinyin::Open, Pinyin::Cancelled)),
                         [](const ::testing::TestParamInfo<std::tuple<DeskAction, Pinyin>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Pinyin::Open ? "_Open"
                                                                             : "_Cancelled");
                         });

// Hovering the calendar gives it the focus, but not while pinyin is being composed: that would
// commit a candidate nobody chose and send the next keys to the calendar.
TEST_F(CompositionTest, HoverLeavesTheFocusWithTheEditorWhileComposing) {
    const QPoint over20 = calendar()->dayRect(QDate(2011, 4, 20)).center();
    const QPoint over21 = calendar()->dayRect(QDate(2011, 4, 21)).center();
    composeInEditor(editor(), QStringLiteral("zhong"));
    QTest::mouseMove(calendar(), over20);
    settle();
    EXPECT_TRUE(editor()->hasFocus());
    composeInEditor(editor(), QStringLiteral("zhong guo"));
    commitInEditor(editor(), QStringLiteral("中国"));
    settle();
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 5)), "日记：中国");

    // Without a composition the hover takes the focus, as always.
    QTest::mouseMove(calendar(), over21);
    settle();
    EXPECT_TRUE(calendar()->hasFocus());
}

// A save of a day new to the month list adds its row: the row the user clicked still opens.
TEST_F(CompositionTest, MonthListOpensTheClickedRowWhenTheSaveAddsARowAboveIt) {
    clickDay(QDate(2011, 4, 6));  // no record yet
    editor()->setFocus();
    composeInEditor(editor(), QStringLiteral("新"));
    const int row = monthRowOf(QStringLiteral("2011年4月25日"));
    ASSERT_EQ(row, 3);
    QTest::mouseClick(monthList()->viewport(), Qt::LeftButton, {},
                      monthList()->visualItemRect(monthList()->item(row)).center());
    settle();
    EXPECT_EQ(dayLabel(), QStringLiteral("2011年4月25日"));
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("廿五日的"));
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 6)), "新");
    EXPECT_EQ(monthList()->texts(),
              QStringList({QStringLiteral("2011年4月05日"), QStringLiteral("2011年4月06日"),
                           QStringLiteral("2011年4月10日"), QStringLiteral("2011年4月20日"),
                           QStringLiteral("2011年4月25日")}));
}

}  // namespace
}  // namespace ledgerleaf
