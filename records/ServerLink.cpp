/*
 * Sends job records to a PostgreSQL server and reads them back through one libpq connection. Each
 * statement passes through Execute, which calls Connect first, so callers need not connect
 * themselves and a connection known to be broken is replaced. InitSchema must have succeeded once
 * on a server before jobs can go there. Find and Count ask SchemaReady first, while Put goes
 * straight to its INSERT. Failures come back as false or nothing, with the reason in whyNot. The
 * connection is shared by all calls, so one object must not be used by two threads at once.
 */
#include "records/ServerLink.h"

#include <libpq-fe.h>

#include <memory>

#include "records/JobRow.h"

namespace nalvik::records {

namespace {

// Must equal the number of steps in ServerSchema, because InitSchema uses every number below it as
// an index there. A new step is appended and this raised by one.
constexpr int ServerSchemaVersion = 1;

// One schema version after another, as on the station; the server keeps its version in
// nalvik_schema.
constexpr const char* ServerSchema[] = {
    R"(CREATE TABLE nalvik_jobs (
        id text PRIMARY KEY,
        started_ms bigint NOT NULL,
        utc_offset_minutes integer NOT NULL,
        duration_ms bigint,
        station text NOT NULL,
        os_user text NOT NULL,
        program_version text NOT NULL,
        front_end text NOT NULL,
        adapter_backend text NOT NULL,
        adapter text NOT NULL,
        command text NOT NULL,
        board text NOT NULL,
        version_before text NOT NULL,
        version_after text NOT NULL,
        image_board text NOT NULL,
        image_sha256 text NOT NULL,
        image_stand_in integer NOT NULL,
        factory_outputs integer NOT NULL,
        outcome text NOT NULL,
        reason text NOT NULL,
        blocks_mended integer,
        module_state text NOT NULL,
        received timestamptz NOT NULL DEFAULT now());
    CREATE INDEX nalvik_jobs_by_start ON nalvik_jobs (started_ms);)"};

// Lets unique_ptr release a result with PQclear on every way out of a function.
struct TResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using TResult = std::unique_ptr<PGresult, TResultFree>;

// PostgreSQL numbers its placeholders from 1, so Dollar(3) gives "$3".
std::string Dollar(std::size_t n) {
    return "$" + std::to_string(n);
}

// libpq ends its messages with a newline, which would break the line they are shown in. Null gives
// an empty string.
std::string Trimmed(const char* text) {
    std::string words = text ? text : "";
    while (!words.empty() && (words.back() == '\n' || words.back() == ' ')) words.pop_back();
    return words;
}

}  // namespace

// Only parses the text and contacts no server. A name with neither "=" nor "://" is a service name
// and is accepted without parsing.
std::string ServerNameProblem(const std::string& server) {
    if (server.find('=') == std::string::npos && server.find("://") == std::string::npos)
        return {};  // a service name
    // Allocated by libpq when parsing fails, so it is copied into a string and then given back
    // with PQfreemem.
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(server.c_str(), &error);
    if (!options) {
        const std::string words = Trimmed(error);
        PQfreemem(error);
        return "not a connection string: " + words;
    }
    bool password = false;
    // The array ends at an entry whose keyword is null. A password option that is present but
    // empty does not count as a password.
    for (PQconninfoOption* option = options; option->keyword; ++option)
        if (std::string(option->keyword) == "password" && option->val && *option->val)
            password = true;
    PQconninfoFree(options);
    return password ? "it holds a password; keep the password in libpq's password file "
                      "(~/.pgpass) or service file instead"
                    : "";
}

bool ServerClientBuilt() {
    return true;
}

TServerLink::TServerLink(std::string server) : Server(std::move(server)) {}

TServerLink::~TServerLink() {
    if (Connection) PQfinish(Connection);
}

