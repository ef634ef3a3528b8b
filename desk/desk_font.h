#pragma once

#include <QFont>
#include <QStringList>

namespace ledgerleaf {

// The font the desk's fixed geometry was drawn for: the interface font at 9 point, whose Chinese
// glyphs are 12 pixels wide. The first family of the chain that the system has is used.
class DeskFont {
  public:
    static constexpr int kPointSize = 9;
    // Controls whose box is too small for a text at the desk size use this one.
    static constexpr int kSmallPointSize = 8;

    // Windows interface fonts first, then the Chinese fonts of other systems.
    static QStringList families();
    static QFont font(int pointSize = kPointSize);
};

}  // namespace ledgerleaf
