/*
 * Builds the picture strip inside the window and opens or folds it by resizing the window and
 * cutting its mask from the given outline. The delete cross, the hint and the drop target are all
 * children of the picture box. The picture accessors pass straight through to the box. Drops and
 * presses on the cross leave the panel as its own signals.
 */
#include "desk/picture_panel.h"

#include <QLabel>
#include <QRegion>

#include "desk/control_factory.h"
#include "desk/desk_texts.h"
#include "desk/window_dragger.h"
#include "platform/widgets/file_drop_target.h"
#include "platform/widgets/picture_box.h"

namespace ledgerleaf {

namespace cf = control_factory;

PicturePanel::PicturePanel(QWidget& window, int height, const QRegion& outline)
    : QObject(&window), window_(window), height_(height), outline_(outline) {
    const QColor yellow(255, 255, 0);
    pictureBox_ = new PictureBox(&window);
    pictureBox_->setObjectName(QStringLiteral("图片框"));
    // The box starts at x = 940, the closed width, and is 1240 − 940 = 300 pixels wide, so it
    // fills exactly the part that opening adds.
    pictureBox_->setGeometry(kClosedWidth, 30, kOpenWidth - kClosedWidth, 490);

    deleteButton_ = cf::transparentLabel(pictureBox_, QStringLiteral("删除图片按钮"),
                                         QStringLiteral("×"), {271, 3, 20, 20}, yellow);
    QFont crossFont = deleteButton_->font();
    crossFont.setPointSize(12);
    crossFont.setBold(true);
    deleteButton_->setFont(crossFont);
    deleteButton_->setCursor(Qt::PointingHandCursor);
    deleteButton_->setToolTip(QString::fromUtf8(desk_texts::kTipDeletePicture));
    // Starts hidden, with the hint showing in its place, until showDeleteButton or
    // matchDeleteButtonToPicture decides.
    deleteButton_->hide();

    hint_ = cf::transparentLabel(pictureBox_, QStringLiteral("图片框提示标签"),
                                 QString::fromUtf8(desk_texts::kPictureHint), {7, 453, 272, 20},
                                 yellow);

    drop_ = new FileDropTarget(QStringLiteral("拖放对象"), pictureBox_);
    connect(drop_, &FileDropTarget::filesDropped, this, &PicturePanel::fileDropped);
}

void PicturePanel::setWidth(int width) {
    window_.resize(width, height_);
    // The outline is intersected with the new rectangle, so the shape never reaches past the width
    // set; outline_ is held by reference and must outlive the panel.
    window_.setMask(outline_.intersected(QRegion(0, 0, width, height_)));
}

int PicturePanel::width() const {
    return window_.width();
}

bool PicturePanel::isOpen() const {
    // Any width other than 1240 counts as closed.
    return window_.width() == kOpenWidth;
}

bool PicturePanel::hasPicture() const {
    return pictureBox_->hasPicture();
}

QByteArray PicturePanel::pictureBytes() const {
    return pictureBox_->pictureBytes();
}

void PicturePanel::showPicture(const QByteArray& bytes) {
    pictureBox_->showPicture(bytes);
}

void PicturePanel::clearPicture() {
    pictureBox_->clearPicture();
}

void PicturePanel::showDeleteButton(bool shown) {
    deleteButton_->setVisible(shown);
    hint_->setVisible(!shown);
}

void PicturePanel::matchDeleteButtonToPicture() {
    showDeleteButton(hasPicture());
}

bool PicturePanel::acceptDrops() {
    return drop_->registerOn(pictureBox_);
}

void PicturePanel::attachMouse(WindowDragger& dragger) {
    new ClickRelay(hint_, true);
    auto* cross = new ClickRelay(deleteButton_, true);
    dragger.addHandle(pictureBox_);
    connect(cross, &ClickRelay::pressed, this, &PicturePanel::deleteRequested);
}

}  // namespace ledgerleaf
