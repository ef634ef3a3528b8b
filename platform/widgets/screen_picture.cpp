/*
 * Chooses between a picture and its "@2x" drawing. The larger file is used only when the ratio
 * exceeds 1 and the file exists and loads; it is then marked with pixel ratio 2. Otherwise the
 * plain path is loaded.
 */
#include "platform/widgets/screen_picture.h"

#include <QFileInfo>
#include <QGuiApplication>

namespace ledgerleaf {

QString doubleSizeName(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A dot before the last slash belongs to a folder, so "a.b/c" gives "a.b/c@2x".
    if (dot <= slash)
        return path + QStringLiteral("@2x");
    return path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
}

QPixmap screenPicture(const QString& path, qreal ratio) {
    if (ratio > 1.0) {
        const QString larger = doubleSizeName(path);
        if (QFileInfo::exists(larger)) {
            QPixmap picture(larger);
            if (!picture.isNull()) {
                picture.setDevicePixelRatio(2.0);
                return picture;
            }
        }
    }
    return QPixmap(path);
}

QPixmap screenPicture(const QString& path) {
    return screenPicture(path, qApp ? qApp->devicePixelRatio() : 1.0);
}

}  // namespace ledgerleaf
