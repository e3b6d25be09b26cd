#include <gtest/gtest.h>

#include <map>

#include "link/driver/DeviceChoice.h"

using namespace nalvik;

namespace {

// What a row is asked for when the request gives no address. The "not found" text expected below
// spells it out, so the two must change together.
const std::string Adapter = "Tavrin USB adapter";

TOpenResult Failed(FT_STATUS status, const std::string& reason) {
    return {status, nullptr, reason};
}

// A device that does nothing; the test only tells which row opened it.
class TNamedDevice final : public TNotifyingFtDevice {
public:
    explicit TNamedDevice(std::string name) : Name(std::move(name)) {}
    FT_STATUS Purge(DWORD) override { return FT_OK; }
    FT_STATUS GetStatus(DWORD*, DWORD*, DWORD*) override { return FT_OK; }
    FT_STATUS Read(void*, DWORD, DWORD*) override { return FT_OK; }
    FT_STATUS Write(const void*, DWORD, DWORD*) override { return FT_OK; }
    std::string Name;
};

// The cast gives null both for a missing device and for a device of another type. The text then
// carries the reason, as in "(none: first found nothing)", so a failed comparison shows why
// nothing opened.
std::string OpenedBy(const TOpenResult& result) {
    const auto* device = dynamic_cast<const TNamedDevice*>(result.Device.get());
    return device ? device->Name : "(none: " + result.Reason + ")";
}

// Rows that record what they were asked to open and answer as the test says.
struct TFakeRows {
    std::map<std::string, TOpenResult (*)(const std::string& name)> Answers;
    std::vector<std::string> Asked;  // "row:text"

    // The listed device is made up from the row's name: "tty" lists serial number "tty-1" at
    // "/tty". The answer is a plain function pointer, so it cannot carry state of its own and gets
    // the row's name as its argument.
    TBackend Row(const std::string& name, const std::string& where, unsigned opensBy,
                 bool isDefault, TOpenResult (*answer)(const std::string&)) {
        return {name,
                where,
                opensBy,
                isDefault,
                [name] {
                    return std::vector<TDeviceInfo>{{Adapter, name + "-1", "/" + name}};
                },
                [this, name, answer](const TDeviceAddress& address) {
                    // Noted before the answer is given, so rows that fail appear in Asked too.
                    Asked.push_back(name + ":" + address.Text);
                    return answer(name);
                }};
    }
};

TOpenResult Opens(const std::string& name) {
    return {FT_OK, std::make_unique<TNamedDevice>(name), {}};
}
// The reason starts with the row's name, which tells the failures of different rows apart.
TOpenResult NotFound(const std::string& name) {
    return Failed(FT_DEVICE_NOT_FOUND, name + " found nothing");
}

// The ways of opening are bits of a mask, and a row states with them which kinds of address it
// takes.
constexpr unsigned ByDescription = static_cast<unsigned>(TOpenBy::Description);
constexpr unsigned Any = TOpenBy::Description | TOpenBy::Serial | TOpenBy::Path;

// A device that was found but could not be opened beats one that was not found, whichever row
// reports it. When both were found, the later row's failure is the one kept. When neither was, one
// sentence is put together from the rows' second fields: "neither through libusb nor among the
// serial devices".
TEST(DeviceChoice, FoundButNotOpenedTellsMoreThanNotFound) {
    const std::string usbNotFound = "no USB device";
    const std::string usbDenied = "permission denied on USB device 001/004";
    const std::string ttyNotFound = "no serial device";
    const std::string ttyDenied = "permission denied on /dev/ttyUSB0";
    struct Case {
        TOpenResult Usb, Tty;
        FT_STATUS Status;
        std::string Reason;
    };
    // Not const, because the answers below move the results out of the cases.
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
        // Copied before the open, which moves the results away and would leave nothing to show in
        // the failure messages.
        const std::string usb = c.Usb.Reason, tty = c.Tty.Reason;
        auto answer = [](TOpenResult& r) {
            // Captures a reference because a result owns its device and cannot be copied. Moving
            // it out means that a row can give its answer once.
            return [&r](const TDeviceAddress&) { return std::move(r); };
        };
        // The null field is the listing function, which opening does not need.
        const TBackendTable table{
            {"ftdi", "through libusb", ByDescription, true, nullptr, answer(c.Usb)},
            {"tty", "among the serial devices", ByDescription, true, nullptr, answer(c.Tty)},
        };
        const TOpenResult result = OpenRequested(table, {}, Adapter);
        EXPECT_EQ(result.Status, c.Status) << usb << " / " << tty;
        EXPECT_EQ(result.Reason, c.Reason) << usb << " / " << tty;
    }
}

