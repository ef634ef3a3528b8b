// The desk and the keyboard: the editor takes the keys at once, the flat picture-like buttons
// are for the mouse only, every control that takes the focus shows it, and Tab walks the page.
#include <gmock/gmock.h>

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "desk_test_base.h"
#include "platform/font_dialog.h"
#include "platform/widgets/colour_picker.h"
#include "platform/widgets/tab_folder.h"

namespace ledgerleaf {
namespace {

using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAreArray;

// Returns the preset unchanged and only counts openings, so a click shows up without changing the
// font.
class CountingFontDialog : public FontDialog {
  public:
    int opened = 0;
    FontChoice choose(const FontChoice& preset) override {
        ++opened;
        return preset;
    }
};

class KeyboardTest : public test::DeskTestBase {
  protected:
    void openActiveDesk() {
        // The calculator starter only counts and reports success, and a close request is only
        // counted, so clicks have visible effects without ending anything.
        DeskServices services{program.db,
                              program.dialogs,
                              program.clock,
                              program.exit,
                              program.dir.path(),
                              0,
                              {},
                              &fontDialog,
                              [this] {
                                  ++calculatorStarts;
                                  return true;
                              }};
        desk = std::make_unique<DeskWindow>(services);
        QObject::connect(desk.get(), &DeskWindow::closeProgramRequested, [this] { ++closes; });
        desk->show();
        test::settle();
        // Keys sent before the window is active would reach no focus widget. A failed ASSERT
        // returns only from this helper, so each test checks HasFatalFailure afterwards.
        ASSERT_TRUE(QTest::qWaitForWindowActive(desk.get()));
    }
    // Sends the key to the window, which hands it to whatever control has the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Sent to the window handle rather than a widget, so the key is routed through the focus
        // as a real keystroke is.
        QTest::keyClick(desk->windowHandle(), key, modifiers);
        test::settle();
    }
    static QString nameOf(const QWidget* w) {
        // The tab headers have no name of their own: they stand for their folder.
        if (qobject_cast<const QTabBar*>(w) && w->parentWidget())
            return w->parentWidget()->objectName() + QStringLiteral("/headers");
        return w->objectName();
    }
    QString focusName() const {
        QWidget* focus = QApplication::focusWidget();
        return focus ? nameOf(focus) : QStringLiteral("<none>");
    }
    TabFolder* listFolder() const { return child<TabFolder>("日历相关功能选择夹"); }

    CountingFontDialog fontDialog;
    int calculatorStarts = 0;
    int closes = 0;
};

TEST_F(KeyboardTest, KeysTypedRightAfterTheStartGoIntoTheMemoAndAreSaved) {
    openActiveDesk();
    if (HasFatalFailure())
        return;
    // The editor holds the focus straight after the start, with no click.
    EXPECT_EQ(QApplication::focusWidget(), editor());
    // Space commits the pinyin of an input method; it must not press any button.
    press(Qt::Key_Space);
    press(Qt::Key_A);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral(" a"));
    // The typed text reaches the disk at once, on the scripted clock's day.
    EXPECT_EQ(program.memoOnDisk(day(2011, 4, 10)), " a");
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(program.exit.ended());
    EXPECT_TRUE(desk->isVisible());
}

struct FlatButtonCase {
    const char* name;
    const char* effect;
};

// Names each parameter by its effect in gtest's failure output.
void PrintTo(const FlatButtonCase& c, std::ostream* out) {
    *out << c.effect;
}

class FlatButtonTest : public KeyboardTest, public ::testing::WithParamInterface<FlatButtonCase> {};

TEST_P(FlatButtonTest, TakesNoFocusButActsOnAClick) {
    const FlatButtonCase& c = GetParam();
    openActiveDesk();
    if (HasFatalFailure())
        return;
    auto* button = child<QPushButton>(c.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);

    const std::string effect = c.effect;
    if (effect == "goes to today")
        calendar()->setDate(2012, 7, 15);
    test::settle();
    // The state is taken before the click, so the switch is seen whichever way the panel starts.
    const bool panelBefore = desk->panelOpen();
    QTest::mouseClick(button, Qt::LeftButton);
    test::settle();

    EXPECT_EQ(QApplication::focusWidget(), editor()) << "a click leaves the focus where it was";
    // Each counter may move only for its own button, so a click does exactly one of the five
    // things.
    EXPECT_EQ(closes, effect == "closes the diary" ? 1 : 0);
    EXPECT_EQ(calculatorStarts, effect == "starts the calculator" ? 1 : 0);
    EXPECT_EQ(fontDialog.opened, effect == "opens the font dialog" ? 1 : 0);
    EXPECT_EQ(desk->panelOpen() != panelBefore, effect == "switches the picture panel");
    if (effect == "goes to today") {
        EXPECT_EQ(calendar()->selectedDate(), QDate(2011, 4, 10));
    }
}

