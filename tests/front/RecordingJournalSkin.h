// A journal skin that records what the journal logic shows and answers the save dialog from a
// script; the journal window "opens" by running the test's own actions in it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "front/JournalSkin.h"

namespace nalvik::test {

class TRecordingJournalSkin : public front::TJournalSkin {
public:
    void SetTodayCounts(const std::string& text) override { TodayCounts = text; }
    void SetJournalEnabled(bool enabled) override { JournalEnabled = enabled; }
    void ShowJournal(const front::TJournalFilter& filter) override {
        ShownWith.push_back(filter);
        if (InJournal) InJournal();
    }
    void SetJournalRows(const std::vector<std::vector<std::string>>& rows) override { Rows = rows; }
    void SetJournalSummary(const std::string& text) override { Summary = text; }
    std::string AskSaveFile(const std::string& suggestedName) override {
        Suggested = suggestedName;
        return SaveAs;
    }
    void ShowJournalMessage(const std::string& text, bool error) override {
        Messages.emplace_back(text, error);
    }

    std::string TodayCounts;
    bool JournalEnabled = true;
    std::vector<front::TJournalFilter> ShownWith;
    std::function<void()> InJournal;  // what the user does while the journal window is open
    std::vector<std::vector<std::string>> Rows;
    std::string Summary;
    std::string SaveAs;  // the save dialog's answer; empty: cancelled
    std::string Suggested;
    std::vector<std::pair<std::string, bool>> Messages;  // text, error
};

}  // namespace nalvik::test
