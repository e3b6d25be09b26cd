// The COM ports of this Windows system, as `list` shows them and the search by description
// looks through them: each port's name with its device's bus-reported (USB) description where
// the system knows it.
#pragma once

#include <string>
#include <vector>

#include "link/driver/BackendTable.h"

namespace nalvik {

// Every COM port present: the ports of the Ports device class, with their descriptions, and the
// ports that only the serial drivers' own list names (some drivers' ports, and a port that Wine
// maps), without one; in the order of their numbers.
std::vector<TDeviceInfo> PresentComPorts();

// described (ports with what the device class tells of them) and named (every port name the
// serial drivers' list holds) as one list: each port once, by its name in any case, keeping
// what described tells, in the order of the ports' numbers (COM2 before COM10).
std::vector<TDeviceInfo> MergeComPorts(std::vector<TDeviceInfo> described,
                                       const std::vector<std::string>& named);

}  // namespace nalvik
