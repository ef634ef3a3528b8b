/*
 * Offers to merge another copy of the diary into the open one. The copy is either a conflicted
 * copy that a sync service left beside the diary, or a pair the user picks. Both routes end in
 * offer, which prepares the copy, counts its differing days when it is unprotected, asks for
 * confirmation and any password, and lets mergeDiaryCopy back up the diary and join the two.
 * declined_ holds copies the user turned down or that could not be offered, so copiesWaiting and
 * offerFoundCopies skip them for the object's lifetime.
 */
#include "desk/copy_merge.h"

#include <QDateTime>
#include <QFileInfo>
#include <regex>

#include "core/utf8_path.h"
#include "desk/desk_services.h"
#include "desk/diary_backups.h"
#include "platform/dialogs.h"
#include "platform/widgets/diary_file_chooser.h"
#include "store/backup_folder.h"
#include "store/conflicted_copies.h"
#include "store/diary_merge.h"
#include "store/memo_database.h"
#include "store/record_facility.h"
#include "store/table_format.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMergeTitle = "合并另一份日记";
constexpr const char* kNotMerged = "日记未作改动。";

// Returns an empty text when the modification time cannot be read, for example when the file is
// missing.
std::string fileTime(const fs::path& file) {
    const QDateTime time = QFileInfo(QString::fromStdString(utf8FromPath(file))).lastModified();
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString()
                          : std::string();
}

// Compares the files as the file system identifies them. A missing file or any error gives false
// rather than throwing.
bool samePath(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

std::string quoted(const std::string& name) {
    return "“" + name + "”";
}

// How the joined memo names the copy: the computer, where the sync service's name carries it
// ("ledgerleaf (PC-B's conflicted copy 2026-12-13)" and "ledgerleaf-PCB" name PC-B and PCB),
// else the copy's file name.
std::string copyName(const std::string& stem, const std::string& service) {
    // With Dropbox, "ledgerleaf (PC-B's conflicted copy 2026-12-13)" gives PC-B. With OneDrive,
    // "ledgerleaf-PCB" gives PCB, which is everything after the first hyphen. A stem that does not
    // match is returned unchanged.
    std::smatch match;
    if (service == "Dropbox" &&
        std::regex_search(stem, match, std::regex(R"(\((.+)(?:'s conflicted copy|的冲突副本) )")))
        return match[1];
    if (service == "OneDrive" && std::regex_match(stem, match, std::regex(R"([^-]+-(.+))")))
        return match[1];
    return stem;
}

}  // namespace

CopyMerge::CopyMerge(DeskServices& services, std::function<void()> reloadDesk)
    : services_(services), reloadDesk_(std::move(reloadDesk)) {}

bool CopyMerge::copiesWaiting() const {
    // Nothing counts as waiting while no diary is open.
    if (!services_.db.facility().has_current())
        return false;
    const fs::path diaryTable = services_.programDir / "ledgerleaf.edb";
    // A copy counts as waiting unless its own file, the one that is not the diary's table, has
    // been declined.
    for (const ConflictedCopy& copy : findConflictedCopies(diaryTable))
        if (!declined_.count(samePath(copy.tableFile, diaryTable) ? copy.companionFile
                                                                  : copy.tableFile))
            return true;
    return false;
}

void CopyMerge::offerFoundCopies() {
    if (!services_.db.facility().has_current())
        return;
    const fs::path diaryTable = services_.programDir / "ledgerleaf.edb";
    for (const ConflictedCopy& copy : findConflictedCopies(diaryTable)) {
        // The copy's own file names it (the other may be the diary's).
        const fs::path own =
            samePath(copy.tableFile, diaryTable) ? copy.companionFile : copy.tableFile;
        if (declined_.count(own))
            continue;
        const std::string name = utf8FromPath(own.filename());
        // An incomplete copy is reported once and then declined, so later scans stay quiet about
        // it.
        if (!copy.complete) {
            declined_.insert(own);
            services_.dialogs.message(
                "在日记旁边发现了另一份日记" + quoted(name) + "（" + fileTime(own) +
                    "），但它不完整：它的两个文件不属于同一份日记，所以不能合并。它保持原样。",
                kAttention);
            continue;
        }
        const Candidate candidate{copy.tableFile, copy.companionFile, utf8FromPath(own.stem()),
                                  fileTime(own), copy.naming.service};
        // offer returns false when the user says no or the copy cannot be prepared or opened, and
        // those copies are declined. A merge that ran, or that failed inside mergeDiaryCopy,
        // returns true, so the copy is not declined.
        if (!offer(candidate, true))
            declined_.insert(own);
    }
}

