#pragma once

#include <QPixmap>
#include <QString>

namespace ledgerleaf {

// The compiled-in pictures come in two drawings: at the windows' own size, and with Qt's "@2x"
// name at twice that. A screen at 125 %, 150 % or 200 % shows the larger drawing (scaled down
// where it needs fewer pixels), so leather, spiral and icons are as sharp as the text on them.

// The picture at `path` for a screen with `ratio` screen pixels per window pixel: above 1 its
// "@2x" drawing when there is one, marked so that Qt lays it out at the picture's own size;
// otherwise the picture itself.
[[nodiscard]] QPixmap screenPicture(const QString& path, qreal ratio);

// The same for the screens the program runs on now (the highest of their scales).
[[nodiscard]] QPixmap screenPicture(const QString& path);

// The name of the "@2x" drawing of `path` (":/skin/cover.png" gives ":/skin/cover@2x.png").
[[nodiscard]] QString doubleSizeName(const QString& path);

}  // namespace ledgerleaf
