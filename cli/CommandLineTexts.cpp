#include "cli/CommandLineTexts.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <vector>

#include "log/LogData.h"
#include "texts/Translation.h"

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
    "{1}: {2} required {3} missing",
    "Could not convert: {1} = {2}",
    "{1}: Should be true/false or a number",
    "{1}: {2}",
};

// The help as the parser lays it out, with its own words (the type of an option's value, the
// heading of a group of options) through the catalogue, and its columns counted in characters:
// the parser counts bytes, which puts a line with Cyrillic words out of line.
class TTranslatedFormatter : public CLI::Formatter {
public:
    std::string make_option(const CLI::Option* option, bool positional) const override {
        return HelpLine(make_option_name(option, positional) + make_option_opts(option),
                        make_option_desc(option));
    }

    std::string make_subcommand(const CLI::App* command) const override {
        return HelpLine(command->get_display_name(true), command->get_description());
    }

    std::string make_option_opts(const CLI::Option* option) const override {
        std::string text = CLI::Formatter::make_option_opts(option);
        // " TYPE:CHECK..." follows the name: the parser gives the labels only the whole to
        // translate, and the whole has one only without checks.
        const std::string type = option->get_type_name();
        if (type.empty() || !text.starts_with(" " + type)) return text;
        std::string translated;
        for (std::size_t start = 0; start <= type.size();) {
            std::size_t end = type.find(':', start);
            if (end == std::string::npos) end = type.size();
            translated += (start == 0 ? "" : ":") + get_label(type.substr(start, end - start));
            start = end + 1;
        }
        text.replace(1, type.size(), translated);
        return text;
    }

    std::string make_expanded(const CLI::App* group) const override {
        std::string text = CLI::Formatter::make_expanded(group);
        const std::string heading = "[Option Group: ";
        if (group->get_name().empty() && text.starts_with(heading))
            text.replace(1, heading.size() - 3, get_label("Option Group"));
        return text;
    }

private:
    // name, then description in the column (on a line of its own when name reaches it).
    std::string HelpLine(const std::string& name, const std::string& description) const {
        std::string line = "  " + name;
        if (description.empty()) return line + "\n";
        const std::size_t width = Utf8Length(line);
        const std::string indent(column_width_, ' ');
        line += width >= column_width_ ? "\n" + indent : std::string(column_width_ - width, ' ');
        for (const char c : description) {
            line += c;
            if (c == '\n') line += indent;
        }
        return line + "\n";
    }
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

void TranslateDescriptions(CLI::App& app, const std::shared_ptr<CLI::Formatter>& formatter) {
    app.formatter(formatter);
    if (!app.get_description().empty()) app.description(Translate(app.get_description().c_str()));
    if (!app.get_group().empty()) app.group(Translate(app.get_group().c_str()));
    for (CLI::Option* option : app.get_options()) {
        if (!option->get_description().empty())
            option->description(Translate(option->get_description().c_str()));
        if (!option->get_group().empty())  // an empty group hides the option
            option->group(Translate(option->get_group().c_str()));
    }
    for (CLI::App* command : app.get_subcommands({})) TranslateDescriptions(*command, formatter);
}

}  // namespace

void TranslateHelp(CLI::App& app) {
    auto formatter = std::make_shared<TTranslatedFormatter>();
    formatter->column_width(app.get_formatter()->get_column_width());
    for (const char* label :
         {"Usage", "OPTIONS", "SUBCOMMAND", "REQUIRED", "Needs", "Excludes", "Positionals", "Env",
          "Option Group", "TEXT", "UINT", "INT", "FLOAT", "PATH", "SN", "ADDR"})
        formatter->label(label, Translate(label));
    TranslateDescriptions(app, formatter);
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
