// Which jobs a live program is still running. A job's program holds a lock on a file named after
// the job, in a folder beside the database, for as long as the job runs; the system releases it
// whatever ends the program (kill -9 too), so a job that is "running" in the records while no
// program holds its lock was interrupted.
#pragma once

#include <filesystem>
#include <string>

namespace nalvik::records {

class TRunningLock {
public:
    // Takes the lock of job id in folder (made when missing); Held() says whether it could.
    TRunningLock(const std::filesystem::path& folder, const std::string& id);
    ~TRunningLock();  // released, its file removed
    TRunningLock(const TRunningLock&) = delete;
    TRunningLock& operator=(const TRunningLock&) = delete;

    bool Held() const { return Descriptor >= 0; }

private:
    std::filesystem::path File;
    int Descriptor = -1;
};

// True when a program holds the lock of job id in folder at this moment.
bool IsRunningElsewhere(const std::filesystem::path& folder, const std::string& id);

}  // namespace nalvik::records
