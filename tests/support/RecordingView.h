// An UpdateView that records what the update procedures show and answers their questions from
// a script, so that no test ever waits for a person.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/NotifyWindow.h"
#include "update/UpdateView.h"

namespace nalvik::test {

class TRecordingView : public UpdateView {
public:
    void ClearLog() override { Log.clear(); }
    void AddLogLine(const std::string& text) override { Log.push_back(text); }
    void RefreshLog() override { ++Refreshes; }
    void SetProgress(int position, int maximum) override {
        Position = position;
        Maximum = maximum;
    }
    void SetPercentText(const std::string& text) override {
        PercentText = text;
        Percents.push_back(text);
    }
    bool AskOkCancel(const std::string& text) override {
        Questions.push_back(text);
        if (OnAsk) OnAsk(text);
        if (Answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return false;
        }
        const bool ok = Answers.front();
        Answers.pop_front();
        return ok;
    }
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    void SetModeQueryEnabled(bool enabled) override { ModeQuery.push_back(enabled); }
    void ProcessEvents() override {
        ++EventRounds;
        DispatchPostedNotifications();
        if (OnProcessEvents) OnProcessEvents();
    }
    void Beep(unsigned frequencyHz, unsigned durationMs) override {
        Beeps.push_back({frequencyHz, durationMs});
    }

    std::vector<std::string> Log;
    int Refreshes = 0;
    int Position = -1, Maximum = -1;
    std::string PercentText;
    std::vector<std::string> Percents;
    std::deque<bool> Answers;  // OK (true) or Cancel, in the order the questions come
    std::vector<std::string> Questions;
    std::function<void(const std::string& text)> OnAsk;  // while the question is open
    std::vector<std::string> Errors;
    std::vector<bool> ModeQuery;
    int EventRounds = 0;
    std::function<void()> OnProcessEvents;
    std::vector<std::pair<unsigned, unsigned>> Beeps;
};

}  // namespace nalvik::test
