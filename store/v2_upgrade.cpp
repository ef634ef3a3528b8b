#include "store/v2_upgrade.h"

#include <string>
#include <system_error>

#include "core/date_time.h"
#include "core/utf8_path.h"
#include "platform/fatal_error.h"
#include "platform/file_system.h"
#include "store/memo_database.h"
#include "store/record_facility.h"
#include "store/stored_table.h"
#include "store/table_format.h"

namespace ledgerleaf {

namespace {

constexpr const char* kNewFile = "ledgerleaf.edb";
constexpr const char* kNewCompanion = "ledgerleaf.edt";
constexpr const char* kOldFile = "memo.edb";
constexpr const char* kOldCompanion = "memo.edt";
constexpr const char* kOldBackup = "ledgerleaf.edb.v2.bak";
constexpr const char* kOldCompanionBackup = "ledgerleaf.edt.v2.bak";
// Where an old diary of an older storage format is copied to be opened (see below).
constexpr const char* kWorkFolder = "ledgerleaf-v2-upgrade";

constexpr const char* kNewAlias = "new";
constexpr const char* kOldAlias = "old";
constexpr const char* kOldName = "memo";

// A 日期 as the new diary stores it: the day alone, clamped into the calendar's range. The
// whole program finds a day's record by its date part, so an old record that kept a time of
// day would never be shown again for its day. Other types go through unchanged (and make
// the write fail).
FieldValue wholeDay(FieldValue value) {
    if (const auto* day = std::get_if<double>(&value))
        return datePart(*day);
    return value;
}

// Whether opening the pair would bring it to the current storage format first, which writes
// into it. A pair whose meta cannot be read is left to the open, which reports it.
bool storedInOlderFormat(const std::filesystem::path& tableFile) {
    TableMeta meta;
    return StoredTable::probe(tableFile, meta) && meta.version < table_format::kVersion;
}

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

    // The old pair becomes the backup and must stay exactly as it was, but a pair of an older
    // storage format is converted where it lies when it is opened. Such a pair is opened from
    // a copy, named as the original so that it is still the database "memo".
    std::string openPath = oldPath;
    if (storedInOlderFormat(file(kOldFile))) {
        const std::string copyFailure = copyOldPairToWorkFolder();
        if (!copyFailure.empty()) {
            abandon_new_database();
            return {V2UpgradeOutcome::NewDiaryFailed, copyFailure};
        }
        openPath = utf8FromPath(workFolder() / pathFromUtf8(kOldFile));
    }

    if (facility_.is_encrypted(oldPath)) {
        // No password is one that no protected table accepts.
        if (!facility_.open(openPath, kOldAlias, questions.oldPassword())) {
            abandon_new_database();
            return {V2UpgradeOutcome::WrongPassword, {}};
        }
    } else if (!facility_.open(openPath, kOldAlias)) {
        // The start goes on with the new, empty diary, which stays open under "new".
        removeWorkFolder();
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
    removeWorkFolder();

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
        if (!facility_.write_field_of(kFieldDate, kNewAlias, wholeDay(facility_.read(kFieldDate))))
            return false;
        if (!facility_.write_field_of(kFieldMemo, kNewAlias, facility_.read(kFieldMemo)))
            return false;
        facility_.skip();
    }
    return true;
}

std::filesystem::path V2Upgrade::workFolder() const {
    return programDir_ / pathFromUtf8(kWorkFolder);
}

std::string V2Upgrade::copyOldPairToWorkFolder() const {
    std::error_code ec;
    const std::filesystem::path work = workFolder();
    std::filesystem::remove_all(work, ec);  // left by an upgrade that was cut short
    if (ec || !createFolder(work))
        return "无法建立临时文件夹“" + std::string(kWorkFolder) + "”";
    for (const char* name : {kOldFile, kOldCompanion}) {
        std::filesystem::copy_file(file(name), work / pathFromUtf8(name), ec);
        if (ec)
            return "无法复制“" + std::string(name) + "”";
    }
    return std::string();
}

void V2Upgrade::removeWorkFolder() const {
    std::error_code ec;
    std::filesystem::remove_all(workFolder(), ec);
}

void V2Upgrade::abandon_new_database() {
    facility_.close_all();
    removeWorkFolder();
    // The table file first: without it the next start makes the offer again, even if the
    // companion could not be deleted.
    deleteFile(file(kNewFile));
    deleteFile(file(kNewCompanion));
}

}  // namespace ledgerleaf
