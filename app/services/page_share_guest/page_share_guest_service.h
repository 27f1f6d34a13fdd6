// The receiver's guest service: one per process. It finds senders (discovery), joins a
// share publicly, by invite code or from its history over a signalling socket, routes
// what arrives on the joined socket, leaves, cancels and shuts down, and joins again when
// the media breaks (the reconnector). A thin front over its parts; the page observes its
// state. UI thread only.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/result.h"
#include "core/subscription.h"
#include "page_share/page_share_completer.h"
#include "page_share/page_share_json.h"
#include "page_share/page_share_lan_records.h"
#include "page_share/page_share_receiver_records.h"
#include "services/page_share_guest/page_share_guest_active_share.h"
#include "services/page_share_guest/page_share_guest_discovery.h"
#include "services/page_share_guest/page_share_guest_join_answer.h"
#include "services/page_share_guest/page_share_guest_media_port.h"
#include "services/page_share_guest/page_share_guest_reconnector.h"
#include "services/page_share_guest/page_share_guest_signal_socket.h"
#include "services/page_share_guest/page_share_guest_state.h"
#include "shell/startup/services/page_share_services.h"

namespace core {
class KvStore;
class SecretProtector;
}  // namespace core
namespace model {
class IUserProvider;
}

namespace services {

class PageShareGuestConnectionHistory;

inline constexpr const char* kPageShareGuestDiscoveryEnabledKey = "page_share_guest_discovery_enabled";
inline constexpr std::chrono::milliseconds kPageShareGuestJoinAnswerLimit{130000};
inline constexpr std::chrono::milliseconds kPageShareGuestLeaveGrace{80};

using PageShareGuestSocketConnect =
    std::function<QCoro::Task<PageShareGuestSignalSocket::Result>(page_share::PageShareLanEndpoint endpoint)>;

// What the service uses of the process; each is asked when needed.
struct PageShareGuestEnvironment {
  std::function<core::KvStore*()> settingsBox;  // the process kind's own box
  std::function<const core::KvStore*()> preferences;
  std::function<std::shared_ptr<const core::SecretProtector>()> protector;
  std::function<model::IUserProvider*()> userProvider;  // null when none is registered
  std::function<QString()> hostName;
  PageShareGuestBrowseStart startBrowse;
  PageShareGuestListQuery queryList;
  PageShareGuestSocketConnect connectSocket;
  std::shared_ptr<PageShareGuestMediaPort> media;

