// The job records of a window program, wired to its window logic: each run recorded as a job,
// and the journal with the main window's count of today's jobs. Made after the logic, before
// the logic starts; both skins' programs make it the same way.
#pragma once

#include <filesystem>

#include "front/AdapterSession.h"
#include "front/JournalLogic.h"
#include "front/WindowJobs.h"
#include "front/WindowLogic.h"

namespace nalvik::front {

class TWindowRecords {
public:
    // database: the station's (records::StationDatabase(); empty: none is kept).
    TWindowRecords(TWindowLogic& logic, TJournalSkin& skin, const TAdapterChoice& choice,
                   const std::filesystem::path& database);

    TJournalLogic& Journal() { return JournalLogic; }

private:
    TWindowJobs Jobs;
    TJournalLogic JournalLogic;
};

}  // namespace nalvik::front
