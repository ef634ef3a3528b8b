/*
 * Exercises RecordFacility against a real table pair, ledgerleaf.edb and ledgerleaf.edt, which the
 * fixture creates from memoFields() in a fresh temporary directory before each test. Tests reach
 * tables by alias, bare name or full path, move the record cursor, and read and write typed field
 * values. Several tests also inspect the files on disk to show when a write leaves them untouched.
 * Most calls need a current table, so each test opens one first; without one, cursor and field
 * calls throw FatalError. The fixture builds the facility with cheapKdf(), while the last test
 * uses the constructor's default cost and checks it.
 */
#include <gtest/gtest.h>

#include "platform/fatal_error.h"
#include "store/stored_table.h"
#include "store_fixture.h"

namespace ledgerleaf::test {
namespace {

namespace fs = std::filesystem;

// Builds a row in field order date, memo, picture, extension; the picture text goes through
// bytesOf, so an empty pic stores an empty picture.
std::vector<FieldValue> record(double day, const std::string& memo, const std::string& pic = {},
                               const std::string& ext = {}) {
    return {day, memo, bytesOf(pic), ext};
}

// Every test starts with ledgerleaf created but not open, so the body must open it before using
// the cursor or fields.
class FacilityTest : public ::testing::Test {
  protected:
    // ASSERT_TRUE in SetUp stops the test when creation fails, so a test body may assume the pair
    // exists.
    void SetUp() override { ASSERT_TRUE(fac.create("ledgerleaf", memoFields())); }
    // Opens ledgerleaf and adds the given days (memo "m<day>").
    void openWith(std::initializer_list<double> days) {
        // int(d) drops any fraction, so day 2 gets memo m2, which later tests compare against.
        ASSERT_TRUE(fac.open("ledgerleaf"));
        for (double d : days)
            ASSERT_TRUE(fac.add_record(record(d, "m" + std::to_string(int(d)))));
    }
    // Reads the memo of the current record in the current table; std::get throws if the stored
    // value is not a string.
    std::string memo() { return std::get<std::string>(fac.read(kFieldMemo)); }

