// Measures an export of ten years of days (3650 rows) into a spreadsheet program through COM
// automation, against the in-process fake IDispatch: the calls made and the time taken, for the
// rows written in blocks as the program does and, beside it, for every cell written alone.
// Not a test; run it by hand (under Wine: wine automation_export_measure.exe). The fake answers
// at once, so the time is the program's own side; with a real spreadsheet program every call is
// also a round trip to another process.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "fake_dispatch.h"
#include "platform/spreadsheet/automation_spreadsheet.h"
#include "platform/spreadsheet/com_spreadsheet_automation.h"
#include "platform/spreadsheet/spreadsheet_cell.h"

namespace {

using ledgerleaf::AutomationSpreadsheet;
using ledgerleaf::ComSpreadsheetAutomation;
using ledgerleaf::test::DispatchLog;
using ledgerleaf::test::FakeDispatch;

constexpr int kRows = 3650;

std::string memoOf(int day) {
    std::string memo = "第" + std::to_string(day) + "天：";
    for (int i = 0; i < 40; ++i)
        memo += "今天天气很好";
    return memo;
}

struct Figures {
    int invokes = 0;
    int lookups = 0;
    double milliseconds = 0;
};

// The fastest of five runs (the machine may be busy with other work).
template <typename Export>
Figures measure(Export run) {
    Figures best;
    for (int round = 0; round < 5; ++round) {
        DispatchLog log;
        log.keepCalls = false;
        const auto start = std::chrono::steady_clock::now();
        run(new FakeDispatch(FakeDispatch::Kind::Application, log));
        const auto end = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(end - start).count();
        if (round == 0 || ms < best.milliseconds)
            best = {log.invokes, log.lookupCount, ms};
    }
    return best;
}

void report(const char* what, const Figures& f) {
    std::printf("%-34s %6d Invoke calls, %2d name lookups, %8.1f ms\n", what, f.invokes, f.lookups,
                f.milliseconds);
}

}  // namespace

int main() {
    const char* hint = "当日图片请至本程序所在文件夹中查看";
    const Figures blocks = measure([&](FakeDispatch* application) {
        AutomationSpreadsheet sheet(std::make_unique<ComSpreadsheetAutomation>(application));
        sheet.open();
        sheet.setCellText("a1", "日期");
        sheet.setCellText("b1", "备忘");
        sheet.setCellText("c1", "当日配图");
        sheet.showWritten();
        for (int r = 2; r < kRows + 2; ++r) {
            const std::string n = std::to_string(r);
            sheet.setCellText("a" + n, "2011年4月" + std::to_string(r % 28 + 1) + "日");
            sheet.setCellText("b" + n, memoOf(r));
            sheet.setCellText("c" + n, hint);
        }
        sheet.autofit("c" + std::to_string(kRows + 1));
        sheet.finish("folder");
    });
    const Figures cells = measure([&](FakeDispatch* application) {
        ComSpreadsheetAutomation program(application);
        program.showApplication();
        program.addWorkbook();
        program.takeFirstSheet();
        auto write = [&](const std::string& cell, const std::string& text) {
            program.takeRange(cell, cell);
            program.setRangeText(ledgerleaf::automationCellText(text));
        };
        write("a1", "日期");
        write("b1", "备忘");
        write("c1", "当日配图");
        for (int r = 2; r < kRows + 2; ++r) {
            const std::string n = std::to_string(r);
            write("a" + n, "2011年4月" + std::to_string(r % 28 + 1) + "日");
            write("b" + n, memoOf(r));
            write("c" + n, hint);
        }
        program.takeRange("c" + std::to_string(kRows + 1), "c" + std::to_string(kRows + 1));
        program.autofitRange();
    });
    std::printf("An export of %d rows through the fake IDispatch:\n", kRows);
    report("blocks of 100 rows (the program)", blocks);
    report("every cell alone", cells);
    return 0;
}
