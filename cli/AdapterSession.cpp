#include "cli/AdapterSession.h"

#include "link/driver/DeviceOpener.h"

namespace nalvik::cli {

TAdapterSession::TAdapterSession(const TBackendChoice& choice) {
    if (choice.Simulate) {
        SimWorld = std::make_unique<sim::TSimWorld>(MakeSimOptions(choice.Sim));
        SetDeviceOpener(SimWorld->Opener());
    } else if (!choice.Port.empty()) {
        SetDeviceOpener(TtyPathOpener(choice.Port));
    }
    Link = std::make_unique<TAdapter>();
}

TAdapterSession::~TAdapterSession() {
    Link.reset();  // closes the device before the world that serves it goes
    SimWorld.reset();
    SetDeviceOpener(nullptr);
}

bool TAdapterSession::Connect(std::string& whyNot) {
    Link->SetDeviceDescription(AdapterDescription);
    if (Link->IsConnected()) return true;
    whyNot = LastOpenFailure();
    if (whyNot.empty()) whyNot = "the adapter could not be opened";
    return false;
}

}  // namespace nalvik::cli
