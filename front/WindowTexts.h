// The texts of the windows, one home for each, for both skins; the warning is the command line's
// too. The captions that never change are read by the skins as they build their windows; the rest
// the window logic sets through the skin.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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
inline constexpr const char* SaveLogButton = "Сохранить журнал";

// The warning dialog.
inline constexpr const char* WarningCaption = "Предупреждение!";
inline constexpr const char* Attention = "Внимание!!!";
inline constexpr const char* OutputsNotKept = "Конфигурация входов/выходов не сохранится!";
// In place of the warning while the box is clear: the run keeps the configuration then.
inline constexpr const char* OutputsKept = "Конфигурация входов/выходов сохранится.";
inline constexpr const char* FactoryOutputsBox = "Выходы по умолчанию";
inline constexpr const char* FactoryOutputsHint =
    "Конфигурация выходов будет приведена к заводской";
// Under the box, so that what it does is not said by its tooltip alone.
inline constexpr const char* FactoryOutputsNote =
    "Отметьте, чтобы конфигурация выходов была приведена к заводской";
inline constexpr const char* CancelButton = "Отмена";

// The log's line when the window opens: whether the adapter is there. A failure other than a
// missing adapter is said in full (OpenFailureText).
inline constexpr const char* AdapterFound = "Адаптер подключён.";
inline constexpr const char* AdapterMissing =
    "Адаптер не найден: подключите его к компьютеру и нажмите нужную кнопку.";
// The log's line when the adapter is pulled while the window waits; plugged in again, the line
// of the window's opening follows.
inline constexpr const char* AdapterPulled = "Адаптер отключён.";

// The change-log window.
inline constexpr const char* ChangeLogCaption = "Изменения";

// The log's last line after a programming run that ended without "Программирование закончено":
// how it ended, then the state it left the module in.
inline constexpr const char* RunStopped = "Программирование остановлено.";
inline constexpr const char* RunCancelled = "Программирование отменено.";
inline constexpr const char* RunUnanswered = "Программирование прервано: модуль не отвечает.";
inline constexpr const char* RunRefused = "Программирование прервано: модуль не подходит.";
inline constexpr const char* RunFailed = "Программирование не завершено.";
// The update marker was set: the module reads "update begun" and waits for a new run.
inline constexpr const char* ModuleAwaitsRun =
    " Модуль остался в режиме обновления ПО: начните программирование заново.";
// The run ended before its first block: the module's firmware is as it was.
inline constexpr const char* ModuleUnchanged = " Прошивка модуля не изменялась.";

// Before any window, when the program was started to write the stand-in images into a real
// module.
inline constexpr const char* StandInRefusalText =
    "В эту сборку программы встроены тестовые образы прошивки, а не настоящие. Тестовый образ, "
    "записанный в настоящий модуль, выведет его из строя, поэтому такая сборка работает только "
    "с имитацией модуля.\n\n"
    "Запустите программу с ключом --simulate или соберите её с настоящими образами прошивки.";

// The window of several modules and its button in the main window.
inline constexpr const char* BenchButton = "Несколько модулей";
inline constexpr const char* BenchCaption = "Несколько модулей";
inline constexpr const char* BenchClose = "Закрыть";
inline constexpr const char* BenchNoAdapters =
    "Адаптеры не найдены: подключите их к компьютеру и нажмите кнопку снова.";
// A row's state; the run's progress follows "программирование".
inline constexpr const char* BenchWaiting = "ожидает";
inline constexpr const char* BenchAsking = "опрос модуля";
inline constexpr const char* BenchReady = "готов к программированию";
inline constexpr const char* BenchNotStarted = "программирование не начато";
inline constexpr const char* BenchProgramming = "программирование";
inline constexpr const char* BenchCheckingVersion = "проверка версии";
inline constexpr const char* BenchDone = "Программирование закончено";
inline constexpr const char* BenchStopped = "Программирование остановлено";
inline constexpr const char* BenchFailed = "Не выполнено";
inline constexpr const char* BenchRefused = "Модуль не подходит";
inline constexpr const char* BenchCancelledAt = "отменено: ";
// The warning for every module: a line per module that will be programmed, then the modules
// that will not be, then whether the configuration is kept.
inline constexpr const char* BenchWillProgram = "Будут запрограммированы:";
inline constexpr const char* BenchWillNotProgram = "Не будут программироваться:";
inline constexpr const char* BenchNothingToProgram =
    "Ни один из модулей не может быть запрограммирован: причины указаны в таблице.";
inline constexpr const char* BenchStopQuestion = "Остановить программирование всех модулей";
inline constexpr const char* BenchStopping =
    "Программирование каждого модуля остановится в безопасной точке…";

// The columns of the table: adapter, board, versions before and after, the bar, the state.
const std::vector<std::string>& BenchColumns();
// "Адаптер A1: <question>"
std::string BenchQuestion(const std::string& adapter, const std::string& question);
// "Выполнено: 2 из 3."
std::string BenchSummary(std::size_t done, std::size_t rows);
// The reasons a row ends that its run did not give.
std::string BenchCannotStart(const std::string& why);
std::string BenchRunCrashed(int signal);
std::string BenchRunSilent(long long seconds);
inline constexpr const char* BenchRunEnded = "nalvik-flash не завершился сам и был остановлен";

// The note every run of a build with the stand-in images gives before anything else; the benches
// leave it out of a row's reason, whatever the language of the run.
std::string StandInNote();

// The program's title, which the main window bears: with the stand-in images it says so.
std::string ProgramTitle(bool standInImages);
// The three lines under the progress bar, each ended by CR LF, from the boards and firmware
// versions that the update accepts.
std::string VersionsText();
// The status line at the bottom edge, from the same boards, and the program's version.
std::string BoardsText();

}  // namespace nalvik::front::texts
