// Progress on stderr: on a terminal, a bar with the percentage and the time elapsed and left
// redrawn in place (by escape sequences, or by spaces on a console that would show them), only
// when what it shows changes and at most ten times a second (a slow console would otherwise
// hold up the run); otherwise a line each time the run passes another tenth, so that a log
// file shows it moving.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "cli/Console.h"
#include "front/RunPace.h"

namespace nalvik::cli {

class TProgressLine {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;

    // clock: the time that spaces the redraws and paces the time left (a test gives its own).
    TProgressLine(std::FILE* out, TRedraw redraw, TClock clock = std::chrono::steady_clock::now)
        : Out(out), Redraw(redraw), Clock(std::move(clock)) {}

    // An empty text clears the bar.
    void Update(int position, int maximum, const std::string& percentText);
    // Removes the bar before other text is written to the terminal, and draws it again after.
    void Hide();
    void Show();
    // Ends the bar's line (at the end of an operation).
    void Finish();

private:
    // The bar and the text as they stand.
    std::string Line() const;
    // ", elapsed 0:42, about 1:15 left" since the text first showed.
    std::string TimeText() const;
    void Draw();
    // What takes the cursor back to the start of the drawn line, leaving it blank.
    std::string Erase() const;

    std::FILE* Out;
    TRedraw Redraw;
    TClock Clock;
    bool Drawn = false;
    std::string DrawnLine;  // what the terminal shows
    std::chrono::steady_clock::time_point DrawnAt;
    int Position = 0;
    int Maximum = 0;
    int LastTenth = -1;
    std::string Text;
    front::TRunPace Pace;  // from the first text after a clearing
};

}  // namespace nalvik::cli
