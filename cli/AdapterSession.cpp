#include "cli/AdapterSession.h"

#include "link/driver/DeviceOpener.h"

namespace nalvik::cli {

TAdapterSession::TAdapterSession(const TBackendChoice& choice)
    : Backend(choice.Simulate ? std::optional(MakeSimOptions(choice.Sim)) : std::nullopt,
              choice.Port),
      Link(std::make_unique<TAdapter>()) {}

TAdapterSession::~TAdapterSession() = default;

bool TAdapterSession::Connect(std::string& whyNot) {
    Link->SetDeviceDescription(AdapterDescription);
    if (Link->IsConnected()) return true;
    whyNot = LastOpenFailure();
    if (whyNot.empty()) whyNot = "the adapter could not be opened";
    return false;
}

}  // namespace nalvik::cli
