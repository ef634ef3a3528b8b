#include "desk/diary_check.h"

#include "desk/desk_services.h"
#include "platform/dialogs.h"
#include "platform/memory_trim.h"
#include "store/cipher_key.h"
#include "store/memo_database.h"
#include "store/record_facility.h"

namespace ledgerleaf {

DiaryCheck::DiaryCheck(DeskServices& services) : services_(services) {}

DiaryCheck::~DiaryCheck() {
    stop();
}

void DiaryCheck::start() {
    if (worker_.joinable())
        return;
    RecordFacility& facility = services_.db.facility();
    if (!facility.has_current())
        return;
    // Taken here, on the thread that owns the diary: the worker gets its own copies.
    std::filesystem::path file = facility.current_path();
    std::shared_ptr<CipherKey> key = facility.current_key_copy();
    worker_ = std::jthread([this, file, key](std::stop_token stop) {
        const CompanionCheckResult result = checkCompanionValues(file, key.get(), stop);
        QMetaObject::invokeMethod(
            this, [this, result] { onFinished(result); }, Qt::QueuedConnection);
    });
}

void DiaryCheck::stop() {
    if (!worker_.joinable())
        return;
    worker_.request_stop();
    worker_.join();
}

void DiaryCheck::onFinished(const CompanionCheckResult& result) {
    // The worker has posted its last word; a stop() meanwhile joined it already.
    if (worker_.joinable())
        worker_.join();
    // The worker's heap arena goes back to the system with the thread's end.
    returnFreedMemoryToSystem();
    if (result.kind == CompanionCheckResult::Kind::Damaged && !damageShown_) {
        damageShown_ = true;
        services_.dialogs.message(kDiaryDamageFound, kAttention);
    }
    emit finished(result);
}

}  // namespace ledgerleaf
