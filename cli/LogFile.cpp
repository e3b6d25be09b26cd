/*
 * Appends time-stamped lines to a log file and remembers the first failure to write for the caller
 * to show. The last line of a program ended by a signal takes another path: QuitRecord gathers
 * beforehand the descriptor, command and offset from UTC, and WriteQuitRecord formats the line by
 * hand from these and calls write directly. The calendar functions serve that path, since
 * localtime and strftime may not be called in a signal handler. The log must stay open as long as
 * a record taken from it may be used.
 */
#include "cli/LogFile.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "cli/SafeFiles.h"
#include "texts/Translation.h"

namespace nalvik::cli {

TLogFile::~TLogFile() {
    if (File) std::fclose(File);
}

bool TLogFile::Open(const std::string& path, const std::string& command, std::string& whyNot) {
    std::string reason;
    File = OpenForAppending(path, reason);
    // Path and Command are set only on success; after a failure File is null and Write does
    // nothing.
    if (!File) {
        whyNot =
            Tr("cannot open the log file {1}: {2}; give a file in a folder that exists and "
               "that you may write to",
               {path, reason});
        return false;
    }
    Path = path;
    Command = command;
    return true;
}

void TLogFile::Write(const std::string& text) {
    if (!File) return;
    const std::time_t now = std::time(nullptr);
    char stamp[32];
    // Lines are written on the user-interface thread alone.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    // Cleared so that an older error is not reported as the reason; if it is still 0 after a
    // failure, the text says "write error".
    errno = 0;
    // fprintf may only fill the buffer, so a full disk often shows first in fflush; both must
    // succeed.
    const bool written =
        std::fprintf(File, "%s %s: %s\n", stamp, Command.c_str(), text.c_str()) >= 0 &&
        std::fflush(File) == 0;
    // Failed is never cleared, so only the first failure leaves a text, though later lines are
    // still tried.
    if (written || Failed) return;
    Failed = true;
    Failure =
        Tr("cannot write the log file {1}: {2}; the run goes on, but its lines are missing "
           "from that file",
           {Path, errno ? std::strerror(errno) : "write error"});
}

std::string TLogFile::TakeFailure() {
    // Hands the text over and leaves Failure empty, so that a caller asking after each line shows
    // it once.
    return std::exchange(Failure, {});
}

namespace {

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar, and back.
long DaysFromCivil(long year, unsigned month, unsigned day) {
    // Years are counted from March, which puts the leap day last: January and February belong to
    // the year before. For 1970-01-01 the year becomes 1969, era 4, yearOfEra 369, dayOfYear 306
    // and dayOfEra 135080; 4 * 146097 + 135080 - 719468 = 0.
    year -= month <= 2;
    // Division truncates toward zero; the shift makes it round down, so yearOfEra stays within 0
    // to 399 for negative years too.
    const long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<long>(dayOfEra) - 719468;
}

void CivilFromDays(long days, long& year, unsigned& month, unsigned& day) {
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    // Takes out the leap days counted so far, so that dividing by 365 gives the right year even on
    // the last day of a leap year.
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    // Month index 0 is March; 10 and 11 are January and February, which the next line moves into
    // the following calendar year.
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<long>(yearOfEra) + era * 400 + (month <= 2);
}

long SecondsOf(const std::tm& time) {
    return DaysFromCivil(time.tm_year + 1900L, static_cast<unsigned>(time.tm_mon + 1),
                         static_cast<unsigned>(time.tm_mday)) *
               86400 +
           time.tm_hour * 3600L + time.tm_min * 60L + time.tm_sec;
}

// value as digits decimal digits at out, from the right.
void PutDigits(char* out, long value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
}

}  // namespace

TLogFile::TQuitRecord TLogFile::QuitRecord() const {
    TQuitRecord record;
    if (!File) return record;
    record.Fd = fileno(File);
    // At most 15 characters are copied; the zeroed array keeps its last byte as the terminator
    // that WriteQuitRecord looks for.
    Command.copy(record.Command, sizeof record.Command - 1);
    // The offset as the file's other lines have it; a change of it during the run (summer time)
    // is not followed.
    const std::time_t now = std::time(nullptr);
    // Copied by value, because localtime and gmtime may return the same static buffer.
    const std::tm local = *std::localtime(&now);
    const std::tm utc = *std::gmtime(&now);
    // Both broken-down times are counted as if in one zone, so their difference is the offset:
    // 03:00 local against 00:00 UTC gives 10800, also across midnight or a year's end.
    record.UtcOffset = SecondsOf(local) - SecondsOf(utc);
    return record;
}

void WriteQuitRecord(const TLogFile::TQuitRecord& record, int exitStatus) {
    if (record.Fd < 0) return;
    const long now = static_cast<long>(std::time(nullptr)) + record.UtcOffset;
    // Rounds down, so that seconds stays within 0 to 86399: now = -1 gives day -1 and second
    // 86399.
    const long days = (now >= 0 ? now : now - 86399) / 86400;
    const long seconds = now - days * 86400;
    long year;
    unsigned month, day;
    CivilFromDays(days, year, month, day);
    // The separators are already in place; PutDigits overwrites only the letters, and the text
    // goes on at index 20.
    char line[64] = "YYYY-MM-DD HH:MM:SS ";
    PutDigits(line, year, 4);
    PutDigits(line + 5, month, 2);
    PutDigits(line + 8, day, 2);
    PutDigits(line + 11, seconds / 3600, 2);
    PutDigits(line + 14, seconds / 60 % 60, 2);
    PutDigits(line + 17, seconds % 60, 2);
    std::size_t size = 20;
    // The longest line fits into 64 bytes: 20 for the stamp, 15 for the command, 7 for ": exit ",
    // up to 10 digits and the line end.
    for (const char* c = record.Command; *c;) line[size++] = *c++;
    for (const char* c = ": exit "; *c;) line[size++] = *c++;
    char status[12];
    int digits = 0;
    // Digits come out lowest first and are copied back in reverse: 130 is stored as 0, 3, 1. The
    // digits == 0 test makes status 0 print one digit.
    for (int value = exitStatus; digits == 0 || value > 0; value /= 10)
        status[digits++] = static_cast<char>('0' + value % 10);
    while (digits > 0) line[size++] = status[--digits];
    line[size++] = '\n';
    [[maybe_unused]] const auto n = write(record.Fd, line, size);
}

}  // namespace nalvik::cli
