/*
 * Implements the diary's one table on top of the record facility. It finds the table file in the
 * program directory, creates it with the four memo fields, and opens it. On open it rejects a
 * table whose dates leave the calendar's range. It reads, writes and walks records through the
 * facility's current database and its cursor. Each read of a memo field is checked against that
 * field's schema type, and a mismatch throws FatalError. The summary and memo scans read dates and
 * emptiness by field index, so no picture bytes are loaded.
 */
#include "store/memo_database.h"

#include <system_error>

#include "core/date_time.h"
#include "core/utf8_path.h"
#include "platform/fatal_error.h"
#include "store/field_descriptor.h"
#include "store/record_facility.h"
#include "store/table_format.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

namespace {

// Builds programDir/ledgerleaf.edb; db_exists, db_create and open all use this one path.
fs::path tableFile(const fs::path& programDir) {
    return programDir / pathFromUtf8(std::string(kMemoDatabaseName) + ".edb");
}

// The schema type each memo field must come back with.
std::optional<FieldType> memoFieldType(const std::string& field) {
    if (field == kFieldDate)
        return FieldType::DateTime;
    if (field == kFieldMemo)
        return FieldType::Memo;
    if (field == kFieldPicture)
        return FieldType::ByteSet;
    if (field == kFieldExtension)
        return FieldType::Text;
    // Names other than the four memo fields have no schema type, so read_field leaves their values
    // unchecked.
    return std::nullopt;
}

// The stored field of a memo record must have the type the memo database was created with;
// anything else is a damaged database.
void requireType(RecordFacility& facility, int index, FieldType type) {
    const FieldType stored = facility.field_type(index);
    // A field meant as Memo may also be stored as Text; any other mismatch ends the program.
    const bool fits = stored == type || (type == FieldType::Memo && stored == FieldType::Text);
    if (!fits)
        throw FatalError(kTypeMismatchText);
}

// Where a scan finds a record's date, memo and picture, their types checked once.
struct SummaryFields {
    int date;
    int memo;
    int picture;
};

// Looks up the three indexes and checks their types once, so the scans can read each record by
// index without repeating the checks.
SummaryFields summaryFields(RecordFacility& facility) {
    const SummaryFields fields{facility.field_index(kFieldDate), facility.field_index(kFieldMemo),
                               facility.field_index(kFieldPicture)};
    requireType(facility, fields.date, FieldType::DateTime);
    requireType(facility, fields.memo, FieldType::Memo);
    requireType(facility, fields.picture, FieldType::ByteSet);
    return fields;
}

}  // namespace

MemoDatabase::MemoDatabase(RecordFacility& facility, fs::path programDir)
    : facility_(facility), programDir_(std::move(programDir)) {}

bool MemoDatabase::db_exists() const {
    std::error_code ec;
    return fs::exists(tableFile(programDir_), ec);
}

StoreResult MemoDatabase::db_create() {
    const std::vector<FieldDescriptor> fields = {
        {kFieldDate, FieldType::DateTime, 20},
        {kFieldMemo, FieldType::Memo, 20},
        {kFieldPicture, FieldType::ByteSet, 20},
        {kFieldExtension, FieldType::Text, 3},
    };
    return facility_.create(utf8FromPath(tableFile(programDir_)), fields);
}

bool MemoDatabase::db_open(const std::optional<std::string>& password) {
    return open(password).ok;
}

StoreResult MemoDatabase::open(const std::optional<std::string>& password) {
    StoreResult opened =
        facility_.open(utf8FromPath(tableFile(programDir_)), std::nullopt, password);
    // The range check needs the open table, so it runs only after a successful open. On failure
    // the table is closed again, so a damaged table never stays current.
    if (opened && !datesInCalendarRange()) {
        facility_.close();
        return StoreResult::failure(open_error::kDamaged);
    }
    return opened;
}

bool MemoDatabase::datesInCalendarRange() {
    // A table without a date-time 日期 is not judged here; reading it fails on its own.
    int date = -1;
    // field_index throws FatalError for a missing field. It is caught here so that such a table
    // still opens and fails later, when it is read.
    try {
        date = facility_.field_index(kFieldDate);
    } catch (const FatalError&) {
        return true;
    }
    if (facility_.field_type(date) != FieldType::DateTime)
        return true;
    const int count = facility_.record_count();
    for (int number = 1; number <= count; ++number) {
        const double day = std::get<double>(facility_.fixed_value_at(number, date));
        // The range is half-open, from kFirstDay up to but excluding kLastDay + 1, so any time of
        // day on the last day passes. A NaN fails both comparisons and counts as damage.
        if (!(day >= kFirstDay && day < kLastDay + 1))
            return false;
    }
    return true;
}

