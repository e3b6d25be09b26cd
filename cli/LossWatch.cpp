/*
 * Installs an observer on the adapter's event log that turns repeated "not found" status records
 * into one call per loss; a "found" record arms it again.
 */
#include "cli/LossWatch.h"

#include <atomic>
#include <memory>

#include "link/Adapter.h"
#include "link/StatusTexts.h"
#include "log/Logger.h"
#include "texts/Translation.h"

namespace nalvik::cli {

std::string AdapterLostNote() {
    return "nalvik-flash: " + Tr("the adapter stopped answering or was lost (I/O error on its "
                                 "device); check its USB cable");
}

void WatchForLoss(TAdapter& adapter, std::function<void()> onLoss, RecordFn each) {
    // The flag sits behind a shared_ptr because std::function needs a copyable callable and an
    // atomic cannot be copied.
    adapter.EventLog()->OnRecord = [lost = std::make_shared<std::atomic<bool>>(false),
                                    onLoss = std::move(onLoss),
                                    each = std::move(each)](const TLogData& record) {
        if (each) each(record);
        if (record.Text.empty()) return;  // a bus message
        if (record.Message.Cmd == Status::AdapterFound) *lost = false;
        // exchange returns the earlier value, so only the first such record gets through.
        if (record.Message.Cmd == Status::AdapterNotFound && !lost->exchange(true)) onLoss();
    };
}

}  // namespace nalvik::cli
