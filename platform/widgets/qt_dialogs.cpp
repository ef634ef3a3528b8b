/*
 * Builds each of the program's boxes as a QMessageBox, or an InputBox for text, prepared the same
 * way by prepareBox and run with exec, which blocks until the box is answered. The boxes that end
 * the program (endingMessage and errorReport) run through showEndingBox, which keeps a KeyGuard
 * alive for exactly as long as exec runs. The buttons' roles, default and escape choices decide
 * what Return, Esc and the close box answer.
 */
#include "platform/widgets/qt_dialogs.h"

#include "platform/widgets/input_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

namespace ledgerleaf {

namespace {

// The program's texts use "\r\n" for line breaks, as message boxes on Windows do.
QString boxText(const std::string& utf8) {
    QString text = QString::fromStdString(utf8);
    // Only the pair is replaced: "a\r\nb" becomes "a\nb", while a lone "\r" or "\n" is left as it
    // is.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString titleText(const std::string& title) {
    // An empty title falls back to kDefaultMessageTitle.
    return QString::fromStdString(title.empty() ? std::string(kDefaultMessageTitle) : title);
}

// While it lives, keys and input-method text aimed at the box (or any of its buttons) are
// dropped until `guard` has passed since the box was shown.
class KeyGuard : public QObject {
  public:
    KeyGuard(QWidget& box, std::chrono::milliseconds guard) : box_(box), guard_(guard) {
        // The filter sits on the whole application because keys go to the focused button, a child
        // of the box, and not to the box itself. The destructor removes it.
        qApp->installEventFilter(this);
    }
    ~KeyGuard() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The timer starts at the box's own Show event. Until then shown_ is invalid, and the
        // return below drops every guarded key.
        if (event->type() == QEvent::Show && watched == &box_)
            shown_.start();
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::InputMethod:
                break;
            default:
                return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only widgets whose top-level window is the box are filtered, so keys for any other
        // window pass through.
        if (!widget || widget->window() != &box_)
            return false;
        // Returning true drops the event. For example, with a 1000 ms guard a Return pressed 300
        // ms after the box shows is dropped, and one pressed at 1200 ms reaches the button.
        return !shown_.isValid() || shown_.elapsed() < guard_.count();
    }

  private:
    QWidget& box_;
    std::chrono::milliseconds guard_;
    QElapsedTimer shown_;
};

// Every box of the program: no icon unless asked, plain text, modal for the whole program.
void prepareBox(QMessageBox& box, const QString& title, const QString& text,
                QMessageBox::Icon icon = QMessageBox::NoIcon) {
    box.setIcon(icon);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setWindowModality(Qt::ApplicationModal);
}

// The one OK button, answering Return and the close box alike.
void addOkButton(QMessageBox& box) {
    QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    // The same button is both default and escape, so Return, Esc and the close box all end the box
    // through it.
    box.setEscapeButton(ok);
}

void showEndingBox(QMessageBox& box, std::chrono::milliseconds guard) {
    // keys lives on the stack around exec, so the filter is installed only while the box is open.
    KeyGuard keys(box, guard);
    box.exec();
}

}  // namespace

void QtDialogs::endingMessage(const std::string& text, const std::string& title) {
    QMessageBox box;
    prepareBox(box, titleText(title), boxText(text));
    addOkButton(box);
    showEndingBox(box, keyGuard_);
}

MessageAnswer QtDialogs::message(const std::string& text, const std::string& title,
                                 MessageButtons buttons) {
    QMessageBox box;
    prepareBox(box, titleText(title), boxText(text));
    if (buttons == MessageButtons::Ok) {
        addOkButton(box);
        box.exec();
        // An OK box answers Ok however it was closed.
        return MessageAnswer::Ok;
    }
    QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);  // the close box answers No
    box.exec();
    // Any close other than a click on Yes, such as Esc, answers No.
    return box.clickedButton() == yes ? MessageAnswer::Yes : MessageAnswer::No;
}

std::size_t QtDialogs::choose(const std::string& text, const std::string& title,
                              const std::vector<std::string>& buttons) {
    QMessageBox box;
    prepareBox(box, titleText(title), boxText(text));
    std::vector<QPushButton*> added;
    for (const std::string& label : buttons)
        added.push_back(box.addButton(QString::fromStdString(label), QMessageBox::ActionRole));
    // With no labels the box is never shown, and 0 is returned.
    if (added.empty())
        return 0;
    box.setDefaultButton(added.front());
    // Esc and the close box pick the last button's index.
    box.setEscapeButton(added.back());
    box.exec();
    for (std::size_t i = 0; i < added.size(); ++i)
        if (box.clickedButton() == added[i])
            return i;
    // If the clicked button matches none of the added buttons, the answer is the last index, the
    // same as Esc.
    return added.size() - 1;
}

std::optional<std::string> QtDialogs::input(const std::string& prompt, const std::string& title) {
    InputBox box(boxText(prompt), QString::fromStdString(title));
    box.setWindowModality(Qt::ApplicationModal);
    // A cancel or a close gives nullopt, which stays distinct from accepted empty text.
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.text().toStdString();
}

void QtDialogs::errorReport(const std::string& platformText) {
    QMessageBox box;
    prepareBox(box, QString::fromUtf8(kErrorReportTitle), boxText(errorReportText(platformText)),
               QMessageBox::Critical);
    addOkButton(box);
    showEndingBox(box, keyGuard_);
}

}  // namespace ledgerleaf
