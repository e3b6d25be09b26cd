#include "front/JournalTexts.h"

#include <cstring>
#include <utility>

namespace nalvik::front::texts {

namespace {

// The same words as the command line's Russian catalogue.
constexpr std::pair<const char*, const char*> Words[] = {
    {"started", "начало"},
    {"UTC offset, minutes", "смещение от UTC, минут"},
    {"seconds", "секунд"},
    {"station", "станция"},
    {"user", "пользователь"},
    {"program version", "версия программы"},
    {"backend", "способ связи"},
    {"adapter", "адаптер"},
    {"command", "команда"},
    {"board", "плата"},
    {"version before", "версия до"},
    {"version after", "версия после"},
    {"image", "прошивка"},
    {"image SHA-256", "SHA-256 прошивки"},
    {"stand-in image", "прошивка-заглушка"},
    {"factory outputs", "заводские выходы"},
    {"outcome", "итог"},
    {"reason", "причина"},
    {"blocks mended", "исправлено блоков"},
    {"module left", "состояние модуля"},
    {"job", "работа"},
    {"yes", "да"},
    {"no", "нет"},
    {"running", "выполняется"},
    {"done", "готово"},
    {"stopped", "остановлено"},
    {"failed", "не удалось"},
    {"refused", "отказано"},
    {"interrupted", "прервано"},
    {"untouched", "не изменён"},
    {"update begun", "обновление начато"},
    {"committed", "обновление завершено"},
    {"unknown", "неизвестно"},
    {"program", "программирование"},
    {"query", "запрос режима"},
    {"verify", "сверка"},
    {"read", "чтение"},
};

}  // namespace

std::string TodayCountsText(int done, int notDone) {
    return "Сегодня: выполнено " + std::to_string(done) + ", не выполнено " +
           std::to_string(notDone);
}

std::string JournalSummaryText(std::size_t shown, int total, int done) {
    std::string text = "Работ: " + std::to_string(total) + " (выполнено " + std::to_string(done) +
                       ", не выполнено " + std::to_string(total - done) + ")";
    if (shown < static_cast<std::size_t>(total))
        text += "; показаны последние " + std::to_string(shown) + ", в файл CSV сохраняются все";
    return text;
}

std::string JournalWord(const char* english) {
    for (const auto& [word, russian] : Words)
        if (std::strcmp(word, english) == 0) return russian;
    return english;
}

std::string StoreProblemText(const records::TStoreProblem& problem) {
    using TKind = records::TStoreProblem::TKind;
    switch (problem.Kind) {
        case TKind::NoFolder:
            return "Журнал работ на этом рабочем месте не ведётся: у учётной записи нет папки "
                   "для данных программ.";
        case TKind::SetAside:
            return "Журнал работ " + problem.Path + " был повреждён: он сохранён как " +
                   problem.SetAsidePath + ", начат новый журнал.";
        default:
            return "Работа не записана в журнал " + problem.Path + ": " + problem.Detail +
                   ". Запись будет сделана, как только это станет возможно, пока программа "
                   "открыта; на программирование это не влияет.";
    }
}

std::string JournalReadFailure(const std::string& detail) {
    return "Не удаётся прочитать журнал работ: " + detail + ".";
}

std::string ExportFailure(const std::string& file, const std::string& detail) {
    return "Не удаётся сохранить журнал работ в файл " + file + ": " + detail +
           ". Выберите другую папку или имя файла.";
}

std::string ExportDone(const std::string& file, std::size_t jobs) {
    return "Сохранено работ: " + std::to_string(jobs) + ", файл " + file + ".";
}

}  // namespace nalvik::front::texts
