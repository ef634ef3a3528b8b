/*
 * Keeps editor text that could not be saved in a file in the program directory, and puts it back
 * into the diary at the next start. writeKeptTexts writes each entry as a heading line carrying
 * the date, the day number and the text's byte count, followed by the exact text. readKeptTexts
 * finds each heading and takes that many bytes, so the text may hold any characters, line breaks
 * included. offerKeptTexts asks once and merges each entry into its day through putBackKeptText
 * and mergeKeptText. It then rewrites the file with only the entries that failed.
 */
#include "desk/kept_text.h"

#include <charconv>
#include <cstdio>

#include "core/date_time.h"
#include "core/utf8_path.h"
#include "platform/dialogs.h"
#include "platform/file_system.h"
#include "store/memo_database.h"

namespace ledgerleaf {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kHeading =
    "Ledgerleaf 未能保存到日记中的文字（下次启动时，程序会询问是否放回当天的备忘）\r\n";
// Each entry: "==== 2011年4月10日 day=40643 bytes=12 ====\r\n", the text's bytes, "\r\n".
constexpr std::string_view kEntryStart = "==== ";
constexpr std::string_view kEntryEnd = " ====\r\n";

// %.17g prints enough significant digits for stod in readKeptTexts to get the same double back;
// 40643 prints as "40643".
std::string dayNumber(double day) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", day);
    return buffer;
}

// The value after `key` ("day=", "bytes=") in a heading line.
std::optional<std::string_view> valueOf(std::string_view line, std::string_view key) {
    const auto at = line.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    // For the line "==== 2011年4月10日 day=40643 bytes=12", the key "bytes=" gives "12". The value
    // ends at the next space or at the line's end, since the line stops before kEntryEnd.
    std::string_view rest = line.substr(at + key.size());
    return rest.substr(0, rest.find(' '));
}

}  // namespace

std::filesystem::path keptTextFile(const std::filesystem::path& programDir) {
    return programDir / pathFromUtf8("ledgerleaf-未保存的文字.txt");
}

std::vector<KeptText> readKeptTexts(const std::filesystem::path& file) {
    std::vector<KeptText> entries;
    const std::optional<std::string> content = readWholeFile(file);
    if (!content)
        return entries;
    const std::string_view all = *content;
    std::size_t pos = 0;
    for (;;) {
        const auto start = all.find(kEntryStart, pos);
        if (start == std::string_view::npos)
            break;
        const auto lineEnd = all.find(kEntryEnd, start);
        if (lineEnd == std::string_view::npos)
            break;
        const std::string_view line = all.substr(start, lineEnd - start);
        pos = lineEnd + kEntryEnd.size();
        const auto dayText = valueOf(line, "day=");
        const auto sizeText = valueOf(line, "bytes=");
        if (!dayText || !sizeText)
            continue;
        std::size_t size = 0;
        // The count must start with digits and fit in the bytes left after the heading, so an
        // entry never reads past the end of the file.
        if (std::from_chars(sizeText->data(), sizeText->data() + sizeText->size(), size).ec !=
                std::errc() ||
            size > all.size() - pos)
            continue;
        KeptText kept;
        try {
            kept.day = std::stod(std::string(*dayText));
        } catch (const std::exception&) {
            continue;
        }
        // Exactly `size` bytes are taken. The "\r\n" after them is passed over by the next search
        // for a heading.
        kept.text = std::string(all.substr(pos, size));
        pos += size;
        entries.push_back(std::move(kept));
    }
    return entries;
}

bool writeKeptTexts(const std::filesystem::path& file, const std::vector<KeptText>& entries) {
    if (entries.empty())
        return !pathExists(file) || deleteFile(file);
    std::string content(kBom);
    content += kHeading;
    for (const KeptText& kept : entries) {
        // Each entry starts on a fresh line. The trailing "\r\n" is not part of the text, because
        // the byte count alone marks where the text ends.
        content += "\r\n";
        content += kEntryStart;
        content += dateText(kept.day) + " day=" + dayNumber(kept.day) +
                   " bytes=" + std::to_string(kept.text.size());
        content += kEntryEnd;
        content += kept.text;
        content += "\r\n";
    }
    return writeWholeFile(file, content);
}

std::string mergeKeptText(const std::optional<std::string>& base, const std::string& theirs,
                          const std::string& mine) {
    // With base "a": theirs "a" and mine "ab" give "ab"; theirs "b" and mine "a" or "" give "b";
    // theirs "b" and mine "c" give "b\nc". Without a base, theirs "x" and mine "xy" give "xy".
    if (theirs == mine || theirs.empty())
        return mine;
    if (base && theirs == *base)
        return mine;
    // The user's text already holds the other side's (typed on after it): nothing to add.
    if (mine.starts_with(theirs))
        return mine;
    if (mine.empty() || (base && mine == *base))
        return theirs;
    return theirs + "\n" + mine;
}

bool putBackKeptText(MemoDatabase& db, const KeptText& kept,
                     const std::optional<std::string>& base) {
    if (db.find_day(kept.day)) {
        const std::string theirs = db.read_memo();
        const std::string merged = mergeKeptText(base, theirs, kept.text);
        // A merge that changes nothing writes nothing and counts as put back.
        return merged == theirs || db.write_field(kFieldMemo, merged);
    }
    return kept.text.empty() || db.add_day(kept.day, kept.text, Bytes{});
}

void offerKeptTexts(MemoDatabase& db, Dialogs& dialogs, const std::filesystem::path& programDir) {
    const std::filesystem::path file = keptTextFile(programDir);
    const std::vector<KeptText> entries = readKeptTexts(file);
    if (entries.empty())
        return;
    std::string days;
    for (const KeptText& kept : entries)
        days += (days.empty() ? "" : "、") + dateText(kept.day);
    const std::string question = "上次运行时有未能保存到日记中的文字（" + days +
                                 "），已保留在程序文件夹的“" + utf8FromPath(file.filename()) +
                                 "”中。\r\n是否现在把它放回当天的备忘？（当天已有的文字不会丢失）";
    if (dialogs.message(question, kAttention, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    std::vector<KeptText> left;
    for (const KeptText& kept : entries)
        if (!putBackKeptText(db, kept))
            left.push_back(kept);
    // When all entries are back, the empty list deletes the file. The message appears when an
    // entry failed or the file could not be removed, and only then is the file rewritten with the
    // failed entries.
    if (!left.empty() || !writeKeptTexts(file, left)) {
        dialogs.message("有些文字未能放回日记，它们仍保留在“" + utf8FromPath(file.filename()) +
                            "”中，下次启动时会再次询问。",
                        kAttention);
        if (!left.empty())
            (void)writeKeptTexts(file, left);
    }
}

}  // namespace ledgerleaf
