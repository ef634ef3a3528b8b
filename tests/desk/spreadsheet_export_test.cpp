// Both exports into a recording spreadsheet: the cells in their order, the export folders and
// picture files, the temporary sorted copy, every question and message, and the fatal stops.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/utf8_path.h"
#include "desk/export_flow.h"
#include "platform/program_exit.h"
#include "platform/scripted_clock.h"
#include "platform/scripted_dialogs.h"
#include "platform/spreadsheet/automation_spreadsheet.h"
#include "platform/spreadsheet/recording_automation.h"
#include "platform/spreadsheet/recording_spreadsheet.h"
#include "search/spreadsheet_export.h"
#include "store/kdf_params.h"
#include "store/memo_database.h"
#include "store/record_facility.h"
#include "temp_dir.h"

namespace ledgerleaf {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = SpreadsheetCall::Kind;

// Name of the whole-diary export folder for the scripted date set in SetUp. It carries the date
// only, so a second whole export on the same day finds the folder already there.
constexpr const char* kAllFolder = "2011年4月10日-导出全库图片";
// Name of the search-results folder, which carries the hour and minute of the 09:30:00 clock. When
// the seconds are not zero they are added too, as the later 09:31:05 export in the results test
// shows.
constexpr const char* kResultsFolder = "2011年4月10日9时30分-导出搜索结果图片";
// Text written into the picture column of every data row, even for a day with no picture, as the
// emptied 2010-1-2 day shows.
constexpr const char* kHint = "当日图片请至本程序所在文件夹中查看";
// Closing message when the export created today's folder itself.
constexpr const char* kAllDoneCreated =
    "数据库所有数据导出完毕！请查看生成的EXCEL表格并自行保存或处理。\r\n"
    "所有配图已存入本程序所在文件夹中以今日日期命名的文件夹下。";
// Closing message when today's folder already existed and the user answered Yes to exporting
// again.
constexpr const char* kAllDoneReused =
    "数据库所有数据导出完毕！请查看生成的EXCEL表格并自行保存或处理。\r\n"
    "所有配图已存入以今日日期命名的文件夹下。";
// Closing message of every results export, whether its folder is new or numbered.
constexpr const char* kResultsDone =
    "搜索结果数据导出完毕！请查看生成的EXCEL表格并自行保存或处理。\r\n"
    "所有配图已存入本程序所在文件夹中以搜索时间命名的文件夹下。";
// The Yes/No question asked before a whole export into a day's folder that already exists.
constexpr const char* kAgain = "发现您今天已经导出过一次全库图片，是否要再导出一次？";
// The last message shown when the password is cancelled, empty or wrong; no spreadsheet or folder
// follows it.
constexpr const char* kWrongPassword = "密码错误！请重新输入...";

// Copies the characters byte for byte; an empty string gives an empty picture, which yields no
// picture file.
Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The expected Open, Released and Autofit calls carry empty cell and text fields, so they compare
// equal to what steps() returns.
SpreadsheetCall opened() {
    return {Kind::Open, {}, {}};
}
SpreadsheetCall released() {
    return {Kind::Released, {}, {}};
}
// The fitted cell is column c of the last row written: c1 when only the header exists, c5 after
// four records.
SpreadsheetCall autofit(const std::string& cell) {
    return {Kind::Autofit, cell, {}};
}

// Dereferences fromParts without a check, so only valid calendar dates may be passed.
double day(int y, int m, int d) {
    return *fromParts({y, m, d});
}

// A diary in a program directory of its own, the scripted boxes, clock and program end, and an
// export whose spreadsheets record into `calls`.
class SpreadsheetExportTest : public ::testing::Test {
  public:
    // The folder names and closing messages above all assume this clock time; tests that move the
    // clock do so after SetUp.
    void SetUp() override {
        ASSERT_TRUE(db.db_create());
        ASSERT_TRUE(db.db_open());
        clock.setNow(2011, 4, 10, 9, 30, 0);
    }

    // An empty picture with an empty extension stores a day without a picture.
    void addDay(double date, const std::string& memo, const std::string& picture = {},
                const std::string& ext = {}) {
        ASSERT_TRUE(db.add_day(date, memo, bytesOf(picture), ext));
    }

    // The cells written since the spreadsheet was last opened, as "a1=日期", in order.
    std::vector<std::string> cells() const {
        // Clears at every Open, so only the latest export's writes remain even when a test does
        // not clear `calls` between exports.
        std::vector<std::string> out;
        for (const SpreadsheetCall& call : calls) {
            if (call.kind == Kind::Open)
                out.clear();
            if (call.kind == Kind::SetCellText)
                out.push_back(call.cell + "=" + call.text);
        }
        return out;
    }
    // The calls other than cell writes, in order.
    std::vector<SpreadsheetCall> steps() const {
        // Keeps Open, Released, Autofit and Finish in order, so a test can check the life of each
        // spreadsheet without the cell contents.
        std::vector<SpreadsheetCall> out;
        for (const SpreadsheetCall& call : calls)
            if (call.kind != Kind::SetCellText)
                out.push_back(call);
        return out;
    }
    // Finish carries the export folder as a UTF-8 path in its text field.
    SpreadsheetCall finishIn(const std::string& folder) const {
        return {Kind::Finish, {}, utf8FromPath(dir.file(folder))};
    }

