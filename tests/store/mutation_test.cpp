// A damaged pair is never taken for a sound one: after any of a fixed series of random
// mutations of its files (byte flips, zeroed runs, garbage or copied pages, a file cut short),
// opening and reading the diary either gives exactly the values that were written or reports
// damage (a failed open, or the damaged-database error while reading). Never other values.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

#include "platform/fatal_error.h"
#include "store_fixture.h"

namespace ledgerleaf::test {
namespace {

namespace fs = std::filesystem;

using Row = std::tuple<double, std::string, Bytes, std::string>;

constexpr std::size_t kPage = 4096;

std::vector<Row> diaryRows() {
    std::vector<Row> rows;
    for (int i = 0; i < 10; ++i) {
        std::string memo;
        for (int k = 0; k < 40 + 90 * i; ++k)
            memo += k % 7 ? "日记" : "，Day ";
        Bytes picture;
        if (i % 3 == 0)
            for (int k = 0; k < 2000 + 1500 * i; ++k)
                picture.push_back(static_cast<std::uint8_t>(k * 31 + i));
        rows.emplace_back(45000.0 + i * 3, memo, picture, picture.empty() ? "" : "jpg");
    }
    return rows;
}

// Every value of the diary as read() and the memo scan give them.
std::vector<Row> readAll(MemoDatabase& db) {
    std::vector<Row> rows;
    db.for_each_record([&] {
        rows.emplace_back(db.read_date(), db.read_memo(), db.read_picture(), db.read_extension());
    });
    std::size_t k = 0;
    db.for_each_memo([&](const RecordSummary& summary, std::string_view memo) {
        while (k < rows.size() && std::get<1>(rows[k]).empty())
            ++k;
        if (k >= rows.size() || static_cast<int>(k + 1) != summary.number ||
            std::get<1>(rows[k]) != memo || std::get<0>(rows[k]) != summary.date)
            rows.emplace_back(-1.0, "the scan saw another memo than read()", Bytes{}, "");
        ++k;
    });
    return rows;
}

// One mutation of one of the two files, drawn from `random`; returns what it did.
std::string mutate(std::mt19937& random, const fs::path& edb, const fs::path& edt) {
    const bool table = random() % 3 == 0;  // the companion holds most of the bytes
    const fs::path& file = table ? edb : edt;
    std::string bytes = readFileBytes(file);
    const std::size_t pages = bytes.size() / kPage;
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::string what = table ? "edb: " : "edt: ";
    switch (random() % 6) {
        case 0:
        case 1: {  // a single byte changed
            const std::size_t at = pick(bytes.size());
            bytes[at] = static_cast<char>(bytes[at] ^ (1 + pick(255)));
            what += "byte " + std::to_string(at);
            break;
        }
        case 2: {  // a run of zeros
            const std::size_t length = 8 + pick(120);
            const std::size_t at = pick(bytes.size() - length);
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), length, '\0');
            what += "zeros at " + std::to_string(at);
            break;
        }
        case 3: {  // a page of garbage
            const std::size_t page = 1 + pick(pages - 1);
            for (std::size_t i = 0; i < kPage; ++i)
                bytes[page * kPage + i] = static_cast<char>(random());
            what += "garbage page " + std::to_string(page);
            break;
        }
        case 4: {  // one page copied over another
            const std::size_t from = 1 + pick(pages - 1);
            const std::size_t to = 1 + pick(pages - 1);
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from * kPage), kPage,
                        bytes.begin() + static_cast<std::ptrdiff_t>(to * kPage));
            what += "page " + std::to_string(from) + " over " + std::to_string(to);
            break;
        }
        default: {  // cut short by some pages
            const std::size_t keep = 1 + pick(pages - 1);
            bytes.resize(keep * kPage);
            what += "cut to " + std::to_string(keep) + " pages";
            break;
        }
    }
    writeFileBytes(file, bytes);
    return what;
}

class MutationTest : public ::testing::TestWithParam<bool> {};

TEST_P(MutationTest, DamageIsReportedOrTheOriginalValuesComeBack) {
    const bool protectedDiary = GetParam();
    const std::optional<std::string> password =
        protectedDiary ? std::optional<std::string>("口令") : std::nullopt;
    const std::vector<Row> original = diaryRows();
    DiaryFixture source;
    ASSERT_TRUE(source.db.db_create());
    ASSERT_TRUE(source.db.db_open());
    for (const auto& [day, memo, picture, extension] : original)
        ASSERT_TRUE(source.db.add_day(day, memo, picture, extension));
    if (password) {
        ASSERT_TRUE(source.facility.set_password(*password));
    }
    ASSERT_EQ(readAll(source.db), original);
    source.db.close_all();

    std::mt19937 random(protectedDiary ? 20261212u : 12122026u);
    std::map<std::string, int> outcomes;
    for (int round = 0; round < 50; ++round) {
        DiaryFixture f;
        fs::copy_file(source.edb(), f.edb());
        fs::copy_file(source.edt(), f.edt());
        const std::string what = mutate(random, f.edb(), f.edt());
        SCOPED_TRACE("mutation " + std::to_string(round) + ": " + what);

        const StoreResult opened = f.db.open(password);
        if (!opened) {
            ++outcomes["open failed: " + opened.error];
            continue;
        }
        try {
            EXPECT_EQ(readAll(f.db), original) << "damaged values were passed on";
            ++outcomes["original values"];
        } catch (const FatalError& e) {
            ++outcomes["damage while reading: " + e.platformText()];
        }
    }
    std::string summary;
    for (const auto& [outcome, count] : outcomes)
        summary += "\n  " + std::to_string(count) + " x " + outcome;
    RecordProperty("outcomes", summary);
    // The series must reach both ways of finding damage, or it proves little.
    int caughtAtOpen = 0;
    int caughtWhileReading = 0;
    for (const auto& [outcome, count] : outcomes) {
        caughtAtOpen += outcome.rfind("open failed", 0) == 0 ? count : 0;
        caughtWhileReading += outcome.rfind("damage while reading", 0) == 0 ? count : 0;
    }
    EXPECT_GT(caughtAtOpen, 0) << summary;
    EXPECT_GT(caughtWhileReading, 0) << summary;
}

INSTANTIATE_TEST_SUITE_P(Diaries, MutationTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Protected" : "Plain"; });

}  // namespace
}  // namespace ledgerleaf::test
