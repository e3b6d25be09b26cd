#include "link/driver/DeviceOpener.h"

namespace nalvik {

TOpenResult OpenByDescription(const std::string& description) {
    TOpenResult result;
    result.Reason = "no adapter \"" + description + "\" found";
    return result;
}

}  // namespace nalvik