  // The process's stores, protector, account provider, host name, mDNS and sockets.
  static PageShareGuestEnvironment processDefaults(std::shared_ptr<PageShareGuestMediaPort> media);
};

class PageShareGuestService final : public QObject,
                                    public shell::IPageShareGuestService,
                                    private PageShareGuestReconnectPort,
                                    private PageShareGuestActiveSharePort {
 public:
  static constexpr const char* kTypeName = "PageShareGuestService";

  explicit PageShareGuestService(PageShareGuestEnvironment environment);
  ~PageShareGuestService() override;

  PageShareGuestState& state() { return state_; }
  const PageShareGuestState& state() const { return state_; }

  // Once per process; a caller that comes while it runs waits for the same run.
  QCoro::Task<void> initialize() override;

  // Discovery: the switch is stored; a browse that cannot start turns it back off.
  QCoro::Task<core::Result<>> startDiscovery();
  void pauseDiscovery(bool clearShares = false);
  QCoro::Task<core::Result<>> setDiscoveryEnabled(bool enabled);
  // When the page opens: the stored switch's browse and the automatic connection.
  QCoro::Task<void> resumeConfiguredDiscovery();
  QCoro::Task<void> refreshPublicShares();

  QCoro::Task<page_share::PageShareJoinResult> joinPublicShare(page_share::PageSharePublicSummary summary,
                                                              std::optional<std::string> password);
  QCoro::Task<page_share::PageShareJoinResult> joinByInviteCode(std::string code, std::optional<std::string> password);
  QCoro::Task<page_share::PageShareJoinResult> joinHistory(PageShareGuestHistoryEntry entry);
  QCoro::Task<void> cancelPendingJoin();
  QCoro::Task<void> leaveActiveShare() override;
  // Once: discovery paused and cleared, the join cancelled, the share left, the media shut down.
  QCoro::Task<void> shutdown() override;

  QCoro::Task<bool> setAutoConnectHistory(std::string stableKey, bool enabled);
  QCoro::Task<void> removeHistory(std::string stableKey);

  // The media service's failure callback; also a "mediaError" push.
  void scheduleMediaReconnect(const std::string& reason);

  QCoro::Task<std::optional<page_share::PageShareLanEndpoint>> findEndpointForSender(std::string senderId);
  // One receiver id per session for the life of the process.
  page_share::PageShareReceiverIdentity receiverForSession(const std::string& sessionId);
  bool isJoiningState() const;

  // Listening and talk to a cell of the joined share, through the sender's approval.
  QCoro::Task<bool> setListeningTarget(page_share::PageShareDeviceTarget target, bool enabled);
  QCoro::Task<bool> setTalkTarget(page_share::PageShareDeviceTarget target, bool enabled);
  bool matchesAudioControlTarget(const std::optional<std::string>& targetId,
                                 const page_share::PageShareDeviceTarget& target) const;

  // The joined share's own messages ("sessionUpdated", "deviceTargetsUpdated",
  // "talkPreempted", "audioControlResult", "audioControlPending"), for the active
  // socket only and only while a share is joined; with the session id. The active
  // share handles them (a test may look at them instead).
  std::function<void(const page_share::Json& message, const std::string& sessionId)> activeShareMessageHandler;

 private:
  using SocketPtr = std::shared_ptr<PageShareGuestSignalSocket>;
  struct JoinRequest;
  struct JoinRun;
  struct JoinOutcome;

  QCoro::Task<void> runInitialize();
  QCoro::Task<JoinOutcome> join(JoinRequest request);
  QCoro::Task<JoinOutcome> finishFailedJoin(JoinRequest request, SocketPtr socket, std::shared_ptr<JoinRun> run,
                                            std::string error);
  void route(const std::shared_ptr<JoinRun>& run, const page_share::Json& message);
  void streamEnded(const std::shared_ptr<JoinRun>& run);
  void acceptJoin(const JoinRequest& request, const SocketPtr& socket, const std::shared_ptr<JoinRun>& run,
                  const page_share::PageShareJoinResult& answer, const SocketPtr& previous);
  void clearActiveConnectionWithoutReconnect(const SocketPtr& socket);
  void resetAudioState();
  void tryAutoConnect();
  QCoro::Task<void> refreshAutoLoginSuppression();
  void mirrorDiscovery();
  void mirrorHistory();
  void clearJoiningSocket(const SocketPtr& socket);
  static void closeSocket(SocketPtr socket, int code, const char* reason);

  // PageShareGuestReconnectPort
  std::optional<std::string> activeSessionId() const override;
  bool joinRunning() const override;
  void showReconnecting() override;
  void setLastErrorCode(const std::string& code) override;
  QCoro::Task<PageShareGuestRejoinOutcome> rejoin(std::string sessionId) override;

  // PageShareGuestActiveSharePort
  bool sendOnActiveSocket(const page_share::OrderedJson& message) override;
  void replaceHistoryEntry(const PageShareGuestHistoryEntry& entry) override;

  PageShareGuestEnvironment environment_;
  PageShareGuestState state_;
  PageShareGuestDiscovery discovery_;
  PageShareGuestReconnector reconnector_;
  std::unique_ptr<PageShareGuestConnectionHistory> history_;
  PageShareGuestActiveShare activeShare_;
  core::KvStore* box_ = nullptr;
  std::map<std::string, std::string> receiverIdsBySession_;
  SocketPtr joiningSocket_;
  SocketPtr activeSocket_;
  core::Subscription activeSocketSubscription_;
  // The socket the media session was last prepared with: only its media signals count.
  std::weak_ptr<PageShareGuestSignalSocket> mediaSocket_;
  std::string clientInstanceId_;
  QString displayName_;
  bool initialized_ = false;
  std::optional<page_share::PageShareCompleter<bool>> initializing_;
  bool autoConnectInProgress_ = false;
  std::optional<page_share::PageShareCompleter<bool>> shuttingDown_;
};

}  // namespace services
