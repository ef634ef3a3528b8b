#pragma once

#include <filesystem>
#include <string>

namespace ledgerleaf {

class MemoDatabase;
class RecordFacility;

// What the database check at start found or did.
enum class V2UpgradeOutcome {
    // `ledgerleaf.edb` exists; nothing was asked.
    DiaryPresent,
    // Neither the memo database nor an old diary is there.
    NoDiary,
    // The user declined the conversion.
    Declined,
    // Every record was copied and the old pair renamed to its backup names.
    Upgraded,
    // Every record was copied; the old pair could not be renamed and keeps its names.
    NotRenamed,
    // The unprotected old diary cannot be opened: the new, empty diary stays open under "new"
    // and current, the old pair stays as it is.
    OldDiaryUnreadable,
    // The new diary could not be created or opened, or the old pair could not be copied to be
    // opened (the result's detail says why).
    NewDiaryFailed,
    // The password of the protected old diary was wrong or not given.
    WrongPassword,
    // A record could not be copied into the new diary.
    CopyFailed,
};

struct [[nodiscard]] V2UpgradeResult {
    V2UpgradeOutcome outcome = V2UpgradeOutcome::NoDiary;
    // For NewDiaryFailed: the store's sentence on what went wrong.
    std::string detail;

    // Whether the start may go on to open the memo database.
    bool diaryReady() const;
    // Whether the conversion failed in a way that ends the program. Every such outcome has
    // closed the databases and deleted the half-made new pair, so the old diary is offered again
    // at the next start.
    bool endsProgram() const;
};

// What the conversion needs to know from the user, asked when it needs it.
class V2UpgradeQuestions {
  public:
    virtual ~V2UpgradeQuestions() = default;
    // Whether the found old diary is to be converted.
    virtual bool acceptUpgrade() = 0;
    // The old diary's password; empty when the user gave none.
    virtual std::string oldPassword() = 0;
};

// The database check at start, with the conversion of a diary of the previous version:
// `memo.edb` / `memo.edt` in the program directory, a table with the fields 日期 (date-time) and
// 备忘 (memo text) and possibly others, possibly password-protected. On consent every record is
// copied, in order, into a new unprotected memo database (`ledgerleaf.edb` / `ledgerleaf.edt`),
// each 日期 cut to its day, and the old pair is kept under the names `ledgerleaf.edb.v2.bak` /
// `ledgerleaf.edt.v2.bak`.
//
// While the conversion runs the new diary is open under the alias "new" (name "ledgerleaf") and
// the old one under the alias "old" (name "memo"). Nothing is ever written into the old pair; it
// is only renamed after a complete copy. An old pair of an older storage format of the facility
// is opened from a copy in a work folder (opening converts it), so that the pair kept as the
// backup is the user's, byte for byte.
//
// The check shows nothing and ends nothing: it returns what happened, and the caller tells the
// user and decides whether the program goes on. An old table that lacks 日期 or 备忘 makes the
// facility throw FatalError ("指定字段不存在"); the half-made new pair is deleted and the error
// goes on to the top level.
class V2Upgrade {
  public:
    V2Upgrade(RecordFacility& facility, MemoDatabase& db, std::filesystem::path programDir);

    // Looks for the memo database, else for an old diary to offer for conversion.
    V2UpgradeResult check_or_upgrade_database(V2UpgradeQuestions& questions);

    // Creates the memo database, copies the old diary into it and renames the old pair.
    V2UpgradeResult upgrade_v2_database(V2UpgradeQuestions& questions);

  private:
    // Copies every record of "memo" into "ledgerleaf"; false when the new diary could not be
    // made current, extended or written.
    bool copy_records();
    // Closes every database and deletes the new pair, leaving the program directory as it was
    // before the conversion began.
    void abandon_new_database();
    std::filesystem::path file(const char* name) const;
    // The folder in the program directory where an old pair of an older storage format is
    // copied, so that opening it (which converts it) leaves the original untouched.
    std::filesystem::path workFolder() const;
    // Copies memo.edb and memo.edt into the work folder; the empty text, or what went wrong.
    std::string copyOldPairToWorkFolder() const;
    void removeWorkFolder() const;

    RecordFacility& facility_;
    MemoDatabase& db_;
    std::filesystem::path programDir_;
};

}  // namespace ledgerleaf
