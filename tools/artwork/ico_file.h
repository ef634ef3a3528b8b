#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace ledgerleaf {

// A Windows icon file (.ico) holding several sizes of one picture, each stored as PNG (read by
// every Windows the diary runs on). The resource compiler puts it into the executable, so the
// file manager, the task bar and shortcuts show the calendar at each size drawn for it.
class IcoFile {
  public:
    // Square pictures of 1 to 256 pixels; an empty array when one is not.
    static QByteArray pack(const QList<QImage>& images);
};

}  // namespace ledgerleaf
