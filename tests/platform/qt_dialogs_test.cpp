/*
 * Tests the modal boxes QtDialogs opens by driving each box from inside its own event loop. A
 * BoxDriver made before the blocking call polls on timers for the active modal dialog. When the
 * box appears, the driver records what it shows through look() into a Seen, then answers it with a
 * click, a key or a close. Once the call returns, the test compares the returned answer and the
 * recorded title, text, buttons, default button, icon and owner with what is expected. The driver
 * has to exist before the call, because its timers fire only inside the box's own event loop.
 */
#include "platform/widgets/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace ledgerleaf {
namespace {

// Runs `action` on the first modal box that appears, from inside its event loop. If no box
// shows up within a few seconds the test fails instead of hanging.
class BoxDriver {
  public:
    explicit BoxDriver(std::function<void(QDialog*)> action) : action_(std::move(action)) {
        // A zero-delay timer runs only once an event loop spins, here the modal loop of the call
        // under test; the lambda captures this, so the driver must outlive that call.
        QTimer::singleShot(0, [this] { poll(); });
    }
    bool ran() const { return ran_; }

  private:
    void poll() {
        // The check needs both a QDialog as active modal widget and that it is already shown
        // before the action touches it.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            dialog && dialog->isVisible()) {
            ran_ = true;
            action_(dialog);
            return;
        }
        // 500 retries 10 ms apart give about five seconds; the visible dialogs are then rejected
        // so the blocking call returns and the test fails instead of hanging.
        if (++tries_ > 500) {
            ADD_FAILURE() << "no modal box appeared";
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                    d->reject();
            }
            return;
        }
        QTimer::singleShot(10, [this] { poll(); });
    }

    std::function<void(QDialog*)> action_;
    bool ran_ = false;
    int tries_ = 0;
};

QPushButton* buttonWithText(QDialog* dialog, const QString& text) {
    // Matches the exact text, & mnemonic included, and returns the first such button or nullptr.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

QStringList buttonTexts(QDialog* dialog) {
    QStringList texts;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        // Only visible buttons count, and sorting makes the list independent of layout order, e.g.
        // {"否", "是"} for the yes/no box.
        if (button->isVisible())
            texts << button->text();
    }
    texts.sort();
    return texts;
}

// What a test saw of a box while it was open.
struct Seen {
    QString title;
    QString text;
    QStringList buttons;
    QString defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Starts true, so the no-owner checks pass only when look() actually saw a box without a
    // parent widget.
    bool hasOwner = true;
};

Seen look(QDialog* dialog) {
    Seen seen;
    seen.title = dialog->windowTitle();
    seen.buttons = buttonTexts(dialog);
    seen.hasOwner = dialog->parentWidget() != nullptr;
    // Text, icon and default button come only from a QMessageBox; for other dialogs they keep
    // their empty defaults and NoIcon.
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        seen.text = box->text();
        seen.icon = box->icon();
        if (box->defaultButton())
            seen.defaultButton = box->defaultButton()->text();
    }
    return seen;
}

TEST(QtDialogs, YesNoBoxReadsShiAndFouWithYesAsDefault) {
    struct Case {
        const char* name;
        std::function<void(QDialog*)> act;
        MessageAnswer expected;
    };
    // Enter must give the default Yes, while Escape and closing the window both count as No.
    const Case cases[] = {
        {"click 是", [](QDialog* d) { buttonWithText(d, "是")->click(); }, MessageAnswer::Yes},
        {"click 否", [](QDialog* d) { buttonWithText(d, "否")->click(); }, MessageAnswer::No},
        {"Enter", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Return); }, MessageAnswer::Yes},
        {"Escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, MessageAnswer::No},
        {"close box", [](QDialog* d) { d->close(); }, MessageAnswer::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        BoxDriver driver([&](QDialog* d) {
            seen = look(d);
            c.act(d);
        });
        QtDialogs dialogs;
        const MessageAnswer answer =
            dialogs.message("发现V2版数据库\r\n是否升级？", "注意！", MessageButtons::YesNo);
        ASSERT_TRUE(driver.ran());
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(seen.title, "注意！");
        // The \r\n in the message must reach the box as a plain \n.
        EXPECT_EQ(seen.text, "发现V2版数据库\n是否升级？");
        EXPECT_EQ(seen.buttons, (QStringList{"否", "是"}));
        EXPECT_EQ(seen.defaultButton, "是");
        EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
        EXPECT_FALSE(seen.hasOwner);
    }
}

TEST(QtDialogs, OkBoxHasOneButtonAndTheDefaultTitle) {
    // An empty title and kDefaultMessageTitle must both show 信息： as the title.
    for (const std::string& title : {std::string(kDefaultMessageTitle), std::string()}) {
        Seen seen;
        BoxDriver driver([&](QDialog* d) {
            seen = look(d);
            QTest::keyClick(d, Qt::Key_Return);
        });
        QtDialogs dialogs;
        EXPECT_EQ(dialogs.message("没有发现可用数据库", title, MessageButtons::Ok),
                  MessageAnswer::Ok);
        ASSERT_TRUE(driver.ran());
        EXPECT_EQ(seen.title, "信息：");
        EXPECT_EQ(seen.text, "没有发现可用数据库");
        EXPECT_EQ(seen.buttons, QStringList{"确定"});
        EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    }
}

