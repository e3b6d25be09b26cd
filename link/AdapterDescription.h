// The USB product description by which the programs find the system's bus adapter.
#pragma once

namespace nalvik {

constexpr const char* AdapterDescription = "Tavrin USB adapter";

}  // namespace nalvik
