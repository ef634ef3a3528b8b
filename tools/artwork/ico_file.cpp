/*
 * Packs square pictures into one .ico byte array: each is converted to ARGB32 and encoded as PNG
 * in memory, then a 6-byte header, one 16-byte directory entry per picture and the PNG data follow
 * in the same order. A null, non-square or over-256 picture, a failed encode or an empty list
 * gives an empty array.
 */
#include "tools/artwork/ico_file.h"

#include <QBuffer>
#include <QtEndian>

namespace ledgerleaf {

namespace {

// ICO fields are little-endian; the conversion makes the appended bytes the same on any host.
void put16(QByteArray& out, quint16 value) {
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

void put32(QByteArray& out, quint32 value) {
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

}  // namespace

QByteArray IcoFile::pack(const QList<QImage>& images) {
    QList<QByteArray> pngs;
    for (const QImage& image : images) {
        if (image.isNull() || image.width() != image.height() || image.width() > 256)
            return {};
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG", 0))
            return {};
        pngs << png;
    }
    if (pngs.isEmpty())
        return {};

    // Header, one 16-byte directory entry per picture, then the pictures.
    QByteArray out;
    put16(out, 0);  // reserved
    put16(out, 1);  // icon (not cursor)
    put16(out, quint16(pngs.size()));
    // The first PNG starts right after the directory: for 8 pictures at 6 + 128 = 134 bytes.
    quint32 offset = 6 + 16 * quint32(pngs.size());
    for (qsizetype i = 0; i < pngs.size(); ++i) {
        const int size = images[i].width();
        out.append(char(size == 256 ? 0 : size));  // width, 0 meaning 256
        out.append(char(size == 256 ? 0 : size));  // height
        out.append(char(0));                       // no palette
        out.append(char(0));                       // reserved
        put16(out, 1);                             // colour planes
        put16(out, 32);                            // bits per pixel
        put32(out, quint32(pngs[i].size()));
        put32(out, offset);
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray& png : pngs)
        out.append(png);
    return out;
}

}  // namespace ledgerleaf
