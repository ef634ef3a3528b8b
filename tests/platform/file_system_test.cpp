/*
 * Exercises the file helpers on real files in a fresh temporary folder for each test. The helpers
 * cover existence and size, whole and bounded reads, piecewise copying, and whole-file writes that
 * replace by renaming a new file over the old one. They also cover renaming without replacing,
 * deleting, and creating one folder level. Each case checks the returned value and, after
 * failures, that the folder holds nothing new. The FIFO, hard-link and permission cases run only
 * off Windows.
 */
#include "platform/file_system.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace ledgerleaf {
namespace {

namespace fs = std::filesystem;
using test::readFileBytes;
using test::TempDir;
using test::writeFileBytes;

// Names of the entries of a folder, to see that nothing was left behind.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Names are taken as UTF-8 so Chinese names compare as ordinary strings. They are sorted
        // so results do not depend on directory order.
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The length 9 is given explicitly because the bytes contain a NUL; without it the string would
// stop after "a". The CR LF pair shows whether any line-ending translation happens.
const std::string kBinary("a\0b\r\n\xFF\xD7\xD6\n", 9);

class FileSystem : public testing::Test {
  protected:
    // Each test gets its own folder, so no test sees another's files.
    TempDir dir;
};

TEST_F(FileSystem, ExistsAndSizeOfFilesAndFolders) {
    writeFileBytes(dir.file("日记.txt"), kBinary);
    writeFileBytes(dir.file("empty"), "");
    fs::create_directory(dir.file("导出图片"));
    EXPECT_TRUE(pathExists(dir.file("日记.txt")));
    EXPECT_TRUE(pathExists(dir.file("导出图片")));
    EXPECT_FALSE(pathExists(dir.file("missing")));
    EXPECT_EQ(fileSize(dir.file("日记.txt")), kBinary.size());
    EXPECT_EQ(fileSize(dir.file("empty")), 0u);
    // A folder has no size at all, which is distinct from the 0 of an empty file.
    EXPECT_FALSE(fileSize(dir.file("导出图片")).has_value());
    EXPECT_FALSE(fileSize(dir.file("missing")).has_value());
}

TEST_F(FileSystem, ReadWholeFile) {
    writeFileBytes(dir.file("日记.txt"), kBinary);
    writeFileBytes(dir.file("empty"), "");
    fs::create_directory(dir.file("folder"));
    EXPECT_EQ(readWholeFile(dir.file("日记.txt")), kBinary);
    EXPECT_EQ(readWholeFile(dir.file("empty")), "");
    EXPECT_FALSE(readWholeFile(dir.file("missing")).has_value());
    EXPECT_FALSE(readWholeFile(dir.file("folder")).has_value());
    // 3 * 65536 + 17 is 196625 bytes: three full 64 KiB pieces and 17 bytes more, so a read done
    // in such pieces ends on a partial one.
    const std::string big(3 * 65536 + 17, '\x5A');
    writeFileBytes(dir.file("big"), big);
    EXPECT_EQ(readWholeFile(dir.file("big")), big);
}

// Reading up to a bound: a file of the bound is read whole, one byte more is not read at all,
// nor is anything that is no regular file (a pipe would block, a device never end).
TEST_F(FileSystem, ReadFileUpToABound) {
    const std::string big(3 * 65536 + 17, '\x5A');
    writeFileBytes(dir.file("日记.txt"), big);
    writeFileBytes(dir.file("empty"), "");
    fs::create_directory(dir.file("folder"));
    EXPECT_EQ(readFileUpTo(dir.file("日记.txt"), big.size()), big);
    EXPECT_EQ(readFileUpTo(dir.file("日记.txt"), big.size() + 1000), big);
    // One byte over the bound gives no value at all, not a truncated string.
    EXPECT_FALSE(readFileUpTo(dir.file("日记.txt"), big.size() - 1).has_value());
    EXPECT_FALSE(readFileUpTo(dir.file("日记.txt"), 0).has_value());
    // A bound of 0 still admits an empty file, while a one-byte-or-longer file is refused (see the
    // line above).
    EXPECT_EQ(readFileUpTo(dir.file("empty"), 0), "");
    EXPECT_FALSE(readFileUpTo(dir.file("missing"), 100).has_value());
    EXPECT_FALSE(readFileUpTo(dir.file("folder"), 100).has_value());
#ifndef _WIN32
    // A FIFO with no writer; the expected empty result shows it is refused rather than waited on.
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    EXPECT_FALSE(readFileUpTo(dir.file("pipe"), 100).has_value());
    EXPECT_FALSE(readFileUpTo("/dev/zero", 100).has_value());
#endif
}

// A copy made a piece at a time holds every byte, across several pieces; a source that is no
// regular file fails and leaves no copy.
TEST_F(FileSystem, CopyFileDurably) {
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 131) >> 7);
    writeFileBytes(dir.file("备份.edb"), big);
    writeFileBytes(dir.file("old copy"), "something longer than nothing");
    ASSERT_TRUE(copyFileDurably(dir.file("备份.edb"), dir.file("copy")));
    EXPECT_EQ(readFileBytes(dir.file("copy")), big);
    writeFileBytes(dir.file("empty"), "");
    // The target already holds a longer text; after copying an empty file it must be empty, not
    // keep the old bytes.
    ASSERT_TRUE(copyFileDurably(dir.file("empty"), dir.file("old copy")));
    EXPECT_EQ(readFileBytes(dir.file("old copy")), "");
    fs::create_directory(dir.file("folder"));
    EXPECT_FALSE(copyFileDurably(dir.file("missing"), dir.file("copy2")));
    EXPECT_FALSE(copyFileDurably(dir.file("folder"), dir.file("copy2")));
