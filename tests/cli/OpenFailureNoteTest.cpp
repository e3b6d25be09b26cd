// The command line's reasons for a failed opening: in a Russian locale word for word the windows'
// texts, in any other the English ones, never the driver layer's own words.
#include <gtest/gtest.h>

#include "cli/OpenFailureNote.h"
#include "front/OpenFailureText.h"
#include "texts/Translation.h"

using namespace nalvik;
using namespace nalvik::cli;

namespace {

// Builds a failure by hand, so no port has to fail for real. The same marker text goes into Reason
// each time, and the English pass below searches the note for it.
front::TOpenOutcome Outcome(front::TOpenKind kind, std::string port, bool driverMissing = false) {
    front::TOpenOutcome outcome;
    outcome.Kind = kind;
    outcome.Port = std::move(port);
    outcome.DriverMissing = driverMissing;
    outcome.Reason = "driver layer's words";
    return outcome;
}

}  // namespace

TEST(OpenFailureNote, SaysWhatTheWindowsSayInTheUsersLanguage) {
    using front::TOpenKind;
    const front::TOpenOutcome outcomes[] = {
        Outcome(TOpenKind::NotFound, ""),         Outcome(TOpenKind::NotFound, "/dev/ttyUSB7"),
        Outcome(TOpenKind::CannotOpen, ""),       Outcome(TOpenKind::CannotOpen, "/dev/ttyUSB7"),
        Outcome(TOpenKind::CannotOpen, "", true),
    };
    // OpenFailureNote takes no language, so the test relies on this choice holding for the whole
    // loop, until the next ChooseLanguage.
    ChooseLanguage(TLanguage::Russian);
    for (const auto& outcome : outcomes) {
        SCOPED_TRACE(outcome.Port + (outcome.DriverMissing ? " driver missing" : ""));
        EXPECT_EQ(OpenFailureNote(outcome), front::OpenFailureText(outcome));
    }
    ChooseLanguage(TLanguage::English);
    for (const auto& outcome : outcomes) {
        const std::string note = OpenFailureNote(outcome);
        SCOPED_TRACE(note);
        // In UTF-8 the Cyrillic capitals and the small letters up to "п" start with the byte D0,
        // so one byte is enough to reveal Russian text.
        EXPECT_EQ(note.find("\xD0"), std::string::npos) << "Cyrillic in an English locale";
        EXPECT_EQ(note.find(outcome.Reason), std::string::npos);
        if (!outcome.Port.empty()) {
            // The quotes are part of the expected text. Outcomes without a port skip this check.
            EXPECT_NE(note.find("\"/dev/ttyUSB7\""), std::string::npos);
        }
    }
}
