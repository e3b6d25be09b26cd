/*
 * Shows progress as a bar redrawn in place or, without redraw, as a plain line per tenth. Update
 * stores the state and decides whether anything is written; Draw records the line and its time,
 * against which later updates are compared. Hide leaves Drawn set so that Show can bring the bar
 * back, while Finish clears it.
 */
#include "cli/ProgressLine.h"

#include "log/LogData.h"
#include "texts/Translation.h"

namespace nalvik::cli {

namespace {
constexpr int BarWidth = 40;
constexpr auto RedrawInterval = std::chrono::milliseconds(100);
}  // namespace

void TProgressLine::Update(int position, int maximum, const std::string& percentText) {
    Position = position;
    Maximum = maximum;
    Text = percentText;
    if (Text.empty()) {  // cleared: the bar goes, and the next text starts afresh
        Hide();
        Drawn = false;
        DrawnLine.clear();
        LastTenth = -1;
        Pace = {};
        return;
    }
    if (!Pace.Started()) Pace.Start(Clock());
    Pace.Progress(position, maximum, Clock());
    if (Maximum <= 0) return;
    if (Redraw != TRedraw::None) {
        // The line includes the elapsed time, so it can change while the position stands still.
        if (Line() == DrawnLine) return;
        if (Drawn && Clock() - DrawnAt < RedrawInterval) return;  // Finish shows the last one
        Draw();
        return;
    }
    // 10LL keeps the product from overflowing an int; position 7 of 20 gives tenth 3.
    const int tenth = static_cast<int>(10LL * Position / Maximum);
    if (tenth == LastTenth) return;
    LastTenth = tenth;
    WriteText(Out, Tr("progress {1}", {Text + TimeText()}) + "\n");
}

std::string TProgressLine::Line() const {
    const int filled =
        Maximum > 0 ? static_cast<int>(static_cast<long long>(BarWidth) * Position / Maximum) : 0;
    // For 7 of 20, 40 * 7 / 20 gives 14 marks, and resize pads with 26 dashes.
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(BarWidth, '-');
    return "[" + bar + "] " + Text + TimeText();
}

std::string TProgressLine::TimeText() const {
    if (!Pace.Started()) return "";
    const std::string elapsed = front::DurationText(Pace.Elapsed(Clock()));
    if (const auto left = Pace.Left())
        return ", " + Tr("elapsed {1}, about {2} left", {elapsed, front::DurationText(*left)});
    return ", " + Tr("elapsed {1}", {elapsed});
}

std::string TProgressLine::Erase() const {
    if (Redraw == TRedraw::Escapes) return "\r\033[K";
    // Each character of the line takes one place on the console.
    return "\r" + std::string(Utf8Length(DrawnLine), ' ') + "\r";
}

void TProgressLine::Draw() {
    // Taken before DrawnLine changes, since the spaces must cover the old line's length.
    const std::string erase = Erase();
    DrawnLine = Line();
    WriteText(Out, erase + DrawnLine);
    Drawn = true;
    DrawnAt = Clock();
}

void TProgressLine::Hide() {
    if (!Drawn) return;
    WriteText(Out, Erase());
}

void TProgressLine::Show() {
    if (Drawn) Draw();
}

void TProgressLine::Finish() {
    if (!Drawn) return;
    if (Line() != DrawnLine) Draw();  // the last state, held back by the interval
    WriteText(Out, "\n");
    Drawn = false;
    DrawnLine.clear();
}

}  // namespace nalvik::cli
