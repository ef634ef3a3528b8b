#include "store/diary_merge.h"

#include <cstdio>
#include <map>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "core/date_time.h"
#include "core/utf8_path.h"
#include "platform/file_system.h"
#include "store/diary_merge_rules.h"
#include "store/memo_database.h"
#include "store/record_facility.h"
#include "store/stored_table.h"
#include "store/table_format.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

DiaryCopy::DiaryCopy(fs::path tableFile, fs::path companionFile, fs::path workFolder)
    : tableFile_(std::move(tableFile)),
      companionFile_(std::move(companionFile)),
      workFolder_(std::move(workFolder)) {}

DiaryCopy::~DiaryCopy() {
    discard();
}

namespace {

fs::path workTable(const fs::path& folder) {
    return folder / "copy.edb";
}

void removeFolder(const fs::path& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace

StoreResult DiaryCopy::prepare() {
    discard();
    std::error_code ec;
    fs::create_directories(workFolder_, ec);
    if (ec)
        return StoreResult::failure("无法建立文件夹“" + utf8FromPath(workFolder_) + "”");
    // The copy is read from copies of its files: opening a pair may play back a journal, and
    // the copy is to be moved away untouched.
    const fs::path table = workTable(workFolder_);
    if (!copyFileDurably(tableFile_, table) ||
        !copyFileDurably(companionFile_, companionPath(table))) {
        removeFolder(workFolder_);
        return StoreResult::failure("无法读取“" + utf8FromPath(tableFile_.filename()) + "”");
    }
    return StoreResult::success();
}

bool DiaryCopy::isProtected() const {
    if (table_)
        return table_->isProtected();
    TableMeta meta;
    return StoredTable::probe(workTable(workFolder_), meta) && meta.protection.has_value();
}

StoreResult DiaryCopy::open(const std::optional<std::string>& password,
                            const DerivationWait& wait) {
    table_.reset();
    StoreResult opened = StoredTable::open(workTable(workFolder_), password, table_, wait);
    if (opened &&
        (table_->fieldIndex(kFieldDate) < 0 || table_->fieldIndex(kFieldMemo) < 0 ||
         table_->fieldIndex(kFieldPicture) < 0 || table_->fieldIndex(kFieldExtension) < 0)) {
        table_.reset();
        return StoreResult::failure("它不是本程序的日记");
    }
    return opened;
}

void DiaryCopy::discard() {
    table_.reset();
    if (!workFolder_.empty())
        removeFolder(workFolder_);
}

namespace {

// One day of the copy as it merges into the diary.
struct PlannedDay {
    double day = 0;
    int diaryRecord = 0;  // the diary's record of the day; 0 when it has none
    bool added = false;   // the diary had nothing of the day
    MergedDay merged;
};

// Walks the copy's days in date order and works out each one's merge against the diary; only
// the days where the two differ reach `visit`. The pictures are read only where both sides may
// hold one, one day at a time.
void planMerge(MemoDatabase& diary, StoredTable& copy, const std::string& label,
               const std::function<void(PlannedDay&)>& visit) {
    // The diary's record of each day: the first that holds something, else the first.
    std::unordered_map<double, RecordSummary> diaryDays;
    diary.for_each_summary([&](const RecordSummary& summary) {
        const double day = datePart(summary.date);
        auto [it, inserted] = diaryDays.try_emplace(day, summary);
        if (!inserted && !it->second.valid() && summary.valid())
            it->second = summary;
    });

    const int date = copy.fieldIndex(kFieldDate);
    const int memo = copy.fieldIndex(kFieldMemo);
    const int picture = copy.fieldIndex(kFieldPicture);
    const int extension = copy.fieldIndex(kFieldExtension);
    std::map<double, std::vector<int>> copyDays;
    for (int number = 1; number <= copy.recordCount(); ++number) {
        if (copy.isEmpty(number, memo) && copy.isEmpty(number, picture))
            continue;
        copyDays[datePart(std::get<double>(copy.fixedValue(number, date)))].push_back(number);
    }
    if (copyDays.empty())
        return;
    // Reading the diary's pictures moves its cursor; it goes back where it stood.
    struct CursorBack {
        MemoDatabase& diary;
        int number;
        ~CursorBack() { diary.go_to_record(number); }
    } cursorBack{diary, diary.record_number()};

    // The memos of both sides, in one pass each; the diary's only of the days the copy has.
    std::unordered_map<int, std::string> copyMemos;
    copy.scanText(memo,
                  [&](int number, std::string_view text) { copyMemos.emplace(number, text); });
    std::unordered_set<int> wanted;
    for (const auto& [day, numbers] : copyDays)
        if (auto it = diaryDays.find(day); it != diaryDays.end() && !it->second.memoEmpty)
            wanted.insert(it->second.number);
    std::unordered_map<int, std::string> diaryMemos;
    diary.for_each_memo([&](const RecordSummary& summary, std::string_view text) {
        if (wanted.count(summary.number))
            diaryMemos.emplace(summary.number, text);
    });

    for (const auto& [day, numbers] : copyDays) {
        // The copy's day; more than one record of a day (never written so by this program, but
        // nothing of them is dropped) are joined by the same rules first.
        std::optional<DayContent> theirs;
        for (int number : numbers) {
            DayContent content;
            if (auto it = copyMemos.find(number); it != copyMemos.end())
                content.memo = std::move(it->second);
            if (!copy.isEmpty(number, picture)) {
                content.picture = std::get<Bytes>(copy.read(number, picture));
                content.extension = std::get<std::string>(copy.fixedValue(number, extension));
            }
            theirs = theirs ? mergeDay(theirs, content, label).result : content;
        }

        PlannedDay planned;
        planned.day = day;
        std::optional<DayContent> mine;
        if (auto it = diaryDays.find(day); it != diaryDays.end()) {
            const RecordSummary& summary = it->second;
            planned.diaryRecord = summary.number;
            DayContent content;
            if (auto m = diaryMemos.find(summary.number); m != diaryMemos.end())
                content.memo = std::move(m->second);
            // The diary's picture matters only where the copy has one.
            if (!summary.pictureEmpty && !theirs->picture.empty()) {
                diary.go_to_record(summary.number);
                content.picture = diary.read_picture();
                content.extension = diary.read_extension();
            }
            if (summary.valid())
                mine = std::move(content);
        }
        planned.added = !mine;
        planned.merged = mergeDay(mine, *theirs, label);
        if (planned.merged.changesDiary() || planned.merged.pictureSetAside)
            visit(planned);
    }
}

void count(const PlannedDay& day, MergeCounts& counts) {
    ++counts.differingDays;
    if (day.added) {
        ++counts.daysAdded;
        return;
    }
    if (day.merged.changesDiary())
        ++counts.daysJoined;
    if (day.merged.pictureSetAside)
        ++counts.picturesSetAside;
}

std::string dayName(double day) {
    const DateTimeParts parts = toParts(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
    return text;
}

// "2026-12-13.jpg", or with a number when that name is taken: "2026-12-13 (2).jpg".
fs::path freeName(const fs::path& folder, const std::string& stem, const std::string& ending) {
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? stem : stem + " (" + std::to_string(n) + ")";
        const fs::path candidate = folder / pathFromUtf8(name + ending);
        if (!pathExists(candidate))
            return candidate;
    }
}

bool samePath(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// Moves one file, by a rename where it can, else by a copy (flushed to the disk) and then the
// removal of the original.
bool moveFile(const fs::path& from, const fs::path& to) {
    if (renameNoReplace(from, to))
        return true;
    if (pathExists(to) || !copyFileDurably(from, to))
        return false;
    if (!deleteFile(from)) {
        // The original stays where it was, so the copy just made is not kept twice.
        deleteFile(to);
        return false;
    }
    return true;
}

}  // namespace

MergeCounts countMerge(MemoDatabase& diary, DiaryCopy& copy) {
    MergeCounts counts;
    planMerge(diary, copy.table(), "", [&](PlannedDay& day) { count(day, counts); });
    return counts;
}

StoreResult moveIntoFolder(const std::vector<fs::path>& files, const fs::path& folder,
                           std::vector<fs::path>& movedTo) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return StoreResult::failure("无法建立文件夹“" + utf8FromPath(folder) + "”");
    for (int n = 1;; ++n) {
        std::vector<fs::path> targets;
        bool free = true;
        for (const fs::path& file : files) {
            const std::string stem = utf8FromPath(file.stem());
            const std::string name = n == 1 ? stem : stem + " (" + std::to_string(n) + ")";
            targets.push_back(folder / pathFromUtf8(name + utf8FromPath(file.extension())));
            free = free && !pathExists(targets.back());
        }
        if (!free)
            continue;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (!moveFile(files[i], targets[i]))
                return StoreResult::failure("无法把“" + utf8FromPath(files[i].filename()) +
                                            "”移到“" + utf8FromPath(folder) + "”");
            movedTo.push_back(targets[i]);
        }
        return StoreResult::success();
    }
}

MergeResult mergeDiaryCopy(MemoDatabase& diary, DiaryCopy& copy, const MergeRequest& request) {
    MergeResult result;
    if (!copy.isOpen()) {
        result.error = "另一份日记尚未打开";
        return result;
    }
    if (request.backup) {
        if (const StoreResult backup = request.backup(); !backup) {
            result.error = "合并前备份日记失败：" + backup.error;
            return result;
        }
    }

    const fs::path pictureFolder = request.backupRoot / pathFromUtf8(kMergedPicturesFolder);
    std::vector<RecordFacility::RecordWrite> writes;
    std::string failure;
    const auto removeSetAside = [&] {
        for (const fs::path& file : result.picturesSetAside)
            deleteFile(file);
        result.picturesSetAside.clear();
    };
    planMerge(diary, copy.table(), request.label, [&](PlannedDay& day) {
        if (!failure.empty())
            return;
        count(day, result.counts);
        MergedDay& merged = day.merged;
        if (merged.pictureSetAside) {
            std::error_code ec;
            fs::create_directories(pictureFolder, ec);
            const std::string ending =
                "." +
                (merged.setAsideExtension.empty() ? std::string("jpg") : merged.setAsideExtension);
            const fs::path file = freeName(pictureFolder, dayName(day.day), ending);
            const Bytes& bytes = *merged.pictureSetAside;
            if (!writeWholeFile(file, std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                                       bytes.size()))) {
                failure = "无法把图片写入“" + utf8FromPath(pictureFolder) + "”";
                return;
            }
            result.picturesSetAside.push_back(file);
        }
        if (!merged.changesDiary())
            return;
        RecordFacility::RecordWrite write;
        if (day.diaryRecord == 0) {
            write.values = {day.day, std::move(merged.result.memo),
                            std::move(merged.result.picture), std::move(merged.result.extension)};
        } else {
            write.number = day.diaryRecord;
            if (merged.memo == MergedDay::Memo::FromCopy ||
                merged.memo == MergedDay::Memo::BothKept)
                write.fields.emplace_back(kFieldMemo, std::move(merged.result.memo));
            if (merged.pictureFromCopy) {
                write.fields.emplace_back(kFieldPicture, std::move(merged.result.picture));
                write.fields.emplace_back(kFieldExtension, std::move(merged.result.extension));
            }
        }
        writes.push_back(std::move(write));
    });
    if (!failure.empty()) {
        removeSetAside();
        result.error = failure;
        return result;
    }
    if (const StoreResult stored = diary.facility().write_records(writes); !stored) {
        removeSetAside();
        result.error = stored.error;
        return result;
    }
    result.ok = true;

    // The copy's own files go aside; a file the copy shares with the diary stays.
    std::vector<fs::path> own;
    const fs::path diaryTable =
        diary.programDir() / pathFromUtf8(std::string(kMemoDatabaseName) + ".edb");
    for (const fs::path& file : {copy.tableFile(), copy.companionFile()})
        if (!samePath(file, diaryTable) && !samePath(file, companionPath(diaryTable)))
            own.push_back(file);
    copy.discard();
    if (const StoreResult moved = moveIntoFolder(
            own, request.backupRoot / pathFromUtf8(kMergedCopiesFolder), result.copyMovedTo);
        !moved)
        result.moveError = moved.error;
    return result;
}

}  // namespace ledgerleaf