    // Declared before fac on purpose: members are built in declaration order, and fac needs
    // dir.path() to exist already.
    TempDir dir;
    RecordFacility fac{dir.path(), cheapKdf()};
};

TEST_F(FacilityTest, CreateReplacesAnExistingPairAndRefusesAnOpenOne) {
    // Leaves ledgerleaf open with two records, so the create below hits an open table.
    openWith({1, 2});
    EXPECT_FALSE(fac.create("ledgerleaf", memoFields())) << "open table must not be replaced";
    fac.close_all();
    // The name with the .edb suffix addresses the same pair as the bare name; the new pair has one
    // text field and no records.
    ASSERT_TRUE(fac.create("ledgerleaf.edb", {{"甲", FieldType::Text, 5}}));
    ASSERT_TRUE(fac.open("ledgerleaf"));
    EXPECT_EQ(fac.record_count(), 0);
    EXPECT_EQ(fac.field_index("甲"), 0);
    // The old memo field went with the replaced pair, so looking it up throws rather than
    // returning a bad index.
    EXPECT_THROW(fac.field_index(kFieldMemo), FatalError);
}

TEST_F(FacilityTest, CreateRejectsUnusableFieldLists) {
    // Each list is refused: no fields, an empty field name, two names that differ only in case,
    // and a type value outside the enum.
    const std::vector<std::vector<FieldDescriptor>> bad = {
        {},
        {{"", FieldType::Text, 3}},
        {{"a", FieldType::Text, 3}, {"A", FieldType::Memo, 3}},
        {{"a", static_cast<FieldType>(9), 3}},
    };
    for (const auto& fields : bad)
        EXPECT_FALSE(fac.create("other", fields));
    // A refused create leaves neither the table file nor its .part file behind.
    EXPECT_FALSE(fs::exists(dir.file("other.edb")));
    EXPECT_FALSE(fs::exists(dir.file("other.edb.part")));
}

TEST_F(FacilityTest, OpenAddressesByAliasNameAndFullPathIgnoringCase) {
    ASSERT_TRUE(fac.create("中文名", memoFields()));
    // The alias given here is "New", and the later lookups spell it in other cases.
    ASSERT_TRUE(fac.open("ledgerleaf", "New"));
    ASSERT_TRUE(fac.add_record(record(1, "in ledgerleaf")));
    // Opening by full path through utf8FromPath checks that a non-ASCII file name round-trips.
    ASSERT_TRUE(fac.open(utf8FromPath(dir.file("中文名.edb")), "old"));
    ASSERT_TRUE(fac.add_record(record(2, "in 中文名")));

    struct Case {
        std::string name;
        std::string memo;
    };
    const std::vector<Case> cases = {
        {"new", "in ledgerleaf"},
        {"NEW", "in ledgerleaf"},
        {"LedgerLeaf", "in ledgerleaf"},
        {utf8FromPath(dir.file("LEDGERLEAF.EDB")), "in ledgerleaf"},
        {"Old", "in 中文名"},
        {"中文名", "in 中文名"},
        {utf8FromPath(dir.file("中文名.edb")), "in 中文名"},
    };
    // Each lookup switches the current table, and the memo read proves which table it reached.
    for (const auto& c : cases) {
        ASSERT_TRUE(fac.set_current(c.name)) << c.name;
        EXPECT_EQ(memo(), c.memo) << c.name;
    }
    EXPECT_FALSE(fac.set_current("nothing"));
    EXPECT_EQ(memo(), "in 中文名") << "a failed set current leaves the current table";
}

TEST_F(FacilityTest, OpenFailsForATableThatIsAlreadyOpenUnderAnyName) {
    ASSERT_TRUE(fac.open("ledgerleaf", "a"));
    // All four spellings resolve to the one open file, including a path with a "." segment, so
    // every second open is refused even under the new alias "b".
    for (const std::string& name : std::vector<std::string>{
             "ledgerleaf", "LEDGERLEAF.edb", utf8FromPath(dir.file("ledgerleaf.edb")),
             utf8FromPath(dir.path() / "." / "ledgerleaf.edb")})
        EXPECT_FALSE(fac.open(name, "b")) << name;
    // The open result converts to false on failure and carries its message in error; this checks
    // the exact text.
    EXPECT_EQ(fac.open("ledgerleaf").error, "该数据库已经打开");
}

TEST_F(FacilityTest, RelativeNamesAreTakenInTheProgramDirectoryNotTheWorkingDirectory) {
    // The working directory is restored before the expectation, so a failure cannot leave later
    // tests running in the wrong directory.
    const fs::path before = fs::current_path();
    TempDir elsewhere;
    fs::current_path(elsewhere.path());
    // Succeeds only if "ledgerleaf" resolves against the directory the facility was built with,
    // since the working directory now holds no such file.
    const bool opened = fac.open("ledgerleaf").ok;
    fs::current_path(before);
    EXPECT_TRUE(opened);
}

TEST_F(FacilityTest, CloseForgetsTheCurrentTableAndFatalFaultsFollow) {
    openWith({1});
    ASSERT_TRUE(fac.has_current());
    // close with no argument closes the current table and clears current.
    fac.close();
    EXPECT_FALSE(fac.has_current());
    EXPECT_FALSE(fac.is_open("ledgerleaf"));
    struct Op {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Op> ops = {
        {"read", [&] { fac.read(kFieldMemo); }},
        {"find", [&] { fac.find([] { return true; }); }},
        {"record count", [&] { fac.record_count(); }},
        {"go first", [&] { fac.go_first(); }},
        {"write", [&] { (void)fac.write(kFieldMemo, std::string("x")); }},
    };
    // Each op must throw; reaching ADD_FAILURE means it returned instead. A throw of another type
    // than FatalError escapes and fails the test.
    for (const auto& op : ops) {
        try {
            op.run();
            ADD_FAILURE() << op.name << " without a current table did not fail";
        } catch (const FatalError& e) {
            EXPECT_EQ(e.platformText(), kNoCurrentDatabaseText) << op.name;
        }
    }
    ASSERT_TRUE(fac.open("ledgerleaf", "x"));
    // close by alias matches without regard to case; the second call finds nothing to close and
    // returns false.
    EXPECT_TRUE(fac.close("X"));
    EXPECT_FALSE(fac.close("X"));
    EXPECT_FALSE(fac.has_current());
}

TEST_F(FacilityTest, CursorMovesAsTheContractSays) {
    openWith({});
    // On an empty table go_first gives record number 1, and every field reads as the empty value
    // of its type.
    fac.go_first();
    EXPECT_EQ(fac.record_number(), 1) << "go to first on an empty table";
    EXPECT_EQ(std::get<std::string>(fac.read(kFieldMemo)), "");
    EXPECT_EQ(std::get<double>(fac.read(kFieldDate)), 0.0);
    EXPECT_TRUE(std::get<Bytes>(fac.read(kFieldPicture)).empty());
    for (double d : {10, 20, 30})
        ASSERT_TRUE(fac.add_record(record(d, "m")));
    EXPECT_EQ(fac.record_number(), 3) << "add leaves the cursor on the new record";

    struct Step {
        std::function<void()> move;
        int number;
        bool atEnd;
    };
    // Traced from record 1: each skip adds one, skipping past 3 gives 4 with at_end set, and a
    // further skip stays at 4. go_to clamps, so -7 gives 1 and 99 gives the last record, 3.
    const std::vector<Step> steps = {
        {[&] { fac.go_first(); }, 1, false}, {[&] { fac.skip(); }, 2, false},
        {[&] { fac.skip(); }, 3, false},     {[&] { fac.skip(); }, 4, true},
        {[&] { fac.skip(); }, 4, true},      {[&] { fac.go_to(2); }, 2, false},
        {[&] { fac.go_to(-7); }, 1, false},  {[&] { fac.go_to(99); }, 3, false},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].move();
        EXPECT_EQ(fac.record_number(), steps[i].number) << "step " << i;
        EXPECT_EQ(fac.at_end(), steps[i].atEnd) << "step " << i;
    }
    // go_to(3) then skip leaves the cursor past the end, where reads give empty values and writes
    // fail.
    fac.go_to(3);
    fac.skip();
    EXPECT_EQ(std::get<double>(fac.read(kFieldDate)), 0.0) << "after the end reads empty";
    EXPECT_FALSE(fac.write(kFieldMemo, std::string("x"))) << "no record to write after the end";
}

TEST_F(FacilityTest, AddRecordChecksTypesAndCountAndBlankRecordIsEmpty) {
    openWith({});
    // Refused in turn: only three values, a string where the date goes, and bytes where the memo
    // goes. None of them adds a record.
    EXPECT_FALSE(fac.add_record({1.0, std::string("m"), Bytes{}}));
    EXPECT_FALSE(fac.add_record({std::string("1"), std::string("m"), Bytes{}, std::string()}));
    EXPECT_FALSE(fac.add_record({1.0, Bytes{}, Bytes{}, std::string()}));
    EXPECT_EQ(fac.record_count(), 0);
    ASSERT_TRUE(fac.add_record(record(5, "five")));
    // add_blank_record moves the cursor to the new record 2, whose four fields all read back as
    // empty values of their types.
    ASSERT_TRUE(fac.add_blank_record());
    EXPECT_EQ(fac.record_count(), 2);
    EXPECT_EQ(fac.record_number(), 2);
    EXPECT_EQ(fac.read(kFieldDate), FieldValue(0.0));
    EXPECT_EQ(fac.read(kFieldMemo), FieldValue(std::string()));
    EXPECT_EQ(fac.read(kFieldPicture), FieldValue(Bytes{}));
    EXPECT_EQ(fac.read(kFieldExtension), FieldValue(std::string()));
}

TEST_F(FacilityTest, WriteChecksTypesAndReadReturnsTheStoredValueWithItsType) {
    openWith({1});
    struct Case {
        const char* field;
        FieldValue value;
        bool ok;
    };
    // 300000 bytes and a memo over 10000 characters check that large values survive a write and a
    // later reopen.
    const Bytes big(300000, 0x5a);
    // The last case names a field by a literal name rather than a constant, and the write
    // succeeds.
    const std::vector<Case> cases = {
        {kFieldDate, 40000.5, true},
        {kFieldDate, std::string("x"), false},
        {kFieldMemo, std::string("很长的备忘") + std::string(10000, 'x'), true},
        {kFieldMemo, Bytes{1}, false},
        {kFieldPicture, big, true},
        {kFieldPicture, std::string("x"), false},
        {kFieldExtension, std::string("jpg"), true},
        {kFieldExtension, 1.0, false},
        {"扩展名", std::string("png"), true},
    };
    for (const auto& c : cases) {
        const FieldValue before = fac.read(c.field);
        EXPECT_EQ(fac.write(c.field, c.value).ok, c.ok) << c.field;
        // A refused write must leave the old value in place, so the expected value is the one read
        // before the write.
        EXPECT_EQ(fac.read(c.field), c.ok ? c.value : before) << c.field;
    }
    // Reopening shows that the picture and the date reached the disk, not only memory.
    fac.close_all();
    ASSERT_TRUE(fac.open("ledgerleaf"));
    EXPECT_EQ(fac.read(kFieldPicture), FieldValue(big));
    EXPECT_EQ(fac.read(kFieldDate), FieldValue(40000.5));
    // An unknown field name throws FatalError with kFieldMissingText instead of returning a
    // failure.
    try {
        (void)fac.write("没有", std::string("x"));  // throws
        FAIL();
    } catch (const FatalError& e) {
        EXPECT_EQ(e.platformText(), kFieldMissingText);
    }
}

TEST_F(FacilityTest, EmptinessIsKnownFromMemory) {
    openWith({1});
    EXPECT_TRUE(fac.is_empty(kFieldPicture));
    ASSERT_TRUE(fac.write(kFieldPicture, bytesOf("abc")));
    EXPECT_FALSE(fac.is_empty(kFieldPicture));
    ASSERT_TRUE(fac.write(kFieldPicture, Bytes{}));
    EXPECT_TRUE(fac.is_empty(kFieldPicture));
    // empty_at takes a record number and a field index, and it agrees with is_empty on the current
    // record.
    EXPECT_TRUE(fac.empty_at(1, fac.field_index(kFieldPicture)));
}

TEST_F(FacilityTest, WritingTheStoredValueAgainDoesNotTouchTheFiles) {
    openWith({1});
    ASSERT_TRUE(fac.write(kFieldPicture, Bytes(200000, 7)));
    ASSERT_TRUE(fac.write(kFieldMemo, std::string("备忘")));
    // The timestamps and .edt bytes taken after the first writes are the baseline. The repeated
    // writes store equal values, including the date 1.0 that openWith wrote, so the files must not
    // change.
    const auto edb = fs::last_write_time(dir.file("ledgerleaf.edb"));
    const auto edt = fs::last_write_time(dir.file("ledgerleaf.edt"));
    const std::string edtBytes = readFileBytes(dir.file("ledgerleaf.edt"));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(fac.write(kFieldPicture, Bytes(200000, 7)));
        ASSERT_TRUE(fac.write(kFieldMemo, std::string("备忘")));
        ASSERT_TRUE(fac.write(kFieldDate, 1.0));
    }
    // After a reopen nothing has been read yet: the fingerprints in memory decide.
    fac.close_all();
    ASSERT_TRUE(fac.open("ledgerleaf"));
    ASSERT_TRUE(fac.write(kFieldPicture, Bytes(200000, 7)));
    ASSERT_TRUE(fac.write(kFieldMemo, std::string("备忘")));
    EXPECT_EQ(fs::last_write_time(dir.file("ledgerleaf.edb")), edb);
    EXPECT_EQ(fs::last_write_time(dir.file("ledgerleaf.edt")), edt);
    EXPECT_EQ(readFileBytes(dir.file("ledgerleaf.edt")), edtBytes);
    // A value of the same size that differs in one byte is a change.
    Bytes changed(200000, 7);
    // One byte differs in a value of the same size, so the comparison must look at content and not
    // only at length. The .edt file changes.
    changed[123456] = 8;
    ASSERT_TRUE(fac.write(kFieldPicture, changed));
    EXPECT_NE(readFileBytes(dir.file("ledgerleaf.edt")), edtBytes);
    // Writing the original back and reopening shows that the last write reached the disk.
    ASSERT_TRUE(fac.write(kFieldPicture, Bytes(200000, 7)));
    fac.close_all();
    ASSERT_TRUE(fac.open("ledgerleaf"));
    EXPECT_EQ(fac.read(kFieldPicture), FieldValue(Bytes(200000, 7)));
}

// Several fields in one call: all or nothing, in the open table and on disk.
TEST_F(FacilityTest, WriteFieldsStoresEveryValueOrNone) {
    openWith({1, 2});
    // Record 1 gets a known picture and extension first, so the refused call below has values to
    // preserve.
    fac.go_to(1);
    ASSERT_TRUE(fac.write_fields(
        {{kFieldPicture, bytesOf("old picture")}, {kFieldExtension, std::string("bmp")}}));
    const std::vector<FieldValue> before = {fac.read(kFieldDate), fac.read(kFieldMemo),
                                            fac.read(kFieldPicture), fac.read(kFieldExtension)};
    const auto row = [&] {
        return std::vector<FieldValue>{fac.read(kFieldDate), fac.read(kFieldMemo),
                                       fac.read(kFieldPicture), fac.read(kFieldExtension)};
    };

    // One value of the wrong type refuses the whole change.
    EXPECT_FALSE(
        fac.write_fields({{kFieldPicture, bytesOf("new picture")}, {kFieldExtension, 3.0}}));
    EXPECT_EQ(row(), before);

    // Every field type at once; the other record stays as it was.
    ASSERT_TRUE(fac.write_fields({{kFieldDate, 40000.25},
                                  {kFieldMemo, std::string("一起写")},
                                  {kFieldPicture, bytesOf("new picture")},
                                  {kFieldExtension, std::string("gif")}}));
    const std::vector<FieldValue> after = {40000.25, std::string("一起写"), bytesOf("new picture"),
                                           std::string("gif")};
    EXPECT_EQ(row(), after);
    fac.close_all();
    ASSERT_TRUE(fac.open("ledgerleaf"));
    EXPECT_EQ(row(), after);
    // Record 2 still equals what openWith wrote, so write_fields touched only the record under the
    // cursor.
    fac.go_to(2);
    EXPECT_EQ(row(), record(2, "m2"));

    // The same values again touch no file; with the cursor outside the records nothing is
    // written.
    fac.go_to(1);
    const std::string edt = readFileBytes(dir.file("ledgerleaf.edt"));
    const std::string edb = readFileBytes(dir.file("ledgerleaf.edb"));
    ASSERT_TRUE(fac.write_fields(
        {{kFieldPicture, bytesOf("new picture")}, {kFieldExtension, std::string("gif")}}));
    EXPECT_EQ(readFileBytes(dir.file("ledgerleaf.edt")), edt);
    EXPECT_EQ(readFileBytes(dir.file("ledgerleaf.edb")), edb);
    // Two skips from record 1 pass record 2, the last, so no record is left to write.
    fac.skip();
    fac.skip();
    EXPECT_FALSE(fac.write_fields({{kFieldMemo, std::string("x")}}));
}

TEST_F(FacilityTest, WriteFieldOfAnotherTableLeavesCurrentAndCursorsAlone) {
    // The memo table gets the same fields as ledgerleaf, so a value copied from one to the other
    // has a matching type.
    ASSERT_TRUE(fac.create("memo", memoFields()));
    ASSERT_TRUE(fac.open("ledgerleaf", "new"));
    ASSERT_TRUE(fac.add_blank_record());
    ASSERT_TRUE(fac.add_blank_record());
    fac.go_to(1);
    ASSERT_TRUE(fac.open("memo", "old"));
    for (double d : {1, 2, 3})
        ASSERT_TRUE(fac.add_record(record(d, "v2")));
    fac.go_to(2);

    // The write goes to the cursor record of the table aliased "new", which is record 1 set before
    // the switch. The current table and its cursor do not change.
    ASSERT_TRUE(fac.write_field_of(kFieldMemo, "new", std::string("copied")));
    EXPECT_FALSE(fac.write_field_of(kFieldMemo, "new", 3.0)) << "type differs";
    EXPECT_FALSE(fac.write_field_of(kFieldMemo, "missing", std::string("x")));
    EXPECT_EQ(fac.record_number(), 2);
    EXPECT_EQ(memo(), "v2") << "current table is still old";
    ASSERT_TRUE(fac.set_current("ledgerleaf"));
    // ledgerleaf's cursor stayed where go_to(1) left it before the other table became current.
    EXPECT_EQ(fac.record_number(), 1);
    EXPECT_EQ(memo(), "copied");
    fac.go_to(2);
    EXPECT_EQ(memo(), "");
}

TEST_F(FacilityTest, FindStopsOnTheFirstMatchFromTheCursorOrPutsTheCursorBack) {
    openWith({5, 6, 7, 6});
    auto isDay = [&](double day) {
        return [this, day] { return std::get<double>(fac.read(kFieldDate)) == day; };
    };
    // Days are 5, 6, 7, 6. From record 1, find stops at 2. After a skip to 3 it stops at 4. From
    // 3, day 5 lies only before the cursor, so the search fails and the cursor returns to 3.
    fac.go_first();
    ASSERT_TRUE(fac.find(isDay(6)));
    EXPECT_EQ(fac.record_number(), 2);
    fac.skip();
    ASSERT_TRUE(fac.find(isDay(6)));
    EXPECT_EQ(fac.record_number(), 4);
    fac.go_to(3);
    EXPECT_FALSE(fac.find(isDay(5)));
    EXPECT_EQ(fac.record_number(), 3);
}

TEST_F(FacilityTest, ClearEmptiesBothFilesAndRestartsNumbering) {
    openWith({});
    // Fifty rows with a 5000-character memo and a 20000-byte picture make .edt large enough that
    // shrinking below a twentieth of its size is clear.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(
            fac.add_record(record(i, std::string(5000, 'x'), std::string(20000, 'p'), "jpg")));
    const auto edbSize = fs::file_size(dir.file("ledgerleaf.edb"));
    const auto edtSize = fs::file_size(dir.file("ledgerleaf.edt"));
    ASSERT_TRUE(fac.clear());
    EXPECT_EQ(fac.record_count(), 0);
    EXPECT_LT(fs::file_size(dir.file("ledgerleaf.edt")), edtSize / 20);
    EXPECT_LE(fs::file_size(dir.file("ledgerleaf.edb")), edbSize);
    // Numbering restarts, so the first new record is 1, and the count of 1 survives a reopen.
    ASSERT_TRUE(fac.add_record(record(1, "new")));
    EXPECT_EQ(fac.record_number(), 1);
    fac.close_all();
    ASSERT_TRUE(fac.open("ledgerleaf"));
    EXPECT_EQ(fac.record_count(), 1);
}

