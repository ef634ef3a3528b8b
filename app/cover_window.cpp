/*
 * Builds the frameless tool window that serves as the diary's cover: a fixed-size picture centred
 * on the primary screen, with a password prompt, a masked entry field, a confirm button and a
 * close mark laid over it. The password controls start hidden; show_password_entry reveals and
 * focuses them, while hide_password_entry shows the cover as a plain picture. Clicking the button
 * and pressing Return both emit passwordConfirmed. A close request is turned into closeRequested
 * instead of closing, so whoever listens to these signals decides what happens next.
 */
#include "app/cover_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "desk/desk_font.h"
#include "platform/widgets/screen_picture.h"
#include "resources/resource_init.h"
#include "resources/resource_paths.h"

namespace ledgerleaf {

namespace {

// Makes a child label whose background is transparent, so the cover picture shows through behind
// its text; the text colour is set through the palette's WindowText role.
QLabel* coverLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place,
                   const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

}  // namespace

CoverWindow::CoverWindow(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    initResources();
    setObjectName(QStringLiteral("封面"));
    setFixedSize(kWidth, kHeight);
    setFont(DeskFont::font());
    QPalette pal = palette();
    // The picture has the cover's size; at a screen scale above 100 % its larger drawing.
    pal.setBrush(QPalette::Window, QBrush(screenPicture(QString::fromUtf8(kSkinCover))));
    setPalette(pal);
    setAutoFillBackground(true);
    // With no primary screen the window keeps its default position. Otherwise it is centred on
    // that screen's full geometry, and the screen's own x and y are added so that a screen not at
    // the origin still centres correctly.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }

    promptLabel_ = coverLabel(this, QStringLiteral("密码提示标签"), QStringLiteral("请输入密码："),
                              {32, 472, 80, 20}, Qt::white);

    passwordEdit_ = new QLineEdit(this);
    passwordEdit_->setObjectName(QStringLiteral("密码编辑框"));
    passwordEdit_->setGeometry(107, 472, 80, 20);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    passwordEdit_->setStyleSheet(QStringLiteral(
        "QLineEdit { color: white; background-color: black; border: 1px solid rgb(120,120,120);"
        " lineedit-password-character: 42; }"));

    confirmButton_ = new QPushButton(QStringLiteral("确定"), this);
    confirmButton_->setObjectName(QStringLiteral("密码确定按钮"));
    confirmButton_->setGeometry(218, 472, 54, 20);
    confirmButton_->setFlat(true);
    confirmButton_->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background-color: rgba(0,0,0,90);"
                       " border: 1px solid rgba(255,255,255,140); }"
                       "QPushButton:pressed { background-color: rgba(0,0,0,160); }"));

    closeMark_ = coverLabel(this, QStringLiteral("封面关闭按钮"), QStringLiteral("×"),
                            {360, 0, 20, 20}, QColor(255, 255, 0));
    closeMark_->setAlignment(Qt::AlignCenter);

    // Both routes emit the same signal, so one slot handles a click and Return alike.
    connect(confirmButton_, &QPushButton::clicked, this, &CoverWindow::passwordConfirmed);
    connect(passwordEdit_, &QLineEdit::returnPressed, this, &CoverWindow::passwordConfirmed);
    // The cover first shows only its picture; the prompt, field and button appear only through
    // show_password_entry.
    setPasswordControlsVisible(false);
}

void CoverWindow::setPasswordControlsVisible(bool visible) {
    promptLabel_->setVisible(visible);
    passwordEdit_->setVisible(visible);
    confirmButton_->setVisible(visible);
}

// The window is activated before the field takes focus, so typing goes into the field straight
// away.
void CoverWindow::show_password_entry() {
    show();
    setPasswordControlsVisible(true);
    activateWindow();
    passwordEdit_->setFocus(Qt::OtherFocusReason);
}

// Shows the cover without its password controls, for the moments when it only stands in front of
// the desk.
void CoverWindow::hide_password_entry() {
    show();
    setPasswordControlsVisible(false);
}

void CoverWindow::closeEvent(QCloseEvent* event) {
    // The cover never goes away by itself; the program decides what a close request means.
    event->ignore();
    // Because the event was ignored the window stays open; the signal is the receiver's only
    // notice of the request.
    emit closeRequested();
}

}  // namespace ledgerleaf
