#include "front/SavedLog.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#ifdef _WIN32
#include "platform/windows/WideText.h"
#endif

namespace nalvik::front {

namespace {

#ifdef _WIN32
constexpr const char* Preamble = "\xEF\xBB\xBF";
constexpr const char* LineEnd = "\r\n";
std::FILE* OpenForWriting(const std::string& path) {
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
            return "нет прав на запись сюда";
        case ENOENT:
        case ENOTDIR:
            return "такой папки нет";
        case EISDIR:
            return "это имя папки, а не файла";
        case ENOSPC:
            return "на диске нет места";
        case EROFS:
            return "диск доступен только для чтения";
        default:
            return "ошибка записи, код " + std::to_string(error);
    }
}

std::string Refusal(const std::string& path, int error) {
    return "Журнал не сохранён в «" + path + "»: " + Reason(error) +
           ". Выберите другую папку или другое имя файла и сохраните журнал ещё раз.";
}

}  // namespace

std::optional<std::string> SaveLog(const std::string& path, const std::vector<std::string>& lines) {
    errno = 0;
    std::FILE* file = OpenForWriting(path);
    if (file == nullptr) return Refusal(path, errno);
    std::string text = Preamble;
    for (const std::string& line : lines) text += line + LineEnd;
    errno = 0;
    const bool written =
        std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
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
    std::strftime(name, sizeof name, "nalvik-%Y-%m-%d-%H%M.txt", &local);
    return name;
}

}  // namespace nalvik::front
