// The .xlsx workbook of the exports: cell texts as the spreadsheet must show them, column
// widths, where the file goes and that it is opened; and the cell addresses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>
#endif

#include "core/utf8_path.h"
#include "platform/spreadsheet/spreadsheet_cell.h"
#include "platform/spreadsheet/xlsx_spreadsheet.h"
#include "platform/spreadsheet/xlsx_spreadsheet_text.h"
#include "temp_dir.h"
#include "zip_entry.h"

namespace ledgerleaf {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Addresses are read without regard to case into a zero-based {row, column} pair: "c11" gives row
// 10, column 2. Column letters count in base 26 from a=1 to z=26, so "aa" is 27, or 26 zero-based,
// and "xfd" is 24·676 + 6·26 + 4 = 16384, or 16383. That column and row 1048576 are the largest
// accepted. Leading zeros, ranges, signs and a missing part give no cell.
TEST(SpreadsheetCellTest, ReadsOneCellAddresses) {
    struct Case {
        const char* address;
        std::optional<SpreadsheetCell> cell;
    };
    const Case cases[] = {
        {"a1", SpreadsheetCell{0, 0}},
        {"c11", SpreadsheetCell{10, 2}},
        {"B2", SpreadsheetCell{1, 1}},
        {"aa10", SpreadsheetCell{9, 26}},
        {"xfd1048576", SpreadsheetCell{1048575, 16383}},
        {"xfe1", std::nullopt},
        {"a1048577", std::nullopt},
        {"a0", std::nullopt},
        {"a01", std::nullopt},
        {"a", std::nullopt},
        {"11", std::nullopt},
        {"", std::nullopt},
        {"a1:a1", std::nullopt},
        {"a-1", std::nullopt},
    };
    // Streaming the address names the failing case in the test output.
    for (const Case& c : cases)
        EXPECT_EQ(parseCellAddress(c.address), c.cell) << c.address;
}

// Only a complete _xHHHH_ pattern (exactly four hex digits, x in either case) has its first
// underscore written as _x005F_, so a reader shows the text instead of decoding it. Each byte of
// an invalid or cut UTF-8 sequence, NUL, and U+FFFE or U+FFFF become U+FFFD. A 3-byte surrogate
// gives three of them; a 3-byte U+FFFF gives one.
TEST(XlsxCellTextTest, KeepsWhatTheSpreadsheetWouldMisread) {
    struct Case {
        const char* what;
        std::string text;
        std::string stored;
    };
    const Case cases[] = {
        {"plain text", "今天去了公园", "今天去了公园"},
        {"formula stays text", "=1+2", "=1+2"},
        {"literal escape", "a_x0041_b", "a_x005F_x0041_b"},
        {"lower-case hex", "_x00e9_", "_x005F_x00e9_"},
        {"upper-case X", "_X0041_", "_x005F_X0041_"},
        {"two in a row", "_x0041__x0042_", "_x005F_x0041__x005F_x0042_"},
        {"underscore before", "__x0041_", "__x005F_x0041_"},
        {"not hex", "_x00G1_", "_x00G1_"},
        {"too short", "_x041_", "_x041_"},
        {"no closing underscore", "_x0041", "_x0041"},
        {"line breaks kept", "一\n二", "一\n二"},
        {"broken byte", std::string("a\xff") + "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"cut sequence", std::string("a\xe4\xb8"), "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong slash", std::string("\xc0\xaf"), "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate", std::string("\xed\xa0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"nul", std::string("a\0b", 3),
         "a\xEF\xBF\xBD"
         "b"},
        {"empty", "", ""},
        {"U+FFFF", "a\xef\xbf\xbf", "a\xEF\xBF\xBD"},
        {"U+FFFE", "\xef\xbf\xbe", "\xEF\xBF\xBD"},
        {"U+FFFD stays", "\xef\xbf\xbd", "\xEF\xBF\xBD"},
        {"overlong three bytes", "\xe0\x80\xaf", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"last code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
        {"underscore without escape", "a_b x_y _x", "a_b x_y _x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xlsxCellText(c.text), c.stored) << c.what;
}

// A cell holds 32,767 UTF-16 units. A longer text keeps 32,766 units and gets "…", itself one
// unit. 16,384 emoji need 32,768 units, so 16,383 of them (32,766 units) are kept.
TEST(XlsxCellTextTest, CutsTextsLongerThanACellAfterAWholeCharacter) {
    const std::string ellipsis = "…";
    struct Case {
        const char* what;
        std::string text;
        std::string stored;
    };
    // In "escapes over", each 7-character piece grows to 13 characters. 2520 pieces make 32,760,
    // and a 2521st would reach 32,773. The expected text ends on a whole escaped piece.
    const Case cases[] = {
        {"exactly full", std::string(32767, 'a'), std::string(32767, 'a')},
        {"one over", std::string(32768, 'a'), std::string(32766, 'a') + ellipsis},
        {"chinese full", repeat("中", 32767), repeat("中", 32767)},
        {"chinese over", repeat("中", 40000), repeat("中", 32766) + ellipsis},
        // A character outside the basic plane takes two of the cell's 32,767 places.
        {"emoji over", repeat("😀", 16384), repeat("😀", 16383) + ellipsis},
        // Each escape is 7 characters longer for the writer, which counts what it is given.
        {"escapes over", repeat("_x0041_", 3000), repeat("_x005F_x0041_", 2520) + ellipsis},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xlsxCellText(c.text), c.stored) << c.what;
}

// Each line's width counts ASCII as 1 and Chinese and full-width forms as 2. "2011年4月10日" is 7
// digits + 3·2 = 13, and the result is the widest line. The optional second argument is a limit:
// with 4, "中文字\nabcdefgh" answers 4 instead of 8.
TEST(XlsxCellTextTest, WidthCountsChineseTwiceAndTakesTheLongestLine) {
    struct Case {
        const char* text;
        int width;
    };
    const Case cases[] = {
        {"", 0},
        {"日期", 4},
        {"2011年4月10日", 13},
        {"ab\n中文字\nabcd", 6},
        {"ＡＢ", 4},
        {"当日图片请至本程序所在文件夹中查看", 34},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textDisplayWidth(c.text), c.width) << c.text;
    // Counting may stop at a width that is enough, but never below it.
    EXPECT_EQ(textDisplayWidth("中文字\nabcdefgh", 4), 4);
    // A limit above the real width leaves the result at the real width of 6.
    EXPECT_EQ(textDisplayWidth("ab\n中文字", 100), 6);
}

// A workbook finished into a folder of its own, with the opened files recorded.
class XlsxSpreadsheetTest : public ::testing::Test {
  protected:
    // The workbook takes this folder's name, so the name must survive the path conversion.
    fs::path folder() const { return dir.file("2011年4月10日-导出全库图片"); }
    // Creating the folder first lets finish() succeed. The missing-folder test passes a different
    // path.
    void SetUp() override { fs::create_directory(folder()); }
    // A missing entry fails the test but returns "", so the later checks still run and report.
    std::string entry(const fs::path& file, const std::string& name) {
        const auto content = test::readZipEntry(file, name);
        EXPECT_TRUE(content) << name;
        return content.value_or("");
    }
    // The width given to column `column` (1-based); 0 when none is set.
    static double columnWidth(const std::string& sheetXml, int column) {
        // This matches only a <col> covering exactly this one column, with attributes in the order
        // min, max, width.
        const std::regex col("<col min=\"" + std::to_string(column) + "\" max=\"" +
                             std::to_string(column) + "\" width=\"([0-9.]+)\"");
        std::smatch match;
        return std::regex_search(sheetXml, match, col) ? std::stod(match[1]) : 0;
    }

    // These are declared in this order so that `opened` exists before the sheet's callback can use
    // it.
    TempDir dir;
    std::vector<fs::path> opened;
    // The opener records each path it is asked to show and reports success.
    XlsxSpreadsheet sheet{[this](const fs::path& p) {
        opened.push_back(p);
        return true;
    }};
};

// "nonsense" is no cell address, so its text is dropped. B11's 40,000 characters are cut as in the
// cases above.
TEST_F(XlsxSpreadsheetTest, WritesEveryCellAsTextIntoAWorkbookNamedAfterTheFolder) {
    sheet.open();
    sheet.setCellText("a1", "日期");
    sheet.setCellText("b1", "备忘");
    sheet.setCellText("c1", "当日配图");
    sheet.setCellText("a2", "2011年4月10日");
    sheet.setCellText("b2", "=1+2 and _x0041_ & <tag>");
    sheet.setCellText("c2", "当日图片请至本程序所在文件夹中查看");
    sheet.setCellText("b11", std::string(40000, 'z'));
    sheet.setCellText("nonsense", "never written");
    // Autofit given c2 sizes columns A to C, including B11 below row 2.
    sheet.autofit("c2");
    ASSERT_TRUE(sheet.finish(folder()));

    const fs::path file = folder() / pathFromUtf8("2011年4月10日-导出全库图片.xlsx");
    EXPECT_EQ(sheet.savedFile(), file);
    EXPECT_EQ(opened, std::vector<fs::path>{file});
    // Every zip file starts with these four signature bytes.
    EXPECT_EQ(test::readFileBytes(file).substr(0, 4), std::string("PK\x03\x04", 4));
    // Exactly one entry remains: the finished workbook.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1)
        << "the temporary file is gone";

    const std::string strings = entry(file, "xl/sharedStrings.xml");
    for (const char* text : {"<t>日期</t>", "<t>当日图片请至本程序所在文件夹中查看</t>",
                             "<t>=1+2 and _x005F_x0041_ &amp; &lt;tag&gt;</t>"})
        EXPECT_THAT(strings, ::testing::HasSubstr(text));
    EXPECT_THAT(strings, ::testing::HasSubstr(std::string(32766, 'z') + "…</t>"));
    EXPECT_THAT(strings, ::testing::Not(::testing::HasSubstr("never written")));

    const std::string cells = entry(file, "xl/worksheets/sheet1.xml");
    // No cell is written as a formula, so "=1+2" stays text. Each cell is a shared-string cell
    // (t="s") with an upper-case address.
    EXPECT_THAT(cells, ::testing::Not(::testing::HasSubstr("<f>")));
    for (const char* cell : {"A1", "B1", "C1", "A2", "B2", "C2", "B11"})
        EXPECT_THAT(cells, ::testing::HasSubstr("<c r=\"" + std::string(cell) + "\" t=\"s\">"));
    // Columns fit their longest texts; the cut memo reaches the widest column allowed.
    EXPECT_NEAR(columnWidth(cells, 1), 14.71, 0.01);
    EXPECT_NEAR(columnWidth(cells, 2), 255.71, 0.01);
    EXPECT_NEAR(columnWidth(cells, 3), 35.71, 0.01);
}

// Without autofit no <col> width is written, so the helper answers 0.
TEST_F(XlsxSpreadsheetTest, WithoutAutofitColumnsKeepTheirWidth) {
    sheet.open();
    sheet.setCellText("a1", "日期日期日期日期日期日期");
    ASSERT_TRUE(sheet.finish(folder()));
    EXPECT_EQ(columnWidth(entry(sheet.savedFile(), "xl/worksheets/sheet1.xml"), 1), 0);
}

// Each new sheet sees the files already in the folder and takes the next free "(n)" suffix,
// leaving the user's file untouched.
TEST_F(XlsxSpreadsheetTest, NeverReplacesAnEarlierWorkbook) {
    const fs::path first = folder() / pathFromUtf8("2011年4月10日-导出全库图片.xlsx");
    test::writeFileBytes(first, "the user's edited workbook");
    for (int i = 0; i < 2; ++i) {
        XlsxSpreadsheet next([this](const fs::path& p) {
            opened.push_back(p);
            return true;
        });
        next.open();
        next.setCellText("a1", "日期");
        ASSERT_TRUE(next.finish(folder()));
    }
    EXPECT_EQ(test::readFileBytes(first), "the user's edited workbook");
    EXPECT_EQ(opened, (std::vector<fs::path>{
                          folder() / pathFromUtf8("2011年4月10日-导出全库图片(2).xlsx"),
                          folder() / pathFromUtf8("2011年4月10日-导出全库图片(3).xlsx")}));
}

// Without open(), setCellText and autofit do nothing and finish() reports success with nothing
// written. An opened sheet destroyed without finish() writes nothing either. The inner scope runs
// both destructors before the folder is checked.
TEST_F(XlsxSpreadsheetTest, NothingIsWrittenBeforeOpenOrWithoutFinish) {
    {
        XlsxSpreadsheet unopened([this](const fs::path& p) {
            opened.push_back(p);
            return true;
        });
        unopened.setCellText("a1", "日期");
        unopened.autofit("a1");
        EXPECT_TRUE(unopened.finish(folder())) << "no application is no failure";
        XlsxSpreadsheet unfinished([](const fs::path&) { return true; });
        unfinished.open();
        unfinished.setCellText("a1", "日期");
    }
    EXPECT_TRUE(fs::is_empty(folder()));
    EXPECT_TRUE(opened.empty());
}

// A missing folder fails, saves nothing and asks the opener for nothing.
TEST_F(XlsxSpreadsheetTest, AFolderThatIsMissingFailsAndOpensNothing) {
    sheet.open();
    sheet.setCellText("a1", "日期");
    EXPECT_FALSE(sheet.finish(dir.file("没有这个文件夹")));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(sheet.savedFile().empty());
}

// The opener's refusal does not make finish() fail. The workbook stays, and the result names it.
TEST_F(XlsxSpreadsheetTest, AWorkbookThatCannotBeOpenedIsStillKept) {
    XlsxSpreadsheet noProgram([](const fs::path&) { return false; });
    noProgram.open();
    noProgram.setCellText("a1", "日期");
    const FinishedWorkbook finished = noProgram.finish(folder());
    EXPECT_TRUE(finished);
    EXPECT_TRUE(fs::exists(noProgram.savedFile()));
    EXPECT_EQ(finished.file, noProgram.savedFile()) << "the closing message names it";
}

// The workbook is opened with the desktop's program; where none takes .xlsx files, the export
// folder is shown instead; where that fails too, nothing more is tried.
TEST_F(XlsxSpreadsheetTest, WithoutAProgramForWorkbooksTheFolderIsShown) {
    const fs::path book = folder() / pathFromUtf8("2011年4月10日-导出全库图片.xlsx");
    struct Case {
        const char* what;
        bool workbookOpens;
        bool folderOpens;
        std::vector<fs::path> tried;
    };
    const Case cases[] = {
        {"program for workbooks", true, true, {book}},
        {"file manager only", false, true, {book, folder()}},
        {"nothing", false, false, {book, folder()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the last case's workbook keeps the name free, so each case saves as `book`
        // without a "(2)".
        fs::remove(book);
        std::vector<fs::path> tried;
        XlsxSpreadsheet sheet([&](const fs::path& p) {
            tried.push_back(p);
            // The callback tells the workbook from the folder by extension and answers as the case
            // says.
            return p.extension() == ".xlsx" ? c.workbookOpens : c.folderOpens;
        });
        sheet.open();
        sheet.setCellText("a1", "日期");
        const FinishedWorkbook finished = sheet.finish(folder());
        EXPECT_TRUE(finished);
        EXPECT_EQ(finished.file, book);
        EXPECT_EQ(tried, c.tried);
    }
}

#ifdef __linux__
// The library's temporary files (which hold the memo texts) are made inside the export folder,
// never in the system's temporary folder, and none is left there afterwards. Seen through the
// files created in the export folder while the workbook is written.
TEST_F(XlsxSpreadsheetTest, TemporaryFilesStayInTheExportFolderAndAreRemoved) {
    // Non-blocking reads end the loop below once the queue is empty, with read returning -1.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, folder().c_str(), IN_CREATE), 0);
    sheet.open();
    sheet.setCellText("a1", "日期");
    sheet.setCellText("b2", "这一天的备忘");
    ASSERT_TRUE(sheet.finish(folder()));

    std::vector<std::string> created;
    // Events vary in length: a fixed header plus `len` name bytes. `at` steps over both.
    alignas(inotify_event) char buffer[65536];
    for (;;) {
        const ssize_t got = read(watch, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Only events about a file inside the watched folder carry a name.
            if (event->len > 0)
                created.emplace_back(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    // Any created name without ".xlsx" is taken as a temporary file.
    const auto isTemporary = [](const std::string& name) {
        return name.find(".xlsx") == std::string::npos;
    };
    EXPECT_GE(std::count_if(created.begin(), created.end(), isTemporary), 1)
        << "no temporary file was made in the export folder";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1)
        << "a temporary file was left behind";
}
#endif

}  // namespace
}  // namespace ledgerleaf
