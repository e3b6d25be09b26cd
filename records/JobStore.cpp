/*
 * Keeps the station's jobs in an SQLite database that several programs may use at once. Open has
 * to succeed first: it connects, brings the schema up to date, and marks as interrupted the jobs
 * whose program is gone; a damaged file is moved aside and replaced by a new database. After that
 * Write stores a job under its id, Find and Count read through FilterSql, and MarkForwarded notes
 * what the server has. Failures come back as a false or empty result with a reason, and the
 * connection Db is what the methods share.
 */
#include "records/JobStore.h"

#include <sqlite3.h>

#include <array>
#include <ctime>

#include "records/DataFolder.h"
#include "records/JobRow.h"
#include "records/RunningLock.h"
#include "records/System.h"

namespace nalvik::records {

namespace {

// Each schema version is reached from the one before by its own statements; the database keeps
// its version in user_version. A program never writes a database newer than it knows.
constexpr std::array<const char*, 2> Migrations = {
    R"(CREATE TABLE jobs (
        id TEXT PRIMARY KEY NOT NULL,
        started_ms INTEGER NOT NULL,
        utc_offset_minutes INTEGER NOT NULL,
        duration_ms INTEGER,
        station TEXT NOT NULL,
        os_user TEXT NOT NULL,
        program_version TEXT NOT NULL,
        front_end TEXT NOT NULL,
        adapter_backend TEXT NOT NULL,
        adapter TEXT NOT NULL,
        command TEXT NOT NULL,
        board TEXT NOT NULL,
        version_before TEXT NOT NULL,
        version_after TEXT NOT NULL,
        image_board TEXT NOT NULL,
        image_sha256 TEXT NOT NULL,
        image_stand_in INTEGER NOT NULL,
        factory_outputs INTEGER NOT NULL,
        outcome TEXT NOT NULL,
        reason TEXT NOT NULL,
        blocks_mended INTEGER,
        module_state TEXT NOT NULL);
    CREATE INDEX jobs_by_start ON jobs (started_ms);
    CREATE INDEX jobs_by_outcome ON jobs (outcome);)",
    // Which ended jobs the shared server has (a job written again is sent again: harmless).
    "ALTER TABLE jobs ADD COLUMN forwarded INTEGER NOT NULL DEFAULT 0"};

