/*
 * Finds shares, joins one at a time and keeps the joined connection's socket, media and observable
 * state in step. The join entry points all fill a JoinRequest and go through join, which connects
 * a socket, prepares the media, sends the request and waits for a single answer. Incoming messages
 * pass through route to the share handler, the media service, the reconnector or that waiting
 * answer. joiningSocket_, activeSocket_ and mediaSocket_ tell which socket may act on what.
 * Coroutines check after an await that the service still exists before they touch its members
 * again.
 */
#include "services/page_share_guest/page_share_guest_service.h"

#include <QSysInfo>
#include <utility>

#include "core/clock.h"
#include "core/coro.h"
#include "core/kv_store.h"
#include "core/secret_protector.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_user_provider.h"
#include "page_share/page_share_enums.h"
#include "page_share/page_share_invite_code.h"
#include "services/page_share_guest/page_share_guest_auto_login.h"
#include "services/page_share_guest/page_share_guest_connection_history.h"
#include "services/page_share_guest/page_share_guest_history_join.h"
#include "services/page_share_guest/page_share_guest_identity.h"
#include "shell/startup/app_stores.h"
#include "translations/tr.h"

namespace services {

using page_share::Json;
using page_share::OrderedJson;
using page_share::PageShareJoinResult;
using page_share::PageShareJoinStatus;
using page_share::PageShareLanEndpoint;

namespace {

PageShareJoinResult refusal(PageShareJoinStatus status, std::optional<std::string> sessionId) {
  PageShareJoinResult result;
  result.status = status;
  result.sessionId = std::move(sessionId);
  return result;
}

std::string statusName(PageShareJoinStatus status) { return std::string(page_share::pageShareEnumName(status)); }

// A message without a text "type" gives "", which matches no kind in route and ends at the join
// answer reader.
std::string messageType(const Json& message) {
  return page_share::json_read::stringField(message, "type").value_or("");
}

// The joined share's own messages, handed to the share handler: these come before the
// media signals in the routing, "sessionUpdated" after "sessionClosed" and "mediaError".
bool isShareMessageBeforeMedia(const std::string& type) {
  return type == "audioControlResult" || type == "audioControlPending" || type == "deviceTargetsUpdated" ||
         type == "talkPreempted";
}

}  // namespace

// What one join needs, whichever way it was started. The credentials go into the join message,
// while historyInviteCode is only written to the history. The privacy and password flags are also
// used for the history alone, as fallbacks for an answer that leaves them out.
struct PageShareGuestService::JoinRequest {
  PageShareLanEndpoint endpoint;
  bool isPrivate = false;
  bool requiresPassword = false;
  std::string sessionId;
  std::string title;
  PageShareGuestJoinCredentials credentials;
  std::optional<std::string> historyInviteCode;
  bool preserveActiveConnection = false;  // a reconnection
};

// One join's socket and its answer; the socket's listener keeps it.
struct PageShareGuestService::JoinRun {
  std::string joinId;
  std::string sessionId;
  // Weak because the socket's listener holds this run; a shared pointer here would close a circle
  // and neither would be freed.
  std::weak_ptr<PageShareGuestSignalSocket> socket;
  page_share::PageShareCompleter<PageShareJoinResult> answer;
  core::Subscription listening;
  bool ended = false;  // the stream's error or end was acted on
};

// connected is true only after acceptJoin has run. The status alone is not enough, since an answer
// can be unusable although it was given.
struct PageShareGuestService::JoinOutcome {
  PageShareJoinResult result;
  bool connected = false;
};

// The stores, the protector and the user provider are given as functions, so they are looked up
// when the service needs them and not when this environment is built.
PageShareGuestEnvironment PageShareGuestEnvironment::processDefaults(std::shared_ptr<PageShareGuestMediaPort> media) {
  PageShareGuestEnvironment environment;
  environment.settingsBox = [] { return shell::AppStores::settingsBox(); };
  environment.preferences = []() -> const core::KvStore* { return shell::AppStores::preferences(); };
  environment.protector = [] { return core::SecretProtector::instance(); };
  environment.userProvider = [] { return core::Locator::global().tryFind<model::IUserProvider>(); };
  environment.hostName = [] { return QSysInfo::machineHostName(); };
  environment.startBrowse = pageShareGuestMdnsBrowseStart();
  environment.queryList = queryPageShareGuestPublicList;
  environment.connectSocket = PageShareGuestSignalSocket::connect;
  environment.media = std::move(media);
  return environment;
}

// discovery_ and activeShare_ are built from environment_, so it has to be declared before them.
// The media port is dereferenced here and must not be null.
PageShareGuestService::PageShareGuestService(PageShareGuestEnvironment environment)
    : environment_(std::move(environment)),
      discovery_(environment_.startBrowse, environment_.queryList),
      reconnector_(*this),
      activeShare_(state_, *environment_.media, *this) {
  // Discovery reports its own changes through this callback, so the state also follows changes
  // that no call of this service caused.
  discovery_.changed = [this] { mirrorDiscovery(); };
  activeShareMessageHandler = [this](const Json& message, const std::string& sessionId) {
    activeShare_.handle(message, sessionId);
  };
}

PageShareGuestService::~PageShareGuestService() = default;

// ---- initialisation and discovery ---------------------------------------------------

QCoro::Task<void> PageShareGuestService::initialize() {
  if (initialized_) co_return;
  // A second caller waits for the initialisation already running instead of loading the identity
  // and the history twice.
  if (initializing_) {
    const page_share::PageShareCompleter<bool> running = *initializing_;
    co_await running.wait();
    co_return;
  }
  initializing_.emplace();
  // The copy is used after the await, when the service and its initializing_ member may be gone;
  // the waiting callers still have to be released.
  const page_share::PageShareCompleter<bool> running = *initializing_;
  co_await runInitialize();
  (void)running.complete(true);
}

QCoro::Task<void> PageShareGuestService::runInitialize() {
  auto self = core::guard(this);
  box_ = environment_.settingsBox ? environment_.settingsBox() : nullptr;
  const QString hostName = environment_.hostName ? environment_.hostName() : QString();
  if (box_) {
    const PageShareGuestIdentity identity = loadPageShareGuestIdentity(*box_, hostName);
    clientInstanceId_ = identity.clientInstanceId;
    displayName_ = identity.displayName;
    // Discovery is off until it has been switched on once.
    state_.discoveryEnabled.set(box_->getBool(kPageShareGuestDiscoveryEnabledKey).value_or(false));
    // The history refers to the box it is given, and without a box there is no history at all; the
    // history methods test the pointer for that.
    history_ = std::make_unique<PageShareGuestConnectionHistory>(
        *box_, environment_.protector ? environment_.protector() : nullptr);
    history_->load();
    mirrorHistory();
  } else {
    // No box in this process: an identity for this run only, nothing remembered.
    KQLog::warn("分页分享接收端没有设置存储，身份只用于本次运行");
    clientInstanceId_ = createPageShareGuestToken(16);
    displayName_ = defaultPageShareGuestDisplayName(hostName);
  }
  // Awaited before initialized_ is set, so a caller coming back from initialize finds the
  // automatic-login state already known.
  co_await refreshAutoLoginSuppression();
  CORE_GUARD_OR_RETURN(self);
  initialized_ = true;
}

QCoro::Task<void> PageShareGuestService::refreshAutoLoginSuppression() {
  auto self = core::guard(this);
  model::IUserProvider* provider = environment_.userProvider ? environment_.userProvider() : nullptr;
  const core::KvStore* preferences = environment_.preferences ? environment_.preferences() : nullptr;
  const bool suppressed = co_await pageShareGuestAutoConnectSuppressed(provider, preferences);
  CORE_GUARD_OR_RETURN(self);
  state_.autoConnectSuppressedByAutoLogin.set(suppressed);
}

// Listeners see state_ and not the discovery object, so this has to follow the calls that change
// discovery.
void PageShareGuestService::mirrorDiscovery() {
  state_.discovering.set(discovery_.discovering());
  state_.publicShares.set(discovery_.publicShares());
}

// Has to follow every change of history_, otherwise the shown list stays behind the stored one.
void PageShareGuestService::mirrorHistory() {
  if (history_) state_.connectionHistory.set(history_->entries());
}

QCoro::Task<core::Result<>> PageShareGuestService::startDiscovery() {
  auto self = core::guard(this);
  co_await initialize();
  CORE_GUARD_OR_RETURN(self, core::Result<>::failure("discovery_failed", "the guest service is gone"));
  // An error code is cleared only when a browse is really about to begin; calling this while one
  // runs leaves the last error visible.
  if (!discovery_.browseRunning()) state_.lastErrorCode.set(std::nullopt);
  core::Result<> started = co_await discovery_.start();
  CORE_GUARD_OR_RETURN(self, started);
  mirrorDiscovery();
  if (!started.ok()) state_.lastErrorCode.set(std::string("discovery_failed"));
  co_return started;
}

void PageShareGuestService::pauseDiscovery(bool clearShares) {
  discovery_.pause(clearShares);
  mirrorDiscovery();
}

QCoro::Task<core::Result<>> PageShareGuestService::setDiscoveryEnabled(bool enabled) {
  auto self = core::guard(this);
  co_await initialize();
  CORE_GUARD_OR_RETURN(self, core::Result<>::failure("discovery_failed", "the guest service is gone"));
  state_.discoveryEnabled.set(enabled);
  // Without a box the switch holds for this run only and nothing can fail here.
  if (box_ && !box_->set(kPageShareGuestDiscoveryEnabledKey, core::KvValue(enabled))) {
    co_return core::Result<>::failure("store_failed", "the discovery switch could not be stored");
  }
  if (!enabled) {
    pauseDiscovery(true);
    co_return core::Result<>::success();
  }
  core::Result<> started = co_await startDiscovery();
  CORE_GUARD_OR_RETURN(self, started);
  if (!started.ok()) {
    // A failed start switches discovery off again in the state and in the box, so that the next
    // resume does not repeat it from a stored "on".
    state_.discoveryEnabled.set(false);
    if (box_ && !box_->set(kPageShareGuestDiscoveryEnabledKey, core::KvValue(false))) {
      KQLog::warn("保存分页分享发现开关失败");
    }
  }
  co_return started;
}

QCoro::Task<void> PageShareGuestService::resumeConfiguredDiscovery() {
  auto self = core::guard(this);
  co_await initialize();
  CORE_GUARD_OR_RETURN(self);
  // Read again although initialize may just have done so, because on later calls initialize
  // returns at once and the login state may have changed since.
  co_await refreshAutoLoginSuppression();
  CORE_GUARD_OR_RETURN(self);
  if (state_.discoveryEnabled.value()) {
    const core::Result<> started = co_await startDiscovery();
    CORE_GUARD_OR_RETURN(self);
    (void)started;  // the failure is in lastErrorCode; the page opens all the same
  }
  // Comes last: the choice uses the suppression read above, and the history join it may start has
  // to find the sender's endpoint.
  tryAutoConnect();
}

QCoro::Task<void> PageShareGuestService::refreshPublicShares() {
  auto self = core::guard(this);
  co_await discovery_.refresh();
  CORE_GUARD_OR_RETURN(self);
  mirrorDiscovery();
}

QCoro::Task<std::optional<PageShareLanEndpoint>> PageShareGuestService::findEndpointForSender(std::string senderId) {
  return discovery_.findEndpoint(std::move(senderId));
}

// The receiver id is created on the first use of a session id and kept for the life of the
// service. A rejoin therefore presents the same receiver as the first join, and the id given to
// the media service in join equals the one acceptJoin puts into the connection.
page_share::PageShareReceiverIdentity PageShareGuestService::receiverForSession(const std::string& sessionId) {
  auto found = receiverIdsBySession_.find(sessionId);
  if (found == receiverIdsBySession_.end()) {
    found = receiverIdsBySession_.emplace(sessionId, createPageShareGuestToken(16)).first;
  }
  return {found->second, clientInstanceId_, displayName_.toStdString()};
}

// True while a reconnection waits as well, because showReconnecting sets the state to connecting.
bool PageShareGuestService::isJoiningState() const {
  const PageShareGuestJoinState joinState = state_.joinState.value();
  return joinState == PageShareGuestJoinState::connecting || joinState == PageShareGuestJoinState::waitingApproval;
}

// ---- joins ----------------------------------------------------------------------------

QCoro::Task<PageShareJoinResult> PageShareGuestService::joinPublicShare(page_share::PageSharePublicSummary summary,
                                                                        std::optional<std::string> password) {
  JoinRequest request;
  request.endpoint = summary.endpoint;
  request.isPrivate = false;
  request.requiresPassword = summary.requiresPassword;
  request.sessionId = summary.sessionId;
  request.title = summary.title;
  request.credentials.password = std::move(password);
  const JoinOutcome outcome = co_await join(std::move(request));
  co_return outcome.result;
}

QCoro::Task<PageShareJoinResult> PageShareGuestService::joinByInviteCode(std::string code,
                                                                         std::optional<std::string> password) {
  auto self = core::guard(this);
  // Blanks around a pasted code are removed before decoding; the trimmed text is also what is sent
  // and remembered.
  const std::string trimmed = QString::fromStdString(code).trimmed().toStdString();
  const std::optional<page_share::PageShareInvitePayload> invite = page_share::PageShareInviteCodec::tryDecode(trimmed);
  // An unreadable code ends here, before any search or connection and with the current share
  // untouched.
  if (!invite) co_return PageShareJoinResult::invalidInvite();
  const std::optional<PageShareLanEndpoint> endpoint = co_await findEndpointForSender(invite->senderInstanceId);
  CORE_GUARD_OR_RETURN(self, refusal(PageShareJoinStatus::sessionUnavailable, invite->sessionId));
  // A sender that is not found also leaves the current share as it is, since only join leaves it.
  if (!endpoint) co_return refusal(PageShareJoinStatus::sessionUnavailable, invite->sessionId);
  JoinRequest request;
  request.endpoint = *endpoint;
  request.isPrivate = true;
  request.requiresPassword = invite->requiresPassword;
  request.sessionId = invite->sessionId;
  request.title = shell::trKey("私有分享").toStdString();
  request.credentials.inviteCode = trimmed;
  request.credentials.password = std::move(password);
  // Remembered separately from the credential above, because a later join from the history sends
  // the persistent token and not the code.
  request.historyInviteCode = trimmed;
  const JoinOutcome outcome = co_await join(std::move(request));
  co_return outcome.result;
}

QCoro::Task<PageShareJoinResult> PageShareGuestService::joinHistory(PageShareGuestHistoryEntry entry) {
  auto self = core::guard(this);
  co_await initialize();
  CORE_GUARD_OR_RETURN(self, refusal(PageShareJoinStatus::sessionUnavailable, entry.sessionId));
  // Refused before the search, so an entry that cannot be joined costs no network query.
  if (const auto refused = pageShareGuestHistoryJoinRefusal(entry)) co_return refusal(*refused, entry.sessionId);
  const std::optional<PageShareLanEndpoint> endpoint = co_await findEndpointForSender(entry.senderInstanceId);
  CORE_GUARD_OR_RETURN(self, refusal(PageShareJoinStatus::sessionUnavailable, entry.sessionId));
  if (!endpoint) co_return refusal(PageShareJoinStatus::sessionUnavailable, entry.sessionId);
  JoinRequest request;
  request.endpoint = *endpoint;
  request.isPrivate = entry.isPrivate;
  request.requiresPassword = entry.requiresPassword;
  request.sessionId = entry.sessionId;
  request.title = entry.title;
  // The remembered token is the only credential sent from a history entry; its invite code is
  // passed on just to be recorded again.
  request.credentials.persistentAccessToken = entry.persistentAccessToken;
  request.historyInviteCode = entry.inviteCode;
  const JoinOutcome outcome = co_await join(std::move(request));
  co_return outcome.result;
}

// Runs one join from the socket to the accepted connection. A user's join first leaves the current
// share, while a reconnection keeps the old socket active until acceptJoin replaces it. Every exit
// after the socket exists has to cancel run->listening and close the socket unless the service
// itself is gone.
QCoro::Task<PageShareGuestService::JoinOutcome> PageShareGuestService::join(JoinRequest request) {
  auto self = core::guard(this);
  const bool reconnection = request.preserveActiveConnection;
  const std::string sessionId = request.sessionId;
  // A reconnection is exempt because showReconnecting has already set the state to connecting, and
  // this test would refuse it. For the same reason a user's join is rejected while a reconnection
  // is under way.
  if (!reconnection && isJoiningState()) co_return JoinOutcome{refusal(PageShareJoinStatus::rejected, sessionId)};
  if (!reconnection) {
    // Also cancels any scheduled reconnection, which would otherwise rejoin the share being left.
    co_await leaveActiveShare();
    CORE_GUARD_OR_RETURN(self, JoinOutcome{refusal(PageShareJoinStatus::sessionUnavailable, sessionId)});
  }
  co_await initialize();
  CORE_GUARD_OR_RETURN(self, JoinOutcome{refusal(PageShareJoinStatus::sessionUnavailable, sessionId)});
  const page_share::PageShareReceiverIdentity receiver = receiverForSession(sessionId);
  auto run = std::make_shared<JoinRun>();
  run->joinId = createPageShareGuestToken(9);
  run->sessionId = sessionId;
  // Taken before the first connection step, so acceptJoin knows which socket the new one replaces.
  const SocketPtr previous = reconnection ? activeSocket_ : nullptr;

  state_.joinState.set(PageShareGuestJoinState::connecting);
  state_.lastErrorCode.set(std::nullopt);
  // A reference into request, so it must not be used after request has been moved into
  // finishFailedJoin.
  const PageShareLanEndpoint& endpoint = request.endpoint;
  KQLog::info("游客开始加入分页分享 session=" + sessionId + " endpoint=" + endpoint.host + ":" +
              std::to_string(endpoint.port) + " sender=" + endpoint.senderInstanceId);

  PageShareGuestSignalSocket::Result connected = co_await environment_.connectSocket(endpoint);
  CORE_GUARD_OR_RETURN(self, JoinOutcome{refusal(PageShareJoinStatus::sessionUnavailable, sessionId)});
  if (!connected.ok()) {
    JoinOutcome failed = co_await finishFailedJoin(std::move(request), nullptr, run, connected.errorMessage);
    co_return failed;
  }
  // Deleted from the event loop: the last holder may drop it inside one of its callbacks.
  SocketPtr socket(connected.value->release(), [](PageShareGuestSignalSocket* s) { s->deleteLater(); });
  run->socket = socket;
  KQLog::info("游客分页分享安全信令已连接 session=" + sessionId);
  // Doubles as the mark of a running join: leaving and cancelling empty it, and the comparison
  // after the authorisation notices that.
  joiningSocket_ = socket;

  PageShareGuestMediaContext context;
  context.sessionId = sessionId;
  context.receiverId = receiver.receiverId;
  // Held weakly so that the media service's context does not keep a closed socket alive; a message
  // for a vanished socket is dropped.
  context.sendSignal = [weak = std::weak_ptr<PageShareGuestSignalSocket>(socket)](const OrderedJson& message) {
    if (const SocketPtr target = weak.lock()) target->send(message);
  };
  context.onConnectionFailure = [guarded = core::guard(this)](const std::string& code) {
    if (guarded) guarded->scheduleMediaReconnect(code);
  };
  // Set before the media is prepared, so from here route hands on media signals of this socket
  // alone. During a reconnection the old active socket loses its media signals at this point but
  // keeps its other messages.
  mediaSocket_ = socket;
  // Must be finished before the join message is sent: the sender may start its media signals right
  // after accepting, and the media service needs the session before it can queue them.
  co_await environment_.media->prepare(std::move(context));
  CORE_GUARD_OR_RETURN(self, JoinOutcome{refusal(PageShareJoinStatus::sessionUnavailable, sessionId)});

  // The listener keeps the run: the active socket's messages are routed after the join ended.
  PageShareGuestSignalListener listener;
  listener.onMessage = [guarded = core::guard(this), run](const Json& message) {
    if (guarded) guarded->route(run, message);
  };
  listener.onError = [guarded = core::guard(this), run](const page_share::PageShareError& error) {
    KQLog::warn("游客分页分享信令异常 session=" + run->sessionId + ": " + error.describe());
    if (guarded) guarded->streamEnded(run);
  };
  listener.onDone = [guarded = core::guard(this), run] {
    // An error may be followed by the end of the stream; the second event is neither logged nor
    // handled.
    if (run->ended) return;
    KQLog::warn("游客分页分享信令已关闭 session=" + run->sessionId +
                " accepted=" + (run->answer.isCompleted() ? "true" : "false"));
    if (guarded) guarded->streamEnded(run);
  };
  run->listening = socket->listen(std::move(listener));

  // Sent after the listener is in place, so that an early answer is not missed.
  socket->send(pageShareGuestJoinMessage(run->joinId, receiver, sessionId, request.credentials));
  KQLog::info("游客分页分享加入请求已发送 session=" + sessionId);

  // The limit starts with the request and is not restarted by an "approval required" message, so
  // the wait for the sender's approval counts against it. The callback holds a copy of the
  // completer and not the run.
  core::TimerHandle answerLimit = core::Clock::instance().singleShot(
      kPageShareGuestJoinAnswerLimit, this,
      [answer = run->answer, sessionId] { (void)answer.complete(refusal(PageShareJoinStatus::rejected, sessionId)); });
  // Completed by whichever comes first: the sender's final answer, the limit above or the end of
  // the stream.
  const PageShareJoinResult answer = co_await run->answer.wait();
  CORE_GUARD_OR_RETURN(self, JoinOutcome{answer});
  answerLimit.cancel();

  // The access token below and the permissions in acceptJoin are dereferenced without another
  // test, so this check has to vouch for both.
  if (isUsablePageShareGuestAcceptance(answer, sessionId)) {
    const page_share::PageShareCheck authorized = co_await environment_.media->authorize(*answer.accessToken);
    CORE_GUARD_OR_RETURN(self, JoinOutcome{refusal(PageShareJoinStatus::sessionUnavailable, sessionId)});
    if (!authorized.ok()) {
      JoinOutcome failed = co_await finishFailedJoin(std::move(request), socket, run, authorized.errorMessage);
      co_return failed;
    }
    if (joiningSocket_ != socket) {
      // Left or cancelled while the media was authorised: the share does not come back,
      // and the state stays as the leave or the cancel set it.
      KQLog::warn("游客加入分页分享失败 session=" + sessionId + ": the join was cancelled");
      run->listening.cancel();
      closeSocket(socket, kPageShareGuestCloseNormal, kPageShareGuestJoinCanceledReason);
      co_return JoinOutcome{refusal(PageShareJoinStatus::sessionUnavailable, sessionId)};
    }
    acceptJoin(request, socket, run, answer, previous);
    co_return JoinOutcome{answer, true};
  }

  KQLog::warn("游客分页分享加入被拒绝 session=" + sessionId + " status=" + statusName(answer.status));
  state_.joinState.set(PageShareGuestJoinState::failed);
  // The status name becomes the error code, so a join that ran into the limit shows the same code
  // as one the sender rejected.
  state_.lastErrorCode.set(statusName(answer.status));
  clearJoiningSocket(socket);
  // After a failed reconnection the media is left alone; the reconnector decides whether another
  // attempt follows.
  if (!reconnection) co_await environment_.media->stop();
  CORE_GUARD_OR_RETURN(self, JoinOutcome{answer});
  run->listening.cancel();
  closeSocket(socket, kPageShareGuestCloseNormal, kPageShareGuestJoinRejectedReason);
  co_return JoinOutcome{answer};
}

// Common end for a connection that could not be opened and for media that refused the
// authorisation; in the first case socket is null and only the state and the media are handled.
// The caller gets sessionUnavailable either way, while the cause goes to the log.
QCoro::Task<PageShareGuestService::JoinOutcome> PageShareGuestService::finishFailedJoin(JoinRequest request,
                                                                                         SocketPtr socket,
                                                                                         std::shared_ptr<JoinRun> run,
                                                                                         std::string error) {
  auto self = core::guard(this);
  state_.joinState.set(PageShareGuestJoinState::failed);
  state_.lastErrorCode.set(std::string("connection_failed"));
  clearJoiningSocket(socket);
  if (!request.preserveActiveConnection) co_await environment_.media->stop();
  CORE_GUARD_OR_RETURN(self, JoinOutcome{refusal(PageShareJoinStatus::sessionUnavailable, request.sessionId)});
  run->listening.cancel();
  if (socket) closeSocket(socket, kPageShareGuestCloseGoingAway, kPageShareGuestJoinFailedReason);
  KQLog::warn("游客加入分页分享失败 session=" + request.sessionId + ": " + error);
  co_return JoinOutcome{refusal(PageShareJoinStatus::sessionUnavailable, request.sessionId)};
}

// Makes the joining socket the active one and publishes the connection. It runs without an await,
// so no message can be routed between the replaced socket and the new state.
void PageShareGuestService::acceptJoin(const JoinRequest& request, const SocketPtr& socket,
                                       const std::shared_ptr<JoinRun>& run, const PageShareJoinResult& answer,
                                       const SocketPtr& previous) {
  clearJoiningSocket(socket);
  // Replaced before the previous socket is closed: streamEnded compares with activeSocket_, so the
  // end of the old socket no longer looks like a lost connection.
  activeSocket_ = socket;
  activeSocketSubscription_ = std::move(run->listening);
  if (previous && previous != socket) closeSocket(previous, kPageShareGuestCloseNormal, kPageShareGuestConnectionReplacedReason);

  const QString answerTitle = QString::fromStdString(answer.title.value_or("")).trimmed();
  // A missing or blank title in the answer keeps the one known from the list, the invitation or
  // the history.
  const std::string title = answerTitle.isEmpty() ? request.title : answerTitle.toStdString();
  const page_share::PageSharePermissions permissions = *answer.permissions;
  // A withdrawn permission switches its function off; a granted one does not switch it on, which
  // stays the user's choice.
  if (!permissions.listenDeviceAudio) state_.listeningEnabled.set(false);
  if (!permissions.requestTalkToDevice) state_.talkEnabled.set(false);

  PageShareGuestConnection connection;
  connection.sessionId = request.sessionId;
  connection.senderInstanceId = request.endpoint.senderInstanceId;
  connection.title = title;
  connection.senderDisplayName = answer.senderDisplayName;
  connection.endpoint = request.endpoint;
  connection.receiver = receiverForSession(request.sessionId);
  connection.permissions = permissions;
  connection.accessToken = *answer.accessToken;
  connection.layoutType = answer.layoutType.value_or(0);
  connection.deviceTargets = answer.deviceTargets;
  // When the answer brings no new persistent token, the one used for this join stays valid for the
  // connection, so that it is not lost from the next rejoin or the history.
  connection.persistentAccessToken =
      answer.persistentAccessToken ? answer.persistentAccessToken : request.credentials.persistentAccessToken;
  state_.activeConnection.set(connection);
  state_.deviceTargets.set(answer.deviceTargets);

  // A reconnection continues a join that was recorded already, and its request lacks the invite
  // code and the flags a record needs.
  if (!request.preserveActiveConnection && history_) {
    PageShareGuestJoinRecord record;
    record.senderInstanceId = connection.senderInstanceId;
    record.sessionId = connection.sessionId;
    record.title = connection.title;
    record.senderDisplayName = connection.senderDisplayName;
    record.persistentAccessToken = connection.persistentAccessToken;
    record.inviteCode = request.historyInviteCode;
    // The answer goes before the request: isPublic false gives isPrivate true, and only an answer
    // without the field falls back to what the request assumed.
    record.isPrivate = answer.isPublic ? !*answer.isPublic : request.isPrivate;
    record.requiresPassword = answer.requiresPassword.value_or(request.requiresPassword);
    if (!history_->record(record)) KQLog::warn("保存分页分享接入历史失败: the history was not stored");
    mirrorHistory();
  }

  state_.joinState.set(PageShareGuestJoinState::connected);
  // Called last because it may schedule a pending reason at once. That needs the active connection
  // set above, and it changes the join state to connecting, which a later "connected" would hide.
  reconnector_.joinAccepted();
  KQLog::info("游客分页分享业务接入成功 session=" + request.sessionId + " receiver=" + connection.receiver.receiverId +
              " mediaState=negotiating" +
              " listen=" + (permissions.listenDeviceAudio ? "true" : "false") +
              " talk=" + (permissions.requestTalkToDevice ? "true" : "false") +
              " layout=" + std::to_string(connection.layoutType) +
              " targets=" + std::to_string(connection.deviceTargets.size()));
  (void)run;
}

// Hands a message to exactly one place, tested in a fixed order: share controls, media signals,
// the end of the session, media errors, share updates and finally the join answer. The run stays
// the same after the join, so the socket's role has to be determined anew for each message.
void PageShareGuestService::route(const std::shared_ptr<JoinRun>& run, const Json& message) {
  const SocketPtr socket = run->socket.lock();
  const bool onActive = socket && socket == activeSocket_;
  const std::string type = messageType(message);
  const auto toShareHandler = [&] {
    const auto& connection = state_.activeConnection.value();
    // Control messages from a socket that is still joining or was replaced are dropped, since they
    // do not belong to the connection shown.
    if (onActive && connection && activeShareMessageHandler) activeShareMessageHandler(message, connection->sessionId);
  };
  if (isShareMessageBeforeMedia(type)) {
    toShareHandler();
    return;
  }
  if (environment_.media->isMediaSignal(message)) {
    if (!socket || socket != mediaSocket_.lock()) return;  // a replaced socket's signals belong to no session
    const std::string sessionId = run->sessionId;
    // The lambda captures nothing and takes copies as parameters: parameters live in the
    // coroutine's frame, whereas captures would vanish with the temporary lambda at the first
    // suspension.
    core::launch(
        [](std::shared_ptr<PageShareGuestMediaPort> media, Json signal, std::string session) -> QCoro::Task<void> {
          const page_share::PageShareCheck handled = co_await media->handleSignal(std::move(signal));
          if (!handled.ok()) KQLog::warn("游客分页分享媒体信令被拒绝 session=" + session + ": " + handled.errorMessage);
        }(environment_.media, message, sessionId),
        "page share guest media signal");
    return;
  }
  if (type == "sessionClosed") {
    // On a socket that is not active the message is consumed without effect, so a replaced socket
    // cannot end the new connection.
    if (onActive) clearActiveConnectionWithoutReconnect(socket);
    return;
  }
  if (type == "mediaError") {
    const auto code = page_share::json_read::stringField(message, "code");
    // Not limited to the active socket; the reconnector itself sorts out whether a session is
    // active, a join is running or an attempt is already waiting.
    scheduleMediaReconnect(code.value_or("media_error"));
    return;
  }
  if (type == "sessionUpdated") {
    toShareHandler();
    return;
  }
  const std::optional<PageShareJoinResult> answer = readPageShareGuestJoinAnswer(message, run->joinId);
  // Messages that do not answer this join id are ignored, and so is any answer after the first
  // final one, for example one arriving after the time limit.
  if (!answer || run->answer.isCompleted()) return;
  // Only an interim state: the answer stays open and join goes on waiting.
  if (answer->status == PageShareJoinStatus::approvalRequired) {
    state_.joinState.set(PageShareGuestJoinState::waitingApproval);
    KQLog::info("游客分页分享等待发送端审批 session=" + run->sessionId);
    return;
  }
  (void)run->answer.complete(*answer);
}

void PageShareGuestService::streamEnded(const std::shared_ptr<JoinRun>& run) {
  if (run->ended) return;
  run->ended = true;
  // Completing succeeds only while the join still waits; join then reports the failure itself.
  // Otherwise the answer was given earlier, and only the loss of the active socket leads to a
  // reconnection.
  if (run->answer.complete(refusal(PageShareJoinStatus::sessionUnavailable, run->sessionId))) return;
  const SocketPtr socket = run->socket.lock();
  if (socket && socket == activeSocket_) reconnector_.activeSocketClosed();
}

// Ends the share because the sender closed it. The reconnector is cancelled and activeSocket_
// emptied before the socket is closed, so neither a waiting timer nor the end of the stream brings
// the share back.
void PageShareGuestService::clearActiveConnectionWithoutReconnect(const SocketPtr& socket) {
  if (!socket || socket != activeSocket_) return;
  reconnector_.cancel();
  SocketPtr closing = std::exchange(activeSocket_, nullptr);
  core::Subscription subscription = std::move(activeSocketSubscription_);
  state_.activeConnection.set(std::nullopt);
  resetAudioState();
  state_.joinState.set(PageShareGuestJoinState::failed);
  state_.lastErrorCode.set(std::string("session_closed"));
  subscription.cancel();
  closeSocket(closing, kPageShareGuestCloseNormal, kPageShareGuestSessionClosedReason);
  // Started as a task of its own because this function is called from the message routing and
  // cannot wait.
  core::launch(environment_.media->stop(), "page share guest media stop");
}

void PageShareGuestService::resetAudioState() { activeShare_.resetAudioControlState(); }

bool PageShareGuestService::sendOnActiveSocket(const OrderedJson& message) {
  // Nothing is queued for later: without an open active socket the message is not sent and the
  // caller learns it from false.
  if (!activeSocket_ || !activeSocket_->isOpen()) return false;
  activeSocket_->send(message);
  return true;
}

void PageShareGuestService::replaceHistoryEntry(const PageShareGuestHistoryEntry& entry) {
  if (!history_) return;
  (void)history_->replace(entry);
  mirrorHistory();
}

QCoro::Task<bool> PageShareGuestService::setListeningTarget(page_share::PageShareDeviceTarget target, bool enabled) {
  return activeShare_.setListeningTarget(std::move(target), enabled);
}

QCoro::Task<bool> PageShareGuestService::setTalkTarget(page_share::PageShareDeviceTarget target, bool enabled) {
  return activeShare_.setTalkTarget(std::move(target), enabled);
}

bool PageShareGuestService::matchesAudioControlTarget(const std::optional<std::string>& targetId,
                                                      const page_share::PageShareDeviceTarget& target) const {
  return activeShare_.matchesAudioControlTarget(targetId, target);
}

void PageShareGuestService::clearJoiningSocket(const SocketPtr& socket) {
  // Compared first, so the end of an older join does not clear the socket of a newer one.
  if (socket && joiningSocket_ == socket) joiningSocket_.reset();
}

void PageShareGuestService::closeSocket(SocketPtr socket, int code, const char* reason) {
  if (!socket) return;
  // The task keeps the socket until its close ends.
  core::launch(
      [](SocketPtr closing, int closeCode, QString closeReason) -> QCoro::Task<void> {
        co_await closing->close(closeCode, std::move(closeReason));
      }(std::move(socket), code, QString::fromLatin1(reason)),
      "page share guest socket close");
}

// ---- leave, cancel, shutdown -----------------------------------------------------------

QCoro::Task<void> PageShareGuestService::leaveActiveShare() {
  auto self = core::guard(this);
  reconnector_.cancel();
  // A copy, because the state is emptied below while the leave message still needs the session and
  // receiver ids.
  const std::optional<PageShareGuestConnection> connection = state_.activeConnection.value();
  // Both sockets are taken out before the first await. Messages arriving meanwhile find no active
  // socket, a running join sees that it was cancelled, and a second call finds nothing left to
  // close.
  SocketPtr active = std::exchange(activeSocket_, nullptr);
  SocketPtr joining = std::exchange(joiningSocket_, nullptr);
  core::Subscription subscription = std::move(activeSocketSubscription_);
  state_.activeConnection.set(std::nullopt);
  resetAudioState();
  state_.joinState.set(PageShareGuestJoinState::idle);
  // The media stops before the sender is told, so no sound or microphone runs on during the grace
  // period.
  co_await environment_.media->stop();
  CORE_GUARD_OR_RETURN(self);
  if (connection && active && active->isOpen()) {
    active->send(pageShareGuestLeaveMessage(createPageShareGuestToken(9), connection->sessionId,
                                            connection->receiver.receiverId));
    // Gives the leave message time to go out before the socket is closed. The local pointer keeps
    // the socket during the wait.
    co_await core::sleepFor(kPageShareGuestLeaveGrace);
    CORE_GUARD_OR_RETURN(self);
  }
  subscription.cancel();
  closeSocket(active, kPageShareGuestCloseNormal, kPageShareGuestLeftReason);
  if (joining && joining != active) closeSocket(joining, kPageShareGuestCloseNormal, kPageShareGuestLeftReason);
}

QCoro::Task<void> PageShareGuestService::cancelPendingJoin() {
  auto self = core::guard(this);
  reconnector_.cancel();
  // Emptying the member is what cancels the join: if an acceptance still arrives, join finds
  // another value there and does not activate the share.
  SocketPtr joining = std::exchange(joiningSocket_, nullptr);
  // An established connection keeps its state; any other state, including failed, returns to idle.
  if (state_.joinState.value() != PageShareGuestJoinState::connected) state_.joinState.set(PageShareGuestJoinState::idle);
  co_await environment_.media->stop();
  CORE_GUARD_OR_RETURN(self);
  closeSocket(joining, kPageShareGuestCloseNormal, kPageShareGuestJoinCanceledReason);
}

QCoro::Task<void> PageShareGuestService::shutdown() {
  // Later callers wait for the first shutdown and do not start another.
  if (shuttingDown_) {
    const page_share::PageShareCompleter<bool> running = *shuttingDown_;
    co_await running.wait();
    co_return;
  }
  shuttingDown_.emplace();
  const page_share::PageShareCompleter<bool> running = *shuttingDown_;
  auto self = core::guard(this);
  pauseDiscovery(true);
  co_await cancelPendingJoin();
  // The service is tested here without returning, because the completion below must be reached
  // even when it is gone; otherwise the other callers would wait forever.
  if (self) co_await leaveActiveShare();
  if (self) co_await environment_.media->shutdown();
  (void)running.complete(true);
}

// ---- history and automatic connection -------------------------------------------------

QCoro::Task<bool> PageShareGuestService::setAutoConnectHistory(std::string stableKey, bool enabled) {
  auto self = core::guard(this);
  co_await initialize();
  CORE_GUARD_OR_RETURN(self, false);
  if (!history_) co_return false;
  const bool changed = history_->setAutoConnect(stableKey, enabled);
  // Mirrored whether or not the entry changed, so the shown switch returns to the stored value
  // after a refusal.
  mirrorHistory();
  co_return changed;
}

QCoro::Task<void> PageShareGuestService::removeHistory(std::string stableKey) {
  auto self = core::guard(this);
  co_await initialize();
  CORE_GUARD_OR_RETURN(self);
  if (!history_) co_return;
  (void)history_->remove(stableKey);
  mirrorHistory();
}

void PageShareGuestService::tryAutoConnect() {
  if (!history_) return;
  PageShareGuestAutoConnectState autoState;
  autoState.suppressedByAutoLogin = state_.autoConnectSuppressedByAutoLogin.value();
  autoState.autoConnectInProgress = autoConnectInProgress_;
  autoState.connectionActive = state_.activeConnection.value().has_value();
  autoState.joinRunning = isJoiningState();
  const std::optional<PageShareGuestHistoryEntry> entry = pageShareGuestAutoConnectChoice(autoState, *history_);
  if (!entry) return;
  // Set before the task starts, so another resume does not choose a second entry while this one is
  // still searching for its sender and the join state is not yet connecting.
  autoConnectInProgress_ = true;
  core::launch(
      [](PageShareGuestService* service, PageShareGuestHistoryEntry chosen) -> QCoro::Task<void> {
        auto self = core::guard(service);
        const PageShareJoinResult result = co_await service->joinHistory(std::move(chosen));
        (void)result;
        CORE_GUARD_OR_RETURN(self);
        // Cleared after every outcome, so a failed automatic join can be tried again at the next
        // resume.
        service->autoConnectInProgress_ = false;
      }(this, *entry),
      "page share guest automatic connection");
}

// ---- media reconnection ---------------------------------------------------------------

void PageShareGuestService::scheduleMediaReconnect(const std::string& reason) { reconnector_.schedule(reason); }

std::optional<std::string> PageShareGuestService::activeSessionId() const {
  const auto& connection = state_.activeConnection.value();
  if (!connection) return std::nullopt;
  return connection->sessionId;
}

// The socket is asked as well as the state, because either can mark a join that is not finished.
bool PageShareGuestService::joinRunning() const { return joiningSocket_ != nullptr || isJoiningState(); }

void PageShareGuestService::showReconnecting() {
  state_.joinState.set(PageShareGuestJoinState::connecting);
  state_.lastErrorCode.set(std::string("media_reconnecting"));
}

void PageShareGuestService::setLastErrorCode(const std::string& code) { state_.lastErrorCode.set(code); }

QCoro::Task<PageShareGuestRejoinOutcome> PageShareGuestService::rejoin(std::string sessionId) {
  const std::optional<PageShareGuestConnection> connection = state_.activeConnection.value();
  // The share may have been left or changed since the reconnection was scheduled; a different
  // session is not joined in its place.
  if (!connection || connection->sessionId != sessionId) {
    co_return PageShareGuestRejoinOutcome{false, statusName(PageShareJoinStatus::sessionUnavailable)};
  }
  JoinRequest request;
  request.endpoint = connection->endpoint;
  request.sessionId = connection->sessionId;
  request.title = connection->title;
  // The tokens of the accepted connection stand in for the password or invite code, which the
  // connection does not keep.
  request.credentials.accessToken = connection->accessToken;
  request.credentials.persistentAccessToken = connection->persistentAccessToken;
  request.preserveActiveConnection = true;
  const JoinOutcome outcome = co_await join(std::move(request));
  // Success is taken from connected and not from the status, so an acceptance that was unusable
  // counts as a failed attempt.
  co_return PageShareGuestRejoinOutcome{outcome.connected, statusName(outcome.result.status)};
}

}  // namespace services
