/*
 * Wraps Qt's open-file dialog, passing paths to it and back as UTF-8 so that non-ASCII folder and
 * file names survive the QString conversion.
 */
#include "platform/widgets/diary_file_chooser.h"

#include <QFileDialog>

#include "core/utf8_path.h"

namespace ledgerleaf {

std::optional<std::filesystem::path> chooseDiaryFileInBox(
    const std::string& title, const std::filesystem::path& startFolder) {
    const QString chosen = QFileDialog::getOpenFileName(
        nullptr, QString::fromStdString(title), QString::fromStdString(utf8FromPath(startFolder)),
        QStringLiteral("日记文件 (*.edb *.edt);;所有文件 (*)"));
    // The dialog returns an empty name on cancel.
    if (chosen.isEmpty())
        return std::nullopt;
    return pathFromUtf8(chosen.toStdString());
}

}  // namespace ledgerleaf
