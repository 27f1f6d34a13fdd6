// The sender's one owner of page shares, process-wide: creating a share of a page of
// the main window or of a live extension window (its scene held by a page-scene lease),
// changing its options and rotating its invite code (page_share_setup_desk.h), stopping
// it, the queries of the live page, the LAN host and the dialogs, and the receivers'
// joins (page_share_join_desk.h).
// Operations that change shares run one at a time through one queue; a wait for the
// sender's decision runs outside it. UI thread only.
#pragma once

#include <QCoroTask>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/subscription.h"
#include "page_share/page_share_audio_desk.h"
#include "page_share/page_share_join_desk.h"
#include "page_share/page_share_operation_queue.h"
#include "page_share/page_share_session_history.h"
#include "page_share/page_share_session_runtime.h"
#include "page_share/page_share_setup_desk.h"

namespace platform {
struct UserInfo;
}
namespace core {
class KvStore;
class SecretProtector;
}  // namespace core

namespace page_share {

// The scene range of an open live extension window.
struct PageShareWindowSceneSource {
  int64_t windowId = 0;
  int64_t basePosition = 0;
  int64_t capacity = 64;
  int64_t layoutType = 0;
  int64_t page = 0;
};

// The live page's device sound bridge: sound of a device for a share on or off, talk to
// a device on or off, and the device cells of a shared page.
struct PageShareDeviceAudioBridge {
  std::function<QCoro::Task<bool>(std::string, PageShareDeviceTarget, bool)> listening;
  // (session id, target, on/off): the session is named so that its right to talk is checked.
  std::function<QCoro::Task<bool>(std::string, PageShareDeviceTarget, bool)> talk;
  // The shared page's playing cells; a failure (a layout it cannot read) is logged and
  // counts as no cells.
  std::function<PageShareResult<std::vector<PageShareDeviceTarget>>(const PageShareSource&)> resolveTargets;
};

// What the service asks of the rest of the program; whatever is left empty answers none.
struct PageShareSessionEnvironment {
  // The running brand's switch of page share.
  std::function<bool()> sharingEnabled;
  // The signed-in user (the sender's display name, whose history is active).
  std::function<std::shared_ptr<platform::UserInfo>()> currentUser;
  // The main window's settings box (none while it is not open) and the protector of the
  // receivers' tokens kept there (none: the tokens are not kept).
  std::function<core::KvStore*()> settingsBox;
  std::function<std::shared_ptr<const core::SecretProtector>()> protector;
};

inline constexpr std::chrono::seconds kPageShareDecisionWait{120};
inline constexpr std::chrono::seconds kPageShareLifecycleStopLimit{8};

class PageShareMediaHostService;

class PageShareSessionService {
 public:
  // The process-wide service over the process's page-scene leases.
  static PageShareSessionService& instance();
  PageShareSessionService(PageSceneLeaseService& leases, PageShareSessionEnvironment environment);
  PageShareSessionService(const PageShareSessionService&) = delete;
  PageShareSessionService& operator=(const PageShareSessionService&) = delete;

  // Replaces what the service asks of the program (the start-up's wiring).
  void setEnvironment(PageShareSessionEnvironment environment) { environment_ = std::move(environment); }
  // The live extension windows' scene sources (none: no window can be shared).
  using WindowSceneSources = std::function<std::optional<PageShareWindowSceneSource>(int64_t windowId)>;
  void setWindowSceneSources(WindowSceneSources sources) { windowSceneSources_ = std::move(sources); }
  // A closing extension window (the window service awaits it): its running shares stop
  // with reason sourceWindowClosed and its stopped ones can no longer be restored.
  QCoro::Task<void> handleExtensionWindowClosing(PageShareWindowSceneSource window);
  // Once per process; later calls do nothing. Activates the signed-in user's history.
  QCoro::Task<void> initialize();
  // Loads that user's share history (none: the signed-in user's); refused with "cannot
  // switch page share user while sessions are active" while a share of another runs.
  PageShareCheck activateCurrentUser(std::optional<std::string> userId);
  const std::optional<std::string>& activeUserId() const { return activeUserId_; }
  // A stopped share with a restart configuration runs again: same id, options and
  // createdAt, a new invite. Refused with "page share session cannot be restored",
  // "page share password credential is unavailable", pageAlreadyShared or "extension
  // window source is unavailable"; a lease failure leaves it stopped (sourceUnavailable).
  QCoro::Task<PageShareResult<PageShareSession>> restoreShare(std::string sessionId);
  bool canRestoreSession(const PageShareSession& session) const;
  // A stopped or failed share leaves the list and the history.
  bool dismissInactiveSession(const std::string& sessionId);
  void registerDeviceAudioBridge(PageShareDeviceAudioBridge bridge) { bridge_ = std::move(bridge); }

