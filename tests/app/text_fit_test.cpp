// Every text of the desk, the cover and the help window fits the box the fixed geometry gives
// it, with the font it is drawn in: nothing is clipped or pushed out of its control.
#include <algorithm>

#include <gtest/gtest.h>

#include <QDate>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocumentFragment>

#include "app/cover_window.h"
#include "core/date_time.h"
#include "desk/desk_font.h"
#include "desk/desk_texts.h"
#include "desk/desk_window.h"
#include "desk/help_window.h"
#include "desk_fixture.h"
#include "platform/widgets/sorted_list_box.h"
#include "platform/widgets/tab_folder.h"
#include "search/list_item_text.h"

namespace ledgerleaf {
namespace {

using test::settle;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

double dayOf(QDate d) {
    return *fromParts({d.year(), d.month(), d.day()});
}

// The widest date texts of the years around now, as the day label shows them.
QStringList widestDates(const QFont& font) {
    const QFontMetrics fm(font);
    QStringList dates = {QStringLiteral("2028年12月28日"), QStringLiteral("2026年11月30日")};
    QString widest;
    for (QDate d(2000, 1, 1); d.year() <= 2048; d = d.addDays(1)) {
        const QString text = q(dateText(dayOf(d)));
        if (fm.horizontalAdvance(text) > fm.horizontalAdvance(widest))
            widest = text;
    }
    dates << widest;
    return dates;
}

// Month list and result list items of a whole month with the widest digits, with pictures.
QStringList listItems(bool resultList) {
    QStringList items;
    for (int day = 1; day <= 31; ++day) {
        const double date = *fromParts({2028, 12, day});
        items << q(resultList ? resultListItemText(date, true) : monthListItemText(date, true));
    }
    return items;
}

// The box a text is drawn into and the font it is drawn with.
struct TextBox {
    QRect box;
    QFont font;
    int flags;
};

TextBox boxOf(QWidget* control, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
        const int m = label->margin();
        return {label->contentsRect().adjusted(m, m, -m, -m), label->font(),
                int(label->alignment())};
    }
    auto* button = qobject_cast<QPushButton*>(control);
    if (!button)
        return {};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    option.features = button->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return {contents, button->font(), Qt::AlignCenter | Qt::TextShowMnemonic};
}

QString shownText(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (label->textFormat() == Qt::RichText)
            return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        return label->text();
    }
    if (auto* button = qobject_cast<QPushButton*>(control))
        return button->text();
    return {};
}

void setShownText(QWidget* control, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QPushButton*>(control))
        button->setText(text);
}

// Where the text would stand in its box; empty when the control is of a kind not handled.
void expectFits(QWidget* control, const QString& text) {
    SCOPED_TRACE(text.toStdString());
    const TextBox tb = boxOf(control, text);
    ASSERT_TRUE(tb.box.isValid()) << "no text box for this kind of control";
    const QRect needed = QFontMetrics(tb.font).boundingRect(tb.box, tb.flags, text);
    EXPECT_TRUE(tb.box.contains(needed))
        << "needs " << needed.width() << "x" << needed.height() << " at " << needed.x() << ","
        << needed.y() << ", has " << tb.box.width() << "x" << tb.box.height() << " at "
        << tb.box.x() << "," << tb.box.y();
}

// Shows the page of every folder the control lies on, so that its lists lay out their items.
void reveal(QWidget* control) {
    for (QWidget* w = control; w && w->parentWidget(); w = w->parentWidget()) {
        if (auto* folder = qobject_cast<TabFolder*>(w->parentWidget())) {
            for (int i = 0; i < folder->pageCount(); ++i) {
                if (folder->page(i) == w)
                    folder->setCurrentIndex(i);
            }
        }
    }
    settle();
}

void expectItemsFit(SortedListBox* list, const QStringList& items) {
    reveal(list);
    list->clear();
    for (const QString& text : items)
        list->addPlainItem(text);
    settle();
    list->doItemsLayout();
    const QRect viewport = list->viewport()->rect();
    const QFontMetrics fm(list->font());
    // The text margin of an item view cell, on each side.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    for (int row = 0; row < list->count(); ++row) {
        const QString text = list->item(row)->text();
        SCOPED_TRACE(text.toStdString());
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        EXPECT_LE(fm.horizontalAdvance(text) + 2 * margin, cell.width());
        EXPECT_LE(fm.height(), cell.height());
        EXPECT_GE(cell.top(), viewport.top());
        EXPECT_LE(cell.bottom(), viewport.bottom()) << "the row is cut at the bottom of the list";
    }
}

void expectHeadersFit(TabFolder* folder) {
    SCOPED_TRACE(folder->objectName().toStdString());
    QTabBar* bar = folder->tabBar();
    EXPECT_LE(bar->geometry().right(), folder->width() - 1);
    // The bar has the room its headers ask for, within the header row, so no header is cut or
    // shortened.
    EXPECT_LE(bar->sizeHint().width(), bar->width());
    EXPECT_LE(bar->sizeHint().height(), TabFolder::kHeaderHeight);
    const QFontMetrics fm(bar->font());
    for (int i = 0; i < bar->count(); ++i) {
        SCOPED_TRACE(bar->tabText(i).toStdString());
        EXPECT_LT(fm.horizontalAdvance(bar->tabText(i)), bar->tabRect(i).width());
        EXPECT_LE(fm.height(), bar->tabRect(i).height());
        EXPECT_LE(bar->tabRect(i).right(), bar->width() - 1);
        EXPECT_LE(bar->tabRect(i).bottom(), TabFolder::kHeaderHeight - 1);
    }
}

