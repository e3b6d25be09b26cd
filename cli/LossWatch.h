// Watches the adapter connection's event log for the report that the adapter was lost or
// stopped answering ("адаптер не найден"), so that a front end can tell the person to check the
// cable and, where it keeps running, open the adapter again.
#pragma once

#include <functional>
#include <string>

#include "log/LogData.h"

namespace nalvik {
class TAdapter;
}

namespace nalvik::cli {

// What the person reads when the adapter is lost, in the user's language.
std::string AdapterLostNote();

using RecordFn = std::function<void(const TLogData& record)>;

// Becomes the adapter's record observer: onLoss runs once per loss, until the adapter is found
// again; each, when given, sees every record first. Both run on the thread that made the record
// and must stay callable as long as the adapter lives.
void WatchForLoss(TAdapter& adapter, std::function<void()> onLoss, RecordFn each = {});

}  // namespace nalvik::cli
