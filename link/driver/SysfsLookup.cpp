/*
 * Finds the USB device behind a tty by following the tty's sysfs link and climbing the real
 * directory tree to the nearest parent that looks like a USB device. The listing gathers names
 * from class/tty, sorts them and resolves each in turn; the search by product filters that
 * listing. A tty that cannot be resolved is left out rather than reported as an error.
 */
#include "link/driver/SysfsLookup.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace nalvik {

namespace fs = std::filesystem;

namespace {

bool IsAdapterTtyName(const std::string& name) {
    return name.starts_with("ttyUSB") || name.starts_with("ttyACM");
}

// Needs both files, as a USB interface directory on the way up has neither. A missing file yields
// false through the error code, not an exception.
bool IsUsbDeviceDir(const fs::path& dir) {
    std::error_code error;
    return fs::is_regular_file(dir / "product", error) &&
           fs::is_regular_file(dir / "idVendor", error);
}

// A file that cannot be opened reads as an empty string, which is how a device without a serial
// number gets an empty Serial.
std::string ReadAttribute(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// The USB device directory behind the tty called name.
std::optional<fs::path> UsbDeviceOfTty(const std::string& name, const TDeviceRoots& roots) {
    std::error_code error;
    const fs::path sys = fs::canonical(roots.Sys, error);
    if (error) return std::nullopt;
    // class/tty/<name>/device leads to the USB interface (ttyACM) or to the USB serial port
    // below it (ttyUSB); the USB device with its product string is one of their parents.
    fs::path dir = fs::canonical(roots.Sys / "class" / "tty" / name / "device", error);
    if (error) return std::nullopt;
    for (; dir != dir.parent_path(); dir = dir.parent_path()) {
        // Compares whole path components, so /sys does not count as a parent of /system/x; both
        // paths are canonical, so links cannot upset it.
        const bool insideSys =
            std::mismatch(sys.begin(), sys.end(), dir.begin(), dir.end()).first == sys.end();
        if (!insideSys) break;
        if (IsUsbDeviceDir(dir)) return dir;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> UsbProductOfTty(const std::string& name, const TDeviceRoots& roots) {
    const std::optional<fs::path> device = UsbDeviceOfTty(name, roots);
    if (!device) return std::nullopt;
    return ReadAttribute(*device / "product");
}

std::vector<TUsbTty> ListUsbTtys(const TDeviceRoots& roots) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(roots.Sys / "class" / "tty", error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (IsAdapterTtyName(name)) names.push_back(name);
    }
    // Directory order is arbitrary; the sort is by text, so ttyUSB10 comes before ttyUSB2.
    std::sort(names.begin(), names.end());
    std::vector<TUsbTty> ttys;
    for (const std::string& name : names) {
        const std::optional<fs::path> device = UsbDeviceOfTty(name, roots);
        if (!device) continue;
        ttys.push_back({roots.Dev / name, ReadAttribute(*device / "product"),
                        ReadAttribute(*device / "serial")});
    }
    return ttys;
}

std::vector<fs::path> FindTtysByProduct(const std::string& product, const TDeviceRoots& roots) {
    std::vector<fs::path> paths;
    for (const TUsbTty& tty : ListUsbTtys(roots)) {
        if (tty.Product == product) paths.push_back(tty.Path);
    }
    return paths;
}

}  // namespace nalvik
