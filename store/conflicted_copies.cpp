/*
 * Finds files beside a diary that sync services left as renamed copies of it. Candidate names are
 * grouped by stem, and for each stem the code notes whether a table (.edb) file, a companion
 * (.edt) file or both are there. A stem is kept only when its files share the diary's pair
 * identity. Each kept copy is labelled by matching the part of its name after the prefix against a
 * list of naming patterns, and is marked complete only when pairFilesBelongTogether finds its two
 * files of one generation. All files are opened read-only.
 */
#include "store/conflicted_copies.h"

#include <cctype>
#include <map>
#include <regex>
#include <system_error>

#include "core/utf8_path.h"
#include "store/name_match.h"
#include "store/pair_stamp.h"
#include "store/sqlite_connection.h"
#include "store/table_format.h"

namespace ledgerleaf {

namespace fs = std::filesystem;

namespace {

// Every candidate name must start with this, in any letter case. The middle part runs from the end
// of this prefix to the 4-character extension.
constexpr std::string_view kBase = "ledgerleaf";

// The naming of each sync service, as a pattern over the part of the name between the diary's
// name and the extension. The groups, where there are any, are the time.
struct Pattern {
    const char* service;
    const char* expression;
};
// copyNamingOf takes the first pattern that matches the whole middle. The last entry accepts
// almost any hyphenated suffix, so it must stay last or it would claim names that the hyphen
// patterns above it should match.
const Pattern kPatterns[] = {
    {"Dropbox", R"( \((.+)'s conflicted copy (\d{4}-\d{2}-\d{2})\))"},
    {"Dropbox", R"( \((.+)的冲突副本 (\d{4}-\d{2}-\d{2})\))"},
    {"Nextcloud", R"( \(conflicted copy (\d{4}-\d{2}-\d{2}) (\d{2})(\d{2})(\d{2})\))"},
    {"Syncthing", R"(\.sync-conflict-(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})-[A-Z0-9]+)"},
    {"坚果云", R"(-conflict(-\d+)?)"},
    {"坚果云", R"(-NSConflict(-\d+)?)"},
    {"WPS 云盘", R"(-副本(\d*)|\(副本\d*\)| - 副本)"},
    {"复制", R"( ?\(\d+\))"},
    {"OneDrive", R"(-[A-Za-z0-9][A-Za-z0-9_-]*)"},
};

std::optional<Bytes> pairIdOfTable(SqliteConnection& db) {
    TableMeta meta;
    if (!readTableMeta(db, meta))
        return std::nullopt;
    return meta.pairId;
}

// An unopenable file gives nullopt, which never equals the diary's identity.
std::optional<Bytes> pairIdOf(const fs::path& tableFile) {
    SqliteConnection db;
    if (!db.open(tableFile, SqliteConnection::Mode::ReadOnly))
        return std::nullopt;
    return pairIdOfTable(db);
}

bool hasEnding(const std::string& name, std::string_view ending) {
    // The name must be strictly longer than the ending, and the ending is compared ignoring case.
    return name.size() > ending.size() &&
           sameName(std::string_view(name).substr(name.size() - ending.size()), ending);
}

}  // namespace

CopyNaming copyNamingOf(std::string_view middle) {
    const std::string text(middle);
    for (const Pattern& pattern : kPatterns) {
        std::smatch match;
        // regex_match needs the whole middle to match, so extra text before or after defeats a
        // pattern.
        if (!std::regex_match(text, match, std::regex(pattern.expression)))
            continue;
        CopyNaming naming{pattern.service, {}};
        const std::string service = pattern.service;
        // Only three entries carry a time. The Dropbox date is group 2, because group 1 is the
        // name inside the brackets. Nextcloud and Syncthing are joined as date and hour:minute,
        // with the seconds dropped. Every other entry leaves `when` empty.
        if (service == "Dropbox")
            naming.when = match[2];
        else if (service == "Nextcloud")
            naming.when =
                std::string(match[1]) + " " + std::string(match[2]) + ":" + std::string(match[3]);
        else if (service == "Syncthing")
            naming.when = std::string(match[1]) + "-" + std::string(match[2]) + "-" +
                          std::string(match[3]) + " " + std::string(match[4]) + ":" +
                          std::string(match[5]);
        return naming;
    }
    return {};
}

bool pairFilesBelongTogether(const fs::path& tableFile, const fs::path& companionFile) {
    SqliteConnection db;
    if (!db.open(tableFile, SqliteConnection::Mode::ReadOnly) ||
        !db.attach(companionFile, table_format::kCompanion))
        return false;
    TableMeta meta;
    if (!readTableMeta(db, meta))
        return false;
    // The companion must name the table's pair identity and version.
    if (!checkCompanionMeta(db, meta.pairId, meta.version))
        return false;
    // Files of an older format version are accepted without the generation check.
    if (meta.version < table_format::kVersion)
        return true;  // written before the files carried a generation
    std::optional<Bytes> tableGeneration;
    std::optional<Bytes> companionGeneration;
    if (!readMetaBlob(db, "main", pair_stamp::kGenerationKey, tableGeneration) ||
        !readMetaBlob(db, table_format::kCompanion, pair_stamp::kGenerationKey,
                      companionGeneration))
        return false;
    // A generation missing on either side counts as not belonging together.
    return tableGeneration && companionGeneration && *tableGeneration == *companionGeneration;
}

std::vector<ConflictedCopy> findConflictedCopies(const fs::path& tableFile) {
    const fs::path folder = tableFile.parent_path();
    const std::string diaryStem = utf8FromPath(tableFile.stem());
    // The stems of the candidates, with which of their two files are there.
    struct Files {
        bool edb = false;
        bool edt = false;
    };
    std::map<std::string, Files> stems;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        const std::string name = utf8FromPath(item.path().filename());
        // The name must exceed the prefix plus 4 characters, so the bare prefix with only an
        // extension is skipped.
        if (name.size() <= kBase.size() + 4 || !sameName(name.substr(0, kBase.size()), kBase))
            continue;
        const bool edb = hasEnding(name, ".edb");
        if (!edb && !hasEnding(name, ".edt"))
            continue;
        const std::string stem = name.substr(0, name.size() - 4);
        // The diary's own stem and entries that are not regular files are skipped.
        if (sameName(stem, diaryStem) || !item.is_regular_file(ec))
            continue;
        (edb ? stems[stem].edb : stems[stem].edt) = true;
    }
    // Without candidates, no database is opened at all.
    if (stems.empty())
        return {};

