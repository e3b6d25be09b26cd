#include "cli/BenchScreen.h"

#include "cli/JsonEvents.h"

namespace nalvik::cli {

namespace {
constexpr auto RedrawInterval = std::chrono::milliseconds(100);
constexpr std::size_t TerminalWidth = 79;  // the narrowest terminal a bench is likely to have

std::vector<std::string> TableLines(const std::vector<TBenchRow>& rows) {
    std::vector<std::string> lines = {FitWidth(TableHeader(), TerminalWidth)};
    for (const TBenchRow& row : rows) lines.push_back(FitWidth(RowLine(row), TerminalWidth));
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
    Erase();
    Draw(lines);
}

void TBenchScreen::Say(const std::string& text) {
    if (Kind == TScreenKind::Json) return Event(TextEvent("message", text));
    Write(Err, text);
}

void TBenchScreen::Write(std::FILE* stream, const std::string& text) {
    Erase();
    const std::string line = text + "\n";
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
    if (Kind == TScreenKind::Table && !Held && !Last.empty()) Draw(TableLines(Last));
}

void TBenchScreen::Event(const std::string& json) {
    const std::string line = json + "\n";  // one write, between other lines
    std::fwrite(line.data(), 1, line.size(), Err);
    std::fflush(Err);
}

void TBenchScreen::Finish(const std::vector<TBenchRow>& rows) {
    if (Kind != TScreenKind::Table) return;
    Held = false;
    Erase();
    Draw(TableLines(rows));
    Drawn.clear();  // stays on the screen, above what follows
}

void TBenchScreen::Erase() {
    if (Drawn.empty()) return;
    std::fprintf(Err, "\033[%zuA\r\033[J", Drawn.size());
    Drawn.clear();
}

void TBenchScreen::Draw(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\r\033[K" + line + "\n";
    std::fwrite(text.data(), 1, text.size(), Err);
    std::fflush(Err);
    Drawn = lines;
    DrawnAt = Clock();
}

}  // namespace nalvik::cli
