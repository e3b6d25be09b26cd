// A skin of the window of several modules that records what the bench logic shows and answers
// its boxes from the test; the window "opens" by running the test's own actions in it.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "front/BenchSkin.h"

namespace nalvik::front {

// A row in a failure's message as its cells read.
inline void PrintTo(const TBenchRowView& row, std::ostream* out) {
    *out << row.Adapter << " | " << row.Board << " | " << row.Before << " | " << row.After << " | "
         << row.State << " | " << row.Progress;
}

}  // namespace nalvik::front

namespace nalvik::test {

class TRecordingBenchSkin : public front::TBenchSkin {
public:
    void ShowBench(std::size_t rows) override {
        Rows.assign(rows, {});
        Open = true;
        ++Opened;
        if (InBench) InBench();
        Open = false;
    }
    void CloseBench() override { ++CloseCalls; }
    void SetBenchRow(std::size_t index, const front::TBenchRowView& row) override {
        Rows.at(index) = row;
        States.push_back(row.Adapter + ": " + row.State);
    }
    void SetBenchStartEnabled(bool enabled) override { StartEnabled = enabled; }
    void SetBenchSummary(const std::string& text) override { Summary = text; }
    bool AskBenchQuestion(const std::string& text) override {
        Questions.push_back(text);
        return Answer ? Answer(text) : false;
    }
    bool AskBenchWarning(const std::string& text) override {
        Warnings.push_back(text);
        return WarningAnswer;
    }
    void ShowBenchMessage(const std::string& text) override { Messages.push_back(text); }

    std::function<void()> InBench;                   // what the user does while the window is open
    std::function<bool(const std::string&)> Answer;  // the answer to each question box
    bool WarningAnswer = true;
    bool Open = false;
    int Opened = 0;
    int CloseCalls = 0;
    bool StartEnabled = true;
    std::vector<front::TBenchRowView> Rows;
    std::vector<std::string> States;  // "adapter: state", every row's every change in order
    std::string Summary;
    std::vector<std::string> Questions, Warnings, Messages;
};

}  // namespace nalvik::test
