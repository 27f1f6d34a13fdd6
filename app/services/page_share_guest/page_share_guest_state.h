// What the receiver's guest service shows its page: the joined share and the reactive
// values the page observes. The service owns one; its parts (the join, the active
// share's updates and audio requests, the history) change it. UI thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/rx.h"
#include "page_share/page_share_lan_records.h"
#include "page_share/page_share_receiver_records.h"
#include "page_share/page_share_source_records.h"
#include "services/page_share_guest/page_share_guest_history_entry.h"

namespace services {

enum class PageShareGuestJoinState { idle, connecting, waitingApproval, connected, failed };

// The joined share, replaced as a whole on every change.
struct PageShareGuestConnection {
  std::string sessionId;
  std::string senderInstanceId;
  std::string title;
  std::optional<std::string> senderDisplayName;
  page_share::PageShareLanEndpoint endpoint;
  page_share::PageShareReceiverIdentity receiver;
  page_share::PageSharePermissions permissions;
  std::string accessToken;  // the media access token granted with the join
  int64_t layoutType = 0;
  std::vector<page_share::PageShareDeviceTarget> deviceTargets;
  std::optional<std::string> persistentAccessToken;

  bool operator==(const PageShareGuestConnection&) const = default;
};

struct PageShareGuestState {
  core::Rx<bool> discoveryEnabled{false};
  core::Rx<bool> discovering{false};
  core::Rx<std::vector<page_share::PageSharePublicSummary>> publicShares;
  core::Rx<PageShareGuestJoinState> joinState{PageShareGuestJoinState::idle};
  core::Rx<std::optional<PageShareGuestConnection>> activeConnection;
  core::Rx<std::vector<PageShareGuestHistoryEntry>> connectionHistory;
  core::Rx<bool> autoConnectSuppressedByAutoLogin{false};
  core::Rx<bool> listeningEnabled{false};
  core::Rx<bool> talkEnabled{false};
  core::Rx<std::vector<page_share::PageShareDeviceTarget>> deviceTargets;
  core::Rx<std::optional<std::string>> pendingListeningTargetId;
  core::Rx<std::optional<std::string>> activeListeningTargetId;
  core::Rx<std::optional<std::string>> pendingTalkTargetId;
  core::Rx<std::optional<std::string>> activeTalkTargetId;
  core::Rx<std::optional<std::string>> lastErrorCode;
};

}  // namespace services
