#pragma once

#include <chrono>

#include "platform/dialogs.h"

namespace ledgerleaf {

// The program's boxes as Qt widgets: application-modal, without an owner window. The Yes and
// No buttons read "是" and "否", the OK button "确定".
class QtDialogs : public Dialogs {
  public:
    // Keys pressed during the first `keyGuard` of a box that ends the program are ignored.
    explicit QtDialogs(std::chrono::milliseconds keyGuard = std::chrono::milliseconds(1000))
        : keyGuard_(keyGuard) {}

    MessageAnswer message(const std::string& text, const std::string& title = kDefaultMessageTitle,
                          MessageButtons buttons = MessageButtons::Ok) override;
    std::size_t choose(const std::string& text, const std::string& title,
                       const std::vector<std::string>& buttons) override;
    std::optional<std::string> input(const std::string& prompt, const std::string& title) override;
    void endingMessage(const std::string& text,
                       const std::string& title = kDefaultMessageTitle) override;
    void errorReport(const std::string& platformText) override;

  private:
    std::chrono::milliseconds keyGuard_;
};

}  // namespace ledgerleaf