TEST(QtDialogs, ErrorReportHasTheErrorIconAndTitle) {
    Seen seen;
    BoxDriver driver([&](QDialog* d) {
        seen = look(d);
        buttonWithText(d, "确定")->click();
    });
    QtDialogs dialogs;
    dialogs.errorReport("指定字段不存在");
    ASSERT_TRUE(driver.ran());
    EXPECT_EQ(seen.title, "错误");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    // The error text is wrapped in a fixed lead-in line, a blank line and a label before the
    // message.
    EXPECT_EQ(seen.text, "运行时出错!\n\n错误信息：指定字段不存在");
}

// A box that ends the program comes up while the user types: Return or Space in its first
// moment must not answer it; a key after that moment does. An ordinary box takes the key at once.
TEST(QtDialogs, BoxThatEndsTheProgramIgnoresKeysOfItsFirstMoment) {
    for (const bool ending : {true, false}) {
        SCOPED_TRACE(ending ? "ending" : "ordinary");
        bool openAfterEarlyKeys = false;
        bool closedByLateKey = false;
        BoxDriver driver([&](QDialog* d) {
            QPointer<QDialog> box(d);
            // Both keys arrive on the first poll, well inside the first moment set at 620.
            QTest::keyClick(d, Qt::Key_Space);
            QTest::keyClick(d, Qt::Key_Return);
            openAfterEarlyKeys = box && box->isVisible();
            if (!openAfterEarlyKeys)
                return;
            // The 300 ms delay lies past the 150 ms moment, so this Return must answer the ending
            // box; the QPointer guards against a box already gone.
            QTimer::singleShot(300, [&closedByLateKey, box] {
                if (!box)
                    return;
                QTest::keyClick(box, Qt::Key_Return);
                closedByLateKey = !box->isVisible();
            });
            // Rejects a box left open after three seconds, so the blocking call cannot hang the
            // test.
            QTimer::singleShot(3000, [box] {
                if (box)
                    box->reject();
            });
        });
        // The constructor argument sets the ignored first moment to 150 ms, between the early keys
        // at once and the late key at 300 ms.
        QtDialogs dialogs(std::chrono::milliseconds(150));
        if (ending)
            dialogs.endingMessage("保存当前编辑信息失败，请检查数据库文件是否存在。", "信息：");
        else
            dialogs.message("已建立新数据库，欢迎您继续使用本软件！", "注意！");
        ASSERT_TRUE(driver.ran());
        // An ordinary box is answered by the early keys, so the late timer is never set and
        // closedByLateKey stays false.
        EXPECT_EQ(openAfterEarlyKeys, ending);
        EXPECT_EQ(closedByLateKey, ending);
    }
}

TEST(QtDialogs, InputBox) {
    struct Case {
        const char* name;
        std::function<void(QDialog*)> act;
        std::optional<std::string> expected;
    };
    auto field = [](QDialog* d) { return d->findChild<QLineEdit*>(); };
    const Case cases[] = {
        {"type and click OK",
         [&](QDialog* d) {
             QTest::keyClicks(field(d), "pass word");
             buttonWithText(d, "确认输入(&O)")->click();
         },
         "pass word"},
        {"type Chinese through the input method and press Enter",
         [&](QDialog* d) {
             // Chinese arrives from the input method as committed text.
             QInputMethodEvent typed;
             typed.setCommitString(QStringLiteral("密码"));
             QApplication::sendEvent(field(d), &typed);
             QTest::keyClick(field(d), Qt::Key_Return);
         },
         "密码"},
        {"OK with nothing typed", [](QDialog* d) { buttonWithText(d, "确认输入(&O)")->click(); },
         ""},
        {"type and cancel",
         [&](QDialog* d) {
             QTest::keyClicks(field(d), "abc");
             buttonWithText(d, "取消(&C)")->click();
         },
         std::nullopt},
        {"Escape", [&](QDialog* d) { QTest::keyClick(field(d), Qt::Key_Escape); }, std::nullopt},
        {"close box", [](QDialog* d) { d->close(); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        QString prompt;
        // A non-empty starting value, so the empty-text check passes only if the field was
        // actually read.
        QString startText = "not looked at";
        // Starts at Password, so the Normal check proves the echo mode was read from the field.
        QLineEdit::EchoMode echo = QLineEdit::Password;
        BoxDriver driver([&](QDialog* d) {
            seen = look(d);
            prompt = d->findChild<QLabel*>()->text();
            startText = field(d)->text();
            echo = field(d)->echoMode();
            c.act(d);
        });
        QtDialogs dialogs;
        // Cancel, Escape and closing the box give nullopt, while OK with nothing typed gives an
        // empty string.
        const auto answer = dialogs.input("请输入新密码：", "加密步骤一");
        ASSERT_TRUE(driver.ran());
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(seen.title, "加密步骤一");
        EXPECT_EQ(prompt, "请输入新密码：");
        EXPECT_EQ(startText, "");
        EXPECT_EQ(echo, QLineEdit::Normal);
        EXPECT_EQ(seen.buttons, (QStringList{"取消(&C)", "确认输入(&O)"}));
        EXPECT_FALSE(seen.hasOwner);
    }
}

}  // namespace
}  // namespace ledgerleaf
