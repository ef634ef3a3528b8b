/*
 * Lays the window's skin picture across the whole window and places on it the title, the help
 * icon, two lock icons, the collapse icon, the close button and the database status line. The
 * constructor connects the close button and the picture's context menu to signals. attachMouse
 * adds double-click relays, which turn double-clicks into requests, and registers the drag
 * handles. showProtection switches which lock icon is visible, and showDatabaseStatus sets the
 * status text.
 */
#include "desk/skin_band.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "desk/control_factory.h"
#include "desk/desk_texts.h"
#include "desk/window_dragger.h"
#include "platform/widgets/screen_picture.h"
#include "platform/widgets/shadow_label.h"
#include "resources/resource_paths.h"

namespace ledgerleaf {

namespace cf = control_factory;

SkinBand::SkinBand(QWidget& window, int width, int height) : QObject(&window) {
    skin_ = new QLabel(&window);
    skin_->setObjectName(QStringLiteral("界面模板图片框"));
    // The picture covers the given size, and scaled contents stretches it to fit.
    skin_->setGeometry(0, 0, width, height);
    skin_->setPixmap(screenPicture(QString::fromUtf8(kSkinDesk)));
    skin_->setScaledContents(true);
    skin_->setFrameShape(QFrame::Box);
    skin_->setLineWidth(1);

    // The title is a child of the picture, so it is drawn above it, in yellow with a black shadow.
    auto* title = new ShadowLabel(QString::fromUtf8(desk_texts::kTitle), QColor(255, 255, 0),
                                  Qt::black, 2, skin_);
    title->setObjectName(QStringLiteral("软件标题标签"));
    title->setGeometry(47, 4, 248, 24);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont titleFont = title->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title_ = title;

    helpButton_ = cf::iconBox(skin_, QStringLiteral("说明按钮"), QString::fromUtf8(kIconScroll),
                              {781, 7, 20, 20});
    helpButton_->setCursor(Qt::WhatsThisCursor);
    helpButton_->setToolTip(QString::fromUtf8(desk_texts::kTipHelp));

    // Both lock icons share one position and start hidden, so neither shows until showProtection
    // is called.
    lockedIcon_ = cf::iconBox(skin_, QStringLiteral("已锁图片框"),
                              QString::fromUtf8(kIconLockClosed), {827, 3, 24, 24});
    lockedIcon_->setToolTip(QString::fromUtf8(desk_texts::kTipLocked));
    lockedIcon_->hide();
    unlockedIcon_ = cf::iconBox(skin_, QStringLiteral("未锁图片框"),
                                QString::fromUtf8(kIconLockOpen), {827, 3, 24, 24});
    unlockedIcon_->setToolTip(QString::fromUtf8(desk_texts::kTipUnlocked));
    unlockedIcon_->hide();

    collapseButton_ = cf::iconBox(skin_, QStringLiteral("收起备忘按钮"),
                                  QString::fromUtf8(kIconBookshelf), {872, 2, 24, 24});
    collapseButton_->setToolTip(QString::fromUtf8(desk_texts::kTipCollapse));

    closeButton_ = cf::flatButton(skin_, QStringLiteral("关闭程序按钮"), QStringLiteral("×"),
                                  {912, 3, 24, 24});
    QFont closeFont = closeButton_->font();
    closeFont.setPointSize(12);
    closeButton_->setFont(closeFont);
    // Yellow text on brown, with a lighter brown on hover.
    closeButton_->setStyleSheet(QStringLiteral(
        "QPushButton { color: rgb(255,255,0); background-color: rgb(96,56,28); border: none; }"
        "QPushButton:hover { background-color: rgb(128,76,38); }"));
    closeButton_->setToolTip(QString::fromUtf8(desk_texts::kTipClose));

    // The status line sits near the bottom of the skin, in yellow on a transparent background.
    databaseStatus_ = cf::transparentLabel(skin_, QStringLiteral("数据库情况状态栏"), QString(),
                                           {52, 520, 360, 20}, QColor(255, 255, 0));

    connect(closeButton_, &QPushButton::clicked, this, &SkinBand::closeRequested);
    skin_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point arrives in the picture's coordinates and is mapped to global coordinates before
    // the signal is emitted.
    connect(skin_, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { emit menuRequested(skin_->mapToGlobal(at)); });
}

QWidget& SkinBand::surface() const {
    return *skin_;
}

void SkinBand::showProtection(bool locked) {
    // After this call, exactly one of the two lock icons is visible.
    lockedIcon_->setVisible(locked);
    unlockedIcon_->setVisible(!locked);
}

void SkinBand::showDatabaseStatus(const QString& text) {
    databaseStatus_->setText(text);
}

void SkinBand::attachMouse(WindowDragger& dragger) {
    // The title and the status line keep their presses; the pictures are handles whose
    // double-clicks still reach them.
    new ClickRelay(title_, true);
    // The title's relay is not connected to anything. The status line's relay turns a double-click
    // into a clear request.
    auto* status = new ClickRelay(databaseStatus_, true);
    auto* help = new ClickRelay(helpButton_, false);
    auto* locked = new ClickRelay(lockedIcon_, false);
    auto* unlocked = new ClickRelay(unlockedIcon_, false);
    auto* collapse = new ClickRelay(collapseButton_, false);
    // The picture and four icons move the window; the title, the status line and the close button
    // do not.
    for (QWidget* handle : std::initializer_list<QWidget*>{skin_, helpButton_, lockedIcon_,
                                                           unlockedIcon_, collapseButton_})
        dragger.addHandle(handle);

    connect(help, &ClickRelay::doubleClicked, this, &SkinBand::helpRequested);
    connect(status, &ClickRelay::doubleClicked, this, &SkinBand::clearRequested);
    connect(collapse, &ClickRelay::doubleClicked, this, &SkinBand::collapseRequested);
    // Double-clicking the open lock asks for protection, while double-clicking the closed lock
    // asks to change the password.
    connect(unlocked, &ClickRelay::doubleClicked, this, &SkinBand::protectRequested);
    connect(locked, &ClickRelay::doubleClicked, this, &SkinBand::changePasswordRequested);
}

}  // namespace ledgerleaf
