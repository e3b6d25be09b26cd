// The COM port backend's failures; a whole run over a COM port is proven by the Wine stage of
// CI against nalvik-sim on a pseudo-terminal that Wine maps as the port.
#include <gtest/gtest.h>
#include <windows.h>

#include "link/driver/ComBackend.h"
#include "link/driver/ComPorts.h"

using namespace nalvik;

namespace {

TEST(ComBackend, ErrorOfAFailedOpenMapsToStatusAndReason) {
    struct Case {
        unsigned long Error;
        FT_STATUS Status;
        const char* Reason;
    };
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, FT_DEVICE_NOT_FOUND,
         "no COM port COM5; is the adapter plugged in and is the port right?"},
        {ERROR_ACCESS_DENIED, FT_DEVICE_NOT_OPENED,
         "COM5 is in use by another program; close that program and try again"},
        {ERROR_NOT_SUPPORTED, FT_DEVICE_NOT_OPENED,
         "COM5 is not a serial port; give the adapter's COM port"},
    };
    for (const Case& c : cases) {
        const TOpenResult result = ComOpenFailure("COM5", c.Error);
        EXPECT_EQ(result.Status, c.Status) << c.Error;
        EXPECT_EQ(result.Reason, c.Reason) << c.Error;
    }
}

TEST(ComBackend, MissingPortOrDescriptionSaysSo) {
    const TOpenResult port = OpenCom({TOpenBy::Path, "COM199"});
    EXPECT_EQ(port.Status, FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(port.Reason, "no COM port COM199; is the adapter plugged in and is the port right?");
    const TOpenResult described = OpenCom({TOpenBy::Description, "Tavrin USB adapter"});
    EXPECT_EQ(described.Status, FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(described.Device, nullptr);
}

// The ports of the device class (with descriptions) and the serial drivers' list of names, as
// one list: a port in both comes once, with its description; a port only named (Wine's mapped
// ports, some drivers') still comes; the order is the ports' numbers.
TEST(ComBackend, PortsOfBothSourcesAreListedOnceInTheirNumbersOrder) {
    struct Case {
        const char* What;
        std::vector<TDeviceInfo> Described;
        std::vector<std::string> Named;
        std::vector<std::string> Lines;  // description, then name
    };
    const std::string adapter = "Tavrin USB adapter";
    const Case cases[] = {
        {"only named", {}, {"COM7"}, {"|COM7"}},
        {"in both, the description kept",
         {{adapter, "", "COM5"}},
         {"COM1", "com5", "COM10", "COM2"},
         {"|COM1", "|COM2", adapter + "|COM5", "|COM10"}},
        {"only described",
         {{adapter, "", "COM12"}, {"Other", "", "COM3"}},
         {},
         {"Other|COM3", adapter + "|COM12"}},
        {"names that are no port's skipped", {{adapter, "", ""}}, {""}, {}},
        {"neither", {}, {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        for (const TDeviceInfo& port : MergeComPorts(c.Described, c.Named))
            lines.push_back(port.Description + "|" + port.Path);
        EXPECT_EQ(lines, c.Lines) << c.What;
    }
}

}  // namespace
