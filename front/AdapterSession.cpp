/*
 * Turns the choice of simulator, port or serial number into one adapter connection. The
 * constructor fixes the backend table and the device request; the connection then calls back into
 * the session for each opening, and the callback leaves the result in LastStatus. Open consults
 * the device list first and may refuse, otherwise it names the device to the connection, and
 * LastFailure explains the outcome from LastStatus.
 */
#include "front/AdapterSession.h"

#include <algorithm>
#include <iterator>

#include "front/DeviceList.h"
#include "link/Adapter.h"
#include "link/AdapterDescription.h"

namespace nalvik::front {

namespace {

// The simulator's row alone, or the hardware rows.
TBackendTable Rows(const TAdapterChoice& choice, sim::TSimWorld* world) {
    if (world) return {world->Backend()};
    return choice.Hardware;
}

}  // namespace

// Members are initialised in the order of their declaration, and this list relies on it: Table and
// Request read SimWorld, and the callback given to Link uses Table, Request and LastStatus.
TAdapterSession::TAdapterSession(const TAdapterChoice& choice)
    : SimWorld(choice.Simulate ? std::make_unique<sim::TSimWorld>(*choice.Simulate) : nullptr),
      Table(Rows(choice, SimWorld.get())),
      Request(FrontEndRequest(SimWorld ? std::optional(SimWorld->Backend()) : std::nullopt,
                              choice.Port, choice.Serial)),
      Port(choice.Port),
      Serial(choice.Serial),
      // Opens the session's choice, keeping how each opening ended.
      Link(std::make_unique<TAdapter>([this](const std::string& description) {
          TOpenResult result = OpenRequested(Table, Request, description);
          LastStatus = result.Status;
          return result;
      })) {}

TAdapterSession::~TAdapterSession() = default;

std::vector<TListedDevice> TAdapterSession::Candidates() const {
    TBackendTable rows;
    // The simulator's row counts even when it is not marked as a default; hardware rows need the
    // mark.
    for (const TBackend& row : Table)
        if (row.Default || SimWorld) rows.push_back(row);
    return ListDevices(rows);
}

std::optional<bool> TAdapterSession::AdapterInReach() const {
    if (!Port.empty()) return std::nullopt;
    const std::vector<TListedDevice> devices = Candidates();
    return std::any_of(devices.begin(), devices.end(), [this](const TListedDevice& d) {
        return d.Device.Description == AdapterDescription &&
               (Serial.empty() || d.Device.Serial == Serial);
    });
}

TOpenOutcome TAdapterSession::Open() {
    if (Port.empty()) {
        const std::vector<TListedDevice> devices = Candidates();
        // Filled before it is known whether anything will be refused, so that both refusals can
        // show the adapters. It is dropped when neither applies.
        TOpenOutcome refused;
        std::copy_if(
            devices.begin(), devices.end(), std::back_inserter(refused.Adapters),
            [](const TListedDevice& d) { return d.Device.Description == AdapterDescription; });
        if (Serial.empty() && AdapterCount(devices, AdapterDescription) > 1) {
            refused.Kind = TOpenKind::SeveralAdapters;
            return refused;
        }
        const bool known = std::any_of(devices.begin(), devices.end(), [&](const TListedDevice& d) {
            return d.Device.Serial == Serial;
        });
        if (!Serial.empty() && !known) {
            refused.Kind = TOpenKind::UnknownSerial;
            refused.Serial = Serial;
            return refused;
        }
    }
    // A port wins over a serial number, and the description is used when neither is given. A port
    // also skipped the checks above, since a path needs no search.
    Link->SetDeviceName(!Port.empty() ? Port : !Serial.empty() ? Serial : AdapterDescription);
    Link->SetDeviceDescription(AdapterDescription);
    return LastFailure();
}

TOpenOutcome TAdapterSession::LastFailure() const {
    TOpenOutcome outcome;
    // A connected adapter leaves the default kind, Opened, whatever LastStatus holds.
    if (Link->IsConnected()) return outcome;
    outcome.Kind = LastStatus == FT_DEVICE_NOT_FOUND ? TOpenKind::NotFound : TOpenKind::CannotOpen;
    outcome.Port = Port;
    // Only the loading of the D2XX driver library fails an opening with this status.
    outcome.DriverMissing = LastStatus == FT_OTHER_ERROR;
    outcome.Reason = Link->LastOpenFailure();
    // A failure thus always carries some text.
    if (outcome.Reason.empty()) outcome.Reason = "the adapter could not be opened";
    return outcome;
}

}  // namespace nalvik::front
