#include "link/driver/ComPorts.h"

// GUIDs and property keys are defined in this file, not only declared.
#include <initguid.h>
// clang-format off
#include <windows.h>
#include <setupapi.h>
#include <devguid.h>
#include <devpkey.h>
// clang-format on

#include <algorithm>
#include <cctype>
#include <tuple>

#include "platform/windows/WideText.h"

namespace nalvik {

namespace {

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// "COM10" as ("COM", 10): ports sort by their numbers, not by their names' characters.
std::tuple<std::string, unsigned long, std::string> SortKey(const std::string& name) {
    const std::string upper = Upper(name);
    const std::size_t digits = upper.find_last_not_of("0123456789") + 1;
    if (digits == upper.size() || upper.size() - digits > 9) return {upper, 0, upper};
    return {upper.substr(0, digits), std::stoul(upper.substr(digits)), upper};
}

// The ports of the Ports device class: the device's bus-reported description and the port's name.
std::vector<TDeviceInfo> DescribedPorts() {
    std::vector<TDeviceInfo> ports;
    const HDEVINFO set =
        SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) return ports;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (::DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        wchar_t description[256] = {};
        DEVPROPTYPE type = 0;
        SetupDiGetDevicePropertyW(set, &device, &DEVPKEY_Device_BusReportedDeviceDesc, &type,
                                  reinterpret_cast<PBYTE>(description), sizeof description - 2,
                                  nullptr, 0);
        wchar_t name[64] = {};
        const HKEY key =
            SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE) continue;
        ::DWORD size = sizeof name - 2;
        const LSTATUS read = RegQueryValueExW(key, L"PortName", nullptr, nullptr,
                                              reinterpret_cast<LPBYTE>(name), &size);
        RegCloseKey(key);
        if (read == ERROR_SUCCESS && name[0] != 0)
            ports.push_back({Utf8(description), {}, Utf8(name)});
    }
    SetupDiDestroyDeviceInfoList(set);
    return ports;
}

// The port names in the serial drivers' list (HARDWARE\DEVICEMAP\SERIALCOMM: one value per
// port, its data the port's name).
std::vector<std::string> NamedPorts() {
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return names;
    // A list of ports is short; the bound keeps a broken registry from holding the program.
    for (::DWORD i = 0; i < 1024; ++i) {
        wchar_t value[256];
        ::DWORD valueSize = 256;
        wchar_t name[64] = {};
        ::DWORD nameSize = sizeof name - 2;
        ::DWORD type = 0;
        const LSTATUS read = RegEnumValueW(key, i, value, &valueSize, nullptr, &type,
                                           reinterpret_cast<LPBYTE>(name), &nameSize);
        if (read == ERROR_NO_MORE_ITEMS) break;
        if (read == ERROR_SUCCESS && type == REG_SZ && name[0] != 0) names.push_back(Utf8(name));
    }
    RegCloseKey(key);
    return names;
}

}  // namespace

std::vector<TDeviceInfo> MergeComPorts(std::vector<TDeviceInfo> described,
                                       const std::vector<std::string>& named) {
    std::vector<TDeviceInfo> ports;
    auto add = [&ports](TDeviceInfo port) {
        const std::string name = Upper(port.Path);
        const bool listed = std::any_of(ports.begin(), ports.end(), [&](const TDeviceInfo& p) {
            return Upper(p.Path) == name;
        });
        if (!listed && !port.Path.empty()) ports.push_back(std::move(port));
    };
    for (TDeviceInfo& port : described) add(std::move(port));
    for (const std::string& name : named) add({{}, {}, name});
    std::stable_sort(ports.begin(), ports.end(), [](const TDeviceInfo& a, const TDeviceInfo& b) {
        return SortKey(a.Path) < SortKey(b.Path);
    });
    return ports;
}

std::vector<TDeviceInfo> PresentComPorts() {
    return MergeComPorts(DescribedPorts(), NamedPorts());
}

}  // namespace nalvik
