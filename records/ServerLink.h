// The workshop's shared job records on a PostgreSQL server, through libpq. Jobs go there as the
// station's database holds them, keyed by their own identifiers, so that forwarding a job again
// (after a lost answer, from a retry) never doubles it. The server is named by a libpq
// connection string or a service name; a password is never taken there (it would stand on a
// command line or in a settings file): libpq's password file or service file holds it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/Job.h"
#include "records/JobStore.h"

struct pg_conn;
struct pg_result;

namespace nalvik::records {

class TServerLink {
public:
    // server: "host=... dbname=..." , "postgresql://host/db", or a service name.
    explicit TServerLink(std::string server);
    ~TServerLink();
    TServerLink(const TServerLink&) = delete;
    TServerLink& operator=(const TServerLink&) = delete;

    // Connects within a few seconds; false with libpq's words (or why the name was refused).
    bool Connect(std::string& whyNot);
    // Makes the schema where it is missing and records its version; a newer one is refused.
    bool InitSchema(std::string& whyNot);
    // Writes a job that has ended, once whatever the number of times it is sent.
    bool Put(const TJob& job, std::string& whyNot);
    // Whether the server's records are made and of this program's schema version.
    bool SchemaReady(std::string& whyNot);
    std::optional<std::vector<TJob>> Find(const TJobFilter& filter, std::string& whyNot);
    std::optional<std::map<TJobOutcome, int>> Count(const TJobFilter& filter, std::string& whyNot);

private:
    // values: null where nothing.
    bool Execute(const std::string& sql, const std::vector<std::optional<std::string>>& values,
                 std::string& whyNot, pg_result** result = nullptr);

    std::string Server;
    pg_conn* Connection = nullptr;
};

// Whether this build carries a PostgreSQL client (the Windows build has none: no libpq is built
// for it here); without one every call of TServerLink fails with words that say so.
bool ServerClientBuilt();

// Why a server name is refused before any connection: it carries a password. Empty when fine.
std::string ServerNameProblem(const std::string& server);

// Forwards every ended job of store that the server does not have yet; the number forwarded,
// or nothing with the reason when the server could not take them (they wait for the next time).
std::optional<int> ForwardJobs(TJobStore& store, TServerLink& server, std::string& whyNot);

}  // namespace nalvik::records
