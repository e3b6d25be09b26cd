#include "cli/CommandLineTexts.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <vector>

#include "cli/Translation.h"

namespace nalvik::cli {

namespace {

// The parser's complaints as it words them, {1} and {2} standing for its names and values.
constexpr const char* Complaints[] = {
    "The following argument was not expected: {1}",
    "The following arguments were not expected: {1}",
    "A subcommand is required",
    "{1} is required",
    "{1} excludes {2}",
    "{1} requires {2}",
    "{1}: {2} not in {3}",
    "{1}: {2}",
};

// The arguments that fill pattern to make text, or nothing when it does not; each {n} takes the
// shortest text that lets the rest match.
std::optional<std::vector<std::string>> Match(std::string_view pattern, std::string_view text) {
    const std::size_t hole = pattern.find('{');
    if (hole == std::string_view::npos)
        return pattern == text ? std::optional(std::vector<std::string>{}) : std::nullopt;
    if (text.substr(0, hole) != pattern.substr(0, hole)) return std::nullopt;
    const std::string_view rest = pattern.substr(hole + 3);
    for (std::size_t size = 1; hole + size <= text.size(); ++size) {
        if (auto found = Match(rest, text.substr(hole + size))) {
            found->insert(found->begin(), std::string(text.substr(hole, size)));
            return found;
        }
    }
    return std::nullopt;
}

void TranslateDescriptions(CLI::App& app) {
    if (!app.get_description().empty()) app.description(Translate(app.get_description().c_str()));
    if (!app.get_group().empty()) app.group(Translate(app.get_group().c_str()));
    for (CLI::Option* option : app.get_options()) {
        if (!option->get_description().empty())
            option->description(Translate(option->get_description().c_str()));
        if (!option->get_group().empty())  // an empty group hides the option
            option->group(Translate(option->get_group().c_str()));
    }
    for (CLI::App* command : app.get_subcommands({})) TranslateDescriptions(*command);
}

}  // namespace

void TranslateHelp(CLI::App& app) {
    TranslateDescriptions(app);
    for (const char* label :
         {"Usage", "OPTIONS", "SUBCOMMAND", "REQUIRED", "Needs", "Excludes", "Positionals", "Env"})
        app.get_formatter()->label(label, Translate(label));
}

std::string ParseErrorText(const std::string& english) {
    std::string text = english;
    for (const char* pattern : Complaints) {
        if (const auto arguments = Match(pattern, english)) {
            const std::vector<std::string>& a = *arguments;
            text = Tr(pattern, {a.size() > 0 ? a[0] : "", a.size() > 1 ? a[1] : "",
                                a.size() > 2 ? a[2] : ""});
            break;
        }
    }
    return text + "\n" + Translate("Run with --help for more information.");
}

}  // namespace nalvik::cli
