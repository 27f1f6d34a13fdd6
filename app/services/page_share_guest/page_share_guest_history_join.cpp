/*
 * Answers both questions from the values passed in, keeping no state and changing nothing.
 */
#include "services/page_share_guest/page_share_guest_history_join.h"

#include "services/page_share_guest/page_share_guest_connection_history.h"

namespace services {

std::optional<page_share::PageShareJoinStatus> pageShareGuestHistoryJoinRefusal(const PageShareGuestHistoryEntry& entry) {
  if (entry.isJoinable()) return std::nullopt;
  // An entry that gets here has no persistent token and at least one flag set. The password is
  // asked about first, so a share that is private as well still answers passwordRequired.
  return entry.requiresPassword ? page_share::PageShareJoinStatus::passwordRequired
                                : page_share::PageShareJoinStatus::invalidInvite;
}

std::optional<PageShareGuestHistoryEntry> pageShareGuestAutoConnectChoice(const PageShareGuestAutoConnectState& state,
                                                                         const PageShareGuestConnectionHistory& history) {
  if (state.suppressedByAutoLogin || state.autoConnectInProgress || state.connectionActive || state.joinRunning) {
    return std::nullopt;
  }
  return history.autoConnectEntry();
}

}  // namespace services
