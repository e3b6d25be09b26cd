// The command line's own texts in the user's language: the help of every command and option, and
// the parser's complaints, through the catalogue (see Translation.h).
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace nalvik::cli {

// Every description of app, its commands, groups and options translated, and the help's labels.
void TranslateHelp(CLI::App& app);

// A complaint of the command-line parser (its text in English) in the user's language, with the
// line that says where help is.
std::string ParseErrorText(const std::string& english);

}  // namespace nalvik::cli
