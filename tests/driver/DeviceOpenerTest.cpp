/*
 * Checks which of two failed attempts to open the adapter is reported, and that the default opener
 * explains its failure. MoreTellingFailure gets the libusb failure first and the serial device
 * failure second, and this order decides between equals. The other test goes through FT_OpenEx and
 * then asks LastOpenFailure for the text.
 */
#include <gtest/gtest.h>

#include "link/driver/DeviceOpener.h"
#include "link/driver/uFTDI_DLL.h"

using namespace nalvik;

namespace {

const std::string Adapter = "Tavrin USB adapter";

TOpenResult Failed(FT_STATUS status, const std::string& reason) {
    return {status, nullptr, reason};
}

TEST(DeviceOpener, FoundButNotOpenedTellsMoreThanNotFound) {
    const std::string usbNotFound = "no USB device";
    const std::string usbDenied = "permission denied on USB device 001/004";
    const std::string ttyNotFound = "no serial device";
    const std::string ttyDenied = "permission denied on /dev/ttyUSB0";
    struct Case {
        TOpenResult Usb, Tty;
        FT_STATUS Status;
        std::string Reason;
    };
    // With both devices denied, the second failure is kept. With neither found, a new sentence
    // replaces both reasons.
    Case cases[] = {
        {Failed(FT_DEVICE_NOT_OPENED, usbDenied), Failed(FT_DEVICE_NOT_FOUND, ttyNotFound),
         FT_DEVICE_NOT_OPENED, usbDenied},
        {Failed(FT_DEVICE_NOT_FOUND, usbNotFound), Failed(FT_DEVICE_NOT_OPENED, ttyDenied),
         FT_DEVICE_NOT_OPENED, ttyDenied},
        {Failed(FT_DEVICE_NOT_OPENED, usbDenied), Failed(FT_DEVICE_NOT_OPENED, ttyDenied),
         FT_DEVICE_NOT_OPENED, ttyDenied},
        {Failed(FT_DEVICE_NOT_FOUND, usbNotFound), Failed(FT_DEVICE_NOT_FOUND, ttyNotFound),
         FT_DEVICE_NOT_FOUND,
         "no adapter \"Tavrin USB adapter\" found, neither through libusb nor among the serial "
         "devices; is the adapter plugged in?"},
    };
    for (Case& c : cases) {
        // Copied first, because the call below moves the results away.
        const std::string usb = c.Usb.Reason, tty = c.Tty.Reason;
        const TOpenResult result = MoreTellingFailure(Adapter, std::move(c.Usb), std::move(c.Tty));
        EXPECT_EQ(result.Status, c.Status) << usb << " / " << tty;
        EXPECT_EQ(result.Reason, c.Reason) << usb << " / " << tty;
    }
}

// No adapter is plugged into the machines that run the tests.
TEST(DeviceOpener, DefaultOpenerWithoutTheAdapterFailsWithAReason) {
    // An empty opener brings back the default one, whatever an earlier test has set.
    SetDeviceOpener({});
    FT_HANDLE handle = nullptr;
    EXPECT_NE(FT_OpenEx(Adapter.c_str(), FT_OPEN_BY_DESCRIPTION, &handle), FT_OK);
    EXPECT_EQ(handle, nullptr);
    EXPECT_FALSE(LastOpenFailure().empty());
}

}  // namespace
