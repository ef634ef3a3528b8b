#include "desk/picture_actions.h"

#include <QFile>
#include <QFileInfo>

#include "desk/desk_services.h"
#include "desk/desk_state.h"
#include "desk/memo_panel.h"
#include "desk/month_list.h"
#include "desk/picture_bytes.h"
#include "desk/picture_panel.h"
#include "platform/dialogs.h"
#include "platform/widgets/picture_decoding.h"
#include "store/memo_database.h"

namespace ledgerleaf {

namespace {

constexpr const char* kTooLarge = "为了保证数据库的性能，图片文件尺寸请不要大于200KB！";
constexpr const char* kWrongFormat = "抱歉，目前仅支持存储‘.JPG|.BMP|.GIF|.ICO|.CUR’五种格式的图片";
constexpr const char* kUnreadable = "无法读取这个图片文件，请检查文件是否还在、是否可以打开。";
constexpr const char* kNotAPicture = "这个文件不是可以显示的图片（文件可能已损坏），没有保存。";
constexpr const char* kTooManyPixels =
    "这张图片的像素太多（超过1600万像素），显示它会占用太多内存，没有保存。";
constexpr const char* kSaveFailed = "图片保存失败，请检查数据库文件是否存在";
constexpr const char* kAddFailed = "增加记录失败，请检查数据库文件是否存在。";
constexpr const char* kConfirmDelete = "确认立即从数据库中删除这张图片？";
constexpr const char* kNoRecord = "您删除的这张照片是哪条记录的？我没找到！";
constexpr const char* kUpdateFailed = "更新数据库信息失败，请检查数据库文件";

bool acceptedExtension(const QString& ext) {
    static const QStringList accepted = {"jpg", "bmp", "gif", "ico", "cur"};
    return accepted.contains(ext.toLower());
}

// Whether the bytes decode as a picture the diary takes, judged by content: the extension is
// the user's choice, and files from phones and web pages are often named after another format
// than they hold (a PNG saved as .jpg). The picture box decodes the same way.
PictureVerdict judgePicture(const QByteArray& bytes) {
    const DecodedPicture decoded = decodePicture(bytes);
    // A JPEG decoder fills a cut-off picture with grey and calls it read: a complete JPEG ends
    // its last scan with the end-of-image marker.
    if (decoded.verdict == PictureVerdict::Shown && decoded.format == "jpeg") {
        const qsizetype scan = bytes.lastIndexOf(QByteArrayView("\xFF\xDA", 2));
        if (scan < 0 || bytes.indexOf(QByteArrayView("\xFF\xD9", 2), scan) < 0)
            return PictureVerdict::Undecodable;
    }
    return decoded.verdict;
}

}  // namespace

PictureActions::PictureActions(PicturePanel& picture, MemoPanel& memo, DeskServices& services,
                               DeskState& state, MonthList& monthList)
    : picture_(picture), memo_(memo), services_(services), state_(state), monthList_(monthList) {}

void PictureActions::toggle() {
    if (picture_.width() == PicturePanel::kClosedWidth) {
        picture_.open();
        picture_.matchDeleteButtonToPicture();
        return;
    }
    picture_.close();
}

void PictureActions::storeDroppedOnPanelButton(const QString& pathText) {
    if (!picture_.isOpen())
        picture_.open();
    storeDroppedFile(pathText);
}

void PictureActions::storeDroppedFile(const QString& pathText) {
    picture_.showDeleteButton(true);
    const QFileInfo info(pathText);
    if (info.isFile() && info.size() > kMaxPictureBytes) {
        services_.dialogs.message(kTooLarge, kAttention);
        return;
    }
    const QString extension = pathText.right(3);
    if (!acceptedExtension(extension)) {
        services_.dialogs.message(kWrongFormat, "格式限制：");
        return;
    }
    // Read the file once and judge what was read: it may change or vanish after the drop.
    QFile file(pathText);
    QByteArray bytes;
    if (!file.open(QIODevice::ReadOnly) || (bytes = file.read(kMaxPictureBytes + 1)).isEmpty() ||
        file.error() != QFileDevice::NoError) {
        services_.dialogs.message(kUnreadable, kAttention);
        picture_.matchDeleteButtonToPicture();
        return;
    }
    if (bytes.size() > kMaxPictureBytes) {
        services_.dialogs.message(kTooLarge, kAttention);
        return;
    }
    switch (judgePicture(bytes)) {
        case PictureVerdict::Shown:
            break;
        case PictureVerdict::OtherFormat:
            services_.dialogs.message(kWrongFormat, "格式限制：");
            picture_.matchDeleteButtonToPicture();
            return;
        case PictureVerdict::TooLarge:
            services_.dialogs.message(kTooManyPixels, kAttention);
            picture_.matchDeleteButtonToPicture();
            return;
        case PictureVerdict::Undecodable:
            services_.dialogs.message(kNotAPicture, kAttention);
            picture_.matchDeleteButtonToPicture();
            return;
    }
    // The picture is shown only once it is stored: the memo save writes back whatever the
    // picture box shows, so a picture shown but not stored would later be stored without its
    // extension.
    MemoDatabase& db = services_.db;
    const std::string ext = extension.toStdString();
    if (db.find_day(state_.selectedDay)) {
        if (!db.write_picture(toBytes(bytes), ext)) {
            services_.dialogs.message(kSaveFailed, kAttention);
            picture_.matchDeleteButtonToPicture();
            return;
        }
    } else if (!db.add_day(state_.selectedDay, memo_.memo().toStdString(), toBytes(bytes), ext)) {
        services_.dialogs.message(kAddFailed, "信息：");
        picture_.matchDeleteButtonToPicture();
        return;
    }
    picture_.showPicture(bytes);
    memo_.showSaveStatus(QStringLiteral("图片已保存"));
    monthList_.refresh_month_list();
}

void PictureActions::deletePicture() {
    if (services_.dialogs.message(kConfirmDelete, kAttention, MessageButtons::YesNo) !=
        MessageAnswer::Yes)
        return;
    picture_.showDeleteButton(false);
    MemoDatabase& db = services_.db;
    if (!db.find_day(state_.selectedDay)) {
        services_.dialogs.message(kNoRecord, kAttention);
        return;
    }
    if (!db.write_picture(Bytes(), std::string())) {
        services_.dialogs.message(kUpdateFailed, kAttention);
        return;
    }
    memo_.showSaveStatus(QStringLiteral("图片删除成功"));
    picture_.clearPicture();
    monthList_.refresh_month_list();
}

}  // namespace ledgerleaf