    // Every file of a folder with its content; nothing when the folder does not exist.
    std::optional<std::map<std::string, std::string>> files(const std::string& folder) const {
        // Returns nullopt rather than an empty map when the folder is missing, so "created but
        // empty" and "never created" stay distinct.
        if (!fs::is_directory(dir.file(folder)))
            return std::nullopt;
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::directory_iterator(dir.file(folder)))
            out[utf8FromPath(entry.path().filename())] = test::readFileBytes(entry.path());
        return out;
    }
    // The copy would be a table named temp, stored as these two files; either one on disk counts.
    bool tempCopyOnDisk() const {
        return fs::exists(dir.file("temp.edb")) || fs::exists(dir.file("temp.edt"));
    }
    // The memo database is the one open table (so the current one) and the copy is closed.
    bool memoDatabaseCurrent() const {
        // After every export that does not stop the program, the diary must be current again and
        // the copy table closed.
        return facility.has_current() && facility.is_open(kMemoDatabaseName) &&
               !facility.is_open("temp");
    }

    // Declared first because members are built in declaration order, and facility and db need the
    // directory's path.
    test::TempDir dir;
    // Every second facility the tests open on the same directory uses these same parameters.
    RecordFacility facility{dir.path(), KdfParams{1, 8u << 10}};
    // Declared after facility, which it uses.
    MemoDatabase db{facility, dir.path()};
    ScriptedDialogs dialogs;
    ScriptedClock clock;
    ScriptedProgramExit exit;
    // Shared by every spreadsheet the factory makes, so calls from successive exports pile up
    // until a test clears them.
    std::vector<SpreadsheetCall> calls;
    // Called on each recorded call, so a test can change the clock or the disk in the middle of an
    // export.
    std::function<void(const SpreadsheetCall&)> hook;
    // Handed to each new spreadsheet; false makes Finish report a failed save.
    bool finishSucceeds = true;
    // Given, the spreadsheet acts as a workbook saved under this name in the export folder.
    std::string savedName;
    // The factory runs once per export, as the new Open in each export's steps shows. It reads
    // finishSucceeds and savedName when it makes each spreadsheet, so a test may set them at any
    // point before the export.
    ExportFlow exporter{{db, dialogs, clock, exit, dir.path(), [this] {
                             return std::make_unique<RecordingSpreadsheet>(
                                 calls,
                                 [this](const SpreadsheetCall& c) {
                                     // Checked on each call rather than at construction, so tests
                                     // can set the hook after the fixture is built.
                                     if (hook)
                                         hook(c);
                                 },
                                 finishSucceeds, savedName);
                         }}};
};

TEST_F(SpreadsheetExportTest, EmptyDiaryGivesTheHeaderRowTheDaysFolderAndTheClosingMessage) {
    // Queues one answer, here for the closing message, which is the only box an empty unprotected
    // diary shows.
    dialogs.expectMessage();
    exporter.export_all();

    // No records gives the header row only.
    EXPECT_THAT(cells(), ElementsAre("a1=日期", "b1=备忘", "c1=当日配图"));
    // The fitted cell is c1 because the header is the last row written.
    EXPECT_THAT(steps(), ElementsAre(opened(), autofit("c1"), finishIn(kAllFolder)));
    // The folder is made even with no pictures, so this is an empty map and not nullopt.
    EXPECT_EQ(files(kAllFolder), (std::map<std::string, std::string>{}));
    EXPECT_THAT(dialogs.shown(), ElementsAre(ShownBox{ShownBox::Kind::Message, kAllDoneCreated,
                                                      "注意！", MessageButtons::Ok}));
    EXPECT_FALSE(tempCopyOnDisk());
    EXPECT_TRUE(memoDatabaseCurrent());
    EXPECT_FALSE(exit.ended());
}

TEST_F(SpreadsheetExportTest, EveryRecordInDateOrderWithItsPictureFile) {
    addDay(day(2011, 6, 1), "六月一日", "JPEG bytes", "jpg");
    // An emptied day still gets a row with an empty memo and the hint, but no picture file.
    addDay(day(2010, 1, 2), "");  // an emptied day: a row, no file
    // A line break and escape-like text such as _x0041_ reach the cell unchanged.
    addDay(day(2011, 4, 5), "四月\n两行 _x0041_", "PNG bytes", "png");
    // The separator in the extension becomes an underscore in the file name, giving ".g_f".
    addDay(day(2011, 6, 2), "extension with a separator", "GIF bytes", "g/f");
    dialogs.expectMessage();
    exporter.export_all();

    EXPECT_THAT(cells(),
                ElementsAre("a1=日期", "b1=备忘", "c1=当日配图",  //
                            "a2=2010年1月2日", "b2=", std::string("c2=") + kHint, "a3=2011年4月5日",
                            "b3=四月\n两行 _x0041_", std::string("c3=") + kHint, "a4=2011年6月1日",
                            "b4=六月一日", std::string("c4=") + kHint, "a5=2011年6月2日",
                            "b5=extension with a separator", std::string("c5=") + kHint));
    // Four records plus the header put the last row at 5, hence c5.
    EXPECT_THAT(steps(), ElementsAre(opened(), autofit("c5"), finishIn(kAllFolder)));
    EXPECT_EQ(files(kAllFolder),
              (std::map<std::string, std::string>{{"2011年4月5日配图.png", "PNG bytes"},
                                                  {"2011年6月1日配图.jpg", "JPEG bytes"},
                                                  {"2011年6月2日配图.g_f", "GIF bytes"}}));
    EXPECT_THAT(dialogs.texts(), ElementsAre(kAllDoneCreated));
    EXPECT_FALSE(tempCopyOnDisk());
    EXPECT_TRUE(memoDatabaseCurrent());
    // The export leaves the diary's records as they were.
    EXPECT_EQ(db.record_count(), 4);
}

