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

#ifdef _WIN32
    bool Held() const {
        return Handle != nullptr;
    }
#else
    bool Held() const {
        return Descriptor >= 0;
    }
#endif

private:
    std::filesystem::path File;
#ifdef _WIN32
    void* Handle = nullptr;  // the lock file's handle
#else
    int Descriptor = -1;
#endif
};

// True when a program holds the lock of job id in folder at this moment.
bool IsRunningElsewhere(const std::filesystem::path& folder, const std::string& id);

}  // namespace nalvik::records
