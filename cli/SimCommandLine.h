// The options of the simulated world, shared by nalvik-flash (--simulate) and nalvik-sim: the
// module's identity, the line and USB models, byte faults and the other units' traffic.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/SimUsbLink.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace nalvik::sim {
struct TSimOptions;
}  // namespace nalvik::sim

namespace nalvik::cli {

struct TSimArgs {
    std::string Board = "17";
    std::string Version = "05.30";
    std::string Date = "23.09.20";
    std::string Marker = "00";
    std::string BoardCheck = "02";
    bool LineModel = false;
    bool UsbModel = false;
    // The USB model's parameters; the defaults are a full-speed chip's (TUsbTiming).
    unsigned UsbFrameUs = static_cast<unsigned>(sim::TUsbTiming{}.FrameTime.count());
    unsigned UsbLatencyMs = static_cast<unsigned>(sim::TUsbTiming{}.LatencyTimer.count() / 1000);
    unsigned UsbBuffer = static_cast<unsigned>(sim::TUsbTiming{}.Buffer);
    double DropRate = 0.0;
    double CorruptRate = 0.0;
    unsigned RowSize = 64;
    double ResetRate = 0.0;
    double SwapRate = 0.0;
    std::uint64_t Seed = 1;
    unsigned TrafficMs = 1000;
    bool Programmed = false;
    std::string ChangeBlock;  // hex address of a block, empty for none
};

// Adds the options to app in a group of their own; returns them, so that a caller can make
// them depend on another option.
std::vector<CLI::Option*> AddSimulatorOptions(CLI::App& app, TSimArgs& args);

// The world's options from parsed (and therefore valid) arguments.
sim::TSimOptions MakeSimOptions(const TSimArgs& args);

}  // namespace nalvik::cli