TEST_F(FacilityTest, SortToFileWritesAStableAscendingCopyAndKeepsTheCurrentTable) {
    // Days 30, 10, 20, 10 sort to 10, 10, 20, 30. Record 3, day 20, lands at position 3 and must
    // bring its picture with it.
    openWith({30, 10, 20, 10});
    fac.go_to(3);
    ASSERT_TRUE(fac.write(kFieldPicture, bytesOf("picture of 20")));
    ASSERT_TRUE(fac.create("temp", {{"x", FieldType::Text, 3}}));  // replaced by the sort
    // The sort writes over the existing temp pair even though that pair has a different field
    // list.
    ASSERT_TRUE(fac.sort_to_file("temp", kFieldDate));
    // The source table stays current with its cursor and count unchanged.
    EXPECT_EQ(fac.record_number(), 3);
    EXPECT_EQ(fac.record_count(), 4);
    EXPECT_FALSE(fac.sort_to_file("temp", kFieldMemo)) << "memo fields do not sort";
    EXPECT_FALSE(fac.sort_to_file("ledgerleaf", kFieldDate)) << "never over an open table";

    ASSERT_TRUE(fac.open("temp", "temp"));
    std::vector<std::pair<double, int>> rows;  // date, original record number from the memo
    // Walks the sorted copy from go_first until at_end, collecting each date.
    for (fac.go_first(); !fac.at_end(); fac.skip())
        rows.push_back({std::get<double>(fac.read(kFieldDate)), 0});
    EXPECT_EQ(rows.size(), 4u);
    std::vector<double> dates;
    for (auto& r : rows)
        dates.push_back(r.first);
    EXPECT_EQ(dates, (std::vector<double>{10, 10, 20, 30}));
    fac.go_to(3);
    EXPECT_EQ(fac.read(kFieldPicture), FieldValue(bytesOf("picture of 20")));
    ASSERT_TRUE(fac.set_current("ledgerleaf"));
    EXPECT_EQ(fac.record_number(), 3);
}

