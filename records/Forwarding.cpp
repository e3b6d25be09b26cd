/*
 * Sends the station's ended, unsent jobs to the shared server, marking each only after the server
 * took it; when a step fails, jobs already marked stay so and the rest wait.
 */
#include "records/ServerLink.h"

namespace nalvik::records {

std::optional<int> ForwardJobs(TJobStore& store, TServerLink& server, std::string& whyNot) {
    TJobFilter waiting;
    waiting.Unforwarded = true;
    const auto jobs = store.Find(waiting, whyNot);
    if (!jobs) return std::nullopt;
    // With nothing waiting, the server is not contacted at all.
    if (jobs->empty()) return 0;
    if (!server.Connect(whyNot) || !server.SchemaReady(whyNot)) return std::nullopt;
    int forwarded = 0;
    for (const TJob& job : *jobs) {
        if (!server.Put(job, whyNot) || !store.MarkForwarded(job, whyNot)) return std::nullopt;
        ++forwarded;
    }
    return forwarded;
}

}  // namespace nalvik::records
