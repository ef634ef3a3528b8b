#include "platform/widgets/picture_decoding.h"

#include <QBuffer>
#include <QImageReader>

#include <cstdint>
#include <optional>

namespace ledgerleaf {

namespace {

bool startsWith(const QByteArray& bytes, QByteArrayView prefix) {
    return bytes.startsWith(prefix);
}

// Formats some installed decoder would take by content, though the diary does not: told apart
// only to say so to the user; they are never decoded.
bool otherPictureFormat(const QByteArray& bytes) {
    if (startsWith(bytes, QByteArrayView("II*\0", 4)) ||
        startsWith(bytes, QByteArrayView("MM\0*", 4)))
        return true;  // TIFF
    if (startsWith(bytes, "RIFF") && bytes.size() >= 12 && bytes.mid(8, 4) == "WEBP")
        return true;
    if (startsWith(bytes, QByteArrayView("\x8AMNG", 4)) || startsWith(bytes, "icns"))
        return true;
    if (startsWith(bytes, QByteArrayView("\x1F\x8B", 2)))
        return true;  // compressed SVG
    // SVG and XPM are text: look at the start, past a byte-order mark and blanks.
    QByteArray head = bytes.left(512);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    head = head.trimmed();
    return head.startsWith("<?xml") || head.startsWith("<svg") ||
           head.startsWith("<!DOCTYPE svg") || head.startsWith("/* XPM */");
}

// Qt keeps one allocation limit for every image reader of the process. Pictures from files are
// decoded only here, so it is brought down to this program's limit before each decode (never
// raised: a stricter limit set elsewhere stays).
void applyAllocationLimit() {
    const int current = QImageReader::allocationLimit();
    if (current == 0 || current > kPictureAllocationLimitMb)
        QImageReader::setAllocationLimit(kPictureAllocationLimitMb);
}

std::uint32_t littleEndian(const QByteArray& bytes, qsizetype at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

std::uint32_t bigEndian32(const QByteArray& bytes, qsizetype at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// The largest size the bytes themselves promise where Qt's decoders do not say it before they
// decode: a GIF draws every frame into a picture of its logical screen, and an icon may hold
// PNG pictures of any size (its directory says 256 for them all). Pictures whose sizes do not
// fit an int count as too large.
std::optional<QSize> promisedSize(const QByteArray& bytes, const QByteArray& format) {
    if (format == "gif") {
        // A screen of no size leaves the frames' own sizes, which the decoder reports.
        if (bytes.size() < 10 || littleEndian(bytes, 6, 2) == 0 || littleEndian(bytes, 8, 2) == 0)
            return std::nullopt;
        return QSize(int(littleEndian(bytes, 6, 2)), int(littleEndian(bytes, 8, 2)));
    }
    if (format != "ico" && format != "cur")
        return std::nullopt;
    QSize largest;
    const int count = int(littleEndian(bytes, 4, 2));
    for (int i = 0; i < count && 6 + 16 * (i + 1) <= bytes.size(); ++i) {
        const qsizetype entry = 6 + 16 * i;
        const qsizetype offset = littleEndian(bytes, entry + 12, 4);
        if (offset < 0 || offset + 24 > bytes.size() ||
            !bytes.mid(offset, 8).startsWith(QByteArrayView("\x89PNG\r\n\x1A\n", 8)))
            continue;
        const std::uint32_t width = bigEndian32(bytes, offset + 16);
        const std::uint32_t height = bigEndian32(bytes, offset + 20);
        if (width > std::uint32_t(kMaxPictureSide) || height > std::uint32_t(kMaxPictureSide))
            return QSize(kMaxPictureSide + 1, kMaxPictureSide + 1);
        largest = largest.expandedTo(QSize(int(width), int(height)));
    }
    if (largest.isEmpty())
        return std::nullopt;
    return largest;
}

}  // namespace

QByteArray acceptedPictureFormat(const QByteArray& bytes) {
    if (startsWith(bytes, QByteArrayView("\xFF\xD8\xFF", 3)))
        return "jpeg";
    if (startsWith(bytes, QByteArrayView("\x89PNG\r\n\x1A\n", 8)))
        return "png";
    if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a"))
        return "gif";
    if (startsWith(bytes, "BM"))
        return "bmp";
    // An icon directory: reserved 0, type 1 (icon) or 2 (cursor), at least one picture.
    if (bytes.size() >= 6 && bytes[0] == 0 && bytes[1] == 0 && bytes[3] == 0 &&
        (bytes[4] != 0 || bytes[5] != 0)) {
        if (bytes[2] == 1)
            return "ico";
        if (bytes[2] == 2)
            return "cur";
    }
    return {};
}

bool withinPictureLimits(const QSize& size) {
    return size.width() > 0 && size.height() > 0 && size.width() <= kMaxPictureSide &&
           size.height() <= kMaxPictureSide &&
           qint64(size.width()) * qint64(size.height()) <= kMaxPicturePixels;
}

DecodedPicture decodePicture(const QByteArray& bytes) {
    DecodedPicture out;
    out.format = acceptedPictureFormat(bytes);
    if (out.format.isEmpty()) {
        out.verdict =
            otherPictureFormat(bytes) ? PictureVerdict::OtherFormat : PictureVerdict::Undecodable;
        return out;
    }
    applyAllocationLimit();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is given and nothing else is tried: neither by the file name (there is none)
    // nor by asking every installed decoder whether it takes the content.
    QImageReader reader(&buffer, out.format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // The header's size first, so a picture that would take too much memory is never decoded.
    const QSize claimed = reader.size();
    const std::optional<QSize> promised = promisedSize(bytes, out.format);
    if ((claimed.isValid() && !withinPictureLimits(claimed)) ||
        (promised && !withinPictureLimits(*promised))) {
        out.verdict = PictureVerdict::TooLarge;
        return out;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        out.verdict = PictureVerdict::Undecodable;
        return out;
    }
    // Some headers do not tell (an icon holding a PNG): the decoded size is judged as well.
    if (!withinPictureLimits(image.size())) {
        out.verdict = PictureVerdict::TooLarge;
        return out;
    }
    out.verdict = PictureVerdict::Shown;
    out.image = std::move(image);
    return out;
}

}  // namespace ledgerleaf
