#pragma once

#include <QObject>
#include <thread>

#include "store/companion_check.h"

namespace ledgerleaf {

struct DeskServices;

// Said once when the check finds damage.
inline constexpr const char* kDiaryDamageFound =
    "检查发现日记数据库中有备忘或图片已经损坏（与保存时的内容不符）。\r\n"
    "程序可以继续使用，但打开或搜索到损坏的那一天时，程序会报告错误并退出。\r\n"
    "建议尽快从备份恢复：在日记窗口上单击右键，选择“从备份恢复…”。";

// The check of every memo and picture of the diary against its fingerprint, once the desk is
// open: on a worker thread with its own read connection, so the desk never waits for it. Damage
// found is told once in a box; the program goes on (the damaged day ends it only when it is
// read, as always). The worker is never what ends the program.
class DiaryCheck : public QObject {
    Q_OBJECT
  public:
    explicit DiaryCheck(DeskServices& services);
    ~DiaryCheck() override;

    // Starts the check of the current diary, unless it runs already.
    void start();
    // Stops a running check at its next value and waits for the worker: called before anything
    // replaces, re-seals or clears the diary, and when the desk closes.
    void stop();
    bool running() const { return worker_.joinable(); }

  signals:
    // A check ended, stopped or not (for tests).
    void finished(const ledgerleaf::CompanionCheckResult& result);

  private:
    void onFinished(const CompanionCheckResult& result);

    DeskServices& services_;
    std::jthread worker_;
    bool damageShown_ = false;
};

}  // namespace ledgerleaf
