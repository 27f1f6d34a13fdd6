// The choices the guest service makes from its history before any traffic: whether a
// remembered share can be joined as it is, and which entry the page's opening joins.
#pragma once

#include <optional>

#include "page_share/page_share_enums.h"
#include "services/page_share_guest/page_share_guest_history_entry.h"

namespace services {

class PageShareGuestConnectionHistory;

// None for a joinable entry; otherwise the answer joinHistory gives at once:
// passwordRequired when the share asks for a password, else invalidInvite.
std::optional<page_share::PageShareJoinStatus> pageShareGuestHistoryJoinRefusal(const PageShareGuestHistoryEntry& entry);

struct PageShareGuestAutoConnectState {
  bool suppressedByAutoLogin = false;
  bool autoConnectInProgress = false;
  bool connectionActive = false;
  bool joinRunning = false;  // connecting or waiting for approval
};

// The entry the automatic connection joins: the first automatic joinable one, unless
// the first account signs in automatically, an automatic join already runs, a share is
// joined or a join runs.
std::optional<PageShareGuestHistoryEntry> pageShareGuestAutoConnectChoice(const PageShareGuestAutoConnectState& state,
                                                                         const PageShareGuestConnectionHistory& history);

}  // namespace services