bool TServerLink::Connect(std::string& whyNot) {
    // PQstatus reports what libpq last knew and asks nothing of the server. A connection lost
    // since then shows up as a failed statement, and the call after that connects anew.
    if (Connection && PQstatus(Connection) == CONNECTION_OK) return true;
    if (const std::string problem = ServerNameProblem(Server); !problem.empty()) {
        whyNot = problem;
        return false;
    }
    if (Connection) PQfinish(Connection);
    const bool service =
        Server.find('=') == std::string::npos && Server.find("://") == std::string::npos;
    // A server that does not answer keeps nobody waiting long.
    const char* keywords[] = {service ? "service" : "dbname", "connect_timeout", "application_name",
                              nullptr};
    const char* values[] = {Server.c_str(), "3", "nalvik", nullptr};
    // The last argument makes libpq expand dbname as a whole connection string. dbname stands
    // first because a later keyword wins over the same one inside that string, so the timeout of 3
    // seconds holds whatever the string says.
    Connection = PQconnectdbParams(keywords, values, service ? 0 : 1);
    if (PQstatus(Connection) == CONNECTION_OK) return true;
    // The message belongs to the connection, so it is copied before PQfinish frees it. A failed
    // attempt leaves an object that must be freed too.
    whyNot = Trimmed(PQerrorMessage(Connection));
    PQfinish(Connection);
    Connection = nullptr;
    return false;
}

// On success the caller that passes result owns it and must clear it. On failure result is left
// untouched.
bool TServerLink::Execute(const std::string& sql,
                          const std::vector<std::optional<std::string>>& values,
                          std::string& whyNot, PGresult** result) {
    if (!Connect(whyNot)) return false;
    // The pointers borrow from values, so they are good only while this call runs. A null pointer
    // is how libpq takes SQL NULL, and the other values travel as text whose types the server
    // infers.
    std::vector<const char*> pointers;
    for (const auto& value : values) pointers.push_back(value ? value->c_str() : nullptr);
    // Without values, as a script: a schema step holds several statements.
    TResult answer(values.empty()
                       ? PQexec(Connection, sql.c_str())
                       : PQexecParams(Connection, sql.c_str(), static_cast<int>(pointers.size()),
                                      nullptr, pointers.data(), nullptr, nullptr, 0));
    const ExecStatusType status = answer ? PQresultStatus(answer.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        whyNot = Trimmed(PQerrorMessage(Connection));
        return false;
    }
    if (result) *result = answer.release();
    return true;
}

// All steps run in one transaction, and PostgreSQL rolls back table creation too, so a failure
// halfway leaves the server as it was. Running it again on a current server only rewrites the
// version row.
bool TServerLink::InitSchema(std::string& whyNot) {
    // One station at a time: the lock is the transaction's.
    if (!Execute("BEGIN", {}, whyNot)) return false;
    // The rollback gets a string of its own, so whyNot keeps the words of the failure that led
    // here.
    const auto fail = [&] {
        std::string ignored;
        Execute("ROLLBACK", {}, ignored);
        return false;
    };
    PGresult* raw = nullptr;
    // The lock is taken before the version is read: a second station waits here and then sees what
    // the first one committed. An empty version table has a null maximum, which coalesce turns
    // into 0.
    if (!Execute("SELECT pg_advisory_xact_lock(7301)", {}, whyNot) ||
        !Execute("CREATE TABLE IF NOT EXISTS nalvik_schema (version integer NOT NULL)", {},
                 whyNot) ||
        !Execute("SELECT coalesce(max(version), 0) FROM nalvik_schema", {}, whyNot, &raw))
        return fail();
    const TResult version(raw);
    int at = std::stoi(PQgetvalue(version.get(), 0, 0));
    if (at > ServerSchemaVersion) {
        whyNot = "the server's schema version " + std::to_string(at) +
                 " is newer than this program's; update the program";
        return fail();
    }
    // Step number at leads from version at to at + 1. A new server starts at 0, runs
    // ServerSchema[0] and leaves the loop with 1, which is then recorded.
    for (; at < ServerSchemaVersion; ++at)
        if (!Execute(ServerSchema[at], {}, whyNot)) return fail();
    if (!Execute("DELETE FROM nalvik_schema", {}, whyNot) ||
        !Execute("INSERT INTO nalvik_schema VALUES ($1)", {std::to_string(at)}, whyNot) ||
        !Execute("COMMIT", {}, whyNot))
        return fail();
    return true;
}

