#include <gtest/gtest.h>

#include "link/driver/DeviceOpener.h"
#include "link/driver/FtdiBackend.h"
#include "link/driver/uFTDI_DLL.h"

using namespace nalvik;

namespace {

// No adapter is plugged into the machines that run the tests.
TEST(FtdiBackend, WithoutTheAdapterFailsWithAReason) {
    const TOpenResult result = OpenFtdiByDescription("Tavrin USB adapter");
    EXPECT_NE(result.Status, FT_OK);
    EXPECT_EQ(result.Device, nullptr);
    EXPECT_FALSE(result.Reason.empty());
}

}  // namespace
