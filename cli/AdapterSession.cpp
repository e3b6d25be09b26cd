/*
 * Turns one command's backend options into an adapter connection. The constructor builds its
 * members in declaration order: a simulated world if asked for, the table that takes its row from
 * that world, the device choice made from the table, and last the connection.
 */
#include "cli/AdapterSession.h"

#include "link/uAdapter.h"
#include "sim/SimWorld.h"

namespace nalvik::cli {

namespace {

// The simulator's row alone, or the hardware rows.
TBackendTable Rows(const TBackendChoice& choice, sim::TSimWorld* world) {
    if (world) return {world->Backend()};
    return choice.Hardware;
}

}  // namespace

TAdapterSession::TAdapterSession(const TBackendChoice& choice)
    : SimWorld(choice.Simulate ? std::make_unique<sim::TSimWorld>(MakeSimOptions(choice.Sim))
                               : nullptr),
      Table(Rows(choice, SimWorld.get())),
      Choice(Table, FrontEndRequest(SimWorld ? std::optional(SimWorld->Backend()) : std::nullopt,
                                    choice.Port, choice.Serial)),
      Link(std::make_unique<TAdapter>()) {}

TAdapterSession::~TAdapterSession() = default;

std::vector<TListedDevice> TAdapterSession::Candidates() const {
    // With a simulated world the table holds just its row, kept whatever its Default flag says;
    // hardware rows need that flag.
    TBackendTable rows;
    for (const TBackend& row : Table)
        if (row.Default || SimWorld) rows.push_back(row);
    return ListDevices(rows);
}

bool TAdapterSession::Connect(std::string& whyNot) {
    Link->SetDeviceDescription(AdapterDescription);
    if (Link->IsConnected()) return true;
    whyNot = Link->LastOpenFailure();
    if (whyNot.empty()) whyNot = "the adapter could not be opened";
    return false;
}

}  // namespace nalvik::cli
