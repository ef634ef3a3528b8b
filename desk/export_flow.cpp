/*
 * Runs the spreadsheet exports and turns each outcome into message boxes. BoxQuestions answers the
 * exporter's questions through dialogs, and tell picks the message for each result kind. After a
 * folder or picture failure, tell closes every database and ends the program. Every other kind
 * returns after its message, or after none.
 */
#include "desk/export_flow.h"

#include <string>
#include <utility>

#include "core/utf8_path.h"
#include "platform/dialogs.h"
#include "platform/program_exit.h"
#include "store/memo_database.h"

namespace ledgerleaf {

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

// The path line is added only when the workbook was kept and has a file name. Otherwise the text
// is returned unchanged.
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

// Answers the exporter's two questions with dialog boxes.
class BoxQuestions : public ExportQuestions {
  public:
    explicit BoxQuestions(Dialogs& dialogs) : dialogs_(dialogs) {}

    std::string password() override {
        // A cancelled input box gives an empty string as the password.
        return dialogs_.input(kPasswordPrompt, kPasswordTitle).value_or(std::string());
    }
    bool exportAgainToday() override {
        // Only an explicit Yes counts. Closing the box counts as No.
        return dialogs_.message(kAgainToday, kAttention, MessageButtons::YesNo) ==
               MessageAnswer::Yes;
    }

  private:
    Dialogs& dialogs_;
};

}  // namespace

// The database, dialogs and exit service are kept for tell. Everything else goes to the exporter,
// and the folder and factory are moved into it.
ExportFlow::ExportFlow(Services services)
    : db_(services.db),
      dialogs_(services.dialogs),
      exit_(services.exit),
      export_({services.db, services.clock, std::move(services.programDir),
               std::move(services.makeSpreadsheet), services.progress}) {}

void ExportFlow::export_all() {
    BoxQuestions questions(dialogs_);
    const ExportResult result = export_.export_all(questions);
    // The closing text depends on whether the export reused a folder or created one.
    tell(result, result.folderReused ? kAllDoneFolderReused : kAllDoneFolderCreated);
}

void ExportFlow::export_results(const std::vector<std::optional<int>>& recordNumbers) {
    tell(export_.export_results(recordNumbers), kResultsDone);
}

void ExportFlow::tell(const ExportResult& result, const char* closing) {
    switch (result.kind) {
        case ExportResult::Kind::Done:
            // A workbook that did not save still gets the closing message, after this warning.
            // withPathLine then adds no path to it.
            if (!result.workbook)
                dialogs_.message(kWorkbookNotSaved, kAttention);
            dialogs_.message(withPathLine(closing, kWorkbookSavedAs, result.workbook), kAttention);
            return;
        // Nothing is shown for this kind.
        case ExportResult::Kind::NotAgain:
            return;
        case ExportResult::Kind::WrongPassword:
            dialogs_.message(kWrongPassword, kAttention);
            return;
        case ExportResult::Kind::FolderIsAFile:
            dialogs_.message(folderIsAFile(result.folderName), kAttention);
            return;
        case ExportResult::Kind::FolderFailed:
            dialogs_.message(kFolderFailed, kAttention);
            // This case and the next leave the switch by break and fall through to the shutdown
            // below. All the others return.
            break;
        case ExportResult::Kind::PictureFailed:
            dialogs_.message(withPathLine(kPictureFailed, kPartSavedAs, result.workbook),
                             kAttention);
            break;
    }
    // The export is in doubt: the program ends.
    db_.close_all();
    exit_.end(0);
}

}  // namespace ledgerleaf
