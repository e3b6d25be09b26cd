// The devices in reach as a person or a script reads them: `list`, and the refusal to guess
// between several adapters.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "link/driver/DeviceChoice.h"

namespace nalvik::front {

// Backend, description, serial number and path, separated by tabs; "-" for what is not known.
std::string DeviceLine(const TListedDevice& device);

// How many adapters of that description are in reach. libusb and the kernel's serial driver may
// both see the same chip, so this is the most that any one backend sees.
std::size_t AdapterCount(const std::vector<TListedDevice>& devices, const std::string& description);

// True when some backend saw a device whose strings it could not read (no permission, most
// often): it may be the adapter. A port whose description the system does not know is not one.
bool SomeDeviceUnreadable(const std::vector<TListedDevice>& devices);

}  // namespace nalvik::front