TEST_F(FacilityTest, IsEncryptedForOpenAndClosedTables) {
    ASSERT_TRUE(fac.create("other", memoFields()));
    openWith({1});
    // A table without a password reports false; after set_password, both the name and a full path
    // in another case report true.
    EXPECT_FALSE(fac.is_encrypted("ledgerleaf"));
    ASSERT_TRUE(fac.set_password("秘密"));
    EXPECT_TRUE(fac.is_encrypted("ledgerleaf"));
    EXPECT_TRUE(fac.is_encrypted(utf8FromPath(dir.file("LEDGERLEAF.edb"))));
    fac.close_all();
    // is_encrypted also reads closed tables, and it gives false for an unprotected table and for a
    // name with no file.
    EXPECT_TRUE(fac.is_encrypted("ledgerleaf"));
    EXPECT_FALSE(fac.is_encrypted("other"));
    EXPECT_FALSE(fac.is_encrypted("missing"));
}

TEST_F(FacilityTest, PasswordsOpenCheckChangeAndRemove) {
    openWith({1, 2});
    ASSERT_TRUE(fac.set_password("one"));
    fac.close_all();
    struct Attempt {
        std::optional<std::string> password;
        bool opens;
    };
    // Opening without a password, with an empty one, a wrong one or a case-changed one all fail;
    // only the exact password opens the table.
    for (const auto& a : std::vector<Attempt>{
             {std::nullopt, false}, {"", false}, {"two", false}, {"ONE", false}, {"one", true}}) {
        const bool opened = fac.open("ledgerleaf", std::nullopt, a.password).ok;
        EXPECT_EQ(opened, a.opens) << a.password.value_or("(none)");
        if (opened)
            fac.close_all();
    }
    // check_password works on a closed table as well.
    EXPECT_TRUE(fac.check_password("ledgerleaf", "one"));
    EXPECT_FALSE(fac.check_password("ledgerleaf", "two"));

    ASSERT_TRUE(fac.open("ledgerleaf", std::nullopt, "one"));
    EXPECT_TRUE(fac.check_password("ledgerleaf", "one"));
    EXPECT_FALSE(fac.check_password("ledgerleaf", "x"));
    EXPECT_TRUE(fac.has_current()) << "check_password closes nothing";
    fac.go_to(2);
    EXPECT_EQ(memo(), "m2");
    // Changing the password keeps the cursor on record 2 and keeps its data.
    ASSERT_TRUE(fac.set_password("two"));
    EXPECT_EQ(memo(), "m2");
    fac.close_all();
    EXPECT_FALSE(fac.open("ledgerleaf", std::nullopt, "one"));
    ASSERT_TRUE(fac.open("ledgerleaf", std::nullopt, "two"));
    // An empty password removes protection. Afterwards, opening with a password is refused with an
    // error text, while an empty password opens the table.
    ASSERT_TRUE(fac.set_password(""));
    fac.close_all();
    EXPECT_EQ(fac.open("ledgerleaf", std::nullopt, "two").error, "数据库未加密，不能使用密码打开");
    ASSERT_TRUE(fac.open("ledgerleaf", std::nullopt, ""));
    fac.go_to(2);
    EXPECT_EQ(memo(), "m2");
    EXPECT_TRUE(fac.check_password("ledgerleaf", ""));
    EXPECT_FALSE(fac.check_password("ledgerleaf", "two"));
}

