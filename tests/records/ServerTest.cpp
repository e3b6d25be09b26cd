// The shared server: a real PostgreSQL server that the test starts in a folder of its own (run
// as nobody where the test runs as root, as the server refuses root), the jobs of stations
// forwarded to it by nalvik-flash, while it is up, down and up again, and from two stations at
// once.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <glob.h>
#include <cstdlib>
#include <memory>
#include <set>

#include "records/DataFolder.h"
#include "records/JobStore.h"
#include "records/ServerLink.h"
#include "tests/support/ChildProcess.h"

using namespace nalvik::records;
using nalvik::test::TChildProcess;
using namespace std::chrono_literals;

namespace {

// The server's programs of the newest PostgreSQL installed; empty when there is none.
std::string ServerPrograms() {
    // A zero return means at least one match, so the index gl_pathc - 1 is valid. glob sorts its
    // matches by name and the last is taken: /usr/lib/postgresql/16/bin/pg_ctl gives
    // /usr/lib/postgresql/16/bin.
    glob_t found{};
    std::string folder;
    if (::glob("/usr/lib/postgresql/*/bin/pg_ctl", 0, nullptr, &found) == 0)
        folder = std::filesystem::path(found.gl_pathv[found.gl_pathc - 1]).parent_path();
    ::globfree(&found);
    return folder;
}

// A PostgreSQL cluster in a temporary folder, made and started by the constructor. Empty Programs
// means no server is installed; Ready is true only once both initdb and the start succeeded. Stop
// and Start may be called in turn, as the data stays in the folder between them.
class TPostgres {
public:
    TPostgres() {
        Programs = ServerPrograms();
        if (Programs.empty()) return;
        // mkdtemp writes the final name over the X's, so it needs a writable array. The server's
        // socket goes into this folder too, and the path of a Unix socket is limited to about a
        // hundred bytes, so the name is kept short.
        char name[] = "/tmp/nalvik-pg-XXXXXX";
        Folder = ::mkdtemp(name);
        // The folder must belong to nobody before initdb runs, as initdb creates data inside it
        // under that account. From here on As stands before each command that Shell runs. An early
        // return leaves Ready false.
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody || ::chown(Folder.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return;
            As = "runuser -u nobody -- ";
        }
        // With trust the server asks for no password, so Server() needs to give none. Start is not
        // tried when initdb fails.
        Ready = Shell(Programs + "/initdb -D " + Folder +
                      "/data -A trust -U nalvik -E UTF8 "
                      "--locale=C --no-sync") &&
                Start();
    }
    ~TPostgres() {
        // The server is stopped first, so that it is not still writing to the folder while that is
        // removed.
        if (Folder.empty()) return;
        Stop();
        std::filesystem::remove_all(Folder);
    }

    bool Start() {
        // The server listens on a socket in Folder (-k) and on no TCP port, so it cannot clash
        // with another server on the machine. -w waits up to 60 s for it to answer, so after true
        // a client can connect at once. -F turns off fsync.
        return Shell(Programs + "/pg_ctl -D " + Folder + "/data -l " + Folder + "/log -w -t 60 " +
                     "-o \"-k " + Folder + " -c listen_addresses='' -F\" start");
    }
    // Fast mode ends open sessions instead of waiting for them, and -w returns only when the
    // server is down, so after true the next run really finds it away.
    bool Stop() { return Shell(Programs + "/pg_ctl -D " + Folder + "/data -m fast -w stop"); }

    // libpq takes a host that begins with a slash as the folder of a Unix socket.
    std::string Server() const { return "host=" + Folder + " user=nalvik dbname=postgres"; }

    std::string Programs, Folder, As;
    bool Ready = false;

private:
    bool Shell(const std::string& command) {
        // The redirection belongs to the outer shell, so shell.log is opened by the test's own
        // user even when As hands the command to nobody.
        return std::system((As + command + " >>" + Folder + "/shell.log 2>&1").c_str()) == 0;
    }
};

// One server serves the whole suite, as making a cluster is slow, and its jobs stay from test to
// test. A test must therefore either start from the empty server, as the first one does, or count
// from a size it took beforehand.
class TServerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { Postgres = std::make_unique<TPostgres>(); }
    static void TearDownTestSuite() { Postgres.reset(); }

    void SetUp() override {
        // No server installed skips the test; one that is installed but did not start fails it.
        if (Postgres->Programs.empty())
            GTEST_SKIP() << "PostgreSQL's server is not installed (scripts/setup test)";
        ASSERT_TRUE(Postgres->Ready)
            << "the test's PostgreSQL server did not start; see " << Postgres->Folder << "/log";
        Stations = std::filesystem::path(testing::TempDir()) /
                   testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(Stations);
    }

    // nalvik-flash run as station's, its records in a folder of that station's own.
    std::unique_ptr<TChildProcess> Start(const std::string& station,
                                         std::vector<std::string> arguments) {
        ::setenv("XDG_DATA_HOME", (Stations / station).c_str(), 1);
        arguments.insert(arguments.end(), {"--records-server", Postgres->Server()});
        // The child gets the environment as it stands when it starts, so setting XDG_DATA_HOME for
        // the next station leaves programs already running with their own folder.
        return std::make_unique<TChildProcess>(NALVIK_FLASH, arguments);
    }
    int Run(const std::string& station, const std::vector<std::string>& arguments,
            std::string* err = nullptr) {
        auto run = Start(station, arguments);
        const int status = run->Wait(120s);
        if (err) *err = run->Err;
        return status;
    }

