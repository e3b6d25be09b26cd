#include "cli/BenchScreen.h"

#include "runs/JsonEvents.h"

namespace nalvik::cli {

namespace {
constexpr auto RedrawInterval = std::chrono::milliseconds(100);
constexpr std::size_t TerminalWidth = 79;  // the narrowest terminal a bench is likely to have

std::vector<std::string> TableLines(const std::vector<TBenchRow>& rows) {
    std::vector<std::string> lines = {FitWidth(TableHeader(), TerminalWidth)};
    for (const TBenchRow& row : rows)
        for (std::string& line : RowLines(row, TerminalWidth)) lines.push_back(std::move(line));
    return lines;
}
}  // namespace

void TBenchScreen::Redraw(const std::vector<TBenchRow>& rows, bool now) {
    if (Kind != TScreenKind::Table) return;
    Last = rows;
    if (Held) return;
    const std::vector<std::string> lines = TableLines(rows);
    if (lines == Drawn) return;
    if (!now && !Drawn.empty() && Clock() - DrawnAt < RedrawInterval) return;
    // Only the whole picture, and only once the terminal took everything before it: Drawn
    // stays what the terminal will show.
    const std::vector<std::string> before = Drawn;
    std::string text = Erase() + Draw(lines);
    if (!Queue.Offer(Err, std::move(text))) Drawn = before;
}

void TBenchScreen::Say(const std::string& text) {
    if (Kind == TScreenKind::Json) return Event(TextEvent("message", text));
    Write(Err, text);
}

void TBenchScreen::Log(const std::string& text) {
    Write(Out, text);
}

void TBenchScreen::Write(std::FILE* stream, const std::string& text) {
    Queue.Put(Err, Erase());
    Queue.Put(stream, text + "\n");
    if (Kind == TScreenKind::Table && !Held && !Last.empty())
        Queue.Put(Err, Draw(TableLines(Last)));
}

void TBenchScreen::Event(const std::string& json) {
    Queue.Put(Err, json + "\n");
}

void TBenchScreen::ProgressEvent(const std::string& json) {
    Queue.Offer(Err, json + "\n");
}

void TBenchScreen::Finish(const std::vector<TBenchRow>& rows) {
    if (Kind == TScreenKind::Table) {
        Held = false;
        Queue.Put(Err, Erase() + Draw(TableLines(rows)));
        Drawn.clear();  // stays on the screen, above what follows
    }
    Queue.Drain();  // what follows is written by others, after all of this
}

std::string TBenchScreen::Erase() {
    if (Drawn.empty()) return {};
    const std::string text = "\033[" + std::to_string(Drawn.size()) + "A\r\033[J";
    Drawn.clear();
    return text;
}

std::string TBenchScreen::Draw(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\r\033[K" + line + "\n";
    Drawn = lines;
    DrawnAt = Clock();
    return text;
}

}  // namespace nalvik::cli