struct TextRow {
    QWidget* window;
    const char* control;
    QStringList texts;  // none: the text the control shows
};

class TextFitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The fixed geometry was drawn for the fonts of the desk's chain; on a system with none of
        // them the fit says nothing about the program. (A family is asked for by its English
        // name; Windows in Chinese lists some under their Chinese names, WenQuanYi Micro Hei as
        // 文泉驿微米黑.)
        const QStringList chain = DeskFont::families();
        const auto installed = std::find_if(chain.begin(), chain.end(), [](const QString& family) {
            return QFontDatabase::hasFamily(family);
        });
        if (installed == chain.end())
            GTEST_SKIP() << "none of the desk font's families is installed here";
        chainFamily = QFontInfo(QFont(*installed)).family();
        program.createAndOpen();
        desk = std::make_unique<DeskWindow>(DeskServices{program.db, program.dialogs, program.clock,
                                                         program.exit, program.dir.path(), 0});
        desk->set_panel_width(DeskWindow::kOpenWidth);
        desk->show();
        cover.show_password_entry();
        help = std::make_unique<HelpWindow>(program.dir.path(), nullptr);
        help->show();
        settle();
    }

    // The first family of the desk's chain that is installed, as the system names it.
    QString chainFamily;
    test::ProgramFixture program;
    std::unique_ptr<DeskWindow> desk;
    CoverWindow cover;
    std::unique_ptr<HelpWindow> help;
};

TEST_F(TextFitTest, TheWindowsUseTheDeskFontAtNinePoint) {
    for (QWidget* window : {static_cast<QWidget*>(desk.get()), static_cast<QWidget*>(&cover),
                            static_cast<QWidget*>(help.get())}) {
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_EQ(window->font().pointSize(), DeskFont::kPointSize);
        // The chain's first installed font: no fallback to a font the geometry was not drawn for.
        EXPECT_EQ(QFontInfo(window->font()).family(), chainFamily);
    }
}

TEST_F(TextFitTest, EveryTextFitsItsControl) {
    QWidget* d = desk.get();
    const QFont dayFont = desk->findChild<QLabel*>(QStringLiteral("今日提醒标签"))->font();
    const TextRow table[] = {
        {d, "软件标题标签", {}},
        {d, "关闭程序按钮", {}},
        {d,
         "数据库情况状态栏",
         {q(monthStatusText(2028, 12, 31, 99999)), q(monthStatusText(2028, 12, 0, 99999)),
          QStringLiteral("包含该关键词的备忘共有99999天")}},
        {d, "转到今日按钮", {}},
        {d, "搜索提示标签", {}},
        {d, "搜索按钮", {}},
        {d, "结果导出按钮", {}},
        {d, "全库导出按钮", {}},
        {d, "今日提醒标签", widestDates(dayFont)},
        {d, "字体设置按钮", {}},
        {d, "背景色标签", {}},
        {d,
         "备忘状态栏标签",
         {QString::fromUtf8(desk_texts::kSaveStatus), QStringLiteral("图片已保存"),
          QStringLiteral("图片删除成功")}},
        {d, "删除图片按钮", {}},
        {d, "图片框提示标签", {}},
        {&cover, "密码提示标签", {}},
        {&cover, "密码确定按钮", {}},
        {&cover, "封面关闭按钮", {}},
        {help.get(), "超级链接框1", {}},
        {help.get(), "超级链接框2", {}},
    };
    for (const TextRow& row : table) {
        SCOPED_TRACE(row.control);
        auto* control = row.window->findChild<QWidget*>(QString::fromUtf8(row.control));
        ASSERT_NE(control, nullptr);
        const QStringList texts = row.texts.isEmpty() ? QStringList{shownText(control)} : row.texts;
        for (const QString& text : texts) {
            ASSERT_FALSE(text.isEmpty());
            setShownText(control, text);
            expectFits(control, text);
        }
    }

    for (TabFolder* folder : desk->findChildren<TabFolder*>())
        expectHeadersFit(folder);

    {
        SCOPED_TRACE("本月备忘列表框");
        expectItemsFit(desk->findChild<SortedListBox*>(QStringLiteral("本月备忘列表框")),
                       listItems(false));
    }
    {
        SCOPED_TRACE("搜索结果列表框");
        auto* results = desk->findChild<SortedListBox*>(QStringLiteral("搜索结果列表框"));
        expectItemsFit(results, listItems(true));
        expectItemsFit(results, {QStringLiteral("请输入要搜索的关键词！")});
        expectItemsFit(results, {QStringLiteral("没有符合条件的日期")});
    }
}

}  // namespace
}  // namespace ledgerleaf
