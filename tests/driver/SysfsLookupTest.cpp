/*
 * Checks how serial devices are found by what sysfs tells of their USB device. Each test fills a
 * TFakeSysfs of its own and hands its Roots() to the lookup, so the results depend on the made-up
 * devices and not on the machine's.
 */
#include <gtest/gtest.h>

#include "link/driver/SysfsLookup.h"
#include "tests/driver/FakeSysfs.h"

using namespace nalvik;
using namespace nalvik::test;

namespace {

const std::string Adapter = "Tavrin USB adapter";

TEST(SysfsLookup, ProductOfEachKindOfTty) {
    TFakeSysfs sys;
    sys.AddUsbTty("ttyUSB0", Adapter, TtyKind::UsbSerial);
    sys.AddUsbTty("ttyACM0", "Modem", TtyKind::Acm);
    sys.AddPlainTty("ttyS0");

    EXPECT_EQ(UsbProductOfTty("ttyUSB0", sys.Roots()), Adapter) << "newline stripped";
    EXPECT_EQ(UsbProductOfTty("ttyACM0", sys.Roots()), "Modem");
    EXPECT_EQ(UsbProductOfTty("ttyS0", sys.Roots()), std::nullopt) << "not on a USB device";
    EXPECT_EQ(UsbProductOfTty("ttyUSB7", sys.Roots()), std::nullopt) << "no such tty";
}

TEST(SysfsLookup, FindsOnlyTheAdapterAmongOtherSerialDevices) {
    TFakeSysfs sys;
    sys.AddPlainTty("ttyS0");
    sys.AddUsbTty("ttyUSB0", "FT232R USB UART", TtyKind::UsbSerial);
    sys.AddUsbTty("ttyUSB1", Adapter, TtyKind::UsbSerial);
    // The product only begins with the adapter's name, so it must not be found: the whole text has
    // to match, not a prefix.
    sys.AddUsbTty("ttyACM0", Adapter + " 2", TtyKind::Acm);

    EXPECT_EQ(FindTtysByProduct(Adapter, sys.Roots()),
              std::vector<std::filesystem::path>{sys.Dev("ttyUSB1")});
}

TEST(SysfsLookup, NothingFound) {
    TFakeSysfs sys;
    EXPECT_TRUE(FindTtysByProduct(Adapter, sys.Roots()).empty()) << "no serial devices at all";
    sys.AddUsbTty("ttyUSB0", "FT232R USB UART", TtyKind::UsbSerial);
    EXPECT_TRUE(FindTtysByProduct(Adapter, sys.Roots()).empty());
    // A sysfs root that does not exist counts as no devices: the lookup returns an empty list and
    // does not throw.
    EXPECT_TRUE(FindTtysByProduct(Adapter, {"/nonexistent/sys", "/dev"}).empty());
}

TEST(SysfsLookup, SeveralAdaptersComeSortedByName) {
    TFakeSysfs sys;
    // Added in the order ttyUSB1, ttyUSB0, ttyACM3 and expected as ttyACM3, ttyUSB0, ttyUSB1, so a
    // lookup that kept the order of creation would fail.
    sys.AddUsbTty("ttyUSB1", Adapter, TtyKind::UsbSerial);
    sys.AddUsbTty("ttyUSB0", Adapter, TtyKind::UsbSerial);
    sys.AddUsbTty("ttyACM3", Adapter, TtyKind::Acm);

    EXPECT_EQ(FindTtysByProduct(Adapter, sys.Roots()),
              (std::vector<std::filesystem::path>{sys.Dev("ttyACM3"), sys.Dev("ttyUSB0"),
                                                  sys.Dev("ttyUSB1")}));
}

TEST(SysfsLookup, ListsEveryTtyOnUsbWithProductAndSerialByName) {
    TFakeSysfs sys;
    sys.AddPlainTty("ttyS0");
    sys.AddUsbTty("ttyUSB1", Adapter, TtyKind::UsbSerial, {}, "TA000123");
    sys.AddUsbTty("ttyACM0", "Modem", TtyKind::Acm);

    const std::vector<TUsbTty> ttys = ListUsbTtys(sys.Roots());
    // Fatal on a mismatch, because the lines below index both elements.
    ASSERT_EQ(ttys.size(), 2u);
    EXPECT_EQ(ttys[0].Path, sys.Dev("ttyACM0"));
    EXPECT_EQ(ttys[0].Product, "Modem");
    EXPECT_EQ(ttys[0].Serial, "") << "a device without a serial number";
    EXPECT_EQ(ttys[1].Path, sys.Dev("ttyUSB1"));
    EXPECT_EQ(ttys[1].Product, Adapter);
    EXPECT_EQ(ttys[1].Serial, "TA000123") << "newline stripped";
}

}  // namespace
