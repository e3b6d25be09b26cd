#include "records/System.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace nalvik::records {

namespace {

// The account's record; getpwuid_r: jobs may start on several threads at once (a window's
// runs), and getpwuid's result is one static record for all of them.
template <typename TUse>
auto WithAccount(TUse use) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* account = nullptr;
    const bool found =
        ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &account) == 0 && account;
    return use(found ? account : nullptr);
}

}  // namespace

std::string StationName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "unknown";
    return name;
}

std::string AccountName() {
    return WithAccount([](const passwd* account) {
        return account && account->pw_name ? std::string(account->pw_name)
                                           : std::to_string(::geteuid());
    });
}

std::filesystem::path AccountHome() {
    return WithAccount([](const passwd* account) {
        if (!account || !account->pw_dir) return std::filesystem::path();
        const std::filesystem::path home(account->pw_dir);
        return home.is_absolute() ? home : std::filesystem::path();
    });
}

std::tm UtcCalendar(std::time_t seconds) {
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return utc;
}

std::tm LocalCalendar(std::time_t seconds) {
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

int UtcOffsetMinutes(std::time_t seconds) {
    return static_cast<int>(LocalCalendar(seconds).tm_gmtoff / 60);
}

// A hard link, then the old name removed: link() never replaces an existing name.
bool MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    return ::unlink(from.c_str()) == 0;
}

}  // namespace nalvik::records
