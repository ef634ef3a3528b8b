// ledgerleaf-artwork: draws the diary's skin pictures and icons with QPainter.
//
// Redraw them after changing a painter, look at every picture, then commit resources/:
//   cmake --build build --target ledgerleaf-artwork
//   QT_QPA_PLATFORM=offscreen build/tools/artwork/ledgerleaf-artwork resources
//
// All noise comes from fixed seeds, so two runs with the same Qt and fonts write identical files.
// The program refuses to write a desk background whose green cut-out colour leaks outside the
// two strips beside the picture panel.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdio>
#include <functional>

#include "tools/artwork/cover_painter.h"
#include "tools/artwork/desk_background_painter.h"
#include "tools/artwork/desk_skin_painter.h"
#include "tools/artwork/help_side_painter.h"
#include "tools/artwork/ico_file.h"
#include "tools/artwork/icon_painter.h"
#include "tools/artwork/key_colour_check.h"

namespace {

bool save(const QImage& image, const QString& outDir, const QString& name) {
    const QString path = outDir + QLatin1Char('/') + name;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !image.save(path, "PNG", 0)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(name), image.width(), image.height());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ledgerleaf-artwork OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    using ledgerleaf::DeskBackgroundPainter;

    // Every picture is drawn at its own size and, with Qt's "@2x" name, at twice that for
    // screens at 200 % (and, scaled down, at 125 % and 150 %): the same drawing with finer
    // pixels, never a stretched copy.
    bool ok = true;
    for (int scale : {1, 2}) {
        const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
        const auto name = [&suffix](const char* base) {
            return QString::fromLatin1(base) + suffix + QStringLiteral(".png");
        };
        const QImage skin = ledgerleaf::DeskSkinPainter::paint(scale);
        const QImage background = DeskBackgroundPainter::paint(skin, scale);
        const auto scaled = [scale](QRect r) {
            return QRect(r.topLeft() * scale, r.size() * scale);
        };
        const QString fault = ledgerleaf::KeyColourCheck::verify(
            background,
            {scaled(DeskBackgroundPainter::kTopCut), scaled(DeskBackgroundPainter::kBottomCut)},
            qRgb(0, 255, 0));
        if (!fault.isEmpty()) {
            std::fprintf(stderr, "desk background %s: %s\n", qPrintable(name("")),
                         qPrintable(fault));
            return 1;
        }
        ok = save(skin, out, name("skin/desk_skin")) && ok;
        ok = save(background, out, name("skin/desk_background")) && ok;
        // The window's shape is given in the desk's own pixels at every scale: one mask.
        if (scale == 1) {
            ok = save(DeskBackgroundPainter::mask(background), out,
                      QStringLiteral("skin/desk_mask.png")) &&
                 ok;
        }
        ok = save(ledgerleaf::CoverPainter::paint(scale), out, name("skin/cover")) && ok;
        ok = save(ledgerleaf::HelpSidePainter::paint(scale), out, name("skin/help_side")) && ok;
    }

    using ledgerleaf::IconPainter;
    const struct {
        IconPainter::Icon icon;
        int size;
        const char* name;
    } icons[] = {
        {IconPainter::Icon::Calendar, 32, "icons/calendar.png"},
        {IconPainter::Icon::Calendar, 64, "icons/calendar@2x.png"},
        {IconPainter::Icon::Calendar, 256, "icons/calendar_256.png"},
        {IconPainter::Icon::Scroll, 32, "icons/scroll.png"},
        {IconPainter::Icon::Scroll, 64, "icons/scroll@2x.png"},
        {IconPainter::Icon::LockClosed, 32, "icons/lock_closed.png"},
        {IconPainter::Icon::LockClosed, 64, "icons/lock_closed@2x.png"},
        {IconPainter::Icon::LockOpen, 32, "icons/lock_open.png"},
        {IconPainter::Icon::LockOpen, 64, "icons/lock_open@2x.png"},
        {IconPainter::Icon::Bookshelf, 32, "icons/bookshelf.png"},
        {IconPainter::Icon::Bookshelf, 64, "icons/bookshelf@2x.png"},
        {IconPainter::Icon::Calculator, 32, "icons/calculator.png"},
        {IconPainter::Icon::Calculator, 64, "icons/calculator@2x.png"},
        {IconPainter::Icon::PicturePanel, 32, "icons/picture_panel.png"},
        {IconPainter::Icon::PicturePanel, 64, "icons/picture_panel@2x.png"},
    };
    for (const auto& icon : icons) {
        ok = save(IconPainter::paint(icon.icon, icon.size), out, QString::fromLatin1(icon.name)) &&
             ok;
    }

    // The program file's own icon (Windows): the calendar drawn at each size Windows shows.
    QList<QImage> sizes;
    for (int size : {16, 20, 24, 32, 40, 48, 64, 256})
        sizes << IconPainter::paint(IconPainter::Icon::Calendar, size);
    const QByteArray ico = ledgerleaf::IcoFile::pack(sizes);
    QFile icoFile(out + QStringLiteral("/icons/ledgerleaf.ico"));
    if (ico.isEmpty() || !icoFile.open(QIODevice::WriteOnly) || icoFile.write(ico) != ico.size()) {
        std::fprintf(stderr, "cannot write icons/ledgerleaf.ico\n");
        ok = false;
    } else {
        std::printf("icons/ledgerleaf.ico %lld sizes\n", static_cast<long long>(sizes.size()));
    }
    return ok ? 0 : 1;
}
