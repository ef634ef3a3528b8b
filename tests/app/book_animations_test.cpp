// Putting the diary away into the bookend bar and taking it out again, and closing it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/book_animations.h"
#include "app/cover_window.h"
#include "app/start_sequence.h"
#include "core/date_time.h"
#include "desk/bookend_bar.h"
#include "desk/desk_window.h"
#include "desk_fixture.h"

namespace ledgerleaf {
namespace {

using test::settle;
using ::testing::ElementsAre;

// Tests run in parallel processes: each takes a single-instance guard of its own.
std::string guardName() {
    // The process id keeps the guard apart from other test processes; within one process every
    // test uses this same name.
    return "ledgerleaf-test-animations-" + std::to_string(QCoreApplication::applicationPid());
}

// Runs a real start through StartSequence on the fixture's diary and keeps the desk, the bookend
// bar and the count of clock waits, so each test sees only the waits its own actions cause.
class BookAnimationsTest : public ::testing::Test {
  protected:
    // Starts the program on a diary, with a password when one is given.
    void start(const std::optional<std::string>& password = std::nullopt) {
        // The diary is created, optionally protected and then closed, so the start sequence opens
        // it itself as on a cold start.
        program.createAndOpen();
        if (password) {
            ASSERT_TRUE(program.facility.set_password(*password));
        }
        program.facility.close_all();
        // The services are built from the fixture's dialogs, clock, exit, facility and database,
        // so tests can watch the boxes shown, the waits and the exit.
        services = std::make_unique<AppServices>(
            AppServices{program.dir.path(), program.dialogs, program.clock, program.exit,
                        program.facility, program.db, guardName()});
        sequence = std::make_unique<StartSequence>(*services, cover);
        sequence->run();
        settle();
        if (password) {
            // With a password the cover shows its entry, and only confirming the right text lets
            // the sequence go on to the desk.
            cover.passwordEdit()->setText(QString::fromStdString(*password));
            cover.confirmButton()->click();
            settle();
        }
        // A failed ASSERT here only leaves start(), so every caller checks HasFatalFailure before
        // using desk or bar.
        ASSERT_NE(sequence->desk(), nullptr);
        desk = sequence->desk();
        bar = sequence->bookendBar();
        waitsBefore = program.clock.waits().size();
    }
    // Copies the waits after waitsBefore: if the start recorded 3 waits and a collapse then adds
    // one of 500, the result is {500}.
    std::vector<int> newWaits() const {
        return {program.clock.waits().begin() + long(waitsBefore), program.clock.waits().end()};
    }

    test::ProgramFixture program;
    CoverWindow cover;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<StartSequence> sequence;
    DeskWindow* desk = nullptr;
    BookendBar* bar = nullptr;
    std::size_t waitsBefore = 0;
};

TEST_F(BookAnimationsTest, CollapseAndRestoreKeepEverythingOfTheDesk) {
    start();
    if (HasFatalFailure())
        return;
    desk->move(200, 120);
    auto* editor = desk->findChild<QPlainTextEdit*>(QStringLiteral("备忘编辑框"));
    editor->setPlainText(QStringLiteral("写到一半"));
    desk->set_panel_width(DeskWindow::kOpenWidth);

    // A double click on the collapse button puts the diary away; it hides the desk and the cover
    // and leaves only the bar.
    QTest::mouseDClick(desk->findChild<QWidget*>(QStringLiteral("收起备忘按钮")), Qt::LeftButton);
    EXPECT_FALSE(desk->isVisible());
    EXPECT_FALSE(cover.isVisible());
    EXPECT_TRUE(bar->isVisible());
    // The bar sits at the top of the screen at x 650, and the cover at the same x keeps the desk's
    // y of 120.
    EXPECT_EQ(bar->pos(), QPoint(650, 0));
    EXPECT_EQ(cover.pos(), QPoint(650, 120));
    EXPECT_THAT(newWaits(), ElementsAre(500));

    QTest::mousePress(bar, Qt::LeftButton);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(cover.isVisible());
    EXPECT_TRUE(desk->isVisible());
    // The count is taken since the start, so the restore's 500 follows the collapse's 500.
    EXPECT_THAT(newWaits(), ElementsAre(500, 500));
    // The unsaved editor text and the opened panel survive a collapse and a restore unchanged.
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("写到一半"));
    EXPECT_TRUE(desk->panelOpen());
    EXPECT_FALSE(program.exit.ended());
}

TEST_F(BookAnimationsTest, AfterEveryRestoreTheEditorTakesTheKeys) {
    start();
    if (HasFatalFailure())
        return;
    auto* editor = desk->findChild<QPlainTextEdit*>(QStringLiteral("备忘编辑框"));
    EXPECT_EQ(desk->focusWidget(), editor);
    // Two rounds show that the editor regains the focus on every restore, not only on the first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The mouse over the calendar has given it the focus before the diary is put away.
        desk->findChild<QWidget*>(QStringLiteral("日历"))->setFocus(Qt::MouseFocusReason);
        // The collapse is called directly, skipping the button, so the calendar still has the
        // focus when the diary goes.
        sequence->animations()->collapse_desk();
        QTest::mousePress(bar, Qt::LeftButton);
        settle();
        ASSERT_TRUE(desk->isVisible());
        EXPECT_EQ(desk->focusWidget(), editor);
    }
}