    // If the diary's own identity cannot be read, there is nothing to compare against, so no
    // copies are reported.
    const std::optional<Bytes> diaryId = pairIdOf(tableFile);
    if (!diaryId)
        return {};
    std::vector<ConflictedCopy> copies;
    for (const auto& [stem, files] : stems) {
        ConflictedCopy copy;
        // A side that was not copied is filled in with the diary's own file.
        copy.tableFile = files.edb ? folder / pathFromUtf8(stem + ".edb") : tableFile;
        copy.companionFile =
            files.edt ? folder / pathFromUtf8(stem + ".edt") : companionPath(tableFile);
        // A copy of this diary: the copied file carries the diary's pair identity.
        const std::optional<Bytes> id = files.edb ? pairIdOf(copy.tableFile) : std::nullopt;
        // A copied table must carry the diary's pair identity. An edt-only copy has no table of
        // its own, so it is checked below instead.
        if (files.edb && id != diaryId)
            continue;
        // The lone companion is attached to the diary's table and must name that table's pair
        // identity and version.
        if (!files.edb) {
            SqliteConnection db;
            if (!db.open(tableFile, SqliteConnection::Mode::ReadOnly) ||
                !db.attach(copy.companionFile, table_format::kCompanion))
                continue;
            TableMeta meta;
            if (!readTableMeta(db, meta) || !checkCompanionMeta(db, meta.pairId, meta.version))
                continue;
        }
        // For "ledgerleaf-PCB" the middle is "-PCB", which only the last pattern matches.
        copy.naming = copyNamingOf(std::string_view(stem).substr(kBase.size()));
        // When only the .edt was copied, this is false if the diary's table has since been
        // committed under a newer generation.
        copy.complete = pairFilesBelongTogether(copy.tableFile, copy.companionFile);
        copies.push_back(std::move(copy));
    }
    return copies;
}

}  // namespace ledgerleaf
