// The advertising identifier, which the desktop does not have.
#pragma once

#include <string>

namespace platform::FluxorMsaSdk {

// Always "", at once, without any channel traffic.
inline std::string getOAID() { return {}; }

}  // namespace platform::FluxorMsaSdk