  // Creating: a page of the main window, or the visible page of an extension window
  // ("extension window is unavailable" without one). Fails before anything is added
  // with the source's or the title's error, "page sharing is not enabled for this
  // brand", pageAlreadyShared or the password's error; a failure of the scene lease
  // leaves the share in the list as failed.
  QCoro::Task<PageShareResult<PageShareSession>> createMainWindowShare(PageShareCreateOptions options,
                                                                       int64_t layoutType, int64_t page);
  QCoro::Task<PageShareResult<PageShareSession>> createExtensionWindowShare(int64_t windowId,
                                                                            PageShareCreateOptions options);
  QCoro::Task<PageShareResult<PageShareSession>> updateShareOptions(std::string sessionId,
                                                                    PageShareCreateOptions options);
  // The new invite code of an active share, or none.
  QCoro::Task<std::optional<std::string>> rotateInviteCode(std::string sessionId);
  std::optional<std::string> getInviteCode(const std::string& sessionId) const;
  QCoro::Task<void> stopShare(std::string sessionId);
  QCoro::Task<void> stopAll(PageShareStopReason reason);
  // stopAll given at most 8 s on core::Clock; never fails. A slow or failed stop is one
  // warning of `label` (the occasion) and goes on in the background.
  QCoro::Task<void> stopAllForLifecycle(std::string label, PageShareStopReason reason);

  // Receivers (page_share_join_desk.h).
  QCoro::Task<PageShareJoinResult> requestJoin(PageShareJoinRequest request);
  // Up to 120 s on core::Clock for the sender's decision on a pending receiver.
  QCoro::Task<PageShareJoinResult> waitForPendingJoinDecision(std::string receiverId, std::string sessionId);
  QCoro::Task<PageShareJoinResult> resolvePendingReceiver(bool approved, std::string receiverId, std::string sessionId);
  QCoro::Task<void> cancelPendingJoin(std::string receiverId, std::string sessionId);
  QCoro::Task<bool> disconnectReceiver(std::string sessionId, std::string receiverId);
  // Device audio of the connected receiver (page_share_audio_desk.h). The publisher
  // is the media host's (none: every activation fails "device_audio_unavailable").
  void setAudioPublisher(PageShareAudioPublisher* publisher) { audioPublisher_ = publisher; }
  // The media host: told of talk takeovers by initialize, asked to stop a share's
  // publisher before the share is restored, and the audio publisher unless another is set.
  void setMediaHost(PageShareMediaHostService* host) { mediaHost_ = host; }
  QCoro::Task<std::optional<PageSharePendingAudioRequest>> requestAudioControl(PageShareAudioControlKind kind,
                                                                               std::string receiverId,
                                                                               std::string requestId,
                                                                               std::string sessionId,
                                                                               std::string targetId);
  // Up to 120 s for the sender's decision; "page share audio approval is unavailable"
  // without such a request.
  QCoro::Task<PageShareResult<PageShareAudioControlResult>> waitForAudioControlDecision(std::string requestId,
                                                                                        std::string sessionId);
  QCoro::Task<std::optional<PageShareAudioControlResult>> resolvePendingAudioRequest(bool approved,
                                                                                     std::string requestId,
                                                                                     std::string sessionId);
  QCoro::Task<bool> stopAudioControl(PageShareAudioControlKind kind, std::string receiverId, std::string sessionId);
  QCoro::Task<void> cancelPendingAudioRequests(std::string receiverId, std::string sessionId);
  QCoro::Task<void> reconcileDeviceAudioTargets(std::string sessionId);
  // The media host's report that the native side took the share's talk over.
  QCoro::Task<void> handleNativeTalkPreempted(std::string sessionId);
  std::optional<PageShareDeviceTarget> activeTalkTargetFor(const std::string& sessionId,
                                                           const std::string& receiverId) const;
  std::optional<PageShareDeviceTarget> activeListeningTargetFor(const std::string& sessionId) const;
  std::optional<PageShareDeviceTarget> activeAudioDownlinkTargetFor(const std::string& sessionId) const;
  std::vector<PageSharePendingAudioRequest> pendingAudioRequestsFor(const std::string& sessionId) const;
  std::optional<PageShareReceiverIdentity> connectedReceiverFor(const std::string& sessionId) const;
  std::vector<PageShareReceiverIdentity> pendingReceiversFor(const std::string& sessionId) const;
  core::Subscribers<PageSharePendingApprovalNotice>& pendingApprovalNotices() { return notices_; }