TEST_F(BookAnimationsTest, TheBookendBarCannotBeClosedWhileTheDiaryIsAway) {
    start();
    if (HasFatalFailure())
        return;
    sequence->animations()->collapse_desk();
    // While the diary is away the close request is refused, so the bar, the only way back, stays
    // on screen.
    bar->close();
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(BookAnimationsTest, ClosingAfterAPasswordStartShowsThePromptOnTheClosingCover) {
    start("pw");
    if (HasFatalFailure())
        return;
    bool promptSeen = false;
    // The hook runs at each clock wait during the closing animation, so it sees what the cover
    // shows midway, not only at the end.
    program.clock.setEventHook([&] {
        if (cover.isVisible() && cover.promptLabel()->isVisible() &&
            cover.passwordEdit()->text() == QStringLiteral("pw"))
            promptSeen = true;
    });
    desk->findChild<QPushButton*>(QStringLiteral("关闭程序按钮"))->click();
    EXPECT_TRUE(promptSeen);
    EXPECT_TRUE(program.exit.ended());
    // Closing with the button ends with code 0 and no diary left open.
    EXPECT_EQ(program.exit.code(), 0);
    EXPECT_FALSE(program.facility.has_current());
}

TEST_F(BookAnimationsTest, AfterACollapseTheClosingCoverNoLongerShowsThePrompt) {
    start("pw");
    if (HasFatalFailure())
        return;
    sequence->animations()->collapse_desk();
    sequence->animations()->restore_desk();
    bool promptSeen = false;
    program.clock.setEventHook([&] {
        if (cover.isVisible() && cover.promptLabel()->isVisible())
            promptSeen = true;
    });
    // After a collapse and a restore the closing cover shows no prompt, even though the start
    // asked for a password.
    sequence->animations()->close_program();
    EXPECT_FALSE(promptSeen);
    EXPECT_TRUE(program.exit.ended());
}

// Pinyin still composed, or just cancelled, when the diary closes, is put away or the program
// quits: an open composition is saved on its day before the databases close, a cancelled one
// never, and no box appears.
enum class Composition { Open, Cancelled };
// Gives readable names in gtest's messages for a failing parameter.
void PrintTo(Composition composition, std::ostream* out) {
    *out << (composition == Composition::Open ? "open" : "cancelled");
}

// name goes into the test name, run performs the ending on the live windows, and programEnds says
// whether the exit must have happened.
struct Ending {
    const char* name;
    std::function<void(DeskWindow&, BookAnimations&, BookendBar&)> run;
    bool programEnds;
};
void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

class ComposingAtTheEnd : public BookAnimationsTest,
                          public ::testing::WithParamInterface<std::tuple<Ending, Composition>> {
  protected:
    QPlainTextEdit* editor() const {
        return desk->findChild<QPlainTextEdit*>(QStringLiteral("备忘编辑框"));
    }
    void send(QInputMethodEvent& event) const { QCoreApplication::sendEvent(editor(), &event); }
    // A commit string goes straight into the editor's text, as typed words do.
    void commit(const QString& text) const {
        QInputMethodEvent event;
        event.setCommitString(text);
        send(event);
    }
    // A preedit with no attributes is pending composition: shown in the editor but not yet part of
    // its text.
    void compose(const QString& preedit) const {
        QInputMethodEvent event(preedit, {});
        send(event);
    }
};

TEST_P(ComposingAtTheEnd, TheComposedWordsAreSavedOnTheirDayOrDroppedWithoutABox) {
    const auto& [ending, composition] = GetParam();
    start();
    if (HasFatalFailure())
        return;
    commit(QStringLiteral("日记："));
    settle();
    compose(QStringLiteral("ni hao"));
    // Open replaces the pinyin with the converted words, still uncommitted; Cancelled sends an
    // empty event, ending the composition with nothing added.
    if (composition == Composition::Open) {
        compose(QStringLiteral("你好"));
    } else {
        QInputMethodEvent cancel;
        send(cancel);
    }

    ending.run(*desk, *sequence->animations(), *bar);
    settle();

    EXPECT_THAT(program.dialogs.shown(), ::testing::IsEmpty());
    EXPECT_EQ(program.exit.ended(), ending.programEnds);
    if (ending.programEnds)
        EXPECT_FALSE(program.facility.has_current());
    else
        EXPECT_EQ(editor()->toPlainText(), composition == Composition::Open
                                               ? QStringLiteral("日记：你好")
                                               : QStringLiteral("日记："));
    // Closing everything first makes the disk read see what was really written; 2011-04-10 is the
    // fixture's today.
    program.facility.close_all();
    EXPECT_EQ(program.memoOnDisk(*fromParts({2011, 4, 10})),
              composition == Composition::Open ? "日记：你好" : "日记：");
}

// Four endings times two compositions give eight cases, named like CloseButton_Open.
INSTANTIATE_TEST_SUITE_P(
    CloseCollapseRestoreQuit, ComposingAtTheEnd,
    ::testing::Combine(
        ::testing::Values(
            Ending{"CloseButton",
                   [](DeskWindow& desk, BookAnimations&, BookendBar&) {
                       desk.findChild<QPushButton*>(QStringLiteral("关闭程序按钮"))->click();
                   },
                   true},
            Ending{"AltF4", [](DeskWindow& desk, BookAnimations&, BookendBar&) { desk.close(); },
                   true},
            Ending{"CollapseThenRestore",
                   [](DeskWindow& desk, BookAnimations&, BookendBar& bar) {
                       // Collapse, then a press on the bar to restore; the program keeps running.
                       QTest::mouseDClick(desk.findChild<QWidget*>(QStringLiteral("收起备忘按钮")),
                                          Qt::LeftButton);
                       QTest::mousePress(&bar, Qt::LeftButton);
                   },
                   false},
            Ending{"Quit",
                   [](DeskWindow&, BookAnimations&, BookendBar&) {
                       // The session ends: the event loop is told to quit, which first asks
                       // every window to close.
                       QTimer::singleShot(0, qApp, &QCoreApplication::quit);
                       // The loop runs until the queued quit fires, and quitting first asks every
                       // window to close.
                       QCoreApplication::exec();
                   },
                   true}),
        ::testing::Values(Composition::Open, Composition::Cancelled)),
    [](const ::testing::TestParamInfo<std::tuple<Ending, Composition>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Composition::Open ? "_Open" : "_Cancelled");
    });

