// A window skin that records what the window logic shows and answers its questions from a
// script, so that the logic is tested without a toolkit.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "front/WindowSkin.h"
#include "platform/NotifyWindow.h"

namespace nalvik::test {

class TRecordingSkin : public front::TWindowSkin {
public:
    void ClearLog() override { Log.clear(); }
    void AddLogLine(const std::string& text) override { Log.push_back(text); }
    void RefreshLog() override {}
    void SetProgress(int position, int maximum) override {
        Position = position;
        Maximum = maximum;
    }
    void SetText(front::TTextField field, const std::string& text) override { Texts[field] = text; }
    void SetEnabled(front::TControl control, bool enabled) override {
        Enabled[control] = enabled;
        if (!enabled) Disabled[control] = true;
    }
    bool AskOkCancel(const std::string& text) override {
        Questions.push_back(text);
        if (Answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return false;
        }
        const bool ok = Answers.front();
        Answers.pop_front();
        return ok;
    }
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    void ShowWarningDialog() override {
        if (DialogShown) ++DialogRaised;
        DialogShown = true;
    }
    void HideWarningDialog() override { DialogShown = false; }
    bool WarningDialogShown() const override { return DialogShown; }
    void ShowChangeLog() override { ++ChangeLogsShown; }
    void ProcessEvents() override {
        DispatchPostedNotifications();
        // The user's action inside the run, once, at its first handling of events.
        if (DuringRun) std::exchange(DuringRun, nullptr)();
    }
    void Beep(unsigned frequencyHz, unsigned) override { Beeps.push_back(frequencyHz); }

    std::string Text(front::TTextField field) const {
        const auto it = Texts.find(field);
        return it == Texts.end() ? "" : it->second;
    }
    bool IsEnabled(front::TControl control) const {
        const auto it = Enabled.find(control);
        return it == Enabled.end() || it->second;
    }

    std::vector<std::string> Log;
    int Position = -1, Maximum = -1;
    std::map<front::TTextField, std::string> Texts;
    std::map<front::TControl, bool> Enabled;
    std::map<front::TControl, bool> Disabled;  // at some moment
    std::deque<bool> Answers;  // OK (true) or Cancel, in the order the questions come
    std::vector<std::string> Questions;
    std::vector<std::string> Errors;
    bool DialogShown = false;
    int DialogRaised = 0;  // shown again while shown: brought to the front
    int ChangeLogsShown = 0;
    std::vector<unsigned> Beeps;
    std::function<void()> DuringRun;
};

}  // namespace nalvik::test