TEST(DeviceChoice, RequestPicksTheRowsInTableOrderAndTheAddress) {
    struct Case {
        const char* Name;
        TDeviceRequest Request;
        std::string OpenedBy;
        std::vector<std::string> Asked;
    };
    // In the first case "sim" is passed over because it is not a default row, "first" is asked and
    // finds nothing, and "second" opens, so "third" is not asked. In the path and serial number
    // cases "first" is left out, since it takes descriptions only.
    const Case cases[] = {
        {"default order, the first success wins",
         {},
         "second",
         {"first:" + Adapter, "second:" + Adapter}},
        {"a named row alone, default or not", {"sim", {}}, "sim", {"sim:" + Adapter}},
        {"a path only to the default rows that open by path",
         {"", TDeviceAddress{TOpenBy::Path, "/dev/ttyUSB3"}},
         "second",
         {"second:/dev/ttyUSB3"}},
        {"a serial number instead of the description",
         {"", TDeviceAddress{TOpenBy::Serial, "TA1"}},
         "second",
         {"second:TA1"}},
    };
    for (const Case& c : cases) {
        // New rows for each case, so that Asked starts out empty.
        TFakeRows rows;
        const TBackendTable table{
            rows.Row("sim", "in the simulator", ByDescription, false, Opens),
            rows.Row("first", "in the first", ByDescription, true, NotFound),
            rows.Row("second", "in the second", Any, true, Opens),
            rows.Row("third", "in the third", Any, true, Opens),
        };
        const TOpenResult result = OpenRequested(table, c.Request, Adapter);
        EXPECT_EQ(OpenedBy(result), c.OpenedBy) << c.Name;
        EXPECT_EQ(rows.Asked, c.Asked) << c.Name;
    }
}

// Both requests are refused before any row is asked, although each row here would succeed if it
// were. The answer names the rows of the table, in order, as the choices.
TEST(DeviceChoice, RequestThatNoRowCanServeSaysWhatToChoose) {
    TFakeRows rows;
    const TBackendTable table{rows.Row("ftdi", "through libusb", ByDescription, true, Opens),
                              rows.Row("tty", "among the serial devices", Any, true, Opens)};
    struct Case {
        TDeviceRequest Request;
        std::string Reason;
    };
    // In the second case "tty" could open the path, but naming "ftdi" rules out every other row,
    // and "ftdi" takes descriptions only.
    const Case cases[] = {
        {{"d2xx", {}}, "no backend \"d2xx\"; choose one of: ftdi, tty"},
        {{"ftdi", TDeviceAddress{TOpenBy::Path, "/dev/ttyUSB0"}},
         "no backend here can open the device \"/dev/ttyUSB0\"; choose one of: ftdi, tty"},
    };
    for (const Case& c : cases) {
        const TOpenResult result = OpenRequested(table, c.Request, Adapter);
        EXPECT_EQ(result.Status, FT_INVALID_PARAMETER);
        EXPECT_EQ(result.Reason, c.Reason);
    }
    EXPECT_TRUE(rows.Asked.empty());
}

TEST(DeviceChoice, ListsEveryRowsDevicesUnderItsName) {
    TFakeRows rows;
    // The row "quiet" has no listing function, so it must be skipped without a call. That is why
    // three rows give two devices.
    const TBackendTable table{rows.Row("ftdi", "through libusb", ByDescription, true, Opens),
                              {"quiet", "nowhere", ByDescription, false, nullptr, nullptr},
                              rows.Row("tty", "among the serial devices", Any, true, Opens)};
    const std::vector<TListedDevice> devices = ListDevices(table);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].Backend, "ftdi");
    EXPECT_EQ(devices[0].Device, (TDeviceInfo{Adapter, "ftdi-1", "/ftdi"}));
    EXPECT_EQ(devices[1].Backend, "tty");
    EXPECT_EQ(devices[1].Device, (TDeviceInfo{Adapter, "tty-1", "/tty"}));
}

TEST(DeviceChoice, EachOpenerOpensAmongItsOwnRows) {
    TFakeRows rows;
    // The table is a temporary that is gone after this statement, so the opener has to keep its
    // own copy of the rows.
    const TDeviceOpener simulated = RequestedOpener(
        TBackendTable{rows.Row("sim", "in the simulator", ByDescription, false, Opens)},
        {"sim", {}});
    const TDeviceOpener serial = RequestedOpener(
        TBackendTable{rows.Row("tty", "among the serial devices", Any, true, Opens)},
        {"", TDeviceAddress{TOpenBy::Path, "/dev/ttyUSB1"}});
    // Called in the opposite order to their making, which would show if the second opener had
    // replaced the rows or the request of the first.
    EXPECT_EQ(OpenedBy(serial(Adapter)), "tty");
    EXPECT_EQ(OpenedBy(simulated(Adapter)), "sim");
    EXPECT_EQ(rows.Asked, (std::vector<std::string>{"tty:/dev/ttyUSB1", "sim:" + Adapter}));
    // This system's opener asks neither. No adapter is plugged into the machines that run the
    // tests (the Windows tests have a stand-in library).
    const TOpenResult result = SystemDeviceOpener()(Adapter);
    EXPECT_EQ(rows.Asked.size(), 2u);
    // Either outcome passes, as long as success comes with a device and failure with a reason.
    if (result.Status == FT_OK)
        EXPECT_NE(result.Device, nullptr);
    else
        EXPECT_FALSE(result.Reason.empty());
}

}  // namespace
