// The receiver page's fixed texts chosen by state: the message of each join answer, the
// discovery switch's status line and the join progress text. Each is a translation key;
// the caller translates it.
#pragma once

#include <optional>
#include <string>

#include "page_share/page_share_enums.h"
#include "services/page_share_guest/page_share_guest_state.h"

namespace pages {

const char* pageShareJoinStatusKey(page_share::PageShareJoinStatus status);
const char* pageShareDiscoveryStatusKey(bool discoveryEnabled, bool discovering);
// None while no join is connecting or waiting for approval.
const char* pageShareJoinProgressKey(services::PageShareGuestJoinState joinState,
                                     const std::optional<std::string>& lastErrorCode);
// A join connecting or waiting for the sender's approval.
bool isPageShareGuestJoining(services::PageShareGuestJoinState joinState);

}  // namespace pages