void CopyMerge::mergePicked() {
    const std::string title = std::string(kMergeTitle);
    const std::optional<fs::path> chosen =
        services_.chooseDiaryFile ? services_.chooseDiaryFile(title, services_.programDir)
                                  : chooseDiaryFileInBox(title, services_.programDir);
    if (!chosen)
        return;
    fs::path table = *chosen;
    // Picking the .edt file of a pair works too, because the .edb with the same stem is taken as
    // the table.
    table.replace_extension(".edb");
    const fs::path companion = companionPath(table);
    const fs::path diaryTable = services_.programDir / "ledgerleaf.edb";
    // The pick is refused as the current diary only when both files match the diary's own.
    if (samePath(table, diaryTable) && samePath(companion, companionPath(diaryTable))) {
        services_.dialogs.message("所选的就是当前的日记，无需合并。", kAttention);
        return;
    }
    // Each of the two files must exist as a regular file before the pair is examined.
    for (const fs::path& file : {table, companion}) {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            services_.dialogs.message("找不到" + quoted(utf8FromPath(file)) +
                                          "：一份日记由同名的 .edb 和 .edt 两个文件组成。" +
                                          kNotMerged,
                                      kAttention);
            return;
        }
    }
    if (!pairFilesBelongTogether(table, companion)) {
        services_.dialogs.message(quoted(utf8FromPath(table.filename())) +
                                      "不完整或不是本程序的日记（它的两个文件不属于同一份日记），"
                                      "不能合并。" +
                                      kNotMerged,
                                  kAttention);
        return;
    }
    // A picked pair has no sync service, so the question and the label use only the file name and
    // time.
    offer({table, companion, utf8FromPath(table.stem()), fileTime(table), {}}, false);
}

