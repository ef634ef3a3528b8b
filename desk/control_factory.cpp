#include "desk/control_factory.h"

#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

namespace ledgerleaf::control_factory {

namespace {

const QColor kDarkBrown(58, 36, 22);

// A push button that shows the keyboard focus also while it is the default button, whose
// highlight some styles draw the same with and without the focus.
class PushButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!isDefault() || !hasFocus())
            return;
        QStyleOptionButton button;
        initStyleOption(&button);
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &button, this);
        focus.backgroundColor = palette().color(QPalette::Button);
        QPainter painter(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
};

}  // namespace

QLabel* iconBox(QWidget* parent, const QString& name, const QString& iconPath, const QRect& place) {
    auto* box = new QLabel(parent);
    box->setObjectName(name);
    box->setGeometry(place);
    box->setPixmap(QPixmap(iconPath));
    box->setScaledContents(true);
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, kDarkBrown);
    box->setPalette(pal);
    return box;
}

QLabel* transparentLabel(QWidget* parent, const QString& name, const QString& text,
                         const QRect& place, const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    return label;
}

QLabel* plainLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QPushButton* flatButton(QWidget* parent, const QString& name, const QString& text,
                        const QRect& place, const QString& iconPath) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(place);
    b->setFlat(true);
    b->setAutoDefault(false);
    // Like a picture, a flat button is for the mouse: it never takes the keyboard focus, so a
    // key meant for the editor cannot press it.
    b->setFocusPolicy(Qt::NoFocus);
    if (!iconPath.isEmpty()) {
        b->setIcon(QIcon(iconPath));
        b->setIconSize(QSize(place.height() - 2, place.height() - 2));
    }
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text, const QRect& place) {
    auto* b = new PushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(place);
    b->setAutoDefault(false);
    return b;
}

}  // namespace ledgerleaf::control_factory