TEST_F(SpreadsheetExportTest, RowNumbersHaveNoLeadingZeros) {
    for (int d = 1; d <= 10; ++d)
        addDay(day(2011, 3, d), "第" + std::to_string(d) + "天");
    dialogs.expectMessage();
    exporter.export_all();

    const std::vector<std::string> written = cells();
    // Ten records: 3 header cells plus 10 rows of 3 cells gives 33.
    ASSERT_EQ(written.size(), 33u);
    // The last two rows are numbered 10 and 11, written as a10 and a11 with no padding.
    EXPECT_THAT(std::vector<std::string>(written.end() - 6, written.end()),
                ElementsAre("a10=2011年3月9日", "b10=第9天", std::string("c10=") + kHint,
                            "a11=2011年3月10日", "b11=第10天", std::string("c11=") + kHint));
    // Step 0 is the Open, so step 1 is the fit of the last row, row 11.
    EXPECT_EQ(steps()[1], (autofit("c11")));
}

TEST_F(SpreadsheetExportTest, ASecondExportTheSameDayAsksFirst) {
    addDay(day(2011, 4, 5), "樱花", "PNG bytes", "png");
    dialogs.expectMessage();
    exporter.export_all();
    // The first export made today's folder. Removing its picture and adding a foreign file shows
    // what a second export rewrites and what it leaves alone.
    fs::remove(dir.file(kAllFolder) / pathFromUtf8("2011年4月5日配图.png"));
    test::writeFileBytes(dir.file(kAllFolder) / pathFromUtf8("其他.txt"), "kept");

    struct Case {
        MessageAnswer answer;
        std::vector<std::string> texts;
        std::map<std::string, std::string> folder;
        std::vector<SpreadsheetCall> steps;
    };
    // After No, the previous spreadsheet is released and a new one opened, but nothing is fitted,
    // saved or written to the folder. After Yes, the picture is written again, the foreign file
    // stays, and the closing message says the folder was reused.
    const Case cases[] = {
        {MessageAnswer::No, {kAgain}, {{"其他.txt", "kept"}}, {released(), opened()}},
        {MessageAnswer::Yes,
         {kAgain, kAllDoneReused},
         {{"其他.txt", "kept"}, {"2011年4月5日配图.png", "PNG bytes"}},
         {released(), opened(), autofit("c2"), finishIn(kAllFolder)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer == MessageAnswer::Yes ? "Yes" : "No");
        // Cleared each round, so the leading Released in the expected steps belongs to the
        // spreadsheet of the export before.
        calls.clear();
        dialogs.clear();
        // First the answer to the same-day question, then one for the closing message, which only
        // Yes reaches.
        dialogs.expectMessage(c.answer);
        dialogs.expectMessage();
        exporter.export_all();

        EXPECT_EQ(dialogs.texts(), c.texts);
        // The question is a Yes/No box with the same title as the messages.
        EXPECT_EQ(dialogs.shown()[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(dialogs.shown()[0].title, "注意！");
        EXPECT_EQ(files(kAllFolder), c.folder);
        EXPECT_EQ(steps(), c.steps);
        // Even after No the new spreadsheet got its header, so the header is written before the
        // question is asked.
        EXPECT_THAT(cells(), ::testing::Contains("a1=日期"));
        EXPECT_FALSE(tempCopyOnDisk());
        ASSERT_TRUE(memoDatabaseCurrent());
    }
    // After No (and Yes) a memo written now goes to the diary itself.
    ASSERT_TRUE(db.add_day(day(2011, 4, 11), "之后写的", {}));
    // An independent facility reads the directory from disk: the one earlier record plus this one
    // gives 2.
    RecordFacility other(dir.path(), KdfParams{1, 8u << 10});
    MemoDatabase onDisk(other, dir.path());
    ASSERT_TRUE(onDisk.db_open());
    EXPECT_EQ(onDisk.record_count(), 2);
}

TEST_F(SpreadsheetExportTest, AProtectedDiaryAsksForThePasswordEveryTime) {
    addDay(day(2011, 4, 5), "秘密", "PNG bytes", "png");
    // From here on each export must ask for the password first.
    ASSERT_TRUE(facility.set_password("芝麻开门"));

    struct Case {
        const char* what;
        std::optional<std::string> typed;
        bool exported;
    };
    // Cancel, empty and wrong all end with the wrong-password message. The right password exports
    // every time and is asked for again on the next export.
    const Case cases[] = {
        {"cancel", std::nullopt, false},   {"empty", "", false},
        {"wrong", "芝麻关门", false},      {"right", "芝麻开门", true},
        {"right again", "芝麻开门", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        dialogs.clear();
        if (c.typed)
            dialogs.expectInput(*c.typed);
        else
            dialogs.expectInputCancel();
        // On the second right password, the folder from the first one exists, so the same-day
        // question is answered Yes.
        if (c.exported && fs::exists(dir.file(kAllFolder)))
            dialogs.expectMessage(MessageAnswer::Yes);
        dialogs.expectMessage();
        exporter.export_all();

        ASSERT_FALSE(dialogs.shown().empty());
        // Whatever follows, the first box is always the password prompt.
        EXPECT_EQ(dialogs.shown()[0],
                  (ShownBox{ShownBox::Kind::Input,
                            "您的数据库已经加密，请输入密码使导出工作能够继续...", "输入原密码"}));
        // Every scripted answer is used and no box appears without one.
        EXPECT_THAT(dialogs.unexpected(), IsEmpty());
        EXPECT_EQ(dialogs.pending(), 0u);
        EXPECT_TRUE(memoDatabaseCurrent());
        EXPECT_FALSE(exit.ended());
        if (c.exported) {
            EXPECT_THAT(cells(), ElementsAre("a1=日期", "b1=备忘", "c1=当日配图", "a2=2011年4月5日",
                                             "b2=秘密", std::string("c2=") + kHint));
            EXPECT_EQ(files(kAllFolder),
                      (std::map<std::string, std::string>{{"2011年4月5日配图.png", "PNG bytes"}}));
            EXPECT_FALSE(tempCopyOnDisk());
        } else {
            EXPECT_EQ(dialogs.texts().back(), kWrongPassword);
            // The password is checked before any spreadsheet is made, unlike the same-day
            // question, which comes after the header.
            EXPECT_THAT(calls, IsEmpty()) << "no spreadsheet is opened";
            EXPECT_FALSE(fs::exists(dir.file(kAllFolder)));
            EXPECT_FALSE(tempCopyOnDisk()) << "no copy of the protected diary is written";
        }
    }
    // The memo still reads back through the fixture's database after all five attempts.
    EXPECT_EQ(db.read_memo(), "秘密");
}

TEST_F(SpreadsheetExportTest, AnExportPastMidnightKeepsTheFolderNamedAtItsStart) {
    // One second before midnight, so the date changes during the export.
    clock.setNow(2011, 4, 10, 23, 59, 59);
    addDay(day(2011, 4, 5), "一", "first", "png");
    addDay(day(2011, 4, 6), "二", "second", "png");
    // Moves the clock to the next day as soon as the first data row is written, before any picture
    // is stored.
    hook = [this](const SpreadsheetCall& c) {
        if (c.kind == Kind::SetCellText && c.cell == "a2")
            clock.setNow(2011, 4, 11, 0, 0, 1);
    };
    dialogs.expectMessage();
    exporter.export_all();

    // Both pictures land in the folder named from the start time.
    EXPECT_EQ(files(kAllFolder),
              (std::map<std::string, std::string>{{"2011年4月5日配图.png", "first"},
                                                  {"2011年4月6日配图.png", "second"}}));
    // No folder is made for the new date.
    EXPECT_FALSE(fs::exists(dir.file("2011年4月11日-导出全库图片")));
    EXPECT_THAT(dialogs.texts(), ElementsAre(kAllDoneCreated));
}

// The records are put in date order in memory and read from the diary itself: no sorted copy
// is written, so nothing in the way of one (a folder named temp.edt, a copy left behind by an
// earlier run) matters, and equal dates keep their record order.
TEST_F(SpreadsheetExportTest, TheDiaryIsReadInPlaceWithoutATemporaryCopy) {
    addDay(day(2011, 4, 6), "后");
    addDay(day(2011, 4, 5), "同一天，先记的");
    addDay(day(2011, 4, 5), "同一天，后记的");
    // A folder and a file occupy the names a sorted copy would use. The export must succeed around
    // them and leave both as they are.
    fs::create_directory(dir.file("temp.edt"));
    test::writeFileBytes(dir.file("temp.edb"), "left behind");
    // Moves the diary's cursor, which the export must put back.
    db.go_to_record(2);
    dialogs.expectMessage();
    exporter.export_all();

    // The two equal dates keep the order they were added in.
    EXPECT_THAT(cells(),
                ElementsAre("a1=日期", "b1=备忘", "c1=当日配图",  //
                            "a2=2011年4月5日", "b2=同一天，先记的", std::string("c2=") + kHint,
                            "a3=2011年4月5日", "b3=同一天，后记的", std::string("c3=") + kHint,
                            "a4=2011年4月6日", "b4=后", std::string("c4=") + kHint));
    EXPECT_THAT(dialogs.texts(), ElementsAre(kAllDoneCreated));
    EXPECT_TRUE(fs::is_directory(dir.file("temp.edt")));
    EXPECT_EQ(test::readFileBytes(dir.file("temp.edb")), "left behind");
    EXPECT_TRUE(memoDatabaseCurrent());
    EXPECT_EQ(db.record_number(), 2) << "the diary's cursor is back where it stood";
    EXPECT_FALSE(exit.ended());
}

TEST_F(SpreadsheetExportTest, WithoutASpreadsheetFoldersPicturesAndMessagesStayTheSame) {
    addDay(day(2011, 4, 5), "樱花", "PNG bytes", "png");
    // A factory that gives no spreadsheet; the export still runs without one.
    ExportFlow noSpreadsheet{
        {db, dialogs, clock, exit, dir.path(), [] { return std::unique_ptr<Spreadsheet>(); }}};
    dialogs.expectMessage();
    noSpreadsheet.export_all();
    dialogs.expectMessage();
    // Results item 1 names the first record, here the only one.
    noSpreadsheet.export_results({1});

    EXPECT_EQ(files(kAllFolder),
              (std::map<std::string, std::string>{{"2011年4月5日配图.png", "PNG bytes"}}));
    // The results folder holds the same picture as the whole-diary folder.
    EXPECT_EQ(files(kResultsFolder), files(kAllFolder));
    EXPECT_THAT(dialogs.texts(), ElementsAre(kAllDoneCreated, kResultsDone));
}

TEST_F(SpreadsheetExportTest, AWorkbookThatCannotBeSavedIsReportedBeforeTheClosingMessage) {
    // Every spreadsheet made now reports a failed save from Finish.
    finishSucceeds = false;
    dialogs.expectMessage();
    dialogs.expectMessage();
    exporter.export_all();
    // The save failure is its own message before the normal closing message. It does not stop the
    // export.
    EXPECT_THAT(dialogs.texts(),
                ElementsAre("EXCEL表格文件保存失败！请检查导出文件夹能否写入及磁盘空间是否足够。",
                            kAllDoneCreated));
}

TEST_F(SpreadsheetExportTest, ResultsFollowTheListOrderAndSkipItemsWithoutARecord) {
    // Records are numbered in the order added: 1 is 2011-11-20, 2 is 2011-4-5 and 3 is 2010-1-2.
    addDay(day(2011, 11, 20), "park", "GIF bytes", "gif");
    addDay(day(2011, 4, 5), "公园 park", "PNG bytes", "png");
    addDay(day(2010, 1, 2), "not exported", "BMP bytes", "bmp");
    dialogs.expectMessage();
    // Item 2 gives row 2, nullopt is skipped, item 1 gives row 3, and 99 and 0 match no record and
    // are skipped. Record 3 is not listed, so it is not exported.
    exporter.export_results({2, std::nullopt, 1, 99, 0});

    EXPECT_THAT(cells(), ElementsAre("a1=日期", "b1=备忘", "c1=当日配图",  //
                                     "a2=2011年4月5日", "b2=公园 park", std::string("c2=") + kHint,
                                     "a3=2011年11月20日", "b3=park", std::string("c3=") + kHint));
    EXPECT_THAT(steps(), ElementsAre(opened(), autofit("c3"), finishIn(kResultsFolder)));
    EXPECT_EQ(files(kResultsFolder),
              (std::map<std::string, std::string>{{"2011年4月5日配图.png", "PNG bytes"},
                                                  {"2011年11月20日配图.gif", "GIF bytes"}}));
    EXPECT_THAT(dialogs.shown(), ElementsAre(ShownBox{ShownBox::Kind::Message, kResultsDone,
                                                      "注意！", MessageButtons::Ok}));
    // The results are read from the diary, so no sorted copy appears.
    EXPECT_FALSE(tempCopyOnDisk()) << "the results are read from the diary itself";
    EXPECT_TRUE(memoDatabaseCurrent());

    // The next export gives the previous spreadsheet up and makes a new folder of its moment.
    clock.setNow(2011, 4, 10, 9, 31, 5);
    dialogs.expectMessage();
    // A list holding only nullopt exports the header row and creates an empty folder.
    exporter.export_results({std::nullopt});
    EXPECT_THAT(cells(), ElementsAre("a1=日期", "b1=备忘", "c1=当日配图"));
    EXPECT_EQ(files("2011年4月10日9时31分5秒-导出搜索结果图片"),
              (std::map<std::string, std::string>{}));
    // This export's own calls are Open, three header writes, Autofit and Finish, which is six. The
    // seventh from the end is therefore the release of the previous spreadsheet.
    EXPECT_EQ(calls[calls.size() - 7].kind, Kind::Released);
}

TEST_F(SpreadsheetExportTest, AFileWorkbookIsNamedOnALineOfItsOwnAfterTheClosingMessage) {
    addDay(day(2011, 4, 5), "樱花", "PNG bytes", "png");
    struct Case {
        const char* what;
        std::string savedName;  // empty: the workbook lives in the spreadsheet program
        bool results;
        std::string message;
    };
    // The workbook file is named after its export folder plus .xlsx.
    const std::string resultsBook = std::string(kResultsFolder) + ".xlsx";
    const std::string allBook = std::string(kAllFolder) + ".xlsx";
    // An empty name stands for a workbook that stays in the spreadsheet program, and its message
    // is unchanged. A saved file adds a line naming its full path. The second whole export finds
    // the first one's folder, so it says "reused".
    const Case cases[] = {
        {"automation, results", "", true, kResultsDone},
        {"file, results", resultsBook, true,
         std::string(kResultsDone) + "\r\nEXCEL表格已保存为：" +
             utf8FromPath(dir.file(kResultsFolder) / pathFromUtf8(resultsBook))},
        {"automation, whole", "", false, kAllDoneCreated},
        {"file, whole", allBook, false,
         std::string(kAllDoneReused) + "\r\nEXCEL表格已保存为：" +
             utf8FromPath(dir.file(kAllFolder) / pathFromUtf8(allBook))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        savedName = c.savedName;
        // Removed each round so the fixed clock gives the same free results folder name every
        // time.
        fs::remove_all(dir.file(kResultsFolder));
        dialogs.clear();
        // Only the second whole export finds today's folder, and it answers Yes.
        if (!c.results && fs::exists(dir.file(kAllFolder)))
            dialogs.expectMessage(MessageAnswer::Yes);
        dialogs.expectMessage();
        if (c.results)
            exporter.export_results({1});
        else
            exporter.export_all();
        EXPECT_EQ(dialogs.texts().back(), c.message);
        EXPECT_THAT(dialogs.unexpected(), IsEmpty());
    }
}

TEST_F(SpreadsheetExportTest, AResultsFolderNameThatIsTakenGetsTheNextFreeOne) {
    addDay(day(2011, 4, 5), "樱花", "PNG bytes", "png");
    const std::string taken = kResultsFolder;
    // The base name and " (2)" are folders and " (3)" is a user's file. Any existing entry counts
    // as taken, so the export uses " (4)".
    fs::create_directory(dir.file(taken));
    fs::create_directory(dir.file(taken + " (2)"));
    test::writeFileBytes(dir.file(taken + " (3)"), "a file of the user's");
    dialogs.expectMessage();
    exporter.export_results({1});

    const std::string mine = taken + " (4)";
    EXPECT_EQ(files(mine),
              (std::map<std::string, std::string>{{"2011年4月5日配图.png", "PNG bytes"}}));
    // The taken folder stays empty.
    EXPECT_EQ(files(taken), (std::map<std::string, std::string>{}));
    EXPECT_EQ(test::readFileBytes(dir.file(taken + " (3)")), "a file of the user's");
    // Finish is given the numbered folder actually used.
    EXPECT_THAT(steps(), ElementsAre(opened(), autofit("c2"), finishIn(mine)));
    EXPECT_THAT(dialogs.texts(), ElementsAre(kResultsDone));
    EXPECT_FALSE(exit.ended());
    EXPECT_TRUE(memoDatabaseCurrent());
}

TEST_F(SpreadsheetExportTest, AFileWithTheDaysFolderNameStopsTheExportAndStaysUntouched) {
    addDay(day(2011, 4, 5), "樱花", "PNG bytes", "png");
    // A regular file holds the day's folder name.
    test::writeFileBytes(dir.file(kAllFolder), "a file of the user's");
    dialogs.expectMessage();
    exporter.export_all();

    // The only box is the message naming the folder, and the run goes on without ending the
    // program. Compare this with the dangling link among the fatal cases, which does end it.
    ASSERT_EQ(dialogs.texts().size(), 1u);
    EXPECT_THAT(dialogs.texts()[0], ::testing::HasSubstr(std::string("“") + kAllFolder + "”"));
    EXPECT_THAT(dialogs.texts()[0], ::testing::StartsWith("无法建立导出目录"));
    EXPECT_EQ(test::readFileBytes(dir.file(kAllFolder)), "a file of the user's");
    // No workbook is saved when the folder cannot be made.
    for (const SpreadsheetCall& call : calls)
        EXPECT_NE(call.kind, Kind::Finish);
    EXPECT_FALSE(exit.ended());
    EXPECT_FALSE(tempCopyOnDisk());
    EXPECT_TRUE(memoDatabaseCurrent());
}

// A stop half-way keeps the rows written until then: a workbook file is saved into the export
// folder and named in the message; with a live spreadsheet program the message stays as it is.
TEST_F(SpreadsheetExportTest, AStopHalfWaySavesTheRowsSoFarFirst) {
    addDay(day(2011, 4, 5), "一", "first", "png");
    addDay(day(2011, 4, 6), "二", "second", "png");
    addDay(day(2011, 4, 7), "三", "third", "png");
    // The existing folder brings the same-day question, answered Yes. A folder at the second
    // picture's name makes writing that picture fail.
    fs::create_directory(dir.file(kAllFolder));
    fs::create_directory(dir.file(kAllFolder) / pathFromUtf8("2011年4月6日配图.png"));
    const std::string book = std::string(kAllFolder) + ".xlsx";

    // One round with the workbook kept in the program and one with it saved as a file.
    for (const std::string& name : {std::string(), book}) {
        SCOPED_TRACE(name.empty() ? "automation" : "file");
        // Each round gets a fresh exit, facility and database, because the stop closes every
        // database.
        ScriptedProgramExit stopped;
        RecordFacility f(dir.path(), KdfParams{1, 8u << 10});
        MemoDatabase d(f, dir.path());
        ASSERT_TRUE(d.db_open());
        calls.clear();
        ScriptedDialogs boxes;
        boxes.expectMessage(MessageAnswer::Yes);
        boxes.expectMessage();
        // Captures the name by value, since the loop variable changes between rounds.
        ExportFlow run{{d, boxes, clock, stopped, dir.path(), [this, name] {
                            return std::make_unique<RecordingSpreadsheet>(calls, nullptr, true,
                                                                          name);
                        }}};
        run.export_all();

        EXPECT_TRUE(stopped.ended());
        EXPECT_EQ(boxes.texts().back(),
                  name.empty() ? std::string("导出数据时遇到问题，程序将退出！")
                               : "导出数据时遇到问题，程序将退出！\r\n已导出的部分已保存为：" +
                                     utf8FromPath(dir.file(kAllFolder) / pathFromUtf8(book)));
        // The failing day's row is written before its picture, so the last row fitted is 3, the
        // 2011-4-6 row.
        EXPECT_THAT(steps(), ElementsAre(opened(), autofit("c3"), finishIn(kAllFolder)));
        // Three header cells plus two rows of three gives 9; the 2011-4-7 row is never reached.
        EXPECT_EQ(cells().size(), 9u) << "the header and the rows up to the stop";
        EXPECT_FALSE(f.has_current());
    }
}

// Each fatal stop: its message, all databases closed, the program ended with exit code 0, and
// no workbook handed over unless rows were written.
struct FatalCase {
    // Used to print the case and, filtered, as its test name.
    const char* what;
    // Sets up the failure on the fixture and may skip the test.
    std::function<void(SpreadsheetExportTest&)> arrange;
    bool results;                        // the search-results export, else the whole one
    // Queued in order, one per box the case expects.
    std::vector<MessageAnswer> answers;  // to the boxes shown, in order
    std::vector<std::string> texts;
    bool rowsWritten = false;  // the stop came after rows were written: they are handed over
};

// Lets gtest print a case by its description instead of its bytes.
void PrintTo(const FatalCase& c, std::ostream* out) {
    *out << c.what;
}

class FatalStopTest : public SpreadsheetExportTest,
                      public ::testing::WithParamInterface<FatalCase> {};

TEST_P(FatalStopTest, ShowsItsMessageClosesAllDatabasesAndEndsTheProgram) {
    const FatalCase& c = GetParam();
    addDay(day(2011, 4, 5), "樱花", "PNG bytes", "png");
    // A GTEST_SKIP inside the arranging lambda only returns from the lambda, so the test must
    // check for the skip itself.
    c.arrange(*this);
    if (IsSkipped())
        return;
    for (const MessageAnswer answer : c.answers)
        dialogs.expectMessage(answer);
    if (c.results)
        exporter.export_results({1});
    else
        exporter.export_all();

    EXPECT_EQ(dialogs.texts(), c.texts);
    EXPECT_THAT(dialogs.unexpected(), IsEmpty());
    EXPECT_TRUE(exit.ended());
    // The program is ended with code 0 even though the export failed.
    EXPECT_EQ(exit.code(), 0);
    EXPECT_FALSE(facility.has_current());
    EXPECT_FALSE(facility.is_open(kMemoDatabaseName));
    EXPECT_FALSE(facility.is_open("temp"));
    // Counts saves: exactly one when rows were written before the stop, none otherwise.
    int finished = 0;
    for (const SpreadsheetCall& call : calls)
        finished += call.kind == Kind::Finish;
    EXPECT_EQ(finished, c.rowsWritten ? 1 : 0);
}

const char* const kPictureFailed = "导出数据时遇到问题，程序将退出！";
const char* const kFolderFailed = "建立导出目录失败！程序将退出";

INSTANTIATE_TEST_SUITE_P(
    Export, FatalStopTest,
    ::testing::Values(FatalCase{"picture cannot be written",
                                [](SpreadsheetExportTest& t) {
                                    // Making the picture's path a folder also makes today's
                                    // folder, so the same-day question comes first and is answered
                                    // Yes.
                                    fs::create_directories(t.dir.file(kAllFolder) /
                                                           pathFromUtf8("2011年4月5日配图.png"));
                                },
                                false,
                                {MessageAnswer::Yes, MessageAnswer::Ok},
                                {kAgain, kPictureFailed},
                                true},
                      FatalCase{"results picture cannot be written",
                                [](SpreadsheetExportTest& t) {
                                    // The results folder only exists once the export names it. The
                                    // hook therefore blocks the picture's path when the first data
                                    // row is written, after the folder is made and before the
                                    // picture is stored.
                                    t.hook = [&t](const SpreadsheetCall& call) {
                                        if (call.kind == Kind::SetCellText && call.cell == "a2")
                                            fs::create_directory(
                                                t.dir.file(kResultsFolder) /
                                                pathFromUtf8("2011年4月5日配图.png"));
                                    };
                                },
                                true,
                                {MessageAnswer::Ok},
                                {kPictureFailed},
                                true},
                      FatalCase{"day's folder cannot be created",
                                [](SpreadsheetExportTest& t) {
                                    // A dangling link holds the name: nothing exists there, and no
                                    // folder can be made.
                                    std::error_code error;
                                    // The link's target does not exist, so the export sees no
                                    // folder, tries to make one, and fails; no rows precede the
                                    // stop.
                                    fs::create_symlink(t.dir.file("nowhere") / "deeper",
                                                       t.dir.file(kAllFolder), error);
                                    if (error)
                                        GTEST_SKIP() << "no symbolic links here";
                                },
                                false,
                                {MessageAnswer::Ok},
                                {kFolderFailed}}),
    [](const ::testing::TestParamInfo<FatalCase>& info) {
        // Keeps only letters and digits as gtest names require: "picture cannot be written"
        // becomes "picturecannotbewritten".
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

// The exports over a spreadsheet program driven through automation (rows written in blocks):
// what the user sees in the program's sheet when the export asks, stops or ends, and when the
// program's objects are given up.
class AutomationExportTest : public SpreadsheetExportTest {
  public:
    // The calls made on the programs since the log was last cleared.
    std::vector<std::string> log;
    // Each export gets a new automation spreadsheet whose calls are recorded in `log`.
    ExportFlow viaAutomation{{db, dialogs, clock, exit, dir.path(), [this] {
                                  return std::make_unique<AutomationSpreadsheet>(
                                      std::make_unique<RecordingAutomation>(log));
                              }}};
};

// Opening makes the program visible, adds a workbook, takes sheet 1 and writes the header as a
// single range. Each value is prefixed with a quote and separated by "|".
const std::vector<std::string> kProgramOpened = {"Visible=true", "Workbooks.Add", "Sheets.Item(1)",
                                                 "Range(a1,c1)", "Value={'日期|'备忘|'当日配图}"};

// Takes the first list by value, so a shared constant such as kProgramOpened stays unchanged.
std::vector<std::string> plus(std::vector<std::string> calls,
                              const std::vector<std::string>& more) {
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
}

TEST_F(AutomationExportTest, TheProgramShowsTheHeaderBeforeTheQuestionAndKeepsItAfterNo) {
    addDay(day(2011, 4, 5), "樱花");
    // Today's folder exists, so the question comes; answering No ends the export.
    fs::create_directory(dir.file(kAllFolder));
    dialogs.expectMessage(MessageAnswer::No);
    viaAutomation.export_all();

    EXPECT_THAT(dialogs.texts(), ElementsAre(kAgain));
    // Nothing is released or saved: the program keeps the workbook with its header row.
    EXPECT_EQ(log, kProgramOpened);
}

TEST_F(AutomationExportTest, RowsGoInBlocksAndTheLastCellIsFitted) {
    for (int d = 1; d <= 3; ++d)
        addDay(day(2011, 3, d), "第" + std::to_string(d) + "天");
    dialogs.expectMessage();
    viaAutomation.export_all();

    // All three rows go in one range write, a2 to c4, with rows joined by " / ". Then the last
    // row's picture cell is fitted.
    EXPECT_EQ(log, plus(kProgramOpened, {"Range(a2,c4)",
                                         std::string("Value={'2011年3月1日|'第1天|'") + kHint +
                                             " / '2011年3月2日|'第2天|'" + kHint +
                                             " / '2011年3月3日|'第3天|'" + kHint + "}",
                                         "Range(c4,c4)", "AutoFit"}));
    EXPECT_THAT(dialogs.texts(), ElementsAre(kAllDoneCreated));
}

TEST_F(AutomationExportTest, AStopHalfWayLeavesTheRowsWrittenSoFarInTheProgram) {
    addDay(day(2011, 4, 5), "一", "first", "png");
    addDay(day(2011, 4, 6), "二", "second", "png");
    addDay(day(2011, 4, 7), "三", "third", "png");
    fs::create_directory(dir.file(kAllFolder));
    // The folder at the second picture's path makes the 2011-4-6 picture fail after its row.
    fs::create_directory(dir.file(kAllFolder) / pathFromUtf8("2011年4月6日配图.png"));
    dialogs.expectMessage(MessageAnswer::Yes);
    dialogs.expectMessage();
    viaAutomation.export_all();

    EXPECT_TRUE(exit.ended());
    EXPECT_EQ(dialogs.texts().back(), "导出数据时遇到问题，程序将退出！");
    // The block is flushed at the stop with the two rows reached, a2 to c3, and fitted. No release
    // follows, so the rows stay in the program.
    EXPECT_EQ(log, plus(kProgramOpened, {"Range(a2,c3)",
                                         std::string("Value={'2011年4月5日|'一|'") + kHint +
                                             " / '2011年4月6日|'二|'" + kHint + "}",
                                         "Range(c3,c3)", "AutoFit"}));
}

TEST_F(AutomationExportTest, TheProgramIsReleasedWhenTheNextExportStartsAndAtTheEnd) {
    dialogs.expectMessage();
    dialogs.expectMessage();
    // An empty list writes only the header, so each export fits c1.
    const std::vector<std::string> oneExport = plus(kProgramOpened, {"Range(c1,c1)", "AutoFit"});
    {
        ExportFlow exports{{db, dialogs, clock, exit, dir.path(), [this] {
                                return std::make_unique<AutomationSpreadsheet>(
                                    std::make_unique<RecordingAutomation>(log));
                            }}};
        exports.export_results({});
        // Gives the second results export a folder name of its own.
        clock.setNow(2011, 4, 10, 9, 31, 0);
        exports.export_results({});
        // The first program is released only when the second export starts.
        EXPECT_EQ(log, plus(plus(oneExport, {"released"}), oneExport));
    }
    // The second program is released when the export flow is destroyed at the end of the block.
    EXPECT_EQ(log, plus(plus(plus(oneExport, {"released"}), oneExport), {"released"}));
}

}  // namespace
}  // namespace ledgerleaf