bool MemoDatabase::find_day(double day) {
    // The wanted day is cut to its date part before clamping, while each stored 日期 is only clamped
    // before the comparison.
    const double wanted = clampDateTime(datePart(day));
    const int date = facility_.field_index(kFieldDate);
    requireType(facility_, date, FieldType::DateTime);
    // Moves the cursor to the first record so the search covers the whole table, whatever record
    // the cursor stood on.
    facility_.go_first();
    return facility_.find([&] {
        const FieldValue& value = facility_.fixed_value_at(facility_.record_number(), date);
        return clampDateTime(std::get<double>(value)) == wanted;
    });
}

FieldValue MemoDatabase::read_field(const std::string& field) {
    FieldValue value = facility_.read(field);
    // Only a value whose field has a schema type must fit it; a mismatch means a damaged table,
    // not a caller's error.
    if (const auto type = memoFieldType(field); type && !valueFits(*type, value))
        throw FatalError(kTypeMismatchText);
    return value;
}

double MemoDatabase::read_date() {
    return std::get<double>(read_field(kFieldDate));
}

std::string MemoDatabase::read_memo() {
    return std::get<std::string>(read_field(kFieldMemo));
}

Bytes MemoDatabase::read_picture() {
    return std::get<Bytes>(read_field(kFieldPicture));
}

std::string MemoDatabase::read_extension() {
    return std::get<std::string>(read_field(kFieldExtension));
}

bool MemoDatabase::picture_empty() {
    requireType(facility_, facility_.field_index(kFieldPicture), FieldType::ByteSet);
    return facility_.is_empty(kFieldPicture);
}

bool MemoDatabase::write_field(const std::string& field, const FieldValue& value) {
    return facility_.write(field, value).ok;
}

bool MemoDatabase::write_picture(const Bytes& picture, const std::string& extension) {
    return facility_.write_fields({{kFieldPicture, picture}, {kFieldExtension, extension}}).ok;
}

bool MemoDatabase::add_day(double day, const std::string& memo, const Bytes& picture,
                           const std::string& extension) {
    return facility_.add_record({datePart(day), memo, picture, extension}).ok;
}

void MemoDatabase::for_each_record(const std::function<void()>& visit) {
    facility_.go_first();
    const int count = facility_.record_count();
    for (int number = 1; number <= count; ++number) {
        facility_.go_to(number);
        visit();
    }
    // After the visits the cursor is put on the last record and skip() is called from there. An
    // empty table skips this step, and the cursor stays where go_first left it.
    if (count > 0) {
        facility_.go_to(count);
        facility_.skip();
    }
}

void MemoDatabase::for_each_summary(const std::function<void(const RecordSummary&)>& visit) {
    const auto [date, memo, picture] = summaryFields(facility_);
    const int count = facility_.record_count();
    // One summary object is reused for every record, so `visit` must copy whatever it keeps.
    RecordSummary summary;
    for (int number = 1; number <= count; ++number) {
        summary.number = number;
        summary.date = std::get<double>(facility_.fixed_value_at(number, date));
        summary.memoEmpty = facility_.empty_at(number, memo);
        summary.pictureEmpty = facility_.empty_at(number, picture);
        visit(summary);
    }
}

void MemoDatabase::for_each_memo(
    const std::function<void(const RecordSummary&, std::string_view)>& visit) {
    const SummaryFields fields = summaryFields(facility_);
    RecordSummary summary;
    // scan_text hands over only records whose memo is not empty, so memoEmpty is set false once
    // for the whole scan.
    summary.memoEmpty = false;
    facility_.scan_text(kFieldMemo, [&](int number, std::string_view text) {
        summary.number = number;
        summary.date = std::get<double>(facility_.fixed_value_at(number, fields.date));
        summary.pictureEmpty = facility_.empty_at(number, fields.picture);
        visit(summary, text);
    });
}

int MemoDatabase::record_number() {
    return facility_.record_number();
}

void MemoDatabase::go_to_record(int number) {
    facility_.go_to(number);
}

int MemoDatabase::record_count() {
    return facility_.record_count();
}

bool MemoDatabase::clear_all() {
    return facility_.clear().ok;
}

void MemoDatabase::close_all() {
    facility_.close_all();
}

}  // namespace ledgerleaf
