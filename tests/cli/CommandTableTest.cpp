/*
 * Checks the command table against the command line made from it: each row must parse to itself,
 * carry its own help text and offer just the options its fields call for. TParsed joins a fresh
 * CLI11 parser with the argument record that its commands fill, so a test reads the record only
 * after Parse has returned. The last test turns parsed arguments back into the options of a bench
 * run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "cli/CommandTable.h"

using namespace nalvik::cli;

namespace {

// The parser made from the table, parsing args as the command line would.
struct TParsed {
    CLI::App App{"nalvik-flash"};
    TCommandArgs Args;
    TParsed() {
        App.require_subcommand(1);
        AddCommands(App, Args);
    }
    const TCommand* Parse(std::vector<std::string> args) {
        std::reverse(args.begin(), args.end());  // CLI11 takes them last first
        App.parse(args);
        // require_subcommand(1) makes parse throw unless exactly one command was given, so front()
        // exists here.
        return FindCommand(App.get_subcommands().front()->get_name());
    }
};

}  // namespace

TEST(CommandTable, EveryRowParsesToItselfAndRunsSomething) {
    std::set<std::string> names;
    for (const TCommand& row : Commands()) {
        SCOPED_TRACE(row.Name);
        EXPECT_TRUE(names.insert(row.Name).second) << "named twice";
        ASSERT_NE(row.Run, nullptr);
        TParsed parsed;
        const CLI::App* command = parsed.App.get_subcommand(row.Name);
        EXPECT_EQ(command->get_description(), row.Help);
        std::vector<std::string> args = {row.Name};
        // read does not parse without its output file, so the bare name would throw here.
        if (row.Name == std::string("read")) args.insert(args.end(), {"-o", "out.hex"});
        // Compared by address: the lookup must return the row of the table itself, not an equal
        // copy.
        EXPECT_EQ(parsed.Parse(args), &row);
    }
    EXPECT_EQ(FindCommand("frob"), nullptr);
    EXPECT_EQ(FindCommand(""), nullptr);
}

TEST(CommandTable, OptionsFollowTheRow) {
    for (const TCommand& row : Commands()) {
        SCOPED_TRACE(row.Name);
        TParsed parsed;
        const CLI::App* command = parsed.App.get_subcommand(row.Name);
        const auto has = [command](const char* name) {
            return command->get_option_no_throw(name) != nullptr;
        };
        EXPECT_TRUE(has("--log"));
        EXPECT_TRUE(has("--progress"));
        EXPECT_EQ(has("--records-server"), row.RunsAJob || row.Name == std::string("jobs"));
        EXPECT_EQ(has("--simulate"), row.Adapters != TAdapterOptions::None);
        EXPECT_EQ(has("--port"),
                  row.Adapters == TAdapterOptions::One || row.Adapters == TAdapterOptions::Bench);
        EXPECT_EQ(has("--all"), row.Adapters == TAdapterOptions::Bench);
    }
}

TEST(CommandTable, BenchRunsGetTheOptionsTheirCommandWasGiven) {
    struct TCase {
        std::vector<std::string> Args;
        std::vector<std::string> RunOptions;
    };
    // --all goes away and program gains --yes even when it was not given; verify gains none, and a
    // value follows its option as a separate argument.
    const TCase cases[] = {
        {{"query", "--all"}, {}},
        {{"program", "--all"}, {"--yes"}},
        {{"program", "--all", "--factory-outputs", "--allow-test-images"},
         {"--yes", "--factory-outputs", "--allow-test-images"}},
        {{"verify", "--all", "--factory-outputs", "--records-server", "service=w"},
         {"--factory-outputs", "--records-server", "service=w"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        TParsed parsed;
        const TCommand* command = parsed.Parse(c.Args);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(BenchRunOptions(*command, parsed.Args), c.RunOptions);
    }
}
