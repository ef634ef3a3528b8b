#include "desk/memo_saver.h"

#include <QString>

#include "desk/desk_services.h"
#include "desk/desk_state.h"
#include "desk/memo_panel.h"
#include "desk/month_list.h"
#include "desk/picture_bytes.h"
#include "desk/picture_panel.h"
#include "desk/save_trouble.h"
#include "platform/dialogs.h"
#include "platform/fatal_error.h"
#include "platform/program_exit.h"
#include "store/memo_database.h"
#include "store/record_facility.h"

namespace ledgerleaf {

namespace {

constexpr const char* kSaveFailed = "保存当前编辑信息失败，请检查数据库文件是否存在。";
constexpr const char* kAddFailed = "增加记录失败，请检查数据库文件是否存在。";

}  // namespace

MemoSaver::MemoSaver(MemoPanel& memo, const PicturePanel& picture, DeskServices& services,
                     DeskState& state, MonthList& monthList, std::function<void()> scheduleSave)
    : memo_(memo),
      picture_(picture),
      services_(services),
      state_(state),
      monthList_(monthList),
      scheduleSave_(std::move(scheduleSave)) {
    trouble_ = std::make_unique<SaveTrouble>(
        memo_, services_, [this] { scheduleSave_(); },
        [this] {
            if (reload_)
                reload_();
        });
}

MemoSaver::~MemoSaver() = default;

void MemoSaver::setReload(std::function<void()> reload) {
    reload_ = std::move(reload);
}

void MemoSaver::onTextChanged() {
    if (trouble_->waiting()) {
        // The next try comes from the waiting itself; meanwhile every key is kept on disk.
        changedDay_ = state_.selectedDay;
        trouble_->typedWhileWaiting(state_.selectedDay, memo_.memo().toStdString());
        return;
    }
    memo_.showSaveStatus();
    const bool scheduled = pending();
    changedDay_ = state_.selectedDay;
    if (!scheduled)
        scheduleSave_();
}

bool MemoSaver::flush() {
    if (!changedDay_)
        return true;
    const double day = *changedDay_;
    changedDay_.reset();
    if (save(day))
        return true;
    // Still waiting for another program: the change stays, unless a newer one came meanwhile.
    if (!services_.exit.ended() && trouble_->waiting() && !changedDay_)
        changedDay_ = day;
    return false;
}

bool MemoSaver::waitingButKept() const {
    return pending() && trouble_->keptInFile();
}

void MemoSaver::rememberBase(double day) {
    // The memo before the user's first change of the day, for a merge should the files be
    // replaced later. Only a sharper merge depends on it: a diary that another program holds
    // so that even reading fails right now leaves it unknown, and the save goes on.
    try {
        base_ = {day, services_.db.read_memo()};
    } catch (const FatalError&) {
        base_.reset();
    }
}

std::optional<std::string> MemoSaver::baseFor(double day) const {
    if (base_ && base_->first == day)
        return base_->second;
    return std::nullopt;
}

bool MemoSaver::saveOverOutsideChange(double day, const std::string& text) {
    if (!trouble_->changedOutside(day, text, baseFor(day)))
        return false;
    // The diary now holds what the editor shows again.
    base_ = {day, memo_.memo().toStdString()};
    monthList_.refresh_month_list();
    return true;
}

bool MemoSaver::save(double day) {
    const std::string text = memo_.memo().toStdString();
    const Bytes picture = toBytes(picture_.pictureBytes());
    MemoDatabase& db = services_.db;
    RecordFacility& facility = db.facility();
    // Files replaced or rewritten by another program get nothing written over them.
    if (facility.has_current() && facility.changed_outside())
        return saveOverOutsideChange(day, text);
    const bool found = db.find_day(day);
    if (found && !baseFor(day))
        rememberBase(day);
    bool ok = true;
    if (found)
        ok = db.write_field(kFieldMemo, text) && db.write_field(kFieldPicture, picture);
    else if (!text.empty() || !picture.empty())  // an empty day gets no record
        ok = db.add_day(day, text, picture);
    else
        return true;
    if (!ok) {
        // Replaced between the check and the write.
        if (facility.has_current() && facility.changed_outside())
            return saveOverOutsideChange(day, text);
        trouble_->writeFailed(day, text, found ? kSaveFailed : kAddFailed);
        return false;
    }
    base_ = {day, text};
    trouble_->saved();
    monthList_.refresh_month_list();
    return true;
}

void MemoSaver::appendDayLabel() {
    memo_.appendToMemo(memo_.dayLabel());
}

}  // namespace ledgerleaf