  // Queries.
  const core::RxList<PageShareSession>& sessions() const { return book_.sessions; }
  core::RxList<PageShareSession>& sessions() { return book_.sessions; }
  const PageShareSession* findSession(const std::string& sessionId) const { return book_.find(sessionId); }
  // The first preparing, active or stopping share of the same scene positions.
  std::optional<PageShareSession> sharingSessionForSource(const PageShareSource& source) const;
  bool isSourcePageSharing(const PageShareSource& source) const { return sharingSessionForSource(source).has_value(); }
  // Layout type -> ascending pages shared from that window range.
  std::map<int64_t, std::vector<int64_t>> sharingPagesByLayout(int64_t basePosition, PageShareSourceType type,
                                                               int64_t windowId) const;
  std::vector<PageShareSession> publicActiveSessions() const;
  int activeSessionCount() const;
  std::optional<std::string> senderDisplayName() const;
  // The sender id of this process's invite codes (the key's fingerprint; empty when no
  // key pair could be made).
  std::string senderInstanceId() const;
  // The device cells of a share's page, through the live page's resolver.
  std::vector<PageShareDeviceTarget> deviceTargetsFor(const PageShareSession& session) const;
  // Whether the share's receiver may hear / talk to a device now: an active share with a
  // connected receiver whose permission covers it, while that kind is active.
  bool sessionMayListen(const std::string& sessionId) const;
  bool sessionMayTalk(const std::string& sessionId) const;
  bool hasRestartConfig(const std::string& sessionId) const { return book_.restartConfigs.count(sessionId) != 0; }
  std::map<std::string, std::string> persistentTokensOf(const std::string& sessionId) const;

 private:
  QCoro::Task<PageShareResult<PageShareSession>> createShare(PageShareCreateRequest request);
  PageShareSessionHistory history() const;
  QCoro::Task<bool> stopAllAndSay(PageShareStopReason reason);
  QCoro::Task<void> stopShareNow(std::string sessionId, PageShareStopReason reason);
  QCoro::Task<void> clearRuntimeAudioControls(std::string sessionId, PageShareRuntime* runtime);
  void writeHistory();
  std::optional<std::string> currentUserId() const;

  PageShareMediaHostService* mediaHost_ = nullptr;
  PageSceneLeaseService& leases_;
  PageShareSessionEnvironment environment_;
  WindowSceneSources windowSceneSources_;
  PageShareDeviceAudioBridge bridge_;
  PageShareSessionBook book_;
  PageShareOperationQueue queue_;
  core::Subscribers<PageSharePendingApprovalNotice> notices_;
  int64_t pendingApprovalSequence_ = 0;
  bool initialized_ = false;
  std::optional<std::string> activeUserId_;
  PageShareJoinDesk desk_;
  PageShareAudioPublisher* audioPublisher_ = nullptr;
  PageShareAudioDesk audio_;
  PageShareSetupDesk setup_;
};

}  // namespace page_share
