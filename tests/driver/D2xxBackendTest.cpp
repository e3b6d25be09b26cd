// The d2xx backend against the test's own ftd2xx.dll (FakeFtd2xx.cpp), which puts the library's
// calls over the simulated adapter and main module.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>

#include "link/Adapter.h"
#include "link/AdapterDescription.h"
#include "link/driver/D2xxBackend.h"
#include "link/driver/DeviceChoice.h"
#include "tests/support/RecordingView.h"
#include "update/FirmwareImages.h"
#include "update/FirmwareUpdate.h"
#include "update/ModuleCommands.h"
#include "update/ProtectedRanges.h"
#include "update/UpdateTexts.h"

using namespace nalvik;
using namespace nalvik::test;

namespace {

// Held for the whole test, so that the library and its simulated module outlive every device.
class TFakeLibrary {
public:
    // Windows counts the loads of a library, so while this one is held, a release elsewhere in the
    // process cannot unload it, and the flash that a device wrote can still be read after that
    // device is gone.
    TFakeLibrary() : Module(LoadLibraryA(D2xxLibrary)) {}
    ~TFakeLibrary() {
        if (Module) FreeLibrary(Module);
    }
    bool Loaded() const { return Module != nullptr; }

    // Copies the simulated flash out through the library's own export, because the simulated
    // module lives in the library's memory. Bytes that the library does not fill stay zero, and so
    // do all of them when the export is not found.
    std::array<unsigned char, 65536> Flash() const {
        std::array<unsigned char, 65536> flash{};
        using TRead = void (*)(unsigned char*, ::DWORD);
        // The detour over void* keeps compilers from warning about a cast between unlike function
        // types.
        const auto read = reinterpret_cast<TRead>(
            reinterpret_cast<void*>(GetProcAddress(Module, "NalvikFakeReadFlash")));
        if (read) read(flash.data(), static_cast<::DWORD>(flash.size()));
        return flash;
    }

private:
    HMODULE Module;
};

TEST(D2xxBackend, WithoutTheLibrarySaysThatTheDriverIsNotInstalled) {
    // The name of a library that does not exist makes the load itself fail. Only the start of the
    // reason is compared, so the text may go on after it.
    const TOpenResult result =
        OpenD2xx({TOpenBy::Description, AdapterDescription}, "nalvik-no-such-library.dll");
    EXPECT_NE(result.Status, FT_OK);
    EXPECT_EQ(result.Device, nullptr);
    EXPECT_TRUE(result.Reason.starts_with("FTDI D2XX driver not installed")) << result.Reason;
    EXPECT_TRUE(ListD2xx("nalvik-no-such-library.dll").empty());
}

TEST(D2xxBackend, ListsAndOpensTheAdapterByDescriptionOrSerialNumber) {
    const TFakeLibrary library;
    ASSERT_TRUE(library.Loaded());
    // The location is FakeLocation, 0x0211, written in hex without the leading zero.
    EXPECT_EQ(ListD2xx(),
              (std::vector<TDeviceInfo>{{AdapterDescription, "TA000001", "USB location 0x211"}}));
    struct Case {
        TOpenBy By;
        const char* Text;
        FT_STATUS Status;
        const char* Reason;
    };
    const Case cases[] = {
        {TOpenBy::Description, AdapterDescription, FT_OK, ""},
        {TOpenBy::Serial, "TA000001", FT_OK, ""},
        {TOpenBy::Description, "FT232R USB UART", FT_DEVICE_NOT_FOUND,
         "no adapter \"FT232R USB UART\" found by the FTDI D2XX driver; is the adapter plugged "
         "in?"},
        {TOpenBy::Serial, "A50285BI", FT_DEVICE_NOT_FOUND,
         "no adapter with serial number \"A50285BI\" found by the FTDI D2XX driver; is the "
         "adapter plugged in?"},
    };
    for (const Case& c : cases) {
        // The result owns its device, so the one opened by description is destroyed at the end of
        // its turn, before the serial number opens the same simulated adapter.
        const TOpenResult result = OpenD2xx({c.By, c.Text});
        EXPECT_EQ(result.Status, c.Status) << c.Text;
        EXPECT_EQ(result.Reason, c.Reason) << c.Text;
        EXPECT_EQ(result.Device != nullptr, c.Status == FT_OK) << c.Text;
    }
}

// The whole programming run, chosen through the backend table as the programs choose it.
TEST(D2xxBackend, WholeProgrammingRunThroughTheLibrary) {
    const TFakeLibrary library;
    ASSERT_TRUE(library.Loaded());
    TRecordingView view;
    {
        // The request names the row but gives no address, so the description set on the next line
        // is what gets looked up.
        TAdapter adapter(RequestedOpener(PlatformBackends(), {"d2xx", {}}));
        adapter.SetDeviceDescription(AdapterDescription);
        ASSERT_TRUE(adapter.IsConnected()) << adapter.LastOpenFailure();
        TFirmwareUpdate update(adapter, view);
        // Replaces the waits of the update with nothing, so that the run takes no real time.
        update.Pause = [](unsigned) {};
        update.ProgramModule({}, {});
    }
    ASSERT_FALSE(view.Log.empty());
    EXPECT_TRUE(view.Log.back().starts_with(texts::ProgrammingDone())) << view.Log.back();
    EXPECT_TRUE(view.Errors.empty());

    // Read after the adapter's scope has closed the connection, while the library is still loaded.
    const auto flash = library.Flash();
    std::size_t differences = 0;
    for (std::uint32_t a = module::FirstAddress; a < module::EndAddress; ++a) {
        // Protected addresses are left out of the comparison. Differences are counted instead of
        // checked one by one, so a bad run gives one failure and not one for each address.
        if (!IsProtectedAddress(0x17, a) && flash[a] != ImageByte(0x17, a)) ++differences;
    }
    EXPECT_EQ(differences, 0u);
    EXPECT_EQ(flash[module::InfoBlockAddress], 0x00) << "the update marker, cleared by the commit";
}

}  // namespace
