#include "search/spreadsheet_export.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/date_time.h"
#include "core/utf8_path.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/file_batch.h"
#include "platform/file_system.h"
#include "platform/program_exit.h"
#include "store/memo_database.h"
#include "store/record_facility.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPasswordPrompt = "您的数据库已经加密，请输入密码使导出工作能够继续...";
constexpr const char* kPasswordTitle = "输入原密码";
constexpr const char* kWrongPassword = "密码错误！请重新输入...";
constexpr const char* kAgainToday = "发现您今天已经导出过一次全库图片，是否要再导出一次？";
constexpr const char* kFolderFailed = "建立导出目录失败！程序将退出";
constexpr const char* kPictureFailed = "导出数据时遇到问题，程序将退出！";
constexpr const char* kWorkbookNotSaved =
    "EXCEL表格文件保存失败！请检查导出文件夹能否写入及磁盘空间是否足够。";
constexpr const char* kAllDoneFolderReused =
    "数据库所有数据导出完毕！请查看生成的EXCEL表格并自行保存或处理。\r\n"
    "所有配图已存入以今日日期命名的文件夹下。";
constexpr const char* kAllDoneFolderCreated =
    "数据库所有数据导出完毕！请查看生成的EXCEL表格并自行保存或处理。\r\n"
    "所有配图已存入本程序所在文件夹中以今日日期命名的文件夹下。";
constexpr const char* kResultsDone =
    "搜索结果数据导出完毕！请查看生成的EXCEL表格并自行保存或处理。\r\n"
    "所有配图已存入本程序所在文件夹中以搜索时间命名的文件夹下。";

// The line that closes a message when the workbook is a file, followed by its full path.
constexpr const char* kWorkbookSavedAs = "EXCEL表格已保存为：";
// The same after a stop half-way: the rows written until then are in the file.
constexpr const char* kPartSavedAs = "已导出的部分已保存为：";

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

std::string withPathLine(const char* text, const char* lead, const FinishedWorkbook& workbook) {
    std::string out = text;
    if (workbook.kept && !workbook.file.empty())
        out += std::string("\r\n") + lead + utf8FromPath(workbook.file);
    return out;
}

std::string folderIsAFile(const std::string& name) {
    return "无法建立导出目录：本程序所在文件夹中已有一个名为“" + name +
           "”的文件。\r\n本次导出已停止，该文件未作任何改动。请将它改名或移走后再导出。";
}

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

void SpreadsheetExport::tell(const std::string& text) {
    task_.reset();
    // The sheet behind the box shows every row written.
    if (sheet_)
        sheet_->showWritten();
    s_.dialogs.message(text, kAttention);
}

void SpreadsheetExport::fatal(const std::string& text) {
    tell(text);
    s_.db.close_all();
    s_.exit.end(0);
}

void SpreadsheetExport::fatalKeepingRows(const char* text, int lastRow, const fs::path& folder) {
    // With a live spreadsheet program the rows stay on screen; a workbook file is saved now,
    // so the rows written until the stop are not lost with the program.
    FinishedWorkbook workbook{false, {}};
    if (sheet_) {
        sheet_->autofit(cell('c', lastRow));
        workbook = sheet_->finish(folder, [this] { keepProgressShown(); });
    }
    fatal(withPathLine(text, kPartSavedAs, workbook));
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
    if (!pictures.write(folder / pathFromUtf8(name), bytes)) {
        fatalKeepingRows(kPictureFailed, row, folder);
        return false;
    }
    return true;
}

std::string SpreadsheetExport::finishExport(int lastRow, const fs::path& folder,
                                            FileBatch& pictures, const char* closing) {
    // The picture files go to the disk while the workbook is written.
    pictures.startFlush();
    FinishedWorkbook workbook;
    if (sheet_) {
        sheet_->autofit(cell('c', lastRow));
        workbook = sheet_->finish(folder, [this] { keepProgressShown(); });
    }
    if (!pictures.waitFlushed()) {
        fatal(withPathLine(kPictureFailed, kPartSavedAs, workbook));
        return {};
    }
    if (!workbook)
        tell(kWorkbookNotSaved);
    return withPathLine(closing, kWorkbookSavedAs, workbook);
}

void SpreadsheetExport::export_all() {
    MemoDatabase& db = s_.db;
    RecordFacility& facility = db.facility();
    // A protected diary is exported only for someone who knows its password.
    if (facility.is_encrypted(kMemoDatabaseName)) {
        const std::optional<std::string> typed = s_.dialogs.input(kPasswordPrompt, kPasswordTitle);
        if (!facility.check_password(kMemoDatabaseName, typed.value_or(std::string()))) {
            tell(kWrongPassword);
            return;
        }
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
        tell(folderIsAFile(folderName));
        return;
    }
    if (reused) {
        const MessageAnswer again =
            s_.dialogs.message(kAgainToday, kAttention, MessageButtons::YesNo);
        if (again != MessageAnswer::Yes)
            return;
    } else if (!createFolder(folder)) {
        fatal(kFolderFailed);
        return;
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
            return;
        if (task_)
            task_->advance(row - 1);
    }
    db.go_to_record(cursor);
    const std::string closing =
        finishExport(row, folder, pictures, reused ? kAllDoneFolderReused : kAllDoneFolderCreated);
    if (!closing.empty())
        tell(closing);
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

void SpreadsheetExport::export_results(const std::vector<std::optional<int>>& recordNumbers) {
    const double moment = s_.clock.now();
    openSheet();
    const std::optional<fs::path> folder = createResultsFolder(moment);
    if (!folder) {
        fatal(kFolderFailed);
        return;
    }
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
            return;
        if (task_)
            task_->advance(done);
    }
    const std::string closing = finishExport(row, *folder, pictures, kResultsDone);
    if (!closing.empty())
        tell(closing);
}

}  // namespace ledgerleaf
