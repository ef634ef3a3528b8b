// The files of an open table changed by another program (renamed over, rewritten in place,
// written through another connection) are noticed before the next change, which then writes
// nothing; the table's own changes of every kind are not mistaken for such a change.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>

#include "platform/file_system.h"
#include "store/pair_on_disk.h"
#include "store_fixture.h"

namespace ledgerleaf::test {
namespace {

namespace fs = std::filesystem;

struct OwnChange {
    const char* name;
    std::function<StoreResult(RecordFacility&)> run;
};

TEST(OutsideChange, OwnChangesOfEveryKindAreNotMistakenForAnOutsideChange) {
    DiaryFixture d;
    ASSERT_TRUE(d.db.db_create());
    ASSERT_TRUE(d.db.db_open());
    const OwnChange changes[] = {
        {"add",
         [](RecordFacility& f) {
             return f.add_record({40643.0, std::string("一"), Bytes{}, std::string()});
         }},
        {"write", [](RecordFacility& f) { return f.write(kFieldMemo, std::string("二")); }},
        {"write same value",
         [](RecordFacility& f) { return f.write(kFieldMemo, std::string("二")); }},
        {"write fields",
         [](RecordFacility& f) {
             return f.write_fields(
                 {{kFieldPicture, bytesOf("图")}, {kFieldExtension, std::string("jpg")}});
         }},
        {"protect", [](RecordFacility& f) { return f.set_password("密码"); }},
        {"write protected",
         [](RecordFacility& f) { return f.write(kFieldMemo, std::string("三")); }},
        {"unprotect", [](RecordFacility& f) { return f.set_password(""); }},
        {"clear", [](RecordFacility& f) { return f.clear(); }},
    };
    for (const OwnChange& change : changes) {
        SCOPED_TRACE(change.name);
        EXPECT_FALSE(d.facility.changed_outside());
        const StoreResult r = change.run(d.facility);
        EXPECT_TRUE(r) << r.error;
        EXPECT_FALSE(d.facility.changed_outside());
    }
}

enum class How { RenamedOver, RewrittenInPlace, CommittedByAnotherConnection };

class OutsideChangeKinds : public ::testing::TestWithParam<How> {};

TEST_P(OutsideChangeKinds, NextChangeWritesNothingOverTheOtherFiles) {
    DiaryFixture d;
    ASSERT_TRUE(d.db.db_create());
    ASSERT_TRUE(d.db.db_open());
    ASSERT_TRUE(d.db.add_day(40643, "本机", {}));

    // The other computer's copy, changed there.
    TempDir other;
    fs::copy_file(d.edb(), other.file("ledgerleaf.edb"));
    fs::copy_file(d.edt(), other.file("ledgerleaf.edt"));
    {
        RecordFacility f(other.path(), cheapKdf());
        MemoDatabase db(f, other.path());
        ASSERT_TRUE(db.db_open());
        ASSERT_TRUE(db.find_day(40643));
        ASSERT_TRUE(db.write_field(kFieldMemo, std::string("另一台电脑")));
    }
    switch (GetParam()) {
        case How::RenamedOver: {
            std::error_code ec;
            fs::rename(other.file("ledgerleaf.edt"), d.edt(), ec);
            // Windows refuses to rename over a file the table holds open; there another
            // program can only rewrite it in place (the other cases).
            if (ec)
                GTEST_SKIP() << "renaming over an open file: " << ec.message();
            break;
        }
        case How::RewrittenInPlace: {
            const std::string bytes = *readWholeFile(other.file("ledgerleaf.edt"));
            std::ofstream out(d.edt(), std::ios::binary | std::ios::in);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.close();
            fs::resize_file(d.edt(), bytes.size());
            break;
        }
        case How::CommittedByAnotherConnection: {
            // Another program writes the companion through SQLite (its size stays the same),
            // in the diary's own journal mode: on Windows the table's connection keeps its
            // emptied journal open, so a connection that deletes its journal would fail.
            sqlite3* db = nullptr;
            sqlite3_open(utf8FromPath(d.edt()).c_str(), &db);
            ASSERT_EQ(sqlite3_exec(db,
                                   "PRAGMA journal_mode=TRUNCATE; CREATE TABLE other_program(x);"
                                   " DROP TABLE other_program;",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(db);
            break;
        }
    }
    EXPECT_TRUE(d.facility.changed_outside());
    const std::string before = *readWholeFile(d.edt());
    ASSERT_TRUE(d.db.find_day(40643));
    const StoreResult r = d.facility.write(kFieldMemo, std::string("本机又写"));
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error, kChangedOutside);
    EXPECT_FALSE(d.facility.add_record({40644.0, std::string("x"), Bytes{}, std::string()}));
    EXPECT_EQ(*readWholeFile(d.edt()), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutsideChangeKinds,
                         ::testing::Values(How::RenamedOver, How::RewrittenInPlace,
                                           How::CommittedByAnotherConnection));

TEST(OutsideChange, ChangeCounterIsReadFromTheHeader) {
    DiaryFixture d;
    ASSERT_TRUE(d.db.db_create());
    ASSERT_TRUE(d.db.db_open());
    const auto first = sqliteChangeCounter(d.edt());
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(d.db.add_day(40643, "一", {}));
    const auto second = sqliteChangeCounter(d.edt());
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*first, *second);
    EXPECT_FALSE(sqliteChangeCounter(d.dir.file("没有这个文件")).has_value());
}

}  // namespace
}  // namespace ledgerleaf::test
