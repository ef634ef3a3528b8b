// A chosen search result shows its keyword in the memo: highlighted, scrolled to, never written.
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "desk/search_highlight.h"
#include "desk_test_base.h"

namespace ledgerleaf {
namespace {

using test::settle;

class SearchHighlightTest : public test::DeskTestBase {
  protected:
    void SetUp() override {
        DeskTestBase::SetUp();
        // The hits stand far below the first screen of the editor.
        memo = QString(80, QChar(u'\n')) + QStringLiteral("We met in the Park.\nPARK again, ") +
               QStringLiteral("公园 park");
        addDay(day(2011, 3, 2), memo.toStdString());
        addDay(day(2011, 3, 3), "another park day");
        openDesk();
    }
    void chooseResult(const QString& keyword, int row) {
        child<QLineEdit>("搜索内容编辑框")->setText(keyword);
        child<QPushButton>("搜索按钮")->click();
        settle();
        resultList()->setCurrentRow(row);
        settle();
    }
    // The highlighted stretches of text, in order.
    QStringList highlighted() const {
        QStringList texts;
        for (const QTextEdit::ExtraSelection& s : editor()->extraSelections())
            texts << s.cursor.selectedText();
        return texts;
    }
    QString memo;
};

TEST_F(SearchHighlightTest, EveryOccurrenceIgnoringCaseUntilTheFirstEdit) {
    chooseResult(QStringLiteral("park"), 0);
    ASSERT_EQ(calendar()->selectedDate(), QDate(2011, 3, 2));
    EXPECT_EQ(highlighted(), QStringList({"Park", "PARK", "park"}));
    EXPECT_EQ(editor()->toPlainText(), memo);
    // Scrolled to the first one: the caret stands on it and is in view.
    EXPECT_EQ(editor()->textCursor().position(), memo.indexOf(QStringLiteral("Park")));
    EXPECT_GT(editor()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(editor()->viewport()->rect().contains(editor()->cursorRect().center()));
    // Nothing was written and nothing is about to be.
    EXPECT_EQ(program.memoOnDisk(day(2011, 3, 2)), memo.toStdString());
    EXPECT_FALSE(child<QLabel>("备忘状态栏标签")->isVisible());

    // One character typed: the highlight goes and the memo is saved as usual.
    editor()->setFocus();
    test::typeText(editor(), QStringLiteral("!"));
    EXPECT_TRUE(highlighted().isEmpty());
    QString typed = memo;
    typed.insert(memo.indexOf(QStringLiteral("Park")), u'!');
    EXPECT_EQ(program.memoOnDisk(day(2011, 3, 2)), typed.toStdString());
}

TEST_F(SearchHighlightTest, GoesWhenAnotherDayLoads) {
    chooseResult(QStringLiteral("PARK"), 1);
    ASSERT_EQ(calendar()->selectedDate(), QDate(2011, 3, 3));
    EXPECT_EQ(highlighted(), QStringList({"park"}));

    // Another result shows its own day's hits only.
    resultList()->setCurrentRow(0);
    settle();
    EXPECT_EQ(highlighted(), QStringList({"Park", "PARK", "park"}));

    clickDay(QDate(2011, 3, 3));
    EXPECT_TRUE(highlighted().isEmpty());
    EXPECT_EQ(desk->searchHighlight().shown(), 0);
    // The same day loaded again by a click shows no highlight either.
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("another park day"));
}

}  // namespace
}  // namespace ledgerleaf
