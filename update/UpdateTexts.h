// The texts that the update procedures show the user, exactly as the module's users know them.
#pragma once

namespace nalvik::texts {

inline constexpr const char* CheckConnection = "Проверьте подключение модуля к сети и нажмите ОК";
inline constexpr const char* UnsupportedVersion =
    "Программа обновления ПО не поддерживает текущую версию ПО. Обновите версию Программы";
inline constexpr const char* CannotReadVersion =
    "Не удалось прочесть версию устройства, подключите устройство и начните программирование "
    "заново";
inline constexpr const char* ConnectSystem =
    "Подключите систему к компьютеру и войдите в режим программирования";
inline constexpr const char* UpdateNotStarted = "Процесс обновления ПО ещё не начат;";
inline constexpr const char* UpdateStarted = "Процесс обновления ПО уже начат;";
inline constexpr const char* UpdateAllowed = "Разрешено обновление ПО";
inline constexpr const char* VersionNotSupported =
    "Программа обновления ПО не поддерживает текущую версию ПО";
inline constexpr const char* ProgrammingStarted = "Начало программирования ";
inline constexpr const char* ProgrammingFailed =
    "Программирование закончилось неудачно, попробуйте ещё раз ";
inline constexpr const char* Verifying = "Проверка";
inline constexpr const char* WriteFinished = "Запись завершена. Ожидайте... ";
inline constexpr const char* CommitUnanswered =
    "Проверьте подключение модуля и повторите программирование.";
inline constexpr const char* ProgrammingDone = "Программирование закончено ";
// Filled with the board that answered and the board of the run, as two hexadecimal digits.
inline constexpr const char* BoardChangedFormat =
    "Ответил модуль с другой платой (V%02X вместо V%02X). Программирование прервано: подключите "
    "нужный модуль и начните программирование заново";
// The update marker no longer reads "update begun" in the middle of a run.
inline constexpr const char* MarkerLost =
    "Модуль больше не находится в режиме обновления ПО. Программирование прервано: проверьте "
    "подключение модуля и начните программирование заново";

// Answers that cannot be told from another read's kept coming until the walk's bound ran out.
inline constexpr const char* BusTooBusy =
    "Шина слишком загружена или зашумлена: ответы модуля не удаётся проверить. Отключите от шины "
    "лишние устройства, проверьте провода и начните программирование заново";

}  // namespace nalvik::texts
