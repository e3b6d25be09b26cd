// The texts of the windows, one home for each, for both skins; the warning is the command line's
// too. The captions that never change are read by the skins as they build their windows; the rest
// the window logic sets through the skin.
#pragma once

#include <string>

namespace nalvik::front::texts {

// The main window.
inline constexpr const char* ApplicationTitle = "Программатор для Nalvik";
// Short enough that the main window's title bar shows it whole at the window's own width.
inline constexpr const char* StandInTitleSuffix = " (тест)";
inline constexpr const char* StartButton = "Начать программирование";
inline constexpr const char* ModeQueryButton = "Запрос режима работы";
inline constexpr const char* ProgressLabel = "Ход выполнения :";
inline constexpr const char* ChangeLogButton = "Изменения";
inline constexpr const char* StopQuestion = "Остановить программирование";

// The warning dialog.
inline constexpr const char* WarningCaption = "Предупреждение!";
inline constexpr const char* Attention = "Внимание!!!";
inline constexpr const char* OutputsNotKept = "Конфигурация входов/выходов не сохранится!";
inline constexpr const char* FactoryOutputsBox = "Выходы по умолчанию";
inline constexpr const char* FactoryOutputsHint =
    "Конфигурация выходов будет приведена к заводской";
inline constexpr const char* CancelButton = "Отмена";

// The change-log window.
inline constexpr const char* ChangeLogCaption = "Изменения";

// Before any window, when the program was started to write the stand-in images into a real
// module.
inline constexpr const char* StandInRefusalText =
    "В эту сборку программы встроены тестовые образы прошивки, а не настоящие. Тестовый образ, "
    "записанный в настоящий модуль, выведет его из строя, поэтому такая сборка работает только "
    "с имитацией модуля.\n\n"
    "Запустите программу с ключом --simulate или соберите её с настоящими образами прошивки.";

// The program's title, which the main window bears: with the stand-in images it says so.
std::string ProgramTitle(bool standInImages);
// The three lines under the progress bar, each ended by CR LF, from the boards and firmware
// versions that the update accepts.
std::string VersionsText();
// The status line at the bottom edge, from the same boards.
std::string BoardsText();

}  // namespace nalvik::front::texts
