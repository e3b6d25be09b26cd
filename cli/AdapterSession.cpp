#include "cli/AdapterSession.h"

#include "link/uAdapter.h"
#include "sim/SimWorld.h"

namespace nalvik::cli {

TAdapterSession::TAdapterSession(const TBackendChoice& choice)
    : SimWorld(choice.Simulate ? std::make_unique<sim::TSimWorld>(MakeSimOptions(choice.Sim))
                               : nullptr),
      Choice(SimWorld ? std::optional(SimWorld->Backend()) : std::nullopt, choice.Port),
      Link(std::make_unique<TAdapter>()) {}

TAdapterSession::~TAdapterSession() = default;

bool TAdapterSession::Connect(std::string& whyNot) {
    Link->SetDeviceDescription(AdapterDescription);
    if (Link->IsConnected()) return true;
    whyNot = Link->LastOpenFailure();
    if (whyNot.empty()) whyNot = "the adapter could not be opened";
    return false;
}

}  // namespace nalvik::cli
