/*
 * Runs the program's option parser on made-up command lines and checks its three results: options
 * to start with, a refusal with exit code 2 and a text naming the cause, and help with exit code
 * 0. In the last two no options come back, so a caller must test Options before using it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "front/ProgramOptions.h"

using namespace nalvik::front;

namespace {

// Puts the program's name in front, where argv[0] belongs, in its own copy of the list. No null
// pointer follows the last argument, so the parser has to go by the count.
TParsedOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "nalvik-programmer");
    return ParseProgramOptions(static_cast<int>(args.size()), args.data());
}

TEST(ProgramOptionsTest, ChoosesTheBackendAndRefusesContradictions) {
    const TParsedOptions none = Parse({});
    ASSERT_TRUE(none.Options);
    EXPECT_FALSE(none.Options->Simulate);
    EXPECT_TRUE(none.Options->Port.empty());

    const TParsedOptions port = Parse({"--port", "/dev/ttyUSB3"});
    ASSERT_TRUE(port.Options);
    EXPECT_EQ(port.Options->Port, "/dev/ttyUSB3");

    const TParsedOptions serial = Parse({"--serial", "FT00B2"});
    ASSERT_TRUE(serial.Options);
    EXPECT_EQ(serial.Options->Serial, "FT00B2");

    const TParsedOptions shots = Parse({"--simulate", "--screenshot-dir", "out"});
    ASSERT_TRUE(shots.Options);
    EXPECT_TRUE(shots.Options->Simulate);
    EXPECT_EQ(shots.Options->ScreenshotDir, "out");

    const struct {
        std::vector<const char*> Args;
        const char* Says;
    } refused[] = {
        {{"--simulate", "--port", "/dev/ttyUSB0"}, "--simulate excludes --port"},
        {{"--screenshot-dir", "out"}, "--screenshot-dir requires --simulate"},
        {{"--port"}, "--port"},
        {{"--port", ""}, "needs the path of a serial device"},
        {{"--serial", ""}, "needs the adapter's serial number"},
        {{"--serial", "FT00B2", "--port", "/dev/ttyUSB0"}, "excludes"},
        {{"--bogus"}, "--bogus"},
    };
    // Says is looked for anywhere in the output, so the wording around it may change.
    for (const auto& r : refused) {
        const TParsedOptions parsed = Parse(r.Args);
        EXPECT_FALSE(parsed.Options) << r.Says;
        EXPECT_EQ(parsed.ExitCode, 2) << r.Says;
        EXPECT_NE(parsed.Output.find(r.Says), std::string::npos) << parsed.Output;
    }

    const TParsedOptions help = Parse({"--help"});
    EXPECT_FALSE(help.Options);
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_NE(help.Output.find("--allow-test-images"), std::string::npos);
    EXPECT_EQ(help.Output.find("--screenshot-dir"), std::string::npos) << "a hidden option";
}

}  // namespace
