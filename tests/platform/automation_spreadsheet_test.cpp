// The spreadsheet driven through automation, over a recording program: the calls in their order,
// the rows gathered into blocks, each call guarded on its own, and what a failure half-way keeps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/spreadsheet/automation_spreadsheet.h"
#include "platform/spreadsheet/recording_automation.h"
#include "platform/spreadsheet/spreadsheet_cell.h"

namespace ledgerleaf {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Writes the header row and `rows` rows as the exports do (row r: "d<r>", "m<r>", "h<r>").
void writeRows(Spreadsheet& sheet, int rows) {
    sheet.setCellText("a1", "日期");
    sheet.setCellText("b1", "备忘");
    sheet.setCellText("c1", "当日配图");
    sheet.showWritten();
    for (int r = 2; r < rows + 2; ++r) {
        const std::string n = std::to_string(r);
        sheet.setCellText("a" + n, "d" + n);
        sheet.setCellText("b" + n, "m" + n);
        sheet.setCellText("c" + n, "h" + n);
    }
}

// Runs a whole export of the header and three rows in blocks of two rows; `fail` names the one
// call the program answers with `how`.
std::vector<std::string> exportWith(const std::string& fail,
                                    AutomationResult how = AutomationResult::Failed) {
    std::vector<std::string> log;
    {
        AutomationSpreadsheet sheet(std::make_unique<RecordingAutomation>(
                                        log,
                                        [&](const std::string& call) {
                                            return call == fail ? how : AutomationResult::Done;
                                        }),
                                    2);
        sheet.open();
        writeRows(sheet, 3);
        sheet.autofit("c4");
        EXPECT_TRUE(sheet.finish("folder"));
        EXPECT_TRUE(sheet.finish("folder").file.empty()) << "the workbook stays in the program";
    }
    return log;
}

const std::vector<std::string> kOpened = {"Visible=true", "Workbooks.Add", "Sheets.Item(1)"};
const std::vector<std::string> kHeader = {"Range(a1,c1)", "Value={'日期|'备忘|'当日配图}"};
const std::vector<std::string> kRows2To3 = {"Range(a2,c3)", "Value={'d2|'m2|'h2 / 'd3|'m3|'h3}"};
const std::vector<std::string> kRow4 = {"Range(a4,c4)", "Value={'d4|'m4|'h4}"};
const std::vector<std::string> kFit = {"Range(c4,c4)", "AutoFit", "released"};

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(AutomationSpreadsheetTest, WritesTheHeaderThenBlocksOfRowsAndFitsTheLastCell) {
    EXPECT_THAT(exportWith(""), ElementsAreArray(join({kOpened, kHeader, kRows2To3, kRow4, kFit})));
}

TEST(AutomationSpreadsheetTest, EachCallIsGuardedOnItsOwn) {
    // A refused block is written again cell by cell, so every cell the program takes alone is in
    // the sheet; the rows before it stay and the calls after it are still made.
    const std::vector<std::string> cellByCell = {
        "Range(a2,a2)", "Value='d2", "Range(b2,b2)", "Value='m2", "Range(c2,c2)", "Value='h2",
        "Range(a3,a3)", "Value='d3", "Range(b3,b3)", "Value='m3", "Range(c3,c3)", "Value='h3"};
    struct Case {
        std::string fail;
        AutomationResult how;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"Visible=true", AutomationResult::Failed,
         join({kOpened, kHeader, kRows2To3, kRow4, kFit})},
        // No workbook: no sheet, and nothing after it reaches the program.
        {"Workbooks.Add", AutomationResult::Failed, {"Visible=true", "Workbooks.Add", "released"}},
        {"Sheets.Item(1)", AutomationResult::Failed, join({kOpened, {"released"}})},
        {kRows2To3[1], AutomationResult::Failed,
         join({kOpened, kHeader, kRows2To3, cellByCell, kRow4, kFit})},
        {kRows2To3[0], AutomationResult::Failed,
         join({kOpened, kHeader, {kRows2To3[0]}, cellByCell, kRow4, kFit})},
        // The program is gone: no cell-by-cell retry, but every later call is still made.
        {kRows2To3[1], AutomationResult::Unreachable,
         join({kOpened, kHeader, kRows2To3, kRow4, kFit})},
        {kHeader[1], AutomationResult::Failed,
         join({kOpened,
               kHeader,
               {"Range(a1,a1)", "Value='日期", "Range(b1,b1)", "Value='备忘", "Range(c1,c1)",
                "Value='当日配图"},
               kRows2To3,
               kRow4,
               kFit})},
        // A failed Range leaves no current range for its Value.
        {"Range(c4,c4)", AutomationResult::Failed,
         join({kOpened, kHeader, kRows2To3, kRow4, {"Range(c4,c4)", "released"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail);
        EXPECT_THAT(exportWith(c.fail, c.how), ElementsAreArray(c.log));
    }
}

TEST(AutomationSpreadsheetTest, RowsGatheredAreWrittenBeforeTheProgramIsReleased) {
    // An export that ends without finishing (a "No" to the question, a stop half-way) leaves its
    // rows in the sheet; a row cut short goes on its own.
    std::vector<std::string> log;
    {
        AutomationSpreadsheet sheet(std::make_unique<RecordingAutomation>(log));
        sheet.open();
        writeRows(sheet, 2);
        sheet.setCellText("a4", "d4");
        sheet.setCellText("b4", "m4");
    }
    EXPECT_THAT(
        log, ElementsAreArray(join(
                 {kOpened, kHeader, kRows2To3, {"Range(a4,b4)", "Value={'d4|'m4}", "released"}})));
}

TEST(AutomationSpreadsheetTest, CellsOutOfOrderAreWrittenAlone) {
    std::vector<std::string> log;
    AutomationSpreadsheet sheet(std::make_unique<RecordingAutomation>(log));
    sheet.open();
    sheet.setCellText("a1", "x");
    sheet.setCellText("c1", "skipped b");
    sheet.setCellText("a3", "row 2 skipped");
    sheet.setCellText("nonsense", "ignored");
    sheet.setCellText("a1", "");
    sheet.autofit("a1");
    EXPECT_THAT(log, ElementsAre("Visible=true", "Workbooks.Add", "Sheets.Item(1)", "Range(a1,a1)",
                                 "Value='x", "Range(c1,c1)", "Value='skipped b", "Range(a3,a3)",
                                 "Value='row 2 skipped", "Range(a1,a1)", "Value=", "AutoFit"));
}

TEST(AutomationSpreadsheetTest, EveryTextStaysAText) {
    struct Case {
        std::string text;
        std::string sent;
    };
    const Case cases[] = {
        {"", ""},
        {"=1+2", "'=1+2"},
        {"-1", "'-1"},
        {"001", "'001"},
        {"2011年4月5日", "'2011年4月5日"},
        {"'quoted", "''quoted"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(automationCellText(c.text), c.sent) << c.text;
}

TEST(SpreadsheetCellTest, WritesAddressesThatReadBack) {
    for (const char* address : {"a1", "c11", "z1", "aa10", "az1", "ba2", "zz3", "xfd1048576"}) {
        const std::optional<SpreadsheetCell> cell = parseCellAddress(address);
        ASSERT_TRUE(cell) << address;
        EXPECT_EQ(cellAddress(*cell), address);
    }
}

}  // namespace
}  // namespace ledgerleaf
