#include "search/spreadsheet_export.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/date_time.h"
#include "core/utf8_path.h"
#include "platform/clock.h"
#include "platform/file_batch.h"
#include "platform/file_system.h"
#include "store/memo_database.h"
#include "store/record_facility.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAllFolderSuffix = "-导出全库图片";
constexpr const char* kResultsFolderSuffix = "-导出搜索结果图片";
constexpr const char* kPictureHint = "当日图片请至本程序所在文件夹中查看";

// Tries for a free results folder name before giving up.
constexpr int kMaxFolderTries = 1000;

constexpr const char* kExporting = "正在导出…";

// The export's progress task for as long as the rows are written; a message ends it earlier.
class ProgressScope {
  public:
    ProgressScope(std::optional<ProgressTask>& task, Progress* progress, int total) : task_(task) {
        task_.emplace(progress, kExporting, total);
    }
    ~ProgressScope() { task_.reset(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

  private:
    std::optional<ProgressTask>& task_;
};

std::string cell(char column, int row) {
    return std::string(1, column) + std::to_string(row);
}

// A stored extension as part of a file name: characters no file name may hold (path
// separators among them) become "_".
std::string fileNameSafe(std::string extension) {
    for (char& c : extension) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
            c = '_';
    }
    return extension;
}

}  // namespace

SpreadsheetExport::SpreadsheetExport(Services services) : s_(std::move(services)) {}

SpreadsheetExport::~SpreadsheetExport() = default;

ExportResult SpreadsheetExport::stopAtPicture(int lastRow, const fs::path& folder) {
    // With a live spreadsheet program the rows stay on screen; a workbook file is saved now,
    // so the rows written until the stop are not lost with the program.
    ExportResult result{ExportResult::Kind::PictureFailed};
    if (sheet_) {
        sheet_->autofit(cell('c', lastRow));
        result.workbook = sheet_->finish(folder, [this] { keepProgressShown(); });
    }
    return result;
}

void SpreadsheetExport::keepProgressShown() {
    // Every row is written: the progress window stays up (and appears, when the export has
    // grown long) while the workbook is.
    if (task_)
        task_->advance(std::numeric_limits<int>::max());
}

void SpreadsheetExport::openSheet() {
    // The spreadsheet of the previous export is given up first.
    sheet_.reset();
    if (s_.makeSpreadsheet)
        sheet_ = s_.makeSpreadsheet();
    if (!sheet_)
        return;
    sheet_->open();
    sheet_->setCellText("a1", "日期");
    sheet_->setCellText("b1", "备忘");
    sheet_->setCellText("c1", "当日配图");
    // The header row stands in the sheet before the export asks anything.
    sheet_->showWritten();
}

bool SpreadsheetExport::writeRow(int row, const fs::path& folder, FileBatch& pictures) {
    MemoDatabase& db = s_.db;
    const double date = db.read_date();
    const std::string memo = db.read_memo();
    if (sheet_) {
        sheet_->setCellText(cell('a', row), dateText(date));
        sheet_->setCellText(cell('b', row), memo);
        sheet_->setCellText(cell('c', row), kPictureHint);
    }
    if (db.picture_empty())
        return true;
    const Bytes picture = db.read_picture();
    const std::string name = dateTimeText(date) + "配图." + fileNameSafe(db.read_extension());
    const std::string_view bytes(reinterpret_cast<const char*>(picture.data()), picture.size());
    return pictures.write(folder / pathFromUtf8(name), bytes);
}

ExportResult SpreadsheetExport::finishExport(int lastRow, const fs::path& folder,
                                             FileBatch& pictures) {
    // The picture files go to the disk while the workbook is written.
    pictures.startFlush();
    ExportResult result{ExportResult::Kind::Done};
    result.workbook = FinishedWorkbook{};
    if (sheet_) {
        sheet_->autofit(cell('c', lastRow));
        result.workbook = sheet_->finish(folder, [this] { keepProgressShown(); });
    }
    if (!pictures.waitFlushed())
        result.kind = ExportResult::Kind::PictureFailed;
    return result;
}

ExportResult SpreadsheetExport::export_all(ExportQuestions& questions) {
    MemoDatabase& db = s_.db;
    RecordFacility& facility = db.facility();
    // A protected diary is exported only for someone who knows its password.
    if (facility.is_encrypted(kMemoDatabaseName)) {
        if (!facility.check_password(kMemoDatabaseName, questions.password()))
            return {ExportResult::Kind::WrongPassword};
    }

    openSheet();
    // Named once: an export that runs past midnight keeps its folder.
    const std::string folderName = dateText(s_.clock.today()) + kAllFolderSuffix;
    const fs::path folder = s_.programDir / pathFromUtf8(folderName);
    const bool reused = pathExists(folder);
    std::error_code error;
    if (reused && !fs::is_directory(folder, error)) {
        // A file of the folder's name is the user's: it is neither taken for the folder nor
        // touched, and the export stops without ending the program.
        ExportResult result{ExportResult::Kind::FolderIsAFile};
        result.folderName = folderName;
        return result;
    }
    if (reused) {
        if (!questions.exportAgainToday())
            return {ExportResult::Kind::NotAgain};
    } else if (!createFolder(folder)) {
        return {ExportResult::Kind::FolderFailed};
    }

    // The records in date order (ties in record order), read from the diary itself; the
    // cursor goes back where it stood.
    std::vector<std::pair<double, int>> order;
    order.reserve(static_cast<std::size_t>(db.record_count()));
    db.for_each_summary([&](const RecordSummary& record) {
        order.emplace_back(clampDateTime(record.date), record.number);
    });
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const int cursor = db.record_number();

    FileBatch pictures;
    const ProgressScope progress(task_, s_.progress, static_cast<int>(order.size()));
    int row = 1;
    for (const auto& [date, number] : order) {
        db.go_to_record(number);
        if (!writeRow(++row, folder, pictures))
            return stopAtPicture(row, folder);
        if (task_)
            task_->advance(row - 1);
    }
    db.go_to_record(cursor);
    ExportResult result = finishExport(row, folder, pictures);
    result.folderReused = reused;
    return result;
}

std::optional<fs::path> SpreadsheetExport::createResultsFolder(double moment) {
    const std::string stem = dateTimeText(moment) + kResultsFolderSuffix;
    for (int attempt = 1; attempt <= kMaxFolderTries; ++attempt) {
        std::string name = stem;
        if (attempt > 1)
            name += " (" + std::to_string(attempt) + ")";
        const fs::path folder = s_.programDir / pathFromUtf8(name);
        if (createFolder(folder))
            return folder;
        // Another export of the same second (or anything else) holds the name: the next one.
        if (!pathExists(folder))
            return std::nullopt;
    }
    return std::nullopt;
}

ExportResult SpreadsheetExport::export_results(
    const std::vector<std::optional<int>>& recordNumbers) {
    const double moment = s_.clock.now();
    openSheet();
    const std::optional<fs::path> folder = createResultsFolder(moment);
    if (!folder)
        return {ExportResult::Kind::FolderFailed};
    const int count = s_.db.record_count();
    FileBatch pictures;
    const ProgressScope progress(task_, s_.progress, static_cast<int>(recordNumbers.size()));
    int row = 1;
    int done = 0;
    for (const std::optional<int>& number : recordNumbers) {
        ++done;
        if (!number || *number < 1 || *number > count)
            continue;
        s_.db.go_to_record(*number);
        if (!writeRow(++row, *folder, pictures))
            return stopAtPicture(row, *folder);
        if (task_)
            task_->advance(done);
    }
    return finishExport(row, *folder, pictures);
}

}  // namespace ledgerleaf
