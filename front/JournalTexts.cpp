/*
 * Builds the journal's sentences from numbers, paths and reasons that the callers pass in. Tr
 * fills the numbered places of a translated sentence, so a translation can put them in another
 * order; sentences with nothing to fill in go through Translate. The reasons are inserted as they
 * come, so a caller that wants one in the user's language translates it first.
 */
#include "front/JournalTexts.h"

#include "texts/Translation.h"

namespace nalvik::front::texts {

std::string TodayCountsText(int done, int notDone) {
    return Tr("Today: done {1}, not done {2}", {std::to_string(done), std::to_string(notDone)});
}

std::string JournalSummaryText(std::size_t shown, int total, int done) {
    std::string text =
        Tr("Jobs: {1} (done {2}, not done {3})",
           {std::to_string(total), std::to_string(done), std::to_string(total - done)});
    // Added only when the table was cut: 1000 shown of 1200 gets the note, 40 of 40 does not.
    if (shown < static_cast<std::size_t>(total))
        text += Tr("; the last {1} shown, the CSV file gets them all", {std::to_string(shown)});
    return text;
}

std::string JournalWord(const char* english) {
    // In a context of its own: the command line's catalogue gives some of these words other
    // translations ("query", "verify").
    return Translate("journal", english);
}

std::string StoreProblemText(const records::TStoreProblem& problem) {
    using TKind = records::TStoreProblem::TKind;
    // TJournalLogic::OpenStore takes only the NoFolder text from here and reports other kinds
    // through JournalReadFailure, since it was reading and the default text speaks of a job not
    // written.
    switch (problem.Kind) {
        case TKind::NoFolder:
            return Translate(
                "Job records are not kept on this workstation: the user account has no folder "
                "for programs' data.");
        case TKind::SetAside:
            return Tr(
                "The job journal {1} was damaged: it was kept as {2}, a new journal was "
                "begun.",
                {problem.Path, problem.SetAsidePath});
        // Any kind without a case of its own lands here, so a new kind would be reported as a
        // failed write until it gets one.
        default:
            return Tr(
                "The job was not written to the journal {1}: {2}. It will be written as soon "
                "as that becomes possible while the program is open; programming is not "
                "affected.",
                {problem.Path, problem.Detail});
    }
}

std::string JournalReadFailure(const std::string& detail) {
    return Tr("Cannot read the job journal: {1}.", {detail});
}

std::string ExportFailure(const std::string& file, const std::string& detail) {
    return Tr(
        "Cannot save the job journal to the file {1}: {2}. Choose another folder or file "
        "name.",
        {file, detail});
}

std::string ExportDone(const std::string& file, std::size_t jobs) {
    return Tr("Jobs saved: {1}, file {2}.", {std::to_string(jobs), file});
}

}  // namespace nalvik::front::texts
