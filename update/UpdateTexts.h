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
// Filled with the device opened (a port, a serial number): the adapter did not acknowledge.
inline constexpr const char* AdapterSilentFormat =
    "Адаптер (%s) не подтверждает приём: возможно, выбран не тот порт. Проверьте подключение "
    "адаптера и выбор порта";
inline constexpr const char* ThenPressOk = ", затем нажмите ОК";
inline constexpr const char* UpdateNotStarted = "Процесс обновления ПО ещё не начат;";
inline constexpr const char* UpdateStarted = "Процесс обновления ПО уже начат;";
inline constexpr const char* UpdateAllowed = "Разрешено обновление ПО";
inline constexpr const char* VersionNotSupported =
    "Программа обновления ПО не поддерживает текущую версию ПО";
// Filled with the version, as "05.30": the module holds what this program would write.
inline constexpr const char* AlreadyCurrentFormat =
    "В модуле уже версия %s, которую записывает эта программа: обновлять его не нужно";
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
// The unit on the bus reads as committed in the middle of a run (another unit switched in, or
// its marker lost), and blocks of this run may have gone into it. It was marked "update begun",
// or could not be.
inline constexpr const char* UnmarkedUnitMarked =
    "На шине оказался модуль, не отмеченный для обновления ПО, и запись в него уже могла начаться. "
    "Программирование прервано: модуль отмечен как начавший обновление ПО, запрограммируйте его "
    "заново";
inline constexpr const char* UnmarkedUnitNotMarked =
    "На шине оказался модуль, не отмеченный для обновления ПО, и запись в него уже могла начаться; "
    "отметить его не удалось. Программирование прервано: не пользуйтесь этим модулем, пока он не "
    "будет запрограммирован заново";

// Answers that cannot be told from another read's kept coming until the walk's bound ran out.
inline constexpr const char* BusTooBusy =
    "Шина слишком загружена или зашумлена: ответы модуля не удаётся проверить. Отключите от шины "
    "лишние устройства, проверьте провода и начните программирование заново";

}  // namespace nalvik::texts
