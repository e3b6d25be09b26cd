// --log FILE: a record of the work kept by a service bench. Every line is appended with the date,
// the time and the command, and flushed at once, so that a record survives whatever ends the
// program.
#pragma once

#include <cstdio>
#include <string>

namespace nalvik::cli {

class TLogFile {
public:
    TLogFile() = default;
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    // Opens path for appending (created when missing), never waiting for a pipe's reader; false
    // with the reason when it cannot.
    bool Open(const std::string& path, const std::string& command, std::string& whyNot);
    // "2026-12-16 08:50:01 program: text"; nothing when no file is open.
    void Write(const std::string& text);
    // Why the last lines could not be written, once: empty after that, and while writes succeed.
    std::string TakeFailure();

    // What a signal handler needs to write the last line (see WriteQuitRecord); Fd is -1 when no
    // file is open.
    struct TQuitRecord {
        int Fd = -1;
        char Command[16] = {};
        long UtcOffset = 0;  // seconds the local time is ahead of UTC
    };
    TQuitRecord QuitRecord() const;

private:
    std::FILE* File = nullptr;
    std::string Path;
    std::string Command;
    bool Failed = false;
    std::string Failure;
};

// "2026-12-16 08:50:01 program: exit 130" appended to record's file with only the calls that a
// signal handler may make (no locale, no stdio): the last line of a program that quits at once.
void WriteQuitRecord(const TLogFile::TQuitRecord& record, int exitStatus);

}  // namespace nalvik::cli
