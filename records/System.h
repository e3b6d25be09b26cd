// What the job records take from the operating system: the station's and the account's names,
// the account's home, the calendar in UTC and in local time, and a move that never replaces.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

namespace nalvik::records {

// The computer's network name ("unknown" when the system gives none).
std::string StationName();

// The account the program runs as: its name, or its number where it has none.
std::string AccountName();

// The account's home folder from the system's account database (not from the environment);
// empty when the account has none that is absolute. Linux only: Windows has LOCALAPPDATA.
std::filesystem::path AccountHome();

std::tm UtcCalendar(std::time_t seconds);
std::tm LocalCalendar(std::time_t seconds);
// How far the station's local time is ahead of UTC at that moment, in minutes.
int UtcOffsetMinutes(std::time_t seconds);

// Moves from to to, never replacing anything already at to; false when it could not.
bool MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace nalvik::records
