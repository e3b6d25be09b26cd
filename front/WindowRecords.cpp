/*
 * Ties recorder, journal and window logic together by references to its own members, so it must
 * stay in place while the logic runs jobs.
 */
#include "front/WindowRecords.h"

namespace nalvik::front {

TWindowRecords::TWindowRecords(TWindowLogic& logic, TJournalSkin& skin,
                               const TAdapterChoice& choice, const std::filesystem::path& database)
    : Jobs(database, JobAdapterOf(choice)), JournalLogic(skin, database) {
    Jobs.SetRunObserver([this](bool running) { JournalLogic.RunChanged(running); });
    logic.RecordJobsIn(Jobs);
    JournalLogic.RefreshToday();
}

}  // namespace nalvik::front
