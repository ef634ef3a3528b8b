#pragma once

#include <filesystem>
#include <string>

namespace ledgerleaf {

class Dialogs;
class MemoDatabase;
class ProgramExit;
class RecordFacility;

// The start's check for the memo database with the offer to convert a diary of the previous
// version, told to the user: the offer and the old diary's password are asked in boxes, each
// outcome but a failed copy is said in a box "注意！", and a failed conversion ends the program
// with exit code 0 (its databases are closed by then).
//
// When the old diary was protected and the upgrade completed, `oldPassword` (when given) gets
// its password, so that the new diary can be offered the same protection.
//
// True when the start may go on to open the memo database; false when there is none (no diary,
// the offer declined) or the program is ending (check ProgramExit::ended()).
bool checkOrUpgradeOldDiary(RecordFacility& facility, MemoDatabase& db, Dialogs& dialogs,
                            ProgramExit& exit, const std::filesystem::path& programDir,
                            std::string* oldPassword = nullptr);

}  // namespace ledgerleaf
