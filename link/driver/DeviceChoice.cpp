/*
 * Turns a request into one opened device by trying backend rows in table order until one succeeds.
 * OpenRequested settles the address, Candidates picks the rows, and MoreTelling reduces their
 * failures to the one result that the caller sees. The openers wrap the same path for later calls,
 * while ListDevices walks the whole table without regard to defaults. Nothing is kept between
 * calls, so each opening tries its rows afresh.
 */
#include "link/driver/DeviceChoice.h"

#include <algorithm>

namespace nalvik {

namespace {

// The wording fits after both "no" and "the", as the messages below use it. Description leaves the
// switch for the last return, so every path returns a string.
std::string Sought(const TDeviceAddress& address) {
    switch (address.By) {
        case TOpenBy::Serial:
            return "adapter with serial number \"" + address.Text + "\"";
        case TOpenBy::Path:
            return "device \"" + address.Text + "\"";
        case TOpenBy::Description:
            break;
    }
    return "adapter \"" + address.Text + "\"";
}

TOpenResult Failure(FT_STATUS status, std::string reason) {
    TOpenResult result;
    result.Status = status;
    result.Reason = std::move(reason);
    return result;
}

// The rows tried in turn: the one named, or every default row that can open by that address.
std::vector<const TBackend*> Candidates(const TBackendTable& table, const std::string& name,
                                        TOpenBy by) {
    std::vector<const TBackend*> rows;
    for (const TBackend& row : table) {
        // A name selects its row even when that row is not a default one. The pointers refer into
        // table, which must outlive the result.
        const bool wanted = name.empty() ? row.Default : row.Name == name;
        if (wanted && row.Opens(by)) rows.push_back(&row);
    }
    return rows;
}

std::string Names(const TBackendTable& table) {
    std::string names;
    for (const TBackend& row : table) names += (names.empty() ? "" : ", ") + row.Name;
    return names;
}

// A device that was found but could not be opened (permission, in use) tells more than one
// that was not found. A later row only matched what an earlier one may have taken for some
// other device (a serial port by its USB product string, after any FTDI chip), so among
// several such failures the last one comes first.
TOpenResult MoreTelling(const TDeviceAddress& address, std::vector<const TBackend*> rows,
                        std::vector<TOpenResult> failures) {
    // With one row tried, its own reason is kept unchanged, even for a device not found.
    if (failures.size() == 1) return std::move(failures.front());
    // For example, failures of not found, not opened, not found skip the third and return the
    // second.
    for (auto it = failures.rbegin(); it != failures.rend(); ++it) {
        if (it->Status != FT_DEVICE_NOT_FOUND) return std::move(*it);
    }
    std::string where;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        where += (i == 0 ? "neither " : " nor ") + rows[i]->Where;
    }
    return Failure(FT_DEVICE_NOT_FOUND,
                   "no " + Sought(address) + " found, " + where + "; is the adapter plugged in?");
}

}  // namespace

TOpenResult InUse(const std::string& device) {
    return Failure(FT_DEVICE_NOT_OPENED,
                   device + " is in use by another program; close that program and try again");
}

TOpenResult OpenRequested(const TBackendTable& table, const TDeviceRequest& request,
                          const std::string& description) {
    // An address in the request replaces the program's description entirely.
    const TDeviceAddress address =
        request.Address.value_or(TDeviceAddress{TOpenBy::Description, description});
    const std::vector<const TBackend*> rows = Candidates(table, request.Backend, address.By);
    if (rows.empty()) {
        // Candidates also drops a known row that cannot open by this kind of address, so the whole
        // table is searched to tell that case from an unknown name.
        const bool known = std::any_of(table.begin(), table.end(), [&](const TBackend& row) {
            return row.Name == request.Backend;
        });
        if (!request.Backend.empty() && !known) {
            return Failure(FT_INVALID_PARAMETER, "no backend \"" + request.Backend +
                                                     "\"; choose one of: " + Names(table));
        }
        return Failure(FT_INVALID_PARAMETER, "no backend here can open the " + Sought(address) +
                                                 "; choose one of: " + Names(table));
    }
    std::vector<TOpenResult> failures;
    for (const TBackend* row : rows) {
        TOpenResult result = row->Open(address);
        if (result.Status == FT_OK && result.Device) return result;
        // Success without a device counts as not found; left as FT_OK, MoreTelling would pick it
        // as the most telling failure.
        if (result.Status == FT_OK) result.Status = FT_DEVICE_NOT_FOUND;
        failures.push_back(std::move(result));
    }
    return MoreTelling(address, rows, std::move(failures));
}

std::vector<TListedDevice> ListDevices(const TBackendTable& table) {
    std::vector<TListedDevice> devices;
    for (const TBackend& row : table) {
        if (!row.List) continue;
        for (TDeviceInfo& device : row.List()) devices.push_back({row.Name, std::move(device)});
    }
    return devices;
}

TDeviceOpener RequestedOpener(TBackendTable table, TDeviceRequest request) {
    // The opener owns its table and request, so it can be called repeatedly after the caller's
    // copies are gone.
    return
        [table = std::move(table), request = std::move(request)](const std::string& description) {
            return OpenRequested(table, request, description);
        };
}

TDeviceOpener SystemDeviceOpener() {
    return RequestedOpener(PlatformBackends(), {});
}

TDeviceRequest FrontEndRequest(const std::optional<TBackend>& simulator, const std::string& port,
                               const std::string& serial) {
    // A port wins over a serial number when both are given. With neither, the address stays unset
    // and OpenRequested falls back to the description.
    std::optional<TDeviceAddress> address;
    if (!port.empty())
        address = TDeviceAddress{TOpenBy::Path, port};
    else if (!serial.empty())
        address = TDeviceAddress{TOpenBy::Serial, serial};
    return {simulator ? simulator->Name : "", address};
}

}  // namespace nalvik
