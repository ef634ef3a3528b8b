// The export's picture files: each put in place whole, flushed all together at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/utf8_path.h"
#include "platform/file_batch.h"
#include "temp_dir.h"

namespace ledgerleaf {
namespace {

namespace fs = std::filesystem;

// Counts everything in the folder, so a temporary file left next to the pictures would raise the
// count.
std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(FileBatchTest, WritesAndReplacesWholeFilesThenFlushesThemAll) {
    test::TempDir dir;
    const fs::path folder = dir.file("2011年4月10日-导出全库图片");
    fs::create_directory(folder);
    const fs::path replaced = folder / pathFromUtf8("2011年4月5日配图.jpg");
    // The old content is longer than "new", so a write that kept the old length would leave a tail
    // behind.
    test::writeFileBytes(replaced, "an older, longer copy of the picture");

    FileBatch batch;
    EXPECT_TRUE(batch.write(replaced, "new"));
    EXPECT_TRUE(
        batch.write(folder / pathFromUtf8("2011年4月6日配图.png"), std::string(1 << 20, 'p')));
    // An empty content must still produce an existing, empty file.
    EXPECT_TRUE(batch.write(folder / pathFromUtf8("空.gif"), ""));
    EXPECT_TRUE(batch.waitFlushed());

    EXPECT_EQ(test::readFileBytes(replaced), "new");
    EXPECT_EQ(test::readFileBytes(folder / pathFromUtf8("2011年4月6日配图.png")),
              std::string(1 << 20, 'p'));
    EXPECT_EQ(test::readFileBytes(folder / pathFromUtf8("空.gif")), "");
    EXPECT_EQ(entries(folder), 3u) << "no temporary file is left";
    // After waitFlushed the batch refuses further writes and creates no file for them.
    EXPECT_FALSE(batch.write(folder / "late.jpg", "x")) << "nothing is taken after the flush";
    EXPECT_FALSE(fs::exists(folder / "late.jpg"));
}

TEST(FileBatchTest, AFileThatCannotBeWrittenFailsAndLeavesNothingBehind) {
    test::TempDir dir;
    const fs::path taken = dir.file("2011年4月5日配图.jpg");
    // A folder occupies the file's name; the write must fail and leave the folder in place.
    fs::create_directory(taken);
    FileBatch batch;
    EXPECT_FALSE(batch.write(taken, "bytes")) << "a folder is never replaced";
    EXPECT_FALSE(batch.write(dir.file("没有这个文件夹") / "a.jpg", "bytes"));
    EXPECT_TRUE(fs::is_directory(taken));
    // Only the folder remains: neither failed write left a temporary file.
    EXPECT_EQ(entries(dir.path()), 1u);
    EXPECT_TRUE(batch.waitFlushed()) << "nothing written, nothing to flush";
}

}  // namespace
}  // namespace ledgerleaf
