#include "front/WindowTexts.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "texts/Translation.h"
#include "update/Boards.h"

namespace nalvik::front::texts {

namespace {

// A firmware version as the module reports it: the major number, then the minor one in BCD.
std::string Version(std::uint8_t major, std::uint8_t minor) {
    char text[8];
    std::snprintf(text, sizeof text, "%02u.%02X", static_cast<unsigned>(major),
                  static_cast<unsigned>(minor));
    return text;
}

// The names of the boards that update these versions, or of all boards: "V14,V17".
std::string Boards(const TVersions* versions = nullptr) {
    std::string names;
    for (const TBoard& board : nalvik::Boards)
        if (!versions || board.Updates == *versions)
            names += (names.empty() ? "" : ",") + BoardName(board.Code);
    return names;
}

}  // namespace

std::string StandInNote() {
    return std::string("nalvik-flash: ") + Translate("test build with stand-in firmware images");
}

std::string ProgramTitle(bool standInImages) {
    return std::string(ApplicationTitle()) + (standInImages ? StandInTitleSuffix() : "");
}

// The newest version that any board updates to heads the text; a line for each set of versions
// follows, with the boards that update them.
std::string VersionsText() {
    std::vector<TVersions> sets;
    TVersions newest = nalvik::Boards[0].Updates;
    for (const TBoard& board : nalvik::Boards) {
        if (std::find(sets.begin(), sets.end(), board.Updates) == sets.end())
            sets.push_back(board.Updates);
        if (board.Updates.Major > newest.Major ||
            (board.Updates.Major == newest.Major && board.Updates.MinorTo > newest.MinorTo))
            newest = board.Updates;
    }
    std::string text =
        Tr("Update PCB: {1} Ver: {2}", {Boards(), Version(newest.Major, newest.MinorTo)}) +
        "\r\n        " + Translate("Update available for versions:") + "\r\n";
    for (const TVersions& versions : sets)
        text += "        - PCB: " + Boards(&versions) +
                "; Ver: " + Version(versions.Major, versions.MinorFrom) + " - " +
                Version(versions.Major, versions.MinorTo) + "\r\n";
    return text;
}

std::string BoardsText() {
    return "  " + Tr("Supported board versions: {1}", {Boards()}) + "   " +
           Tr("Program {1}", {NALVIK_PROGRAM_VERSION});
}

std::vector<std::string> BenchColumns() {
    return {Translate("Adapter"),       Translate("Board"),    Translate("Version before"),
            Translate("Version after"), Translate("Progress"), Translate("State")};
}

std::string BenchQuestion(const std::string& adapter, const std::string& question) {
    return Tr("Adapter {1}: {2}", {adapter, question});
}

std::string BenchSummary(std::size_t done, std::size_t rows) {
    return Tr("Completed: {1} of {2}.", {std::to_string(done), std::to_string(rows)});
}

std::string BenchCannotStart(const std::string& why) {
    return Tr("nalvik-flash did not start: {1}", {why});
}

std::string BenchRunCrashed(int signal) {
    return Tr("nalvik-flash ended abnormally (signal {1})", {std::to_string(signal)});
}

std::string BenchRunSilent(long long seconds) {
    return Tr("nalvik-flash was silent for {1} s and was stopped", {std::to_string(seconds)});
}

}  // namespace nalvik::front::texts
