// A sysfs and /dev tree in a temporary folder, shaped like the kernel's for USB serial adapters:
// class/tty/<name>/device leads to the USB serial port (ttyUSB) or to the USB interface (ttyACM),
// whose parent USB device carries idVendor and product, each ending in a newline.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "link/driver/SysfsLookup.h"

namespace nalvik::test {

enum class TtyKind { UsbSerial, Acm };

class TFakeSysfs {
public:
    TFakeSysfs() {
        std::string pattern = (std::filesystem::temp_directory_path() / "nalvik-sysfs-XXXXXX");
        Root = mkdtemp(pattern.data());
        std::filesystem::create_directories(Root / "sys" / "class" / "tty");
        std::filesystem::create_directories(Root / "dev");
    }
    ~TFakeSysfs() {
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
    TFakeSysfs(const TFakeSysfs&) = delete;
    TFakeSysfs& operator=(const TFakeSysfs&) = delete;

    // A tty on a new USB device of the given product string and serial number (none when
    // empty). devTarget, when given, is what <Dev>/<name> points to (a real terminal to open);
    // otherwise <Dev>/<name> does not exist.
    void AddUsbTty(const std::string& name, const std::string& product, TtyKind kind,
                   const std::string& devTarget = {}, const std::string& serial = {}) {
        const std::string usb = "1-" + std::to_string(++UsbDevices);
        const auto device = std::filesystem::path("devices") / "pci0000:00" / "usb1" / usb;
        const auto interface = device / (usb + ":1.0");
        WriteFile(Root / "sys" / device / "idVendor", "0403\n");
        WriteFile(Root / "sys" / device / "product", product + "\n");
        if (!serial.empty()) WriteFile(Root / "sys" / device / "serial", serial + "\n");
        const auto target = kind == TtyKind::UsbSerial ? interface / name : interface;
        std::filesystem::create_directories(Root / "sys" / target);
        AddTty(name, target, devTarget);
    }

    // A tty on a device that is not a USB device (an on-board serial port).
    void AddPlainTty(const std::string& name) {
        const auto target = std::filesystem::path("devices") / "platform" / "serial8250";
        std::filesystem::create_directories(Root / "sys" / target);
        AddTty(name, target, {});
    }

    TDeviceRoots Roots() const { return {Root / "sys", Root / "dev"}; }
    std::filesystem::path Dev(const std::string& name) const { return Root / "dev" / name; }

private:
    static void WriteFile(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    // class/tty/<name>/device is a relative link into devices/, as in the kernel's tree.
    void AddTty(const std::string& name, const std::filesystem::path& target,
                const std::string& devTarget) {
        const auto classDir = Root / "sys" / "class" / "tty" / name;
        std::filesystem::create_directories(classDir);
        std::filesystem::create_directory_symlink(std::filesystem::path("../../..") / target,
                                                  classDir / "device");
        if (!devTarget.empty()) std::filesystem::create_symlink(devTarget, Dev(name));
    }

    std::filesystem::path Root;
    int UsbDevices = 0;
};

}  // namespace nalvik::test
