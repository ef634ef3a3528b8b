#include "store/v2_upgrade.h"

#include <string>

#include "core/utf8_path.h"
#include "platform/fatal_error.h"
#include "platform/file_system.h"
#include "store/memo_database.h"
#include "store/record_facility.h"

namespace ledgerleaf {

namespace {

constexpr const char* kNewFile = "ledgerleaf.edb";
constexpr const char* kNewCompanion = "ledgerleaf.edt";
constexpr const char* kOldFile = "memo.edb";
constexpr const char* kOldCompanion = "memo.edt";
constexpr const char* kOldBackup = "ledgerleaf.edb.v2.bak";
constexpr const char* kOldCompanionBackup = "ledgerleaf.edt.v2.bak";

constexpr const char* kNewAlias = "new";
constexpr const char* kOldAlias = "old";
constexpr const char* kOldName = "memo";

}  // namespace

bool V2UpgradeResult::diaryReady() const {
    switch (outcome) {
        case V2UpgradeOutcome::DiaryPresent:
        case V2UpgradeOutcome::Upgraded:
        case V2UpgradeOutcome::NotRenamed:
        case V2UpgradeOutcome::OldDiaryUnreadable:
            return true;
        case V2UpgradeOutcome::NoDiary:
        case V2UpgradeOutcome::Declined:
        case V2UpgradeOutcome::NewDiaryFailed:
        case V2UpgradeOutcome::WrongPassword:
        case V2UpgradeOutcome::CopyFailed:
            return false;
    }
    return false;
}

bool V2UpgradeResult::endsProgram() const {
    switch (outcome) {
        case V2UpgradeOutcome::NewDiaryFailed:
        case V2UpgradeOutcome::WrongPassword:
        case V2UpgradeOutcome::CopyFailed:
            return true;
        case V2UpgradeOutcome::DiaryPresent:
        case V2UpgradeOutcome::NoDiary:
        case V2UpgradeOutcome::Declined:
        case V2UpgradeOutcome::Upgraded:
        case V2UpgradeOutcome::NotRenamed:
        case V2UpgradeOutcome::OldDiaryUnreadable:
            return false;
    }
    return false;
}

V2Upgrade::V2Upgrade(RecordFacility& facility, MemoDatabase& db, std::filesystem::path programDir)
    : facility_(facility), db_(db), programDir_(std::move(programDir)) {}

std::filesystem::path V2Upgrade::file(const char* name) const {
    return programDir_ / pathFromUtf8(name);
}

V2UpgradeResult V2Upgrade::check_or_upgrade_database(V2UpgradeQuestions& questions) {
    if (db_.db_exists())
        return {V2UpgradeOutcome::DiaryPresent, {}};
    // Only the table file is looked for; a missing companion shows when the old diary is opened.
    if (!pathExists(file(kOldFile)))
        return {V2UpgradeOutcome::NoDiary, {}};
    if (!questions.acceptUpgrade())
        return {V2UpgradeOutcome::Declined, {}};
    return upgrade_v2_database(questions);
}

V2UpgradeResult V2Upgrade::upgrade_v2_database(V2UpgradeQuestions& questions) {
    const std::string newPath = utf8FromPath(file(kNewFile));
    const std::string oldPath = utf8FromPath(file(kOldFile));

    // Without the new diary open under "new" nothing can be copied; the old diary is offered
    // again at the next start.
    StoreResult made = db_.db_create();
    if (made)
        made = facility_.open(newPath, kNewAlias);
    if (!made) {
        abandon_new_database();
        return {V2UpgradeOutcome::NewDiaryFailed, made.error};
    }

    if (facility_.is_encrypted(oldPath)) {
        // No password is one that no protected table accepts.
        if (!facility_.open(oldPath, kOldAlias, questions.oldPassword())) {
            abandon_new_database();
            return {V2UpgradeOutcome::WrongPassword, {}};
        }
    } else if (!facility_.open(oldPath, kOldAlias)) {
        // The start goes on with the new, empty diary, which stays open under "new".
        (void)facility_.set_current(kMemoDatabaseName);
        return {V2UpgradeOutcome::OldDiaryUnreadable, {}};
    }

    bool copied = false;
    try {
        copied = copy_records();
    } catch (const FatalError&) {
        // An old table without 日期 or 备忘: leave no half-made diary that the next start
        // would take for a finished conversion.
        abandon_new_database();
        throw;
    }
    if (!copied) {
        abandon_new_database();
        return {V2UpgradeOutcome::CopyFailed, {}};
    }
    facility_.close_all();

    const bool tableMoved = renameNoReplace(file(kOldFile), file(kOldBackup));
    const bool companionMoved =
        tableMoved && renameNoReplace(file(kOldCompanion), file(kOldCompanionBackup));
    return {
        tableMoved && companionMoved ? V2UpgradeOutcome::Upgraded : V2UpgradeOutcome::NotRenamed,
        {}};
}

bool V2Upgrade::copy_records() {
    if (!facility_.set_current(kOldName))
        return false;
    facility_.go_first();
    const int count = facility_.record_count();
    for (int i = 0; i < count; ++i) {
        // Checked, so that a blank record can never land in the old diary, nor the values of
        // this record in the previous one.
        if (!facility_.set_current(kMemoDatabaseName) || !facility_.add_blank_record())
            return false;
        if (!facility_.set_current(kOldName))
            return false;
        if (!facility_.write_field_of(kFieldDate, kNewAlias, facility_.read(kFieldDate)))
            return false;
        if (!facility_.write_field_of(kFieldMemo, kNewAlias, facility_.read(kFieldMemo)))
            return false;
        facility_.skip();
    }
    return true;
}

void V2Upgrade::abandon_new_database() {
    facility_.close_all();
    // The table file first: without it the next start makes the offer again, even if the
    // companion could not be deleted.
    deleteFile(file(kNewFile));
    deleteFile(file(kNewCompanion));
}

}  // namespace ledgerleaf
