// The COM port backend's failures; a whole run over a COM port is proven by the Wine stage of
// CI against nalvik-sim on a pseudo-terminal that Wine maps as the port.
#include <gtest/gtest.h>
#include <windows.h>

#include "link/driver/ComBackend.h"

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

}  // namespace