// Some input methods commit what they hold when its window goes. That edit arrives once the
// close has begun: it is saved before the databases close, never against a closed diary.
TEST_F(BookAnimationsTest, AnInputMethodsCommitAtHideIsSavedBeforeTheDiaryCloses) {
    start();
    if (HasFatalFailure())
        return;
    auto* editor = desk->findChild<QPlainTextEdit*>(QStringLiteral("备忘编辑框"));
    // Acts like an input method: when the desk gets its Hide event it sends a late commit to the
    // editor, and returns false so the hide goes on as usual.
    struct CommitAtHide : QObject {
        QWidget* editor = nullptr;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Hide) {
                QInputMethodEvent late;
                late.setCommitString(QStringLiteral("晚安"));
                QCoreApplication::sendEvent(editor, &late);
            }
            return false;
        }
    } inputMethod;
    inputMethod.editor = editor;
    desk->installEventFilter(&inputMethod);

    desk->findChild<QPushButton*>(QStringLiteral("关闭程序按钮"))->click();
    settle();
    // Taken off once the close is done, so later hides of the desk send no more commits.
    desk->removeEventFilter(&inputMethod);

    EXPECT_THAT(program.dialogs.shown(), ::testing::IsEmpty());
    EXPECT_TRUE(program.exit.ended());
    EXPECT_FALSE(program.facility.has_current());
    // The editor was empty, so the memo on disk holds just the late commit, proving it was saved
    // before the databases closed.
    EXPECT_EQ(program.memoOnDisk(*fromParts({2011, 4, 10})), "晚安");
}

}  // namespace
}  // namespace ledgerleaf
