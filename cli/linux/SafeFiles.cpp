#include "cli/SafeFiles.h"
#include "texts/Translation.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace nalvik::cli {

namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

}  // namespace

std::error_code CreateNewFile(const std::filesystem::path& path, const std::string& bytes) {
    // O_EXCL with O_CREAT fails on any existing name and never follows a link.
    const int fd =
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return LastError();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    std::error_code error;
    if (done < bytes.size() || fsync(fd) != 0) error = LastError();
    if (close(fd) != 0 && !error) error = LastError();
    if (error) unlink(path.c_str());
    return error;
}

std::error_code RenameNoReplace(const std::filesystem::path& from,
                                const std::filesystem::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return LastError();
    // A file system without the no-replace rename: a second link fails as well when the name
    // is taken, and then the first goes.
    if (link(from.c_str(), to.c_str()) != 0) return LastError();
    unlink(from.c_str());
    return {};
}

std::FILE* OpenForAppending(const std::filesystem::path& path, std::string& whyNot) {
    // Non-blocking so that a pipe without a reader fails at once instead of waiting for one.
    const int fd =
        open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        whyNot =
            errno == ENXIO ? Translate("it is a pipe that no program reads") : std::strerror(errno);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // each line is written whole
    std::FILE* file = fdopen(fd, "a");
    if (!file) {
        whyNot = std::strerror(errno);
        close(fd);
    }
    return file;
}

}  // namespace nalvik::cli
