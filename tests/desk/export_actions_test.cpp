// The export buttons of the search page: the results export takes the result list in the order
// it shows and disables its button; the whole export needs nothing of the list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/date_time.h"
#include "core/utf8_path.h"
#include "desk/desk_services.h"
#include "desk/export_actions.h"
#include "desk/search_panel.h"
#include "desk_fixture.h"
#include "platform/spreadsheet/recording_spreadsheet.h"
#include "platform/widgets/sorted_list_box.h"
#include "search/list_item_text.h"

namespace ledgerleaf {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

class ExportActionsTest : public ::testing::Test {
  protected:
    // The diary is created and opened before any test adds days. The three controls are then found
    // by object name among the window's children, which the panel built when the fixture was
    // constructed, so a name that matches nothing leaves its pointer null.
    void SetUp() override {
        program.createAndOpen();
        controls.resultList = window.findChild<SortedListBox*>(QStringLiteral("搜索结果列表框"));
        controls.exportResultsButton =
            window.findChild<QPushButton*>(QStringLiteral("结果导出按钮"));
        controls.exportAllButton = window.findChild<QPushButton*>(QStringLiteral("全库导出按钮"));
    }

    // Turns a calendar date into the diary's day number through fromParts, dereferenced unchecked,
    // so only real dates may be passed.
    static double day(int y, int m, int d) { return *fromParts({y, m, d}); }
    void addDay(double date, const std::string& memo, const std::string& picture = {}) {
        // An empty picture stores no bytes and an empty type; any other picture is stored with the
        // type "png". A failed ASSERT here returns only from this helper.
        ASSERT_TRUE(program.db.add_day(date, memo, Bytes(picture.begin(), picture.end()),
                                       picture.empty() ? "" : "png"));
    }
    // A result item as the search lists it.
    void listResult(int number, double date, bool picture) {
        // The item text comes from the same resultListItemText the search uses, and the record
        // number rides along as the item's value, so the list sorts by text while the export can
        // still reach the record by number.
        controls.resultList->addItemWithValue(
            QString::fromStdString(resultListItemText(date, picture)), number);
    }
    // The A cells written, in order.
    std::vector<std::string> dateCells() const {
        std::vector<std::string> out;
        // Keeps only text writes to column A (cell names arrive in lower case, e.g. "a2") and
        // joins each name with its text, so ElementsAre checks both the row and the text.
        for (const SpreadsheetCall& call : calls)
            if (call.kind == SpreadsheetCall::Kind::SetCellText && call.cell[0] == 'a')
                out.push_back(call.cell + "=" + call.text);
        return out;
    }

    test::ProgramFixture program;
    QWidget window;
    SearchPanel panel{window};
    // The search page's controls the export works on.
    struct {
        SortedListBox* resultList = nullptr;
        QPushButton* exportResultsButton = nullptr;
        QPushButton* exportAllButton = nullptr;
    } controls;
    // The message boxes, noting whether a progress window still showed when each came.
    class WatchingDialogs : public Dialogs {
      public:
        WatchingDialogs(Dialogs& inner, QWidget& window) : inner_(inner), window_(window) {}
        MessageAnswer message(const std::string& text, const std::string& title,
                              MessageButtons buttons) override {
            // Sampled before the inner dialogs answer, so each entry tells whether the progress
            // window was up at the moment that message appeared; every other call passes through
            // untouched.
            progressAtMessage.push_back(progressShown(window_));
            return inner_.message(text, title, buttons);
        }
        std::size_t choose(const std::string& text, const std::string& title,
                           const std::vector<std::string>& buttons) override {
            return inner_.choose(text, title, buttons);
        }
        std::optional<std::string> input(const std::string& prompt,
                                         const std::string& title) override {
            return inner_.input(prompt, title);
        }
        void errorReport(const std::string& text) override { inner_.errorReport(text); }
        std::vector<bool> progressAtMessage;

