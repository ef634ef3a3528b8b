#pragma once

#include <QByteArray>
#include <QImage>

namespace ledgerleaf {

// Pictures come from dropped files and from diaries made elsewhere, so their bytes are not
// trusted. They are decoded only in the formats the diary takes (JPEG, BMP, GIF, ICO, CUR, and
// PNG content under those names), judged by their content: the decoders of other formats that
// happen to be installed (SVG, TIFF, WebP and more) are never reached. A picture is decoded
// only when its header promises no more than kMaxPicturePixels; the decoders themselves may
// allocate no more than kPictureAllocationLimitMb for one picture.
//
// The limits: a picture is shown in a box of 300 by 490 pixels and its file holds at most
// 200 KB, so anything beyond a large phone photo (16 megapixels: 4000 by 3000 and 4608 by
// 3456 pass; 61 MB as 32-bit pixels) is either useless detail or a file made to exhaust memory
// (a few KB of PNG or GIF can claim 25000 by 25000 pixels). The allocation limit lets such a
// picture be decoded as 32-bit pixels and stops any decoder (or a picture inside an icon,
// whose size the header does not tell) beyond that. The side limit keeps panoramas within the
// same pixel count from overflowing size arithmetic.
inline constexpr qint64 kMaxPicturePixels = 16000000;
inline constexpr int kMaxPictureSide = 16384;
inline constexpr int kPictureAllocationLimitMb = 64;

enum class PictureVerdict {
    Shown,        // decoded
    OtherFormat,  // a picture, but of a format the diary does not take (SVG, TIFF, WebP, ...)
    TooLarge,     // more pixels than the limits allow
    Undecodable,  // no picture, or a damaged one
};

struct DecodedPicture {
    PictureVerdict verdict = PictureVerdict::Undecodable;
    QByteArray format;  // the Qt format name the content was decoded as ("jpeg", "gif", ...)
    QImage image;       // the first picture; null unless Shown
};

// The Qt format name of the bytes by their first bytes, when they are of a format the diary
// takes: "jpeg", "png", "gif", "bmp", "ico" or "cur"; empty otherwise.
QByteArray acceptedPictureFormat(const QByteArray& bytes);

// Decodes the first picture of the bytes within the limits above.
DecodedPicture decodePicture(const QByteArray& bytes);

// Whether a decoded picture, or one whose header says `size`, is within the limits.
bool withinPictureLimits(const QSize& size);

}  // namespace ledgerleaf
