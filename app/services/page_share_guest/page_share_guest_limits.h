// The receiver's time limits for reaching a sender, shared by its connections: the
// signalling socket and the public list query.
#pragma once

#include <chrono>

namespace services {

inline constexpr std::chrono::milliseconds kPageShareGuestConnectLimit{6000};
inline constexpr std::chrono::milliseconds kPageShareGuestHandshakeLimit{6000};

}  // namespace services