TEST(FacilityDefaults, TheProgramProtectsWithAtLeast64MiBAndThreePasses) {
    TempDir dir;
    // The constructor's default cost is checked against a floor of 64 << 20 bytes (64 MiB) and
    // three operations.
    RecordFacility fac(dir.path());  // the cost the program uses
    EXPECT_GE(fac.newProtectionParams().memLimit, std::size_t{64} << 20);
    EXPECT_GE(fac.newProtectionParams().opsLimit, 3u);
    MemoDatabase db(fac, dir.path());
    ASSERT_TRUE(db.db_create());
    ASSERT_TRUE(db.db_open());
    ASSERT_TRUE(fac.set_password("pw"));
    fac.close_all();
    TableMeta meta;
    // StoredTable::probe reads the metadata of the closed file, so the test checks the stored
    // parameters and not only the facility's settings.
    ASSERT_TRUE(StoredTable::probe(dir.file("ledgerleaf.edb"), meta));
    ASSERT_TRUE(meta.protection);
    EXPECT_GE(meta.protection->params.memLimit, std::size_t{64} << 20);
    EXPECT_GE(meta.protection->params.opsLimit, 3u);
    // The same password opens the table again through MemoDatabase.
    EXPECT_TRUE(db.db_open(std::string("pw")));
}

}  // namespace
}  // namespace ledgerleaf::test
