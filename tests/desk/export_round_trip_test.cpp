// The whole export into a real .xlsx workbook, read back the way a spreadsheet program reads
// it: the parts every workbook must have, the header row, the rows in date order, and texts
// that a workbook easily garbles (Chinese, escape-like literals, cells at and beyond the
// largest size a cell holds).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"
#include "core/utf8_path.h"
#include "desk/export_flow.h"
#include "platform/program_exit.h"
#include "platform/scripted_clock.h"
#include "platform/scripted_dialogs.h"
#include "platform/spreadsheet/xlsx_spreadsheet.h"
#include "platform/spreadsheet/xlsx_spreadsheet_text.h"
#include "store/kdf_params.h"
#include "store/memo_database.h"
#include "store/record_facility.h"
#include "temp_dir.h"
#include "zip_entry.h"

namespace ledgerleaf {
namespace {

namespace fs = std::filesystem;
using Sheet = std::map<std::string, std::string>;  // "B2" -> text

// Zero or negative times gives an empty string.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Writes one code point as UTF-8 in one to three bytes, enough for the four hex digits of an
// escape. Example: 0x4E00 gives 0xE4 (0xE0|4), 0xB8 (0x80|0x38), 0x80.
void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The text of an XML string item as a spreadsheet program shows it: entities resolved, then
// every "_xHHHH_" read as the character it escapes.
std::string shownText(std::string_view xml) {
    // First pass: the five named entities are resolved and any other fails the test. i jumps to
    // the ';', so the loop's ++ moves past it.
    std::string unescaped;
    for (std::size_t i = 0; i < xml.size(); ++i) {
        if (xml[i] != '&') {
            unescaped += xml[i];
            continue;
        }
        const std::size_t end = xml.find(';', i);
        const std::string_view entity = xml.substr(i + 1, end - i - 1);
        if (entity == "amp")
            unescaped += '&';
        else if (entity == "lt")
            unescaped += '<';
        else if (entity == "gt")
            unescaped += '>';
        else if (entity == "quot")
            unescaped += '"';
        else if (entity == "apos")
            unescaped += '\'';
        else
            ADD_FAILURE() << "unexpected entity " << entity;
        i = end;
    }
    std::string out;
    for (std::size_t i = 0; i < unescaped.size(); ++i) {
        // Only a lower-case "_x" followed by four hex digits and '_' at i+6 counts. "_x000D_"
        // becomes a carriage return, and i += 6 plus the loop's ++ skips all seven characters,
        // while "_X0041_" stays literal.
        if (unescaped.compare(i, 2, "_x") == 0 && i + 6 < unescaped.size() &&
            unescaped[i + 6] == '_' && isHex(unescaped[i + 2]) && isHex(unescaped[i + 3]) &&
            isHex(unescaped[i + 4]) && isHex(unescaped[i + 5])) {
            appendUtf8(out,
                       static_cast<unsigned>(std::stoul(unescaped.substr(i + 2, 4), nullptr, 16)));
            i += 6;
            continue;
        }
        out += unescaped[i];
    }
    return out;
}

// The text between the first `open...>` and `close` from `from` on; moves `from` past it.
std::string_view between(std::string_view xml, std::string_view open, std::string_view close,
                         std::size_t& from) {
    const std::size_t start = xml.find(open, from);
    // No further match sets from to npos, which callers use as the end signal.
    if (start == std::string_view::npos) {
        from = std::string_view::npos;
        return {};
    }
    // The body starts after the first '>' following open, so "<t" also matches a tag that carries
    // attributes.
    const std::size_t body = xml.find('>', start) + 1;
    const std::size_t end = xml.find(close, body);
    // from moves past close, so the next call continues after this element.
    from = end + close.size();
    return xml.substr(body, end - body);
}

// Every cell of the first sheet with the text it shows, from the shared strings.
Sheet readSheet(const fs::path& book) {
    // A missing shared-strings part reads as empty and yields no strings. Items are collected in
    // file order because cells refer to them by index.
    const std::string strings = test::readZipEntry(book, "xl/sharedStrings.xml").value_or("");
    std::vector<std::string> shared;
    for (std::size_t at = 0;;) {
        const std::string_view item = between(strings, "<si>", "</si>", at);
        if (at == std::string_view::npos)
            break;
        std::size_t inner = 0;
        shared.push_back(shownText(between(item, "<t", "</t>", inner)));
    }
    const std::string xml = test::readZipEntry(book, "xl/worksheets/sheet1.xml").value_or("");
    Sheet sheet;
    for (std::size_t at = 0;;) {
        // Scans each cell element in turn and takes its reference, such as "B2", from the r
        // attribute.
        const std::size_t start = xml.find("<c r=\"", at);
        if (start == std::string::npos)
            break;
        const std::size_t nameEnd = xml.find('"', start + 6);
        const std::string name = xml.substr(start + 6, nameEnd - start - 6);
        // Every cell must be a shared-string cell whose attribute follows r directly, since the
        // index lookup below assumes it.
        EXPECT_EQ(xml.compare(nameEnd, 8, "\" t=\"s\">"), 0) << name << " is a text cell";
        std::size_t valueAt = start;
        const std::string index(between(xml, "<v>", "</v>", valueAt));
        // at() throws for an index past the shared strings rather than reading beyond them.
        sheet[name] = shared.at(std::stoul(index));
        at = valueAt;
    }
    return sheet;
}

TEST(ExportRoundTripTest, TheWorkbookReadsBackAsTheDiaryInDateOrder) {
    test::TempDir dir;
    RecordFacility facility{dir.path(), KdfParams{1, 8u << 10}};
    MemoDatabase db{facility, dir.path()};
    ASSERT_TRUE(db.db_create());
    ASSERT_TRUE(db.db_open());

    // Exactly kMaxCellCharacters single characters must come back whole.
    const std::string full = repeat("满", kMaxCellCharacters);  // exactly what a cell holds
    const std::string tooLong = repeat("长", 40000);
    struct Day {
        int y, m, d;
        std::string memo;
        std::string shown;  // what the cell shows
    };
    // Days are out of date order. They cover a CR LF with XML-special characters, literal
    // escape-like text that must read back unchanged, an empty memo, a cell at and one past the
    // limit, and formula-like text.
    const std::vector<Day> days = {
        {2012, 2, 29, "闰日。\r\n第二行 & <标签> \"引号\"", "闰日。\r\n第二行 & <标签> \"引号\""},
        {2011, 4, 5, "字面的 _x000D_ 和 _X0041_ 不是转义", "字面的 _x000D_ 和 _X0041_ 不是转义"},
        {2010, 1, 2, "", ""},
        {2013, 7, 1, full, full},
        {2011, 4, 6, tooLong, repeat("长", kMaxCellCharacters - 1) + "…"},
        {2001, 12, 31, "=SUM(A1:A2) 仍是文字", "=SUM(A1:A2) 仍是文字"},
    };
    for (const Day& day : days)
        ASSERT_TRUE(db.add_day(*fromParts({day.y, day.m, day.d}), day.memo, {}));

    ScriptedDialogs dialogs;
    ScriptedClock clock;
    ScriptedProgramExit exit;
    ExportFlow exporter{
        {db, dialogs, clock, exit, dir.path(),
         [] { return std::make_unique<XlsxSpreadsheet>([](const fs::path&) { return false; }); }}};
    dialogs.expectMessage();
    exporter.export_all();
    ASSERT_FALSE(exit.ended());

    // The folder and the workbook are named from the scripted clock's date.
    const fs::path book =
        dir.file("2011年4月10日-导出全库图片") / pathFromUtf8("2011年4月10日-导出全库图片.xlsx");
    ASSERT_TRUE(fs::exists(book));
    EXPECT_THAT(dialogs.texts().back(),
                ::testing::EndsWith("EXCEL表格已保存为：" + utf8FromPath(book)));
    for (const char* part : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                             "xl/_rels/workbook.xml.rels", "xl/styles.xml"})
        EXPECT_TRUE(test::readZipEntry(book, part)) << part;

