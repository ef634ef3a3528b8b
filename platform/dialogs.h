#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ledgerleaf {

enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

inline constexpr const char* kDefaultMessageTitle = "信息：";
// The title of most of the program's message boxes.
inline constexpr const char* kAttention = "注意！";

// The program's modal boxes. Texts are UTF-8. Every box is modal and has no owner window.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // A message box without icon: OK alone, or Yes and No with Yes as the default button.
    // Closing a Yes/No box without choosing answers No.
    virtual MessageAnswer message(const std::string& text,
                                  const std::string& title = kDefaultMessageTitle,
                                  MessageButtons buttons = MessageButtons::Ok) = 0;

    // A message box with OK alone whose answer ends the program. The user may be typing when it
    // comes up (a save that failed under the editor), so keys pressed during its first second
    // do not answer it: Space or Return meant for the text must not close it unread.
    virtual void endingMessage(const std::string& text,
                               const std::string& title = kDefaultMessageTitle) {
        message(text, title, MessageButtons::Ok);
    }

    // A message box with its own buttons (at least one), left to right in the given order; the
    // first is the default (Return), and the close box answers the last. Gives the index of the
    // button chosen.
    virtual std::size_t choose(const std::string& text, const std::string& title,
                               const std::vector<std::string>& buttons) = 0;

    // The input box: a prompt, a title, one plain-text field (starting empty) and the buttons
    // "确认输入(&O)" and "取消(&C)". OK gives the typed text (possibly empty); Cancel or the
    // close box gives nothing.
    virtual std::optional<std::string> input(const std::string& prompt,
                                             const std::string& title) = 0;

    // The platform's error report for a fatal error: title "错误", the error icon, and the text
    // "运行时出错!", an empty line, "错误信息：" followed by `platformText`.
    virtual void errorReport(const std::string& platformText) = 0;
};

// The text of the error report's box for a platform error text.
std::string errorReportText(const std::string& platformText);
inline constexpr const char* kErrorReportTitle = "错误";

}  // namespace ledgerleaf
