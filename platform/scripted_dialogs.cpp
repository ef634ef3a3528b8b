/*
 * Implements the test dialogs on one queue of answers. Each box method calls take(), which looks
 * only at the front of the queue. It then calls record() to push the box onto shown_, marked
 * expected when an answer was taken. Last, it returns that answer or the default a closed box
 * gives. Answers must therefore be queued in the order the boxes come: a box that does not fit
 * leaves the front answer in place for the boxes after it.
 */
#include "platform/scripted_dialogs.h"

#include <utility>

namespace ledgerleaf {

namespace {

// The switch has no default, so the compiler can warn about an unhandled kind; "?" covers a value
// outside the enum.
const char* kindName(ShownBox::Kind kind) {
    switch (kind) {
        case ShownBox::Kind::Message:
            return "message";
        case ShownBox::Kind::Input:
            return "input";
        case ShownBox::Kind::Error:
            return "error report";
        case ShownBox::Kind::Choice:
            return "choice";
    }
    return "?";
}

// An OK box takes only Ok, and a Yes/No box takes Yes or No. For example, the default
// expectMessage() queues Ok, which does not fit a Yes/No box, so that box counts as unexpected and
// is answered No.
bool fits(MessageAnswer answer, MessageButtons buttons) {
    if (buttons == MessageButtons::Ok)
        return answer == MessageAnswer::Ok;
    return answer == MessageAnswer::Yes || answer == MessageAnswer::No;
}

}  // namespace

// Prints a box for test failure output, for example: message box "Delete?" titled "T" (Yes/No)
// [unexpected].
std::ostream& operator<<(std::ostream& out, const ShownBox& box) {
    out << kindName(box.kind) << " box \"" << box.text << "\" titled \"" << box.title << "\"";
    for (const std::string& choice : box.choices)
        out << " [" << choice << "]";
    if (box.kind == ShownBox::Kind::Message) {
        out << (box.buttons == MessageButtons::YesNo ? " (Yes/No)" : " (OK)");
    }
    if (!box.expected)
        out << " [unexpected]";
    return out;
}

void ScriptedDialogs::expectMessage(MessageAnswer answer) {
    answers_.push_back(Answer{ShownBox::Kind::Message, answer, std::nullopt});
}

void ScriptedDialogs::expectInput(std::string text) {
    answers_.push_back(Answer{ShownBox::Kind::Input, MessageAnswer::Ok, std::move(text)});
}

void ScriptedDialogs::expectInputCancel() {
    // A cancel is an input answer without text: input() returns nothing, as it does for an
    // unexpected box, but this box counts as expected.
    answers_.push_back(Answer{ShownBox::Kind::Input, MessageAnswer::Ok, std::nullopt});
}

void ScriptedDialogs::expectChoice(std::size_t index) {
    Answer answer{ShownBox::Kind::Choice, MessageAnswer::Ok, std::nullopt};
    answer.choice = index;
    answers_.push_back(std::move(answer));
}

std::size_t ScriptedDialogs::choose(const std::string& text, const std::string& title,
                                    const std::vector<std::string>& buttons) {
    // For a choice box, take() checks only the kind; the buttons matter only to message boxes.
    std::optional<Answer> answer = take(ShownBox::Kind::Choice, MessageButtons::Ok);
    // An index past the last button cannot be pressed. For example, expectChoice(3) against two
    // buttons puts the answer back at the front of the queue and marks the box unexpected.
    if (answer && answer->choice >= buttons.size()) {
        answers_.push_front(std::move(*answer));  // meant for another box
        answer.reset();
    }
    record(ShownBox::Kind::Choice, text, title, MessageButtons::Ok, answer.has_value());
    // record() takes no buttons, so they are set on the box it just pushed.
    shown_.back().choices = buttons;
    if (answer)
        return answer->choice;
    // For three buttons this returns 2; with no buttons it returns 0.
    return buttons.empty() ? 0 : buttons.size() - 1;  // as the close box
}

void ScriptedDialogs::expectErrorReport() {
    answers_.push_back(Answer{ShownBox::Kind::Error, MessageAnswer::Ok, std::nullopt});
}

MessageAnswer ScriptedDialogs::message(const std::string& text, const std::string& title,
                                       MessageButtons buttons) {
    const std::optional<Answer> answer = take(ShownBox::Kind::Message, buttons);
    record(ShownBox::Kind::Message, text, title, buttons, answer.has_value());
    if (answer)
        return answer->message;
    // An unexpected question is declined, so code under test takes its "No" path.
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

std::optional<std::string> ScriptedDialogs::input(const std::string& prompt,
                                                  const std::string& title) {
    std::optional<Answer> answer = take(ShownBox::Kind::Input, MessageButtons::Ok);
    record(ShownBox::Kind::Input, prompt, title, MessageButtons::Ok, answer.has_value());
    if (answer)
        return std::move(answer->input);
    return std::nullopt;
}

void ScriptedDialogs::errorReport(const std::string& platformText) {
    const std::optional<Answer> answer = take(ShownBox::Kind::Error, MessageButtons::Ok);
    // Error reports always use the fixed title and OK; nothing is returned, so the taken answer
    // only decides whether the box counts as expected.
    record(ShownBox::Kind::Error, platformText, kErrorReportTitle, MessageButtons::Ok,
           answer.has_value());
}

std::vector<ShownBox> ScriptedDialogs::unexpected() const {
    std::vector<ShownBox> boxes;
    for (const ShownBox& box : shown_) {
        if (!box.expected)
            boxes.push_back(box);
    }
    return boxes;
}

std::vector<std::string> ScriptedDialogs::texts() const {
    std::vector<std::string> result;
    for (const ShownBox& box : shown_)
        result.push_back(box.text);
    return result;
}

void ScriptedDialogs::clear() {
    answers_.clear();
    shown_.clear();
}

std::optional<ScriptedDialogs::Answer> ScriptedDialogs::take(ShownBox::Kind kind,
                                                             MessageButtons buttons) {
    // A front answer of another kind stays queued; nothing further back is searched.
    if (answers_.empty() || answers_.front().kind != kind)
        return std::nullopt;
    if (kind == ShownBox::Kind::Message && !fits(answers_.front().message, buttons)) {
        return std::nullopt;
    }
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

void ScriptedDialogs::record(ShownBox::Kind kind, const std::string& text, const std::string& title,
                             MessageButtons buttons, bool expected) {
    shown_.push_back(ShownBox{kind, text, title, buttons, expected});
}

}  // namespace ledgerleaf