#ifndef _WIN32
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    EXPECT_FALSE(copyFileDurably(dir.file("pipe"), dir.file("copy2")));
#endif
    // None of the failed copies left a "copy2" behind.
    EXPECT_FALSE(pathExists(dir.file("copy2")));
}

TEST_F(FileSystem, WriteWholeFileCreatesAndReplacesLeavingNoTemporaryFile) {
    const fs::path file = dir.file("2011年4月5日配图.jpg");
    ASSERT_TRUE(writeWholeFile(file, kBinary));
    EXPECT_EQ(readFileBytes(file), kBinary);
    // Each write is shorter than the one before, so a leftover tail of the older content would
    // show.
    ASSERT_TRUE(writeWholeFile(file, "short"));
    EXPECT_EQ(readFileBytes(file), "short");
    ASSERT_TRUE(writeWholeFile(file, ""));
    EXPECT_EQ(readFileBytes(file), "");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"2011年4月5日配图.jpg"});
}

TEST_F(FileSystem, WriteWholeFileFailsCleanly) {
    fs::create_directory(dir.file("folder"));
    // Writing onto a folder's name fails and leaves the folder as it was.
    EXPECT_FALSE(writeWholeFile(dir.file("folder"), "x"));
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
    EXPECT_FALSE(writeWholeFile(dir.file("missing") / "file", "x"));
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"folder"});
}

#ifndef _WIN32
TEST_F(FileSystem, ReplacingNeverTruncatesTheOldFileInPlace) {
    // A reader that has the old file open keeps seeing the whole old content: the new content
    // went into a new file that took the name.
    const fs::path file = dir.file("config.ini");
    writeFileBytes(file, "old content");
    const fs::path reader = dir.file("reader");
    // The hard link shares the file's data. Replacing through a new file leaves the link on the
    // old bytes, whereas truncating in place would change both names.
    fs::create_hard_link(file, reader);
    ASSERT_TRUE(writeWholeFile(file, "new"));
    EXPECT_EQ(readFileBytes(file), "new");
    EXPECT_EQ(readFileBytes(reader), "old content");
}

TEST_F(FileSystem, ReplacedFileKeepsItsPermissions) {
    const fs::path file = dir.file("private");
    writeFileBytes(file, "a");
    // Owner read and write only; the replacement must carry these same permission bits.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(writeWholeFile(file, "b"));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}
#endif

TEST_F(FileSystem, RenameNoReplace) {
    writeFileBytes(dir.file("memo.edb"), "v2 data");
    ASSERT_TRUE(renameNoReplace(dir.file("memo.edb"), dir.file("备份.edb.v2.bak")));
    EXPECT_FALSE(fs::exists(dir.file("memo.edb")));
    EXPECT_EQ(readFileBytes(dir.file("备份.edb.v2.bak")), "v2 data");

    // The target exists: nothing changes.
    writeFileBytes(dir.file("memo.edt"), "new");
    // The target exists, so the call fails and both files keep their content.
    EXPECT_FALSE(renameNoReplace(dir.file("memo.edt"), dir.file("备份.edb.v2.bak")));
    EXPECT_EQ(readFileBytes(dir.file("memo.edt")), "new");
    EXPECT_EQ(readFileBytes(dir.file("备份.edb.v2.bak")), "v2 data");

    // An existing folder is not replaced either, and folders can be renamed.
    fs::create_directory(dir.file("文件夹"));
    EXPECT_FALSE(renameNoReplace(dir.file("memo.edt"), dir.file("文件夹")));
    // Folders can be renamed as well as files.
    EXPECT_TRUE(renameNoReplace(dir.file("文件夹"), dir.file("新文件夹")));
    EXPECT_TRUE(fs::is_directory(dir.file("新文件夹")));

    EXPECT_FALSE(renameNoReplace(dir.file("missing"), dir.file("other")));
    EXPECT_FALSE(fs::exists(dir.file("other")));
}

TEST_F(FileSystem, DeleteFile) {
    writeFileBytes(dir.file("临时.edb"), "x");
    fs::create_directory(dir.file("folder"));
    EXPECT_TRUE(deleteFile(dir.file("临时.edb")));
    EXPECT_FALSE(fs::exists(dir.file("临时.edb")));
    // A second delete of the same file fails, since nothing is left to delete.
    EXPECT_FALSE(deleteFile(dir.file("临时.edb")));
    // deleteFile refuses folders and leaves them in place.
    EXPECT_FALSE(deleteFile(dir.file("folder")));
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
}

TEST_F(FileSystem, CreateFolderMakesOneNewLevel) {
    EXPECT_TRUE(createFolder(dir.file("2011年4月10日-导出全库图片")));
    EXPECT_TRUE(fs::is_directory(dir.file("2011年4月10日-导出全库图片")));
    // Creating a folder that already exists fails, so success always means a newly made folder.
    EXPECT_FALSE(createFolder(dir.file("2011年4月10日-导出全库图片")));
    writeFileBytes(dir.file("a file"), "x");
    EXPECT_FALSE(createFolder(dir.file("a file")));
    // Only one level is made: a missing parent is not created along the way.
    EXPECT_FALSE(createFolder(dir.file("no parent") / "child"));
    EXPECT_FALSE(fs::exists(dir.file("no parent")));
}

}  // namespace
}  // namespace ledgerleaf
