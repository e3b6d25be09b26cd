// Progress on stderr: on a terminal, a bar with the percentage redrawn in place; otherwise a
// line each time the run passes another tenth, so that a log file shows it moving.
#pragma once

#include <cstdio>
#include <string>

namespace nalvik::cli {

class TProgressLine {
public:
    TProgressLine(std::FILE* out, bool terminal) : Out(out), Terminal(terminal) {}

    // An empty text clears the bar.
    void Update(int position, int maximum, const std::string& percentText);
    // Removes the bar before other text is written to the terminal, and draws it again after.
    void Hide();
    void Show();
    // Ends the bar's line (at the end of an operation).
    void Finish();

private:
    void Draw();

    std::FILE* Out;
    bool Terminal;
    bool Drawn = false;
    int Position = 0;
    int Maximum = 0;
    int LastTenth = -1;
    std::string Text;
};

}  // namespace nalvik::cli
