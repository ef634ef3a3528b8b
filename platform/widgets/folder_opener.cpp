/*
 * Hands a folder to the desktop as a local-file URL built from its UTF-8 path, returning Qt's
 * result.
 */
#include "platform/widgets/folder_opener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "core/utf8_path.h"

namespace ledgerleaf {

bool openFolderInFileManager(const std::filesystem::path& folder) {
    return QDesktopServices::openUrl(
        QUrl::fromLocalFile(QString::fromStdString(utf8FromPath(folder))));
}

}  // namespace ledgerleaf