// A prepared statement, finalized when it goes.
class TStatement {
public:
    // A statement that fails to prepare leaves Handle null, which Ready() reports; finalizing null
    // does nothing.
    TStatement(sqlite3* db, const std::string& sql) {
        sqlite3_prepare_v2(db, sql.c_str(), -1, &Handle, nullptr);
    }
    ~TStatement() { sqlite3_finalize(Handle); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    bool Ready() const { return Handle != nullptr; }
    // Parameters count from 1, while the columns of Text and Int count from 0. SQLITE_TRANSIENT
    // makes SQLite copy the text, so the caller's string may go before Step.
    void Bind(int at, const std::string& text) {
        sqlite3_bind_text(Handle, at, text.c_str(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    void Bind(int at, const std::optional<std::string>& text) {
        if (text)
            Bind(at, *text);
        else
            sqlite3_bind_null(Handle, at);
    }
    void BindAll(const std::vector<std::string>& values) {
        for (std::size_t i = 0; i < values.size(); ++i) Bind(static_cast<int>(i + 1), values[i]);
    }
    int Step() { return sqlite3_step(Handle); }
    // SQLite converts integer columns to text here, which is how JobFromRow gets every column as
    // text. The copy is needed because the pointer lasts only until the next step.
    std::optional<std::string> Text(int column) const {
        const auto* text = sqlite3_column_text(Handle, column);
        if (!text) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(text));
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(Handle, column); }

private:
    sqlite3_stmt* Handle = nullptr;
};

// Ask before any further call on the connection, which may replace the message. The handle is null
// when SQLite could not allocate it.
std::string Words(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

// The number is not needed: bare "?" marks take their values in order of appearance, the order in
// which FilterSql appends them.
std::string Placeholder(std::size_t) {
    return "?";
}

// Only these codes let Open move the file away; a locked database or a full disk leaves it in
// place.
bool IsDamage(int code) {
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// A name beside file that nothing has yet: file.damaged-20261217-165349[-N].
std::filesystem::path SetAsideName(const std::filesystem::path& file) {
    const std::time_t now = std::time(nullptr);
    const std::tm utc = UtcCalendar(now);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::filesystem::path base = file;
    base += std::string(".damaged-") + stamp;
    std::filesystem::path name = base;
    // symlink_status does not follow links, so a link whose target is gone still counts as taken.
    // The second file of the same second gets "-2".
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(name)); ++n) {
        name = base;
        name += "-" + std::to_string(n);
    }
    return name;
}

}  // namespace

TJobStore::TJobStore(std::filesystem::path file, std::chrono::milliseconds busyWait)
    : File(std::move(file)), BusyWait(busyWait) {}

TJobStore::~TJobStore() {
    Close();
}

// Resetting Db makes a second call harmless and lets Open connect again.
void TJobStore::Close() {
    if (Db) sqlite3_close_v2(Db);
    Db = nullptr;
}

// Appending a migration raises the version by itself. Entries already in use must stay as they
// are, since existing databases have passed them and will not run them again.
int TJobStore::SchemaVersion() {
    return static_cast<int>(Migrations.size());
}

// += extends the name instead of going inside it: jobs.sqlite gives jobs.sqlite.running.
// TJobRecorder takes its locks in this same folder, which is what lets MarkInterrupted see them.
std::filesystem::path TJobStore::LockFolder() const {
    std::filesystem::path folder = File;
    return folder += ".running";
}

bool TJobStore::OpenFile(std::string& whyNot, int& code) {
    std::error_code error;
    // A failure here does not stop the attempt; if opening then fails too, this error is the one
    // reported, being nearer to the cause.
    std::filesystem::create_directories(File.parent_path(), error);
    // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use one
    // store at the same time.
    code =
        sqlite3_open_v2(PathText(File).c_str(), &Db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        whyNot = error ? error.message() : Words(Db);
        return false;
    }
    // Keeps result codes in their basic form, the only one that IsDamage and Open compare with.
    sqlite3_extended_result_codes(Db, 0);
    sqlite3_busy_timeout(Db, static_cast<int>(BusyWait.count()));
    // WAL: readers and the one writer never wait for each other; FULL: a job written is on the
    // disk when the write returns, so a power cut cannot take its start away.
    code = sqlite3_exec(Db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                        nullptr);
    // Opening alone does not read the file, so one that is not a database can first show itself
    // here.
    if (code != SQLITE_OK) whyNot = Words(Db);
    return code == SQLITE_OK;
}

// A new database answers 0; -1 means that the version could not be read.
int TJobStore::ReadVersion() {
    TStatement read(Db, "PRAGMA user_version");
    return read.Ready() && read.Step() == SQLITE_ROW ? static_cast<int>(read.Int(0)) : -1;
}

bool TJobStore::Migrate(std::string& whyNot, int& code) {
    // A database of this version is only read: opening it takes no write lock.
    int version = ReadVersion();
    // Taken straight after the read: if that failed, Open decides by this code whether the file is
    // damaged.
    code = sqlite3_errcode(Db);
    if (version == SchemaVersion()) return true;
    if (version < 0) {
        whyNot = Words(Db);
        return false;
    }
    // Takes the write lock at once, so of two programs starting together one waits, then reads the
    // new version below and finds nothing left to do.
    code = sqlite3_exec(Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        whyNot = Words(Db);
        return false;
    }
    version = ReadVersion();  // another program may have migrated it meanwhile
    // Setting the code skips every step down to the rollback, and Open, seeing no damage, leaves
    // the newer database where it is.
    if (version > SchemaVersion()) {
        code = SQLITE_ERROR;
        whyNot = "schema version " + std::to_string(version) + " is newer than this program's " +
                 std::to_string(SchemaVersion()) + "; update the program";
    }
    // The version is the index of the next migration: a new database at 0 runs both, one at 1 only
    // adds the forwarded column.
    for (; code == SQLITE_OK && version < SchemaVersion(); ++version)
        code = sqlite3_exec(Db, Migrations[static_cast<std::size_t>(version)], nullptr, nullptr,
                            nullptr);
    // Inside the same transaction, so the tables and the version number change together or not at
    // all.
    if (code == SQLITE_OK)
        code = sqlite3_exec(Db, ("PRAGMA user_version=" + std::to_string(SchemaVersion())).c_str(),
                            nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) code = sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) return true;
    // Read before the rollback, which would replace the message.
    if (whyNot.empty()) whyNot = Words(Db);
    sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

// True can come with a problem: SetAside reports that the old file was damaged and an empty
// database now stands in its place. If the store is already open, problem is left untouched.
bool TJobStore::Open(TStoreProblem& problem) {
    if (Db) return true;
    problem = {};
    problem.Path = PathText(File);
    if (File.empty()) {
        problem.Kind = TStoreProblem::TKind::NoFolder;
        return false;
    }
    std::string whyNot;
    int code = SQLITE_OK;
    if (OpenFile(whyNot, code) && Migrate(whyNot, code)) {
        MarkInterrupted();
        return true;
    }
    // A failed open can still leave a handle. Closing it lets go of the file before the move, and
    // OpenFile would otherwise overwrite the pointer.
    Close();
    if (!IsDamage(code)) {
        problem.Kind = code == SQLITE_CANTOPEN || code == SQLITE_READONLY || code == SQLITE_PERM
                           ? TStoreProblem::TKind::CannotOpen
                           : TStoreProblem::TKind::CannotWrite;
        problem.Detail = whyNot;
        return false;
    }
    // A damaged database is kept for whoever can still read it, and a new one begun.
    const std::filesystem::path aside = SetAsideName(File);
    if (!MoveWithoutReplacing(File, aside)) {
        problem.Kind = TStoreProblem::TKind::CannotOpen;
        problem.Detail = whyNot;
        return false;
    }
    // SQLite finds these files by the database's name. Left behind, the old log would lie beside
    // the new database, and the damaged one would lack the changes still in it.
    for (const char* companion : {"-wal", "-shm"}) {
        std::filesystem::path from = File, to = aside;
        from += companion;
        to += companion;
        if (std::filesystem::exists(from)) MoveWithoutReplacing(from, to);
    }
    problem.Kind = TStoreProblem::TKind::SetAside;
    problem.Detail = whyNot;
    problem.SetAsidePath = PathText(aside);
    std::string again;
    // No marking of interrupted jobs here, as the new database has none. A second failure is final
    // for this call, but SetAsidePath stays filled in.
    if (OpenFile(again, code) && Migrate(again, code)) return true;
    Close();
    problem.Kind = TStoreProblem::TKind::CannotWrite;
    problem.Detail = again;
    return false;
}

// Relies on the order in TJobRecorder: the lock is taken before the start is written and released
// after the end is, so a running job without a lock has lost its program.
void TJobStore::MarkInterrupted() {
    std::vector<std::string> ids;
    {
        // The ids are collected first and the block finalizes the query, so no read is still open
        // on the table while the updates run.
        TStatement running(Db, "SELECT id FROM jobs WHERE outcome = 'running' AND station = ?");
        if (!running.Ready()) return;
        running.Bind(1, StationName());
        while (running.Step() == SQLITE_ROW) ids.push_back(running.Text(0).value_or(""));
    }
    for (const std::string& id : ids) {
        if (IsRunningElsewhere(LockFolder(), id)) continue;
        // Only a job still running: its program may have ended it since.
        TStatement mark(Db,
                        "UPDATE jobs SET outcome = 'interrupted' WHERE id = ? AND outcome = "
                        "'running'");
        mark.Bind(1, id);
        // If this fails, the job stays "running" and a later Open tries again.
        mark.Step();
    }
}

bool TJobStore::Write(const TJob& job, std::string& whyNot) {
    if (!Db) {
        whyNot = "not open";
        return false;
    }
    std::string marks = "?";
    for (int i = 1; i < JobColumnCount; ++i) marks += ",?";
    // The same id replaces the row written at the start. The forwarded column is not named, so it
    // falls back to 0 and the job is sent again.
    TStatement write(
        Db, std::string("INSERT OR REPLACE INTO jobs (") + JobColumns + ") VALUES (" + marks + ")");
    if (!write.Ready()) {
        whyNot = Words(Db);
        return false;
    }
    const TRowValues row = JobRow(job);
    for (std::size_t i = 0; i < row.size(); ++i) write.Bind(static_cast<int>(i + 1), row[i]);
    if (write.Step() == SQLITE_DONE) return true;
    whyNot = Words(Db);
    return false;
}

// An empty list means that nothing matched; no list at all means failure.
std::optional<std::vector<TJob>> TJobStore::Find(const TJobFilter& filter, std::string& whyNot) {
    if (!Db) {
        whyNot = "not open";
        return std::nullopt;
    }
    std::vector<std::string> values;
    std::string sql =
        std::string("SELECT ") + JobColumns + " FROM jobs" + FilterSql(filter, values, Placeholder);
    // A running job is held back because its end is still to be written.
    if (filter.Unforwarded) sql += " AND outcome <> 'running' AND forwarded = 0";
    // Newest first, so a limit keeps the latest jobs; the id settles the order of equal times.
    sql += " ORDER BY started_ms DESC, id";
    if (filter.Limit > 0) sql += " LIMIT " + std::to_string(filter.Limit);
    TStatement find(Db, sql);
    if (!find.Ready()) {
        whyNot = Words(Db);
        return std::nullopt;
    }
    find.BindAll(values);
    std::vector<TJob> jobs;
    int step;
    while ((step = find.Step()) == SQLITE_ROW)
        jobs.push_back(JobFromRow([&find](int column) { return find.Text(column); }));
    // The loop ends on an error as well as at the last row, and a partial list is not passed off
    // as complete.
    if (step != SQLITE_DONE) {
        whyNot = Words(Db);
        return std::nullopt;
    }
    return jobs;
}

// An outcome without jobs is absent from the map rather than 0, and rows with an unlisted outcome
// name are left out. Limit and Unforwarded have no effect here.
std::optional<std::map<TJobOutcome, int>> TJobStore::Count(const TJobFilter& filter,
                                                           std::string& whyNot) {
    if (!Db) {
        whyNot = "not open";
        return std::nullopt;
    }
    std::vector<std::string> values;
    TStatement count(Db, "SELECT outcome, count(*) FROM jobs" +
                             FilterSql(filter, values, Placeholder) + " GROUP BY outcome");
    if (!count.Ready()) {
        whyNot = Words(Db);
        return std::nullopt;
    }
    count.BindAll(values);
    std::map<TJobOutcome, int> counts;
    int step;
    while ((step = count.Step()) == SQLITE_ROW)
        if (const auto outcome = OutcomeNamed(count.Text(0).value_or("")))
            counts[*outcome] = static_cast<int>(count.Int(1));
    if (step != SQLITE_DONE) {
        whyNot = Words(Db);
        return std::nullopt;
    }
    return counts;
}

bool TJobStore::MarkForwarded(const TJob& job, std::string& whyNot) {
    if (!Db) {
        whyNot = "not open";
        return false;
    }
    // Only the row as it was sent: a job written again since goes again.
    TStatement mark(Db, "UPDATE jobs SET forwarded = 1 WHERE id = ? AND outcome = ?");
    mark.Bind(1, job.Id);
    // If the job was sent as "interrupted" and its program has since ended it as "done", no row
    // matches. The call still succeeds, and the row keeps forwarded = 0.
    mark.Bind(2, std::string(OutcomeName(job.Outcome)));
    if (mark.Ready() && mark.Step() == SQLITE_DONE) return true;
    whyNot = Words(Db);
    return false;
}

}  // namespace nalvik::records
