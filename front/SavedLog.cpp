/*
 * Builds the whole log in memory, writes it in one go and turns the errno of a failure into a
 * message for the user. The platform block sets the byte prefix, the line ending and the way of
 * opening, so SaveLog reads the same on each system. An empty result means that the data was
 * written, flushed and closed without an error.
 */
#include "front/SavedLog.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "texts/Translation.h"

#ifdef _WIN32
#include "platform/windows/WideText.h"
#endif

namespace nalvik::front {

namespace {

#ifdef _WIN32
constexpr const char* Preamble = "\xEF\xBB\xBF";
constexpr const char* LineEnd = "\r\n";
std::FILE* OpenForWriting(const std::string& path) {
    // Binary mode, since text mode would turn the LF of LineEnd into CR LF and so write CR twice.
    return _wfopen(Wide(path).c_str(), L"wb");
}
#else
constexpr const char* Preamble = "";
constexpr const char* LineEnd = "\n";
std::FILE* OpenForWriting(const std::string& path) {
    return std::fopen(path.c_str(), "wb");
}
#endif

std::string Reason(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return Translate("no permission to write here");
        case ENOENT:
        case ENOTDIR:
            return Translate("there is no such folder");
        case EISDIR:
            return Translate("that is a folder's name, not a file's");
        case ENOSPC:
            return Translate("the disk is full");
        case EROFS:
            return Translate("the disk is read-only");
        default:
            return Tr("write error, code {1}", {std::to_string(error)});
    }
}

std::string Refusal(const std::string& path, int error) {
    return Tr(
        "The log was not saved to «{1}»: {2}. Choose another folder or another file name "
        "and save the log again.",
        {path, Reason(error)});
}

}  // namespace

std::optional<std::string> SaveLog(const std::string& path, const std::vector<std::string>& lines) {
    errno = 0;
    std::FILE* file = OpenForWriting(path);
    if (file == nullptr) return Refusal(path, errno);
    std::string text = Preamble;
    for (const std::string& line : lines) text += line + LineEnd;
    errno = 0;
    // The flush brings out errors of buffered data, such as a full disk, before the file is
    // closed.
    const bool written =
        std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
    // Taken before fclose, which may overwrite errno; if it is 0, the error left by the close is
    // reported instead.
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return std::nullopt;
    return Refusal(path, writeError != 0 ? writeError : errno);
}

std::string SuggestedLogName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char name[48];
    // Two saves within the same minute are offered the same name.
    std::strftime(name, sizeof name, "nalvik-%Y-%m-%d-%H%M.txt", &local);
    return name;
}

}  // namespace nalvik::front
