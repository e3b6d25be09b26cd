// A window skin that records what the window logic shows and answers its questions from a
// script, so that the logic is tested without a toolkit. The log, the bar, the boxes and the
// event rounds are the update procedures' recording view's.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "front/WindowSkin.h"
#include "tests/support/RecordingView.h"

namespace nalvik::test {

class TRecordingSkin : public front::TWindowSkin {
public:
    TRecordingSkin() {
        // The user's action inside the run, once, at its first handling of events.
        View.OnProcessEvents = [this] {
            if (DuringRun) std::exchange(DuringRun, nullptr)();
        };
    }

    void ClearLog() override { View.ClearLog(); }
    void AddLogLine(const std::string& text) override { View.AddLogLine(text); }
    void RefreshLog() override { View.RefreshLog(); }
    void SetProgress(int position, int maximum) override { View.SetProgress(position, maximum); }
    void SetText(front::TTextField field, const std::string& text) override {
        Texts[field] = text;
        if (field == front::TTextField::RunTime) RunTimes.push_back(text);
    }
    void SetEnabled(front::TControl control, bool enabled) override {
        Enabled[control] = enabled;
        if (!enabled) Disabled[control] = true;
    }
    bool AskOkCancel(const std::string& text) override { return View.AskOkCancel(text); }
    void ShowError(const std::string& text) override { View.ShowError(text); }
    bool AskQuestion(const std::string& text) override {
        QuestionBoxes.push_back(text);
        return View.AskOkCancel(text);
    }
    void ShowWarningDialog() override {
        if (DialogShown) ++DialogRaised;
        DialogShown = true;
    }
    void HideWarningDialog() override { DialogShown = false; }
    bool WarningDialogShown() const override { return DialogShown; }
    std::optional<std::string> AskSaveFileName(const std::string& suggested) override {
        Suggested.push_back(suggested);
        if (SaveNames.empty()) return std::nullopt;  // cancelled
        const std::optional<std::string> name = SaveNames.front();
        SaveNames.pop_front();
        return name;
    }
    void ShowChangeLog() override { ++ChangeLogsShown; }
    void ProcessEvents() override { View.ProcessEvents(); }
    void Beep(unsigned frequencyHz, unsigned) override { Beeps.push_back(frequencyHz); }

    std::string Text(front::TTextField field) const {
        const auto it = Texts.find(field);
        return it == Texts.end() ? "" : it->second;
    }
    bool IsEnabled(front::TControl control) const {
        const auto it = Enabled.find(control);
        return it == Enabled.end() || it->second;
    }

    TRecordingView View;
    std::vector<std::string>& Log = View.Log;
    int& Position = View.Position;
    int& Maximum = View.Maximum;
    std::map<front::TTextField, std::string> Texts;
    std::vector<std::string> RunTimes;  // every text the run's time showed, in order
    std::map<front::TControl, bool> Enabled;
    std::map<front::TControl, bool> Disabled;  // at some moment
    std::deque<bool>& Answers = View.Answers;
    std::vector<std::string>& Questions = View.Questions;
    std::vector<std::string>& Errors = View.Errors;
    std::vector<std::string> QuestionBoxes;  // asked in a box of the question kind
    bool DialogShown = false;
    int DialogRaised = 0;  // shown again while shown: brought to the front
    int ChangeLogsShown = 0;
    // The names the file dialog answers with, in order; nothing: the user cancelled.
    std::deque<std::optional<std::string>> SaveNames;
    std::vector<std::string> Suggested;  // the names it offered
    std::vector<unsigned> Beeps;
    std::function<void()> DuringRun;
};

}  // namespace nalvik::test
