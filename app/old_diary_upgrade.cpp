/*
 * Runs the version-2 upgrade check and asks the user everything through boxes. BoxQuestions
 * answers the upgrade's two questions with a Yes/No box and a password input, outcomeText picks
 * the box for each outcome, and checkOrUpgradeOldDiary joins them. The typed password is handed
 * back only when the conversion completed, and the program is ended for the outcomes that call for
 * it.
 */
#include "app/old_diary_upgrade.h"

#include <optional>
#include <string>

#include "platform/dialogs.h"
#include "platform/program_exit.h"
#include "store/v2_upgrade.h"

namespace ledgerleaf {

namespace {

constexpr const char* kOffer =
    "发现V2版数据库，是否对该数据库进行升级？\r\n选择‘否’会直接创建并使用新的V3版空数据库";
constexpr const char* kPasswordPrompt = "您原来的数据库已经加密，请输入密码以便升级继续...";
constexpr const char* kPasswordTitle = "请输入原密码";
constexpr const char* kWrongPassword = "密码有误，程序退出。";
constexpr const char* kOldOpenFailed = "打开旧数据库失败";
constexpr const char* kUpgraded =
    "您的V2版数据库已成功升级为V3版数据库！\r\n旧数据库已更名为:\r\n"
    "‘ledgerleaf.edb.v2.bak’和‘ledgerleaf.edt.v2.bak’作为备份。\r\n"
    "在您确认新版数据库数据无误的情况下，可以删除上述两个备份文件。";
constexpr const char* kRenameFailed = "旧数据库更名备份失败";
// Said with what went wrong between the two parts.
constexpr const char* kNewDiaryFailed = "无法建立新版数据库（";
constexpr const char* kNewDiaryFailedAdvice =
    "），升级没有进行，程序将退出。\r\n"
    "原来的数据库没有改动，下次启动时仍可升级。请检查程序所在的文件夹是否可以写入"
    "（例如U盘是否有写保护、文件夹是否只读、磁盘是否已满）。";

// Keeps the last password typed, so the caller can read it once the upgrade has finished.
class BoxQuestions : public V2UpgradeQuestions {
  public:
    explicit BoxQuestions(Dialogs& dialogs) : dialogs_(dialogs) {}

    bool acceptUpgrade() override {
        return dialogs_.message(kOffer, kAttention, MessageButtons::YesNo) == MessageAnswer::Yes;
    }
    std::string oldPassword() override {
        // Cancel gives no password.
        given_ = dialogs_.input(kPasswordPrompt, kPasswordTitle).value_or(std::string());
        return given_;
    }
    // The password the old diary was opened with; empty when none was asked.
    const std::string& given() const { return given_; }

  private:
    Dialogs& dialogs_;
    std::string given_;
};

// The box that tells an outcome; none for the outcomes that need no word.
std::optional<std::string> outcomeText(const V2UpgradeResult& result) {
    // Every enumerator has a case; the return after the switch covers a value outside them.
    switch (result.outcome) {
        case V2UpgradeOutcome::Upgraded:
            return kUpgraded;
        case V2UpgradeOutcome::NotRenamed:
            return kRenameFailed;
        case V2UpgradeOutcome::OldDiaryUnreadable:
            return kOldOpenFailed;
        case V2UpgradeOutcome::NewDiaryFailed:
            // The upgrade's own detail is placed between the opening words and the advice.
            return kNewDiaryFailed + result.detail + kNewDiaryFailedAdvice;
        case V2UpgradeOutcome::WrongPassword:
            return kWrongPassword;
        case V2UpgradeOutcome::DiaryPresent:
        case V2UpgradeOutcome::NoDiary:
        case V2UpgradeOutcome::Declined:
        // A failed copy is not told here, so no box is shown for it.
        case V2UpgradeOutcome::CopyFailed:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

bool checkOrUpgradeOldDiary(RecordFacility& facility, MemoDatabase& db, Dialogs& dialogs,
                            ProgramExit& exit, const std::filesystem::path& programDir,
                            std::string* oldPassword) {
    BoxQuestions questions(dialogs);
    const V2UpgradeResult result =
        V2Upgrade(facility, db, programDir).check_or_upgrade_database(questions);
    if (const std::optional<std::string> text = outcomeText(result))
        dialogs.message(*text, kAttention);
    // NotRenamed counts as completed: the new diary exists even though the old files kept their
    // names.
    const bool completed = result.outcome == V2UpgradeOutcome::Upgraded ||
                           result.outcome == V2UpgradeOutcome::NotRenamed;
    // The output is written only when the caller asked for it and the conversion completed;
    // otherwise it is left as it was.
    if (oldPassword && completed)
        *oldPassword = questions.given();
    // Ending outcomes are checked before diaryReady, so the program ends and false is returned
    // whatever diaryReady would say.
    if (result.endsProgram()) {
        exit.end(0);
        return false;
    }
    return result.diaryReady();
}

}  // namespace ledgerleaf
