#include "desk/control_factory.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

#include "platform/widgets/screen_picture.h"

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

// The desk's buttons are small (16 to 30 pixels high, as the book's page leaves room for) and
// their texts were fitted to them. Some styles (Windows' own among them) keep a wide margin
// inside the bevel for the text, which cuts those texts; this one lets a button's text use the
// whole button where the style would give it less, and leaves everything else to the style.
class CompactButtonStyle : public QProxyStyle {
  public:
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override {
        const QRect rect = QProxyStyle::subElementRect(element, option, widget);
        if (element == SE_PushButtonContents && option)
            return rect.united(option->rect);
        return rect;
    }

    // A text that does not quite fit its rectangle is not clipped to it (the button itself still
    // bounds it). Clipping changed more than the edge: with a clip in force, Windows' font
    // engines (GDI and DirectWrite) drew the Chinese glyphs with their one-pixel horizontal
    // strokes so faint that they vanished on the page (字体设置 read 子体设置, 至 lost its top
    // bar), while labels in the same font, never clipped, were whole.
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& pal,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole) const override {
        QProxyStyle::drawItemText(painter, rect, flags | Qt::TextDontClip, pal, enabled, text,
                                  textRole);
    }
};

// Gives the button the compact style. One style serves every button: the application keeps it,
// and it outlives every window. It is found by its name, as the class has no meta-object of its
// own to be found by.
void makeCompact(QPushButton* button) {
    const QString name = QStringLiteral("ledgerleaf-compact-buttons");
    QStyle* style = qApp->findChild<QStyle*>(name, Qt::FindDirectChildrenOnly);
    if (!style) {
        style = new CompactButtonStyle;
        style->setObjectName(name);
        style->setParent(qApp);
    }
    button->setStyle(style);
}

}  // namespace

QLabel* iconBox(QWidget* parent, const QString& name, const QString& iconPath, const QRect& place) {
    auto* box = new QLabel(parent);
    box->setObjectName(name);
    box->setGeometry(place);
    box->setPixmap(screenPicture(iconPath));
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
    makeCompact(b);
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
    makeCompact(b);
    return b;
}

}  // namespace ledgerleaf::control_factory
