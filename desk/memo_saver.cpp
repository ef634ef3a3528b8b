#include "desk/memo_saver.h"

#include <QString>

#include "desk/desk_services.h"
#include "desk/desk_state.h"
#include "desk/memo_panel.h"
#include "desk/month_list.h"
#include "desk/picture_bytes.h"
#include "desk/picture_panel.h"
#include "platform/dialogs.h"
#include "platform/program_exit.h"
#include "store/memo_database.h"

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
      scheduleSave_(std::move(scheduleSave)) {}

void MemoSaver::fail(const char* message) {
    services_.dialogs.message(message, "信息：");
    services_.db.close_all();
    services_.exit.end(0);
}

void MemoSaver::onTextChanged() {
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
    return save(day);
}

bool MemoSaver::save(double day) {
    const std::string text = memo_.memo().toStdString();
    const Bytes picture = toBytes(picture_.pictureBytes());
    MemoDatabase& db = services_.db;
    if (db.find_day(day)) {
        if (!db.write_field(kFieldMemo, text) || !db.write_field(kFieldPicture, picture)) {
            fail(kSaveFailed);
            return false;
        }
        monthList_.refresh_month_list();
        return true;
    }
    // An empty day gets no record.
    if (text.empty() && picture.empty())
        return true;
    if (!db.add_day(day, text, picture)) {
        fail(kAddFailed);
        return false;
    }
    monthList_.refresh_month_list();
    return true;
}

void MemoSaver::appendDayLabel() {
    memo_.appendToMemo(memo_.dayLabel());
}

}  // namespace ledgerleaf
