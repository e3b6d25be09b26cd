/*
 * Holds and probes job locks with flock, which the kernel ties to the opened file, so a second
 * open is refused even within one process. TRunningLock keeps its descriptor open as long as it
 * lives; IsRunningElsewhere tries the same lock without waiting.
 */
#include "records/RunningLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace nalvik::records {

namespace {

int OpenLockFile(const std::filesystem::path& file) {
    // Without O_CLOEXEC a program started from this one would inherit the descriptor and could
    // keep the lock after this one ends.
    return ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

TRunningLock::TRunningLock(const std::filesystem::path& folder, const std::string& id)
    : File(folder / id) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    Descriptor = OpenLockFile(File);
    if (Descriptor >= 0 && ::flock(Descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(Descriptor);
        Descriptor = -1;
    }
}

TRunningLock::~TRunningLock() {
    if (Descriptor < 0) return;
    ::unlink(File.c_str());
    ::close(Descriptor);
}

bool IsRunningElsewhere(const std::filesystem::path& folder, const std::string& id) {
    const std::filesystem::path file = folder / id;
    const int descriptor = OpenLockFile(file);
    if (descriptor < 0) return false;
    const bool held = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (!held) ::unlink(file.c_str());
    ::close(descriptor);
    return held;
}

}  // namespace nalvik::records
