#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ledgerleaf {

class Dialogs;
class MemoDatabase;

// Text the user typed that could not be saved in the diary, kept in a file beside it until the
// next start puts it back on its day.
struct KeptText {
    double day = 0;    // the day the text was typed on (date part)
    std::string text;  // the editor's whole text for that day
    bool operator==(const KeptText&) const = default;
};

// The file of kept texts beside the diary, "ledgerleaf-未保存的文字.txt": readable in Notepad
// (UTF-8 with a byte-order mark), one entry per day.
std::filesystem::path keptTextFile(const std::filesystem::path& programDir);

// The entries of the file; empty when there is no file. Entries that cannot be read are left
// out (the file itself stays, so nothing is lost).
[[nodiscard]] std::vector<KeptText> readKeptTexts(const std::filesystem::path& file);
// Writes the entries (replacing the file in one step, synced to disk); removes the file when
// there are none. False when it could not be written.
[[nodiscard]] bool writeKeptTexts(const std::filesystem::path& file,
                                  const std::vector<KeptText>& entries);

// The text a day gets when the user's text `mine` meets the day's memo `theirs` as it is on
// disk now. `base` is the memo the user started from, when known. Where the memo did not
// change under the user (or the user's text already holds it), the user's text; where both
// changed, both: the other side's text first, then the user's on a new line.
std::string mergeKeptText(const std::optional<std::string>& base, const std::string& theirs,
                          const std::string& mine);

// Puts `kept` back on its day in the open, current diary: merged with what the day holds now;
// a day without record gets one. False when the write failed.
[[nodiscard]] bool putBackKeptText(MemoDatabase& db, const KeptText& kept,
                                   const std::optional<std::string>& base = std::nullopt);

// At the start, with the diary open: when the previous run left kept texts, asks whether to put
// them back on their days; Yes puts them back and removes the file, No leaves the file for the
// next start.
void offerKeptTexts(MemoDatabase& db, Dialogs& dialogs, const std::filesystem::path& programDir);

}  // namespace ledgerleaf