bool CopyMerge::offer(const Candidate& candidate, bool found) {
    Dialogs& dialogs = services_.dialogs;
    MemoDatabase& db = services_.db;
    const fs::path backupRoot = backupRootOf(services_.programDir);
    // DiaryCopy is given the .正在合并 folder under the backup root. prepare must succeed before the
    // copy can be opened.
    DiaryCopy copy(candidate.tableFile, candidate.companionFile,
                   backupRoot / pathFromUtf8(".正在合并"));
    if (const StoreResult prepared = copy.prepare(); !prepared) {
        dialogs.message(
            "无法合并" + quoted(candidate.name) + "：" + prepared.error + "。" + kNotMerged,
            kAttention);
        return false;
    }
    const bool isProtected = copy.isProtected();
    std::string differs = "有密码保护，合并时需输入它的密码";
    // A protected copy cannot be opened before its password is typed, so the question does not
    // count its differing days.
    if (!isProtected) {
        if (const StoreResult opened = copy.open(std::nullopt); !opened) {
            dialogs.message(
                "无法打开" + quoted(candidate.name) + "（" + opened.error + "）。" + kNotMerged,
                kAttention);
            return false;
        }
        const MergeCounts counts = countMerge(db, copy);
        differs = counts.differingDays == 0
                      ? "内容与本日记相同"
                      : "与本日记有 " + std::to_string(counts.differingDays) + " 天不同";
    }
    std::string source = candidate.when;
    if (!candidate.service.empty())
        source = candidate.service + "，" + source;
    const std::string intro =
        found ? "在日记旁边发现了同步软件留下的另一份日记：" : "要合并的日记：";
    const std::string question =
        intro + "\n\n" + quoted(candidate.name) + "（" + source + "），" + differs +
        "。\n\n合并时，只在它里面的日子会加入本日记；两边写得不同的日子，两份文字都保留；"
        "本日记已有不同图片的日子，它的图片另存到“备份\\合并”文件夹。合并前会先备份本日记，"
        "合并后它移到“备份\\已合并”文件夹。\n\n是否现在合并？";
    if (dialogs.message(question, kMergeTitle, MessageButtons::YesNo) != MessageAnswer::Yes)
        return false;

    if (isProtected) {
        // The facility's derivation wait is passed to every password attempt.
        const DerivationWait& wait = db.facility().derivation_wait();
        for (;;) {
            const std::optional<std::string> password = dialogs.input(
                quoted(candidate.name) + "有密码保护，请输入它的密码（可能与本日记的密码不同）：",
                kMergeTitle);
            if (!password) {
                dialogs.message(std::string("您选择了‘取消’，") + kNotMerged, kAttention);
                return false;
            }
            const StoreResult opened = copy.open(*password, wait);
            if (opened)
                break;
            // Only a wrong password leads to another attempt; any other open error ends the offer.
            if (opened.error != open_error::kWrongPassword) {
                dialogs.message(
                    "无法打开" + quoted(candidate.name) + "（" + opened.error + "）。" + kNotMerged,
                    kAttention);
                return false;
            }
            if (dialogs.message("密码错误。是否重新输入？", kMergeTitle, MessageButtons::YesNo) !=
                MessageAnswer::Yes) {
                dialogs.message(std::string("密码错误，") + kNotMerged, kAttention);
                return false;
            }
        }
    }

    MergeRequest request;
    request.backupRoot = backupRoot;
    // For example "PC-B 2026-12-13 10:20" for a Dropbox copy made on PC-B.
    request.label = copyName(candidate.name, candidate.service) + " " + candidate.when;
    request.backup = [this]() -> StoreResult {
        // Without a backup service, the merge goes ahead with no backup step.
        if (!services_.backups)
            return StoreResult::success();
        const BackupResult backup = services_.backups->backupNow();
        return backup ? StoreResult::success() : StoreResult::failure(backup.error);
    };
    const MergeResult result = mergeDiaryCopy(db, copy, request);
    if (!result) {
        dialogs.message(
            "合并" + quoted(candidate.name) + "失败：" + result.error + "。" + kNotMerged,
            kAttention);
        // Returns true even on failure: the user accepted the merge, so offerFoundCopies does not
        // decline the copy.
        return true;
    }
    // The desk reloads before the summary appears, so it already shows the merged diary.
    reloadDesk_();

    const MergeCounts& counts = result.counts;
    std::string summary = "已合并" + quoted(candidate.name) + "：";
    if (counts.differingDays == 0) {
        summary += "它的内容与本日记相同，日记未作改动。";
    } else {
        summary += "新增 " + std::to_string(counts.daysAdded) + " 天，合并 " +
                   std::to_string(counts.daysJoined) + " 天";
        if (counts.picturesSetAside > 0)
            summary += "，" + std::to_string(counts.picturesSetAside) +
                       " 张图片另存到“备份\\合并”文件夹（以日期命名）";
        summary += "。合并前的日记已先备份。";
    }
    // A copy left in place would be found and offered again, which is why the message asks the
    // user to move it.
    if (!result.moveError.empty())
        summary += "\n\n但它未能移到“备份\\已合并”文件夹（" + result.moveError +
                   "），仍在原处，请自行移走，以免下次再次提示。";
    else if (!result.copyMovedTo.empty())
        summary += "\n\n它已移到“备份\\已合并”文件夹。";
    dialogs.message(summary, kMergeTitle);
    return true;
}

}  // namespace ledgerleaf
