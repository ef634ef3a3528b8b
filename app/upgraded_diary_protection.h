#pragma once

#include <string>

class QWidget;

namespace ledgerleaf {

struct AppServices;

// After a protected diary of the previous version was upgraded into the new, unprotected
// diary: asks whether to protect the new diary with the same password (Yes is the default).
// Yes protects it as the padlock does: a backup of the diary first, then the password set with
// the progress window past half a second, then the outcome told. No says that the new diary
// stays unprotected. The diary is closed again afterwards, so the start goes on as for any
// diary (a protected one asks for its password on the cover).
void offerProtectionOfUpgradedDiary(const AppServices& services, QWidget* owner,
                                    const std::string& password);

}  // namespace ledgerleaf
