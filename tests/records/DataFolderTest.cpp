// Where the station keeps its records, from the environment and the account database; never a
// folder that every account may write.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "records/DataFolder.h"
#include "records/JobRecorder.h"
#include "records/System.h"

using namespace nalvik::records;

namespace {

// The environment variables the folders come from, set for one test and given back after it.
class TEnvironment {
public:
    // A variable that is not set leaves its slot empty, which the destructor turns back into an
    // unset variable rather than an empty one.
    TEnvironment() {
        for (const char* name : Names)
            if (const char* value = std::getenv(name)) Saved[Index(name)] = value;
    }
    ~TEnvironment() {
        for (const char* name : Names) Set(name, Saved[Index(name)]);
    }
    // No value removes the variable; a value replaces whatever was there, because the last
    // argument of setenv is 1.
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    static constexpr const char* Names[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};

private:
    // Compares the text, not the pointers, since equal literals need not share an address.
    static std::size_t Index(const char* name) {
        for (std::size_t i = 0; i < std::size(Names); ++i)
            if (std::string(Names[i]) == name) return i;
        return 0;
    }
    std::optional<std::string> Saved[std::size(Names)];
};

// The home that the account database gives for the effective user, without a look at HOME. It is
// the expected answer where HOME is of no use, and an empty path where the account has no entry.
std::filesystem::path AccountsHome() {
    const passwd* account = ::getpwuid(::geteuid());
    return account && account->pw_dir ? account->pw_dir : "";
}

TEST(DataFolder, ComesFromTheEnvironmentThenTheAccountDatabase) {
    // Its destructor gives the variables back even when an ASSERT leaves the test early.
    const TEnvironment restore;
    const std::filesystem::path home = AccountsHome();
    ASSERT_TRUE(home.is_absolute()) << "the test's own account has a home";
    using TValue = std::optional<std::string>;
    // An absolute XDG variable wins over HOME, and a relative one counts as unset: the second
    // case, with "relative" for both, falls back to folders under /h. When HOME is itself unset or
    // relative, the account database's home takes its place.
    struct TCase {
        TValue Home, Data, Config;
        std::filesystem::path Folder, Settings;
    } cases[] = {
        {"/h", "/x/data", "/x/conf", "/x/data/nalvik", "/x/conf/nalvik/records.conf"},
        {"/h", "relative", "relative", "/h/.local/share/nalvik", "/h/.config/nalvik/records.conf"},
        {std::nullopt, std::nullopt, std::nullopt, home / ".local/share/nalvik",
         home / ".config/nalvik/records.conf"},
        {"relative", std::nullopt, std::nullopt, home / ".local/share/nalvik",
         home / ".config/nalvik/records.conf"},
    };
    for (const TCase& c : cases) {
        TEnvironment::Set("HOME", c.Home);
        TEnvironment::Set("XDG_DATA_HOME", c.Data);
        TEnvironment::Set("XDG_CONFIG_HOME", c.Config);
        const std::string what =
            "HOME=" + c.Home.value_or("(unset)") + " XDG_DATA_HOME=" + c.Data.value_or("(unset)");
        EXPECT_EQ(DataFolder(), c.Folder) << what;
        EXPECT_EQ(StationDatabase(), c.Folder / "jobs.sqlite") << what;
        EXPECT_EQ(RecordsSettingsFile(), c.Settings) << what;
    }
}

// An account that the account database does not know, with no HOME: no folder at all, rather
// than a shared one such as /tmp/nalvik that another account could have made first.
TEST(DataFolder, IsNoneForAnAccountWithoutAHome) {
    if (::geteuid() != 0) GTEST_SKIP() << "becoming an unknown account takes root";
    // Root cannot be taken back once given up, so a child process becomes the unknown account. It
    // answers by its exit code, because test failures recorded in the child would not reach the
    // parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::unsetenv("HOME");
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        // The group goes first: after setuid the process is no longer root and may not change its
        // group.
        if (::setgid(54321) != 0 || ::setuid(54321) != 0) ::_exit(10);
        if (!AccountHome().empty()) ::_exit(11);
        if (!DataFolder().empty() || !StationDatabase().empty()) ::_exit(12);
        if (!RecordsSettingsFile().empty()) ::_exit(13);
        // With no entry to take a name from, the user number in digits serves as the name.
        if (AccountName() != "54321") ::_exit(14);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code to read, so this is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: cannot become the account; 11: a home found; 12: a "
                                         "data folder given; 13: a settings file given; 14: name";
}

// With no folder the recorder keeps nothing, makes nothing where the program happens to run,
// and says why once.
TEST(DataFolder, NoFolderMeansNoRecordsSaidOnce) {
    const std::filesystem::path here = std::filesystem::current_path();
    const std::filesystem::path work =
        std::filesystem::path(testing::TempDir()) / "records-no-folder";
    std::filesystem::remove_all(work);
    std::filesystem::create_directories(work);
    // The working folder belongs to the whole process. An empty one shows up a file made by a
    // relative path, and the old one is put back before the checks at the end.
    std::filesystem::current_path(work);
    int told = 0;
    {
        // An empty path is what StationDatabase gives an account without a home.
        TJobRecorder recorder("", [&](const TStoreProblem& problem) {
            ++told;
            EXPECT_EQ(problem.Kind, TStoreProblem::TKind::NoFolder);
        });
        for (int i = 0; i < 2; ++i) {
            TJob job = StartingJob();
            job.Command = "query";
            recorder.Begin(job);
            job.Outcome = TJobOutcome::Done;
            recorder.End(job);
            EXPECT_EQ(recorder.Waiting(), 0u) << "nowhere to write them later either";
        }
    }
    std::filesystem::current_path(here);
    // Two jobs make four calls to the recorder, but the problem is reported once.
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(std::filesystem::is_empty(work)) << "nothing made in the working folder";
}

}  // namespace
