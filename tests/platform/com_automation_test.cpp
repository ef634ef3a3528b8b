// The spreadsheet program driven through COM automation (Windows only), against an in-process
// fake IDispatch: the names looked up, the calls with their arguments in order (the rows as
// arrays), failures half-way, the references given up, and the workbook file where no
// spreadsheet program is registered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <objbase.h>
#include <windows.h>

#include "fake_dispatch.h"
#include "platform/spreadsheet/automation_spreadsheet.h"
#include "platform/spreadsheet/com_spreadsheet_automation.h"
#include "platform/spreadsheet/spreadsheet_factory.h"
#include "platform/spreadsheet/xlsx_spreadsheet.h"

namespace ledgerleaf {
namespace {

using test::DispatchLog;
using test::FakeDispatch;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::unique_ptr<AutomationSpreadsheet> spreadsheetOver(DispatchLog& log, int rowsPerBlock) {
    return std::make_unique<AutomationSpreadsheet>(
        std::make_unique<ComSpreadsheetAutomation>(
            new FakeDispatch(FakeDispatch::Kind::Application, log)),
        rowsPerBlock);
}

// The header and three rows ("d2", "m2", "h2", ...), in blocks of two rows, as an export
// writes them; the spreadsheet is released at the end. `held` receives the objects alive
// before the release.
void runExport(DispatchLog& log, int* held = nullptr) {
    std::unique_ptr<AutomationSpreadsheet> sheet = spreadsheetOver(log, 2);
    sheet->open();
    sheet->setCellText("a1", "日期");
    sheet->setCellText("b1", "备忘");
    sheet->setCellText("c1", "当日配图");
    sheet->showWritten();
    for (int r = 2; r <= 4; ++r) {
        const std::string n = std::to_string(r);
        sheet->setCellText("a" + n, "d" + n);
        sheet->setCellText("b" + n, "m" + n);
        sheet->setCellText("c" + n, "h" + n);
    }
    sheet->autofit("c4");
    EXPECT_TRUE(sheet->finish("folder"));
    if (held)
        *held = log.alive;
}

const std::vector<std::string> kOpen = {"Application.Visible put true", "Application.Workbooks get",
                                        "Workbooks.Add call", "Application.Sheets get",
                                        "Sheets.Item call 1"};
const std::vector<std::string> kHeader = {R"(Sheet.Range call "a1","c1")",
                                          R"(Range.Value put {"'日期"|"'备忘"|"'当日配图"})"};
const std::vector<std::string> kRows2To3 = {
    R"(Sheet.Range call "a2","c3")", R"(Range.Value put {"'d2"|"'m2"|"'h2" / "'d3"|"'m3"|"'h3"})"};
const std::vector<std::string> kRow4AndFit = {
    R"(Sheet.Range call "a4","c4")", R"(Range.Value put {"'d4"|"'m4"|"'h4"})",
    R"(Sheet.Range call "c4","c4")", "Range.AutoFit call"};

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(ComAutomationTest, MakesTheExportsCallsInOrderAndSavesNothing) {
    DispatchLog log;
    int held = 0;
    runExport(log, &held);

    // Nothing else: no Save, Close or Quit.
    EXPECT_THAT(log.calls, ElementsAreArray(join({kOpen, kHeader, kRows2To3, kRow4AndFit})));
    // Each name looked up once, on the object it belongs to.
    EXPECT_THAT(log.lookups, ElementsAre("Application.Visible", "Application.Workbooks",
                                         "Workbooks.Add", "Application.Sheets", "Sheets.Item",
                                         "Sheet.Range", "Range.Value", "Range.AutoFit"));
    // Held until the release: the application, the workbook, the sheet and the current range.
    EXPECT_EQ(held, 4);
    EXPECT_EQ(log.alive, 0) << "every reference is given up when the spreadsheet goes";
}

TEST(ComAutomationTest, AFailedCallEndsOnlyItsOwnPiece) {
    const std::vector<std::string> cellByCell = {
        R"(Sheet.Range call "a2","a2")", R"(Range.Value put "'d2")",
        R"(Sheet.Range call "b2","b2")", R"(Range.Value put "'m2")",
        R"(Sheet.Range call "c2","c2")", R"(Range.Value put "'h2")",
        R"(Sheet.Range call "a3","a3")", R"(Range.Value put "'d3")",
        R"(Sheet.Range call "b3","b3")", R"(Range.Value put "'m3")",
        R"(Sheet.Range call "c3","c3")", R"(Range.Value put "'h3")"};
    struct Case {
        std::string fail;
        HRESULT how;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {kOpen[0], DISP_E_EXCEPTION, join({kOpen, kHeader, kRows2To3, kRow4AndFit})},
        // Without a workbook nothing more reaches the program.
        {"Workbooks.Add call",
         DISP_E_EXCEPTION,
         {"Application.Visible put true", "Application.Workbooks get", "Workbooks.Add call"}},
        {"Application.Sheets get", DISP_E_EXCEPTION, join({{kOpen.begin(), kOpen.begin() + 4}})},
        // A refused block goes again cell by cell; the rows before it stay, the rows after it are
        // written.
        {kRows2To3[1], DISP_E_EXCEPTION,
         join({kOpen, kHeader, kRows2To3, cellByCell, kRow4AndFit})},
        // The program is gone: the block is not retried, the later calls still made.
        {kRows2To3[1], RPC_E_DISCONNECTED, join({kOpen, kHeader, kRows2To3, kRow4AndFit})},
        // Busy (the user editing a cell): the same, as its cells would be refused as well.
        {kRows2To3[1], RPC_E_CALL_REJECTED, join({kOpen, kHeader, kRows2To3, kRow4AndFit})},
        {"Range.AutoFit call", DISP_E_EXCEPTION, join({kOpen, kHeader, kRows2To3, kRow4AndFit})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail);
        DispatchLog log;
        log.answer = [&](const std::string& call) { return call == c.fail ? c.how : S_OK; };
        runExport(log);
        EXPECT_THAT(log.calls, ElementsAreArray(c.calls));
        EXPECT_EQ(log.alive, 0);
    }
}

TEST(ComAutomationTest, WithoutASpreadsheetProgramTheExportsWriteAWorkbookFile) {
    for (const std::wstring& progId : kSpreadsheetProgIds) {
        CLSID clsid;
        if (SUCCEEDED(CLSIDFromProgID(progId.c_str(), &clsid)))
            GTEST_SKIP() << "a spreadsheet program is registered here";
    }
    EXPECT_EQ(startSpreadsheetProgram(), nullptr);
    const std::unique_ptr<Spreadsheet> sheet = makeDesktopSpreadsheet();
    EXPECT_NE(dynamic_cast<XlsxSpreadsheet*>(sheet.get()), nullptr);
}

}  // namespace
}  // namespace ledgerleaf
