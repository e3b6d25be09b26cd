// The adapter connection of a program (the command line's command, a window program's life), on
// the backend chosen by its options: the adapter found by its description (libftdi1, then the
// kernel serial driver) or by its USB serial number, a serial device path, or the simulated world
// inside this process. Among several adapters it never guesses.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/driver/DeviceChoice.h"
#include "sim/SimWorld.h"

namespace nalvik {
class TAdapter;
}  // namespace nalvik

namespace nalvik::front {

struct TAdapterChoice {
    std::string Port;    // --port PATH
    std::string Serial;  // --serial SN
    // --simulate: the simulated world with these options, inside this process.
    std::optional<sim::TSimOptions> Simulate;
    // The hardware backends looked through: this system's (a test gives rows over a fake tree).
    TBackendTable Hardware = PlatformBackends();
};

// How an attempt to open the adapter ended.
enum class TOpenKind {
    Opened,
    SeveralAdapters,  // no --serial or --port, and more than one adapter in reach: none opened
    UnknownSerial,    // no adapter in reach has the serial number asked for
    NotFound,         // no adapter (or no device at the --port path) was found
    CannotOpen,       // it was found but could not be opened: in use, or no permission
};

struct TOpenOutcome {
    TOpenKind Kind = TOpenKind::Opened;
    // The adapters in reach, for SeveralAdapters and UnknownSerial.
    std::vector<TListedDevice> Adapters;
    // For UnknownSerial: the serial number asked for.
    std::string Serial;
    // For NotFound and CannotOpen: the driver layer's words (English), naming the device.
    std::string Reason;
    // For NotFound and CannotOpen: the serial port asked for (--port), empty when the adapter
    // was sought by its description or serial number.
    std::string Port;
    // For CannotOpen: the adapter's driver library is missing or unusable (Windows's D2XX).
    bool DriverMissing = false;
};

class TAdapterSession {
public:
    explicit TAdapterSession(const TAdapterChoice& choice);
    ~TAdapterSession();
    TAdapterSession(const TAdapterSession&) = delete;
    TAdapterSession& operator=(const TAdapterSession&) = delete;

    // The devices among which the adapter is chosen: those of the simulator with --simulate,
    // else those of the default rows. Opens nothing.
    std::vector<TListedDevice> Candidates() const;
    // Whether the adapter that the choice names is in reach now (listed, open or not); nothing
    // when the choice cannot be told from the device list (a serial port named by --port).
    // Opens nothing.
    std::optional<bool> AdapterInReach() const;
    // Opens the adapter that the choice names (closing it first when open), unless that would
    // mean guessing among several.
    TOpenOutcome Open();
    // Why the adapter connection's last opening failed, as Open reports it: NotFound or
    // CannotOpen with the reason; Opened when it did not fail.
    TOpenOutcome LastFailure() const;

    TAdapter& Adapter() { return *Link; }
    sim::TSimWorld* World() { return SimWorld.get(); }

private:
    // All outlive the adapter connection, which they serve.
    std::unique_ptr<sim::TSimWorld> SimWorld;
    TBackendTable Table;
    TDeviceRequest Request;
    FT_STATUS LastStatus = FT_OK;  // of the last opening that the connection asked for
    std::string Port;
    std::string Serial;
    std::unique_ptr<TAdapter> Link;
};

}  // namespace nalvik::front