      private:
        Dialogs& inner_;
        QWidget& window_;
    };
    // Absent and hidden both count as not shown, so the check also works before any export has
    // made the window.
    static bool progressShown(QWidget& window) {
        const auto* progress = window.findChild<QDialog*>(QStringLiteral("进度窗"));
        return progress && progress->isVisible();
    }

    // Fake elapsed time handed to the export through progressSeconds; the progress test raises it
    // per written row to steer whether the window appears.
    double seconds = 0;
    // Declared after program and window because it keeps references to both, and members are built
    // in declaration order.
    WatchingDialogs watching{program.dialogs, window};
    // Messages go through the watching wrapper so each one records the progress state; clock, exit
    // and the folder are the fixture's scripted ones.
    DeskServices services{.db = program.db,
                          .dialogs = watching,
                          .clock = program.clock,
                          .exit = program.exit,
                          .programDir = program.dir.path(),
                          .screenWidth = {},
                          .startCalculator = {},
                          .progressSeconds = [this] { return seconds; }};
    // Every call any recorder receives, appended in order, so one test sees the whole export even
    // if it asks for more than one spreadsheet.
    std::vector<SpreadsheetCall> calls;
    // Called on every call the spreadsheet gets, as the export goes on.
    std::function<void(const SpreadsheetCall&)> onCall;
    // Each request for a spreadsheet gets a new recorder that appends to calls. The inner lambda
    // forwards a call to onCall only when a test has set it, so tests without progress checks need
    // nothing. Declared last because it refers to window, panel, services, calls and onCall.
    ExportActions actions{window, panel, services, [this] {
                              return std::make_unique<RecordingSpreadsheet>(
                                  calls, [this](const SpreadsheetCall& call) {
                                      if (onCall)
                                          onCall(call);
                                  });
                          }};
};

// The three results are listed by number in the order 1, 3, 2, while the expected column A runs
// 2010, April 2011, November 2011. That shows the export follows the list's shown order, not the
// record numbers or the order of listing.
TEST_F(ExportActionsTest, ResultsExportFollowsTheListAndDisablesItsButton) {
    addDay(day(2011, 11, 20), "park");
    addDay(day(2011, 4, 5), "公园 park", "PNG bytes");
    addDay(day(2010, 1, 2), "park too");
    // Added out of order: the list shows them sorted by their texts.
    listResult(1, day(2011, 11, 20), false);
    listResult(3, day(2010, 1, 2), false);
    listResult(2, day(2011, 4, 5), true);
    controls.exportResultsButton->setEnabled(true);
    // The export ends with one closing message, and expecting it keeps unexpected() empty.
    program.dialogs.expectMessage();

    actions.exportResults();

    EXPECT_FALSE(controls.exportResultsButton->isEnabled());
    EXPECT_TRUE(controls.exportAllButton->isEnabled());
    EXPECT_THAT(dateCells(),
                ElementsAre("a1=日期", "a2=2010年1月2日", "a3=2011年4月5日", "a4=2011年11月20日"));
    // The only day with a picture gets its file in a folder named from the scripted clock's time,
    // and its bytes must come back exactly as added.
    EXPECT_EQ(test::readFileBytes(program.dir.file("2011年4月10日9时30分-导出搜索结果图片") /
                                  pathFromUtf8("2011年4月5日配图.png")),
              "PNG bytes");
    EXPECT_THAT(program.dialogs.unexpected(), ::testing::IsEmpty());
}

TEST_F(ExportActionsTest, AMessageItemOfTheListGivesNoRow) {
    // A plain item carries no record number, so only the header row is written, yet the button is
    // still disabled.
    controls.resultList->addPlainItem(QStringLiteral("没有符合条件的日期"));
    controls.exportResultsButton->setEnabled(true);
    program.dialogs.expectMessage();

    actions.exportResults();

    EXPECT_FALSE(controls.exportResultsButton->isEnabled());
    EXPECT_THAT(dateCells(), ElementsAre("a1=日期"));
}

// The records were added later day first, and the rows come out in date order with an empty result
// list. The results button keeps the state the test set.
TEST_F(ExportActionsTest, WholeExportTakesEveryRecordAndLeavesTheButtonsAsTheyAre) {
    addDay(day(2011, 11, 20), "晚");
    addDay(day(2011, 4, 5), "早");
    controls.exportResultsButton->setEnabled(false);
    program.dialogs.expectMessage();

    actions.exportAll();

    EXPECT_THAT(dateCells(), ElementsAre("a1=日期", "a2=2011年4月5日", "a3=2011年11月20日"));
    EXPECT_TRUE(controls.exportAllButton->isEnabled());
    EXPECT_FALSE(controls.exportResultsButton->isEnabled());
}

// An export that takes longer than half a second shows a modal progress window (days written
// of all days, a bar) that is gone when the closing message comes; a short one shows none.
TEST_F(ExportActionsTest, ALongExportShowsItsProgressUntilTheClosingMessage) {
    // With twenty rows, 0.1 s per row adds up to 2 s, past the half-second limit, while 0.01 s
    // gives 0.2 s and 0.001 s gives 0.02 s, both under it.
    for (int d = 1; d <= 20; ++d)
        addDay(day(2011, 3, d), "第" + std::to_string(d) + "天");
    struct Case {
        const char* what;
        double secondsPerRow;
        bool results;
        bool shown;
    };
    const Case cases[] = {
        {"long whole export", 0.1, false, true},
        {"short whole export", 0.01, false, false},
        {"long results export", 0.1, true, true},
        {"short results export", 0.001, true, false},
    };
    std::vector<std::optional<int>> numbers;
    for (int n = 1; n <= 20; ++n)
        listResult(n, day(2011, 3, n), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool everShown = false;
        QString countShown;
        onCall = [&](const SpreadsheetCall& call) {
            // Only data rows of column A advance the fake time. The header "a1" and the other
            // columns are skipped, so after k days the time is k × secondsPerRow.
            if (call.kind != SpreadsheetCall::Kind::SetCellText || call.cell[0] != 'a' ||
                call.cell == "a1")
                return;
            seconds += c.secondsPerRow;
            const auto* progress = window.findChild<QDialog*>(QStringLiteral("进度窗"));
            // While the window is up, it must block the whole application, and the last label
            // holding " / " (the count) is remembered.
            if (progressShown(window)) {
                everShown = true;
                EXPECT_TRUE(progress->isModal());
                EXPECT_EQ(progress->windowModality(), Qt::ApplicationModal);
                for (const QLabel* label : progress->findChildren<QLabel*>())
                    if (label->text().contains(QStringLiteral(" / ")))
                        countShown = label->text();
            }
        };
        // Clears the whole export's picture folder left by an earlier case, so every case starts
        // from the same folder state.
        fs::remove_all(program.dir.file("2011年4月10日-导出全库图片"));
        watching.progressAtMessage.clear();
        program.dialogs.expectMessage();
        if (c.results)
            actions.exportResults();
        else
            actions.exportAll();

        EXPECT_EQ(everShown, c.shown);
        if (c.shown) {
            EXPECT_THAT(countShown.toStdString(), ::testing::EndsWith("/ 20 天"));
            // The remembered count must fall short of 20 of 20, which proves the window was seen
            // while rows were still to come.
            EXPECT_NE(countShown, QStringLiteral("已完成 20 / 20 天"))
                << "the window was shown while rows were still written";
        }
        // Exactly one message per case, and the progress window had already closed when it came.
        EXPECT_THAT(watching.progressAtMessage, ElementsAre(false));
        EXPECT_FALSE(progressShown(window));
        EXPECT_THAT(program.dialogs.unexpected(), ::testing::IsEmpty());
    }
}

}  // namespace
}  // namespace ledgerleaf
