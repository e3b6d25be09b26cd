#include "cli/ProgressLine.h"

namespace nalvik::cli {

namespace {
constexpr int BarWidth = 40;
}

void TProgressLine::Update(int position, int maximum, const std::string& percentText) {
    Position = position;
    Maximum = maximum;
    Text = percentText;
    if (Text.empty()) {  // cleared: the bar goes, and the next text starts afresh
        Hide();
        Drawn = false;
        LastTenth = -1;
        return;
    }
    if (Maximum <= 0) return;
    if (Terminal) {
        Draw();
        return;
    }
    const int tenth = static_cast<int>(10LL * Position / Maximum);
    if (tenth == LastTenth) return;
    LastTenth = tenth;
    std::fprintf(Out, "progress %s\n", Text.c_str());
    std::fflush(Out);
}

void TProgressLine::Draw() {
    const int filled = static_cast<int>(static_cast<long long>(BarWidth) * Position / Maximum);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(BarWidth, '-');
    std::fprintf(Out, "\r\033[K[%s] %s", bar.c_str(), Text.c_str());
    std::fflush(Out);
    Drawn = true;
}

void TProgressLine::Hide() {
    if (!Drawn) return;
    std::fputs("\r\033[K", Out);
    std::fflush(Out);
}

void TProgressLine::Show() {
    if (Drawn) Draw();
}

void TProgressLine::Finish() {
    if (!Drawn) return;
    std::fputc('\n', Out);
    std::fflush(Out);
    Drawn = false;
}

}  // namespace nalvik::cli
