/*
 * Builds the desk's font from a chain of interface families tried in order, with a sans-serif
 * style hint and the requested point size.
 */
#include "desk/desk_font.h"

namespace ledgerleaf {

QStringList DeskFont::families() {
    return {QStringLiteral("Microsoft YaHei UI"),
            QStringLiteral("Microsoft YaHei"),
            QStringLiteral("SimSun"),
            QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Source Han Sans SC")};
}

QFont DeskFont::font(int pointSize) {
    QFont f;
    f.setFamilies(families());
    f.setPointSize(pointSize);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

}  // namespace ledgerleaf
