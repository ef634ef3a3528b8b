// readme.txt as editors write it: with or without a byte-order mark, in UTF-8, UTF-16 or the
// Chinese code page, read on a system whose code page is GBK or UTF-8.
#include <gtest/gtest.h>

#include "platform/text_file_decoding.h"

namespace ledgerleaf {
namespace {

const std::string kText = "说明：双击日期写日记。";
const std::string kGbk =
    "\xCB\xB5\xC3\xF7\xA3\xBA\xCB\xAB\xBB\xF7\xC8\xD5\xC6\xDA\xD0\xB4\xC8\xD5\xBC\xC7\xA1\xA3";
const std::string kUtf16Le = std::string(
    "\xF4\x8B\x0E\x66\x1A\xFF\xCC\x53\xFB\x51\xE5\x65\x1F\x67\x99\x51\xE5\x65\xB0\x8B\x02\x30", 22);

struct Case {
    const char* name;
    std::string bytes;
    const char* systemCodePage;
    std::string expected;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class TextFileDecodingTest : public ::testing::TestWithParam<Case> {};

TEST_P(TextFileDecodingTest, GivesTheTextTheEditorWrote) {
    const Case& c = GetParam();
    ASSERT_TRUE(CodePage(c.systemCodePage).isAvailable());
    EXPECT_EQ(decodeTextFile(c.bytes, CodePage(c.systemCodePage)), c.expected);
}

const Case kCases[] = {
    {"GbkOnAUtf8System", kGbk, "UTF-8", kText},
    {"GbkOnAGbkSystem", kGbk, "windows-936", kText},
    {"Utf8WithMarkOnAGbkSystem", "\xEF\xBB\xBF" + kText, "windows-936", kText},
    {"Utf8WithoutMarkOnAGbkSystem", kText, "windows-936", kText},
    {"Utf8WithoutMarkOnAUtf8System", kText, "UTF-8", kText},
    {"Utf16WithMark", "\xFF\xFE" + kUtf16Le, "windows-936", kText},
    {"PlainAscii", "readme\r\n", "windows-936", "readme\r\n"},
    // A mark decides even when the rest would read otherwise.
    {"MarkBeforeGbkBytes", "\xEF\xBB\xBF" + kGbk, "windows-936", kGbk},
};

INSTANTIATE_TEST_SUITE_P(Files, TextFileDecodingTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ledgerleaf