    const std::string hint = "当日图片请至本程序所在文件夹中查看";
    Sheet expected = {{"A1", "日期"}, {"B1", "备忘"}, {"C1", "当日配图"}};
    // Indices sorted by date: 2001 (5), 2010 (2), 2011-4-5 (1), 2011-4-6 (4), 2012 (0), 2013 (3).
    const int order[] = {5, 2, 1, 4, 0, 3};  // the days above by date
    // Starts at 1 so the first data row is 2, under the header.
    int row = 1;
    for (const int i : order) {
        const std::string r = std::to_string(++row);
        expected["A" + r] = dateText(*fromParts({days[i].y, days[i].m, days[i].d}));
        expected["B" + r] = days[i].shown;
        expected["C" + r] = hint;
    }
    // An empty text leaves its cell out of the file, which shows the same.
    const Sheet sheet = readSheet(book);
    // Counts the non-empty expected cells. Since empty texts are left out of the file (the 2010
    // memo leaves B3 absent), the sheet must hold exactly that many cells and no extra ones.
    std::size_t filled = 0;
    for (const auto& [name, text] : expected) {
        filled += !text.empty();
        const auto found = sheet.find(name);
        const std::string shown = found == sheet.end() ? std::string() : found->second;
        // Compared with EXPECT_TRUE and sizes only, so a mismatch in a cell of tens of thousands
        // of characters does not flood the output.
        EXPECT_TRUE(shown == text)
            << name << ": " << shown.size() << " bytes, expected " << text.size();
    }
    EXPECT_EQ(sheet.size(), filled);
}

}  // namespace
}  // namespace ledgerleaf
