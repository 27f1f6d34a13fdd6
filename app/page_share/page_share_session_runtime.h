// What the sender's share service keeps per share: the runtime of a running share
// (invite, scene lease, credential, receivers' tokens, pending receivers and their
// waiters, the connected receiver, audio targets), what a stopped share needs to be
// restored, and the book that holds them with the observable share list.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/rx.h"
#include "page_share/page_scene_lease_service.h"
#include "page_share/page_share_completer.h"
#include "page_share/page_share_receiver_records.h"
#include "page_share/page_share_security.h"
#include "page_share/page_share_session_records.h"

namespace page_share {

using PageShareJoinWaiter = PageShareCompleter<PageShareJoinResult>;

struct PageShareRuntime {
  std::string inviteSecret;
  std::string inviteCode;
  PageSceneLease sceneLease;
  std::optional<PageSharePasswordCredential> passwordCredential;
  std::map<std::string, std::string> persistentAccessTokens;  // client instance id -> token
  // Receivers waiting for approval, in arrival order, and their one-shot answers.
  std::vector<PageShareReceiverIdentity> pendingReceivers;
  std::map<std::string, PageShareJoinWaiter> pendingJoinWaiters;
  // Audio requests of the connected receiver, in arrival order, and their answers.
  std::vector<PageSharePendingAudioRequest> pendingAudioRequests;
  std::map<std::string, PageShareCompleter<PageShareAudioControlResult>> pendingAudioWaiters;
  std::optional<PageShareReceiverIdentity> connectedReceiver;
  std::optional<std::string> connectedReceiverAccessToken;
  std::optional<PageShareDeviceTarget> activeListeningTarget;
  std::optional<PageShareDeviceTarget> activeTalkTarget;
  std::optional<PageShareDeviceTarget> activeAudioDownlinkTarget;
  // Set while a talk is being switched on (the live page's talk switch runs before
  // activeTalkTarget is set and asks whether the share may talk).
  bool activatingTalk = false;

  bool isPending(const std::string& receiverId) const;
  // Removes the receiver from the pending ones; false when it was not pending.
  bool removePending(const std::string& receiverId);
  // Answers every open join waiter with `result` and forgets waiters and pending receivers.
  void answerAllJoinWaiters(const PageShareJoinResult& result);
};

// What a stopped share needs to run again.
struct PageShareRestartConfig {
  std::optional<PageSharePasswordCredential> passwordCredential;
  std::map<std::string, std::string> persistentAccessTokens;
};

struct PageShareSessionBook {
  // In the order the shares were created or loaded.
  core::RxList<PageShareSession> sessions;
  std::map<std::string, PageShareRuntime> runtimes;
  std::map<std::string, PageShareRestartConfig> restartConfigs;
  // Called after every replacement: the share history's write (none until it is kept).
  std::function<void()> scheduleHistoryWrite;

  const PageShareSession* find(const std::string& sessionId) const;
  PageShareRuntime* runtimeOf(const std::string& sessionId);
  // The runtime of an active share, or null.
  PageShareRuntime* activeRuntime(const std::string& sessionId);
  // Replaces the share with the same id (observers hear of it); nothing without one.
  void replace(const PageShareSession& session);
  // The share with `changes` applied, replaced; none without one.
  std::optional<PageShareSession> change(const std::string& sessionId, const PageShareSession::Changes& changes);
};

}  // namespace page_share