// to_regclass gives null for a missing table where a plain SELECT would fail, so a server never
// set up gets its own message. Booleans arrive as "t" or "f".
bool TServerLink::SchemaReady(std::string& whyNot) {
    PGresult* raw = nullptr;
    if (!Execute("SELECT to_regclass('nalvik_schema') IS NOT NULL", {}, whyNot, &raw)) return false;
    const TResult exists(raw);
    if (std::string(PQgetvalue(exists.get(), 0, 0)) != "t") {
        whyNot =
            "the server has no job records yet: make them once with nalvik-flash jobs "
            "--init-server";
        return false;
    }
    if (!Execute("SELECT max(version) FROM nalvik_schema", {}, whyNot, &raw)) return false;
    const TResult version(raw);
    // Compared as text: the maximum of an empty table is null, which PQgetvalue returns as "", so
    // it counts as another version instead of failing in a number conversion.
    if (std::string(PQgetvalue(version.get(), 0, 0)) == std::to_string(ServerSchemaVersion))
        return true;
    whyNot =
        "the server's records are of another schema version; run nalvik-flash jobs "
        "--init-server with the newest program";
    return false;
}

// The placeholders, JobColumns and the values of JobRow must agree in number and order. A job that
// is already there inserts no row, yet the command succeeds, so sending it again returns true.
bool TServerLink::Put(const TJob& job, std::string& whyNot) {
    std::string marks;
    for (int i = 0; i < JobColumnCount; ++i) marks += (i ? "," : "") + Dollar(i + 1);
    // A job the server has is kept as it is: an ended job does not change.
    return Execute(std::string("INSERT INTO nalvik_jobs (") + JobColumns + ") VALUES (" + marks +
                       ") ON CONFLICT (id) DO NOTHING",
                   JobRow(job), whyNot);
}

std::optional<std::vector<TJob>> TServerLink::Find(const TJobFilter& filter, std::string& whyNot) {
    if (!SchemaReady(whyNot)) return std::nullopt;
    std::vector<std::string> values;
    // The identifier breaks ties between jobs started in the same millisecond, so that the order
    // stays the same from one call to the next.
    std::string sql = std::string("SELECT ") + JobColumns + " FROM nalvik_jobs" +
                      FilterSql(filter, values, Dollar) + " ORDER BY started_ms DESC, id";
    if (filter.Limit > 0) sql += " LIMIT " + std::to_string(filter.Limit);
    PGresult* raw = nullptr;
    if (!Execute(sql, {values.begin(), values.end()}, whyNot, &raw)) return std::nullopt;
    const TResult rows(raw);
    std::vector<TJob> jobs;
    for (int row = 0; row < PQntuples(rows.get()); ++row)
        jobs.push_back(JobFromRow([&](int column) -> std::optional<std::string> {
            // PQgetvalue returns an empty string for null as well, so null has to be asked for
            // separately to stay apart from an empty text.
            if (PQgetisnull(rows.get(), row, column)) return std::nullopt;
            return PQgetvalue(rows.get(), row, column);
        }));
    return jobs;
}

std::optional<std::map<TJobOutcome, int>> TServerLink::Count(const TJobFilter& filter,
                                                             std::string& whyNot) {
    if (!SchemaReady(whyNot)) return std::nullopt;
    std::vector<std::string> values;
    PGresult* raw = nullptr;
    if (!Execute("SELECT outcome, count(*) FROM nalvik_jobs" + FilterSql(filter, values, Dollar) +
                     " GROUP BY outcome",
                 {values.begin(), values.end()}, whyNot, &raw))
        return std::nullopt;
    const TResult rows(raw);
    // An outcome without jobs has no entry rather than a zero, and a name that OutcomeNamed does
    // not know is left out.
    std::map<TJobOutcome, int> counts;
    for (int row = 0; row < PQntuples(rows.get()); ++row)
        if (const auto outcome = OutcomeNamed(PQgetvalue(rows.get(), row, 0)))
            counts[*outcome] = std::stoi(PQgetvalue(rows.get(), row, 1));
    return counts;
}

}  // namespace nalvik::records