// Object name and the single effect expected of each button.
const FlatButtonCase kFlatButtons[] = {
    {"关闭程序按钮", "closes the diary"},
    {"计算器按钮", "starts the calculator"},
    {"图片面板按钮", "switches the picture panel"},
    {"字体设置按钮", "opens the font dialog"},
    {"转到今日按钮", "goes to today"},
};

INSTANTIATE_TEST_SUITE_P(Buttons, FlatButtonTest, ::testing::ValuesIn(kFlatButtons));

TEST_F(KeyboardTest, EveryControlThatTakesTheFocusShowsIt) {
    openActiveDesk();
    if (HasFatalFailure())
        return;
    // The search page after a search: its list holds the message item, its buttons are
    // enabled. The month list is empty.
    child<QLineEdit>("搜索内容编辑框")->setText(QStringLiteral("x"));
    child<QPushButton>("搜索按钮")->click();
    editor()->setFocus(Qt::OtherFocusReason);
    test::settle();

    const QStringList expectedOnPage[] = {
        {"备忘编辑框", "日历", "日历相关功能选择夹/headers", "本月备忘列表框", "颜色选择器"},
        {"备忘编辑框", "日历", "日历相关功能选择夹/headers", "搜索内容编辑框", "搜索按钮",
         "搜索结果列表框", "结果导出按钮", "全库导出按钮", "颜色选择器"},
    };
    // Page 0 holds the month list and page 1 the search.
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        listFolder()->setCurrentIndex(page);
        editor()->setFocus(Qt::OtherFocusReason);
        test::settle();
        const QStringList& expected = expectedOnPage[page];
        QStringList takers;
        for (QWidget* w : desk->findChildren<QWidget*>()) {
            // A control takes the focus when its policy has the Tab bit and it is visible and
            // enabled, so the hidden page's controls drop out.
            if (w->focusPolicy() & Qt::TabFocus && w->isVisible() && w->isEnabled())
                takers << nameOf(w);
        }
        // Unordered, because findChildren does not follow the tab order.
        EXPECT_THAT(takers, UnorderedElementsAreArray(expected));

        // Walk round with Tab, as a keyboard user would, and picture every control at every
        // stop.
        QHash<QString, QImage> withFocus;
        QHash<QString, QImage> withoutFocus;
        // expected.size() + 1 stops, each pictured before its Tab, so every control is grabbed at
        // least once with the focus and once without.
        for (int step = 0; step <= expected.size(); ++step) {
            for (QWidget* w : desk->findChildren<QWidget*>()) {
                if (!takers.contains(nameOf(w)))
                    continue;
                (w->hasFocus() ? withFocus : withoutFocus)[nameOf(w)] = w->grab().toImage();
            }
            press(Qt::Key_Tab);
        }
        for (const QString& name : expected) {
            SCOPED_TRACE(name.toStdString());
            ASSERT_TRUE(withFocus.contains(name)) << "Tab never reached it";
            ASSERT_TRUE(withoutFocus.contains(name));
            // Differing images prove the focus shows on screen.
            EXPECT_NE(withFocus[name], withoutFocus[name])
                << "the control looks the same with and without the focus";
        }
    }
}

TEST_F(KeyboardTest, TabWalksFromTheEditorOverTheCalendarAndTheListsToTheSearch) {
    openActiveDesk();
    if (HasFatalFailure())
        return;
    const auto walk = [this] {
        QStringList visited;
        // Stops when the focus is back on the editor, so each walk ends with it. Twelve Tabs bound
        // a cycle that never returns there.
        for (int i = 0; i < 12; ++i) {
            press(Qt::Key_Tab);
            visited << focusName();
            if (QApplication::focusWidget() == editor())
                break;
        }
        return visited;
    };
    EXPECT_THAT(walk(), ElementsAreArray({"日历", "日历相关功能选择夹/headers", "本月备忘列表框",
                                          "颜色选择器", "备忘编辑框"}));

    // The search page, after a search has enabled the export of its results.
    listFolder()->setCurrentIndex(1);
    child<QLineEdit>("搜索内容编辑框")->setText(QStringLiteral("x"));
    child<QPushButton>("搜索按钮")->click();
    editor()->setFocus(Qt::OtherFocusReason);
    test::settle();
    EXPECT_THAT(walk(), ElementsAreArray({"日历", "日历相关功能选择夹/headers", "搜索内容编辑框",
                                          "搜索按钮", "搜索结果列表框", "结果导出按钮",
                                          "全库导出按钮", "颜色选择器", "备忘编辑框"}));
    // Shift+Tab walks back.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusName(), QStringLiteral("颜色选择器"));
}

}  // namespace
}  // namespace ledgerleaf
