/*
 * Runs lists of options through the simulator's command line parser and checks the simulation
 * settings they lead to. Parse binds the options to a TSimArgs and turns a parser error into
 * false; MakeSimOptions then converts the filled arguments into TSimOptions, whose units, defaults
 * and fault rates are compared. Refusals are expected from the parsing step alone, before any
 * conversion.
 */
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "cli/SimCommandLine.h"
#include "sim/SimWorld.h"

using namespace nalvik;
using namespace std::chrono_literals;

namespace {

// Parses args as the simulator's options; false when the parser refused them.
bool Parse(std::vector<std::string> args, cli::TSimArgs& parsed) {
    CLI::App app;
    cli::AddSimulatorOptions(app, parsed);
    // The parser takes argv[0] as the program's name, so without this entry the first option would
    // be lost.
    args.insert(args.begin(), "sim");
    std::vector<const char*> argv;
    // The pointers borrow from the strings in args, so args must not change from here until
    // parsing ends.
    for (const auto& a : args) argv.push_back(a.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError&) {
        return false;
    }
    return true;
}

}  // namespace

TEST(SimCommandLine, TheUsbModelTakesItsParametersAndAFullSpeedChipsByDefault) {
    // Both times are compared in microseconds: a latency given as 16 ms must arrive as 16000us,
    // while a frame of 125 stays 125us.
    const struct {
        std::vector<std::string> Args;
        std::chrono::microseconds Frame;
        std::chrono::microseconds Latency;
        int Buffer;
    } cases[] = {
        {{"--usb-model"}, 1000us, 5000us, 62},
        {{"--usb-model", "--usb-frame-us", "125", "--usb-buffer", "510"}, 125us, 5000us, 510},
        {{"--usb-model", "--usb-latency-ms", "16"}, 1000us, 16000us, 62},
    };
    for (const auto& c : cases) {
        cli::TSimArgs args;
        ASSERT_TRUE(Parse(c.Args, args)) << c.Args.size();
        const sim::TSimOptions options = cli::MakeSimOptions(args);
        // A fatal check, since the lines below dereference Usb.
        ASSERT_TRUE(options.Usb.has_value());
        EXPECT_EQ(options.Usb->FrameTime, c.Frame);
        EXPECT_EQ(options.Usb->LatencyTimer, c.Latency);
        EXPECT_EQ(options.Usb->Buffer, c.Buffer);
    }
    cli::TSimArgs none;
    ASSERT_TRUE(Parse({}, none));
    EXPECT_FALSE(cli::MakeSimOptions(none).Usb.has_value()) << "no model unless asked for";
}

TEST(SimCommandLine, UsbParametersOutOfRangeOrWithoutTheModelAreRefused) {
    const std::vector<std::string> refused[] = {
        {"--usb-buffer", "510"},  // the model is not on: the parameter would do nothing
        {"--usb-model", "--usb-frame-us", "0"},
        {"--usb-model", "--usb-latency-ms", "0"},
        {"--usb-model", "--usb-latency-ms", "256"},
        {"--usb-model", "--usb-buffer", "0"},
    };
    for (const auto& args : refused) {
        cli::TSimArgs parsed;
        EXPECT_FALSE(Parse(args, parsed)) << args[0] << " " << args.back();
    }
}

TEST(SimCommandLine, TheModulesRowsAndFaultsReachTheWorld) {
    cli::TSimArgs args;
    ASSERT_TRUE(Parse({"--row-size", "512", "--reset-rate", "0.01", "--swap-rate", "0.002"}, args));
    const sim::TSimOptions options = cli::MakeSimOptions(args);
    EXPECT_EQ(options.RowSize, 512u);
    EXPECT_EQ(options.ResetRate, 0.01);
    EXPECT_EQ(options.SwapRate, 0.002);
    for (const char* rows : {"8", "100", "1024"}) {
        cli::TSimArgs refused;
        EXPECT_FALSE(Parse({"--row-size", rows}, refused)) << rows;
    }
}