    std::set<std::string> LocalIds(const std::string& station) {
        ::setenv("XDG_DATA_HOME", (Stations / station).c_str(), 1);
        // StationDatabase is asked in this process, so the variable set above has to name the
        // station first.
        TJobStore store(StationDatabase());
        TStoreProblem problem;
        EXPECT_TRUE(store.Open(problem)) << problem.Detail;
        std::string whyNot;
        std::set<std::string> ids;
        for (const TJob& job : store.Find({}, whyNot).value_or(std::vector<TJob>{}))
            ids.insert(job.Id);
        return ids;
    }
    // Every job on the server, each identifier as many times as the server holds it.
    std::multiset<std::string> ServerIds() {
        // A multiset keeps repeats, so a job stored twice shows as a size larger than that of the
        // local set.
        TServerLink link(Postgres->Server());
        std::string whyNot;
        const auto jobs = link.Find({}, whyNot);
        EXPECT_TRUE(jobs) << whyNot;
        std::multiset<std::string> ids;
        for (const TJob& job : jobs.value_or(std::vector<TJob>{})) ids.insert(job.Id);
        return ids;
    }

    static std::unique_ptr<TPostgres> Postgres;
    std::filesystem::path Stations;
};

std::unique_ptr<TPostgres> TServerTest::Postgres;

// An empty answer means the name is accepted. The password is refused in both forms, as a keyword
// and between user and host in a URL.
TEST(ServerName, RefusesAPasswordAndTakesTheRest) {
    EXPECT_NE(ServerNameProblem("host=db user=a password=secret"), "");
    EXPECT_NE(ServerNameProblem("postgresql://a:secret@db/jobs"), "");
    EXPECT_EQ(ServerNameProblem("host=db user=a dbname=jobs"), "");
    EXPECT_EQ(ServerNameProblem("postgresql://a@db/jobs"), "");
    EXPECT_EQ(ServerNameProblem("workshop"), "");  // a service name
}

// Two queries with the server up, two programs with it down and one query after its return make
// five jobs. The jobs command adds none of its own.
TEST_F(TServerTest, EveryJobArrivesOnceThoughTheServerWasAway) {
    std::string err;
    ASSERT_EQ(Run("a", {"jobs", "--init-server"}, &err), 0) << err;
    ASSERT_EQ(Run("a", {"jobs", "--init-server"}, &err), 0) << err;  // again: nothing changes
    for (int i = 0; i < 2; ++i) ASSERT_EQ(Run("a", {"query", "--simulate"}, &err), 0) << err;
    EXPECT_EQ(ServerIds().size(), 2u);

    ASSERT_TRUE(Postgres->Stop());
    // Without the server a run still exits with 0 and says on its error output that the records
    // server was the trouble.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Run("a", {"program", "--simulate", "--yes"}, &err), 0) << err;
        EXPECT_NE(err.find("records server"), std::string::npos) << err;
    }
    ASSERT_TRUE(Postgres->Start());
    // This single run has to bring over the two jobs held back as well as its own.
    ASSERT_EQ(Run("a", {"query", "--simulate"}, &err), 0) << err;

    const std::multiset<std::string> onServer = ServerIds();
    const std::set<std::string> local = LocalIds("a");
    EXPECT_EQ(local.size(), 5u);
    // Equal sets show that no job is missing on the server or foreign to the station; the equal
    // sizes below then rule out repeats.
    EXPECT_EQ(std::set<std::string>(onServer.begin(), onServer.end()), local);
    EXPECT_EQ(onServer.size(), local.size());  // none twice

    std::string out;
    auto listing = Start("a", {"jobs", "--server", "--counts", "--format", "json"});
    ASSERT_EQ(listing->Wait(60s), 0) << listing->Err;
    EXPECT_NE(listing->Out.find("\"done\":5"), std::string::npos) << listing->Out;
}

TEST_F(TServerTest, TwoStationsForwardingAtOnceLoseAndDoubleNothing) {
    std::string err;
    ASSERT_EQ(Run("a", {"jobs", "--init-server"}, &err), 0) << err;
    // The shared server may already hold jobs of an earlier test.
    const std::size_t before = ServerIds().size();
    std::vector<std::unique_ptr<TChildProcess>> runs;
    // All six runs start before any is waited for. The three of one station also share a local
    // database, so they compete there as well as on the server.
    for (int i = 0; i < 3; ++i)
        for (const char* station : {"b", "c"})
            runs.push_back(Start(station, {"query", "--simulate"}));
    for (auto& run : runs) EXPECT_EQ(run->Wait(120s), 0) << run->Err;

    const std::multiset<std::string> onServer = ServerIds();
    EXPECT_EQ(onServer.size(), before + 6);
    for (const char* station : {"b", "c"})
        for (const std::string& id : LocalIds(station)) EXPECT_EQ(onServer.count(id), 1u) << id;
}

}  // namespace
