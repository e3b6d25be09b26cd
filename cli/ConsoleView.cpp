/*
 * Puts an update run's log, questions, notes and progress on the console. Log lines go to Out, are
 * kept in Lines and copied to the log file, while the rest goes to Err as text or, once Json is
 * set, as one JSON object per line. Text written around the progress bar hides it first and shows
 * it again afterwards. Other threads may only leave notes in Posted, which the user-interface
 * thread writes at its next calls. The running operation has to call ProcessEvents regularly,
 * because an interrupt becomes a stop request there.
 */
#include "cli/ConsoleView.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <string_view>

#include "cli/Console.h"
#include "cli/Interrupt.h"
#include "cli/SignalHandler.h"
#include "platform/NotifyWindow.h"
#include "platform/Tone.h"
#include "texts/Translation.h"

namespace nalvik::cli {

TConsoleView::TConsoleView(std::FILE* in, std::FILE* out, std::FILE* err, TRedraw redraw)
    : In(in), Out(out), Err(err), Terminal(redraw != TRedraw::None), Progress(err, redraw) {}

void TConsoleView::AddLogLine(const std::string& text) {
    WritePostedNotes();
    Lines.push_back(text);
    WriteToLogFile(text);
    // Out and Err may share one screen, so the bar is taken away before the line is written;
    // otherwise the log text would land in the middle of it.
    Progress.Hide();
    WriteText(Out, text + "\n");
    Progress.Show();
    if (Json) WriteEvent(TextEvent("log", text));
}

// Nothing is left to refresh: AddLogLine writes and flushes each line as it comes.
void TConsoleView::RefreshLog() {}

// Only remembers the numbers. They are shown by the SetPercentText call that follows, so the
// position has to be set before the text.
void TConsoleView::SetProgress(int position, int maximum) {
    Position = position;
    Maximum = maximum;
}

void TConsoleView::SetPercentText(const std::string& text) {
    if (!Json) {
        Progress.Update(Position, Maximum, text);
    } else if (!text.empty()) {
        // JSON readers get the numbers instead of the text, and an empty text produces no event,
        // whereas the bar is updated with it.
        WriteEvent(ProgressEvent(Place(Position, Maximum), Position, Maximum));
    }
}

bool TConsoleView::AskOkCancel(const std::string& text) {
    LastShown = text;
    WritePostedNotes();  // what happened to the adapter comes before the question it causes
    Progress.Hide();
    if (Json)
        WriteEvent(TextEvent("question", text));
    else
        WriteText(Err, text + "\n");
    if (Terminal && !Json)
        WriteText(Err, Translate("Type OK and Enter to continue; anything else cancels: "));
    char line[256];
    // A null result is end of input or a failed read. line is then not filled, so answered must be
    // tested before IsOkAnswer looks at it.
    const bool answered = std::fgets(line, sizeof line, In) != nullptr;
    std::clearerr(In);  // an interrupted read is a Cancel, not the end of all questions
    NoteInterrupt();
    const bool ok = answered && IsOkAnswer(line);
    // Without a terminal no typed answer is visible on the screen, so the one that was taken is
    // written out for whoever reads the captured output.
    if (!Terminal && !Json)
        WriteText(Err,
                  std::string(ok ? Translate("answer: OK") : Translate("answer: Cancel")) + "\n");
    Progress.Show();
    return ok;
}

void TConsoleView::ShowError(const std::string& text) {
    LastShown = text;
    Note(text);
}

void TConsoleView::Note(const std::string& text) {
    WritePostedNotes();
    WriteNote(text);
}

// Only stores the note under the lock and writes nothing, as the bar and the streams' order belong
// to the user-interface thread.
void TConsoleView::PostNote(const std::string& text) {
    std::lock_guard guard(PostedLock);
    Posted.push_back(text);
}

void TConsoleView::FinishProgress() {
    WritePostedNotes();
    Progress.Finish();
}

void TConsoleView::ReportOutcome(TRunOutcome outcome) {
    if (Json) WriteEvent(OutcomeEvent(RunOutcomeName(outcome)));
}

// Posted notes and the bar's line are finished first, so that the JSON end event comes after
// everything this view still had to say.
void TConsoleView::End(int exitStatus) {
    FinishProgress();
    WriteToLogFile("exit " + std::to_string(exitStatus));
    if (Json) WriteEvent(EndEvent(exitStatus));
}

void TConsoleView::WriteToLogFile(const std::string& text) {
    if (!LogCopy) return;
    LogCopy->Write(text);
    // The failure goes through WriteNote, which leaves the log file alone. AddLogLine would come
    // back here with the file that has just failed.
    if (const std::string failure = LogCopy->TakeFailure(); !failure.empty())
        WriteNote("nalvik-flash: " + failure);
}

void TConsoleView::WriteEvent(const std::string& json) {
    // The whole line in one write, so that the line of a program quitting at a second Ctrl-C
    // comes between two lines, never inside one.
    const std::string line = json + "\n";
    std::lock_guard whole(OutputLineLock());
    WriteText(Err, line);
}

void TConsoleView::WriteNote(const std::string& text) {
    if (Json) return WriteEvent(TextEvent("message", text));
    Progress.Hide();
    WriteText(Err, text + "\n");
    Progress.Show();
}

void TConsoleView::WritePostedNotes() {
    std::vector<std::string> notes;
    {
        // The list is swapped out under the lock and written after its release, so a thread that
        // posts a note does not wait for console output. Notes posted meanwhile go out at the next
        // call.
        std::lock_guard guard(PostedLock);
        notes.swap(Posted);
    }
    for (const std::string& note : notes) WriteNote(note);
}

void TConsoleView::ProcessEvents() {
    WritePostedNotes();
    DispatchPostedNotifications();
    // The person is told before the stop is requested. Repeating request_stop on later calls
    // changes nothing.
    NoteInterrupt();
    if (InterruptRequested()) Stop.request_stop();
}

void TConsoleView::NoteInterrupt() {
    if (!InterruptRequested() || InterruptNoted) return;
    InterruptNoted = true;
    WriteNote("nalvik-flash: " +
              Tr("stopping at the next safe point (press Ctrl-C again to quit now)"));
}

void TConsoleView::Beep(unsigned frequencyHz, unsigned durationMs) {
    // The qualified name is needed: plain Beep would find this member first and call itself
    // without end.
    nalvik::Beep(frequencyHz, durationMs);
}

namespace {

// A Cyrillic letter in either case as UTF-8, the Windows console's code page 866 and the Windows
// code page 1251 spell it: the answer may come in another encoding than the locale's.
using TLetter = std::array<std::string_view, 6>;
constexpr TLetter CyrillicO = {"о", "О", "\xAE", "\x8E", "\xEE", "\xCE"};
constexpr TLetter CyrillicK = {"к", "К", "\xAA", "\x8A", "\xEA", "\xCA"};
constexpr TLetter CyrillicD = {"д", "Д", "\xA4", "\x84", "\xE4", "\xC4"};
constexpr TLetter CyrillicA = {"а", "А", "\xA0", "\x80", "\xE0", "\xC0"};

// Whether word is the letters in order, each in any of its spellings.
bool Spells(std::string_view word, std::span<const TLetter* const> letters) {
    // With all letters used up, the word must be used up too, so "окк" is refused. For the bytes
    // AE AA, the first matches a spelling of CyrillicO, the second one of CyrillicK, and the empty
    // rest gives true.
    if (letters.empty()) return word.empty();
    for (std::string_view spelling : *letters.front())
        if (word.starts_with(spelling) && Spells(word.substr(spelling.size()), letters.subspan(1)))
            return true;
    return false;
}

bool Spells(std::string_view word, std::initializer_list<const TLetter*> letters) {
    return Spells(word, std::span(letters.begin(), letters.size()));
}

}  // namespace

bool IsOkAnswer(const std::string& line) {
    // Bytes alone, whatever the locale.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    // For a line of blanks alone, first ends at line.end() and last at line.begin(), so first <
    // last fails and the word is empty, which means Cancel. The newline that fgets keeps counts as
    // a blank.
    const auto first = std::find_if_not(line.begin(), line.end(), blank);
    const auto last = std::find_if_not(line.rbegin(), line.rend(), blank).base();
    std::string word = first < last ? std::string(first, last) : std::string();
    // Only A to Z are lowered, so "OK" becomes "ok" and the bytes of Cyrillic letters stay as
    // typed for Spells to compare.
    std::transform(word.begin(), word.end(), word.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return word == "ok" || Spells(word, {&CyrillicO, &CyrillicK}) ||
           Spells(word, {&CyrillicD, &CyrillicA});
}

}  // namespace nalvik::cli
