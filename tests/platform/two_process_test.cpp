// Two processes at once: another copy of the program and the single-instance guard, and (on
// Windows) another program that holds a file of the diary open without sharing it for a moment.
#include "second_process.h"

#include "core/utf8_path.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/instance_guard.h"
#include "store/memo_database.h"
#include "store/record_facility.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

#include <functional>
#include <string>

namespace ledgerleaf {
namespace {

namespace fs = std::filesystem;
using test::readFileBytes;
using test::SecondProcess;
using test::TempDir;
using test::writeFileBytes;

std::string uniqueGuardName() {
    static int n = 0;
    return "ledgerleaf-two-process-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
           std::to_string(++n);
}

TEST(TwoProcesses, TheGuardOfARunningCopyKeepsTheSecondOutUntilTheFirstEnds) {
    const std::string name = uniqueGuardName();
    SecondProcess first(SecondProcess::guard(), name);
    ASSERT_TRUE(first.answered());
    ASSERT_TRUE(first.got());
    EXPECT_EQ(InstanceGuard::acquire(name), nullptr);
    EXPECT_EQ(InstanceGuard::acquire(name), nullptr);

    // A copy that crashed leaves no guard behind.
    first.kill();
    auto mine = InstanceGuard::acquire(name);
    ASSERT_NE(mine, nullptr);

    // Now the other process is the second copy.
    SecondProcess second(SecondProcess::guard(), name);
    ASSERT_TRUE(second.answered());
    EXPECT_FALSE(second.got());
}

#ifdef _WIN32

// How long the other program keeps a file: long enough that the first try fails, short
// enough for the bounded retry.
constexpr int kMoment = 300;
// Longer than any retry waits.
constexpr int kForever = 60000;

const std::string kOld = "旧的内容\r\n";
const std::string kNew = "新的内容\r\n";

struct HeldFileCase {
    const char* what;
    std::function<bool(const fs::path& file)> act;
    std::function<void(const fs::path& file)> check;
};

class HeldFile : public ::testing::Test {
  protected:
    TempDir dir;
    // A folder with Chinese characters and a space, as on the users' USB sticks.
    fs::path folder() const { return dir.file("随身 日记"); }
};

TEST_F(HeldFile, AFileHeldForAMomentIsReadReplacedRenamedAndDeletedAfterAll) {
    const HeldFileCase cases[] = {
        {"read", [](const fs::path& file) { return readWholeFile(file) == kOld; },
         [](const fs::path& file) { EXPECT_EQ(readFileBytes(file), kOld); }},
        {"replace", [](const fs::path& file) { return writeWholeFile(file, kNew); },
         [](const fs::path& file) { EXPECT_EQ(readFileBytes(file), kNew); }},
        {"rename",
         [](const fs::path& file) {
             return renameNoReplace(file, file.parent_path() / pathFromUtf8("改名 以后.txt"));
         },
         [](const fs::path& file) {
             EXPECT_FALSE(fs::exists(file));
             EXPECT_EQ(readFileBytes(file.parent_path() / pathFromUtf8("改名 以后.txt")), kOld);
         }},
        {"replace by rename",
         [](const fs::path& file) {
             const fs::path other = file.parent_path() / pathFromUtf8("新 副本.part");
             writeFileBytes(other, kNew);
             return replaceFile(other, file);
         },
         [](const fs::path& file) { EXPECT_EQ(readFileBytes(file), kNew); }},
        {"delete", [](const fs::path& file) { return deleteFile(file); },
         [](const fs::path& file) { EXPECT_FALSE(fs::exists(file)); }},
        {"settings",
         [](const fs::path& file) {
             IniFile ini(file);
             return ini.read("Font", "Size") == "12" && ini.write("Font", "Size", "14");
         },
         [](const fs::path& file) { EXPECT_EQ(IniFile(file).read("Font", "Size"), "14"); }},
    };
    fs::create_directory(folder());
    for (const HeldFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = folder() / pathFromUtf8(std::string(c.what) + " 配置.ini");
        // (Settings names every code page holds: the case is about the held file.)
        writeFileBytes(file, std::string(c.what) == "settings" ? "[Font]\r\nSize=12\r\n" : kOld);
        SecondProcess holder(SecondProcess::hold(kMoment), utf8FromPath(file));
        ASSERT_TRUE(holder.got());
        EXPECT_TRUE(c.act(file));
        ASSERT_TRUE(holder.waitForEnd());
        c.check(file);
    }
}

TEST_F(HeldFile, AFileHeldLongerFailsInTimeAndStaysAsItWas) {
    fs::create_directory(folder());
    const fs::path file = folder() / pathFromUtf8("config.ini");
    writeFileBytes(file, kOld);
    {
        SecondProcess holder(SecondProcess::hold(kForever), utf8FromPath(file));
        ASSERT_TRUE(holder.got());
        EXPECT_FALSE(readWholeFile(file).has_value());
        EXPECT_FALSE(writeWholeFile(file, kNew));
        EXPECT_FALSE(deleteFile(file));
        EXPECT_FALSE(renameNoReplace(file, folder() / pathFromUtf8("别处.ini")));
    }
    EXPECT_EQ(readFileBytes(file), kOld);
    // No temporary file is left behind by the failed replacement.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(HeldFile, TheDiaryOpensAndItsPairIsReplacedWhileAScannerLooksAtIt) {
    fs::create_directory(folder());
    const std::vector<FieldDescriptor> fields = {{kFieldDate, FieldType::DateTime, 20},
                                                 {kFieldMemo, FieldType::Memo, 20}};
    {
        RecordFacility facility(folder(), KdfParams{1, 8u << 10});
        ASSERT_TRUE(facility.create("日记", fields).ok);
    }
    for (const std::string extension : {".edb", ".edt"}) {
        SCOPED_TRACE(extension);
        RecordFacility facility(folder(), KdfParams{1, 8u << 10});
        {
            SecondProcess holder(SecondProcess::hold(kMoment),
                                 utf8FromPath(folder() / pathFromUtf8("日记" + extension)));
            ASSERT_TRUE(holder.got());
            const StoreResult opened = facility.open("日记");
            EXPECT_TRUE(opened.ok) << opened.error;
        }
        const StoreResult added =
            facility.add_record({FieldValue{40643.0}, FieldValue{std::string("备忘")}});
        ASSERT_TRUE(added.ok) << added.error;
        // Sorting into a copy replaces the copy's pair while the scanner holds one file.
        ASSERT_TRUE(facility.sort_to_file("排序 副本", kFieldDate).ok);
        SecondProcess holder(SecondProcess::hold(kMoment),
                             utf8FromPath(folder() / pathFromUtf8("排序 副本" + extension)));
        ASSERT_TRUE(holder.got());
        EXPECT_TRUE(facility.sort_to_file("排序 副本", kFieldDate).ok);
    }
}

#endif

}  // namespace
}  // namespace ledgerleaf
