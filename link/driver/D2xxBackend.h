// The D2XX backend on Windows: the FTDI driver's own library, ftd2xx.dll, loaded when the
// program first opens or lists through it. Every call of the adapter connection passes through
// to the library's call of the same name; the library's receive event wakes the notification.
#pragma once

#include <string>
#include <vector>

#include "link/driver/BackendTable.h"

namespace nalvik {

// The library's file name, looked for where Windows looks for DLLs.
inline constexpr const char* D2xxLibrary = "ftd2xx.dll";

// Opens by description or serial number; without the library, says that the driver is not
// installed. library: the DLL to load, for tests.
TOpenResult OpenD2xx(const TDeviceAddress& address, const std::string& library = D2xxLibrary);

// The devices that the library lists, each with its location as path.
std::vector<TDeviceInfo> ListD2xx(const std::string& library = D2xxLibrary);

}  // namespace nalvik
