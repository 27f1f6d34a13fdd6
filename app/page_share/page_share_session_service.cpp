/*
 * Runs the sender's shares from creation to stop and restore, and passes joins and audio requests
 * to the desks that decide them. Coroutines that change shares first take a turn of queue_, so
 * their steps do not interleave even when they suspend; the plain getters read book_ without a
 * turn. The book, which the desks share by pointer, holds the share list, the runtimes of running
 * shares and the restart configs of stopped ones. Changes made through the book also write the
 * history of the active user. Waiting for a decision happens outside the turn, since the decision
 * needs one itself.
 */
#include "page_share/page_share_session_service.h"

#include <algorithm>
#include <set>

#include "core/clock.h"
#include "core/coro.h"
#include "core/timed_wait.h"
#include "logging/kq_log.h"
#include "page_share/page_share_lan_crypto.h"
#include "page_share/page_share_media_host_service.h"
#include "page_share/page_share_text.h"
#include "platform/user_info.h"

namespace page_share {

namespace {

using SessionResult = PageShareResult<PageShareSession>;

// Decides in stopShareNow whether the password credential and access tokens of the runtime are
// kept for a later restoreShare.
bool isRestorable(PageShareStopReason reason) {
  return reason == PageShareStopReason::manual || reason == PageShareStopReason::applicationExit ||
         reason == PageShareStopReason::sourceUnavailable || reason == PageShareStopReason::internalError;
}

// After these reasons a share cannot run again: stopShareNow drops its restart config, and stopAll
// drops the configs of every share, including those stopped earlier.
bool isFinal(PageShareStopReason reason) {
  return reason == PageShareStopReason::logout || reason == PageShareStopReason::accountChanged ||
         reason == PageShareStopReason::sourceWindowClosed;
}

// A stopping share still counts, because its scene lease is released only after the status has
// changed to stopping. Leaving it out would let a second share start on a page whose lease is
// still held.
bool showsItsPage(PageShareSessionStatus status) {
  return status == PageShareSessionStatus::preparing || status == PageShareSessionStatus::active ||
         status == PageShareSessionStatus::stopping;
}

// The key by which two sources count as the same page. Base position 0, capacity 64, layout 9 and
// page 2 give "0:64:9:2"; the colons keep layout 1 with page 23 apart from layout 12 with page 3.
// Source type and window id do not take part.
std::string scenePositions(const PageShareSource& source) {
  return std::to_string(source.basePosition) + ":" + std::to_string(source.capacity) + ":" +
         std::to_string(source.layoutType) + ":" + std::to_string(source.page);
}

// The title is passed on as it came, and the quality is the standard profile, as the options carry
// none.
PageShareCreateRequest requestOf(const PageShareCreateOptions& options, PageShareSource source) {
  PageShareCreateRequest request;
  request.title = options.title;
  request.source = source;
  request.isPublic = options.isPublic;
  request.requiresPassword = options.requiresPassword;
  request.permissions = options.permissions;
  request.password = options.password;
  request.allowPersistentAuthorization = options.allowPersistentAuthorization;
  request.quality = PageShareQualityProfile::standard();
  return request;
}

// Control characters become blanks, white space runs one blank, trimmed, at most 64
// code points; none when nothing is left.
std::optional<std::string> displayNameOf(std::string text) {
  // Only bytes below 0x20 and 0x7F are replaced. Bytes of a multi-byte UTF-8 character are 0x80 or
  // higher, so they stay whole.
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  std::string collapsed;
  bool blank = false;
  // The words are collected first and then joined by single blanks: "Ann\t\tLee" becomes "Ann
  // Lee" in the loop above, then the words "Ann" and "Lee", then "Ann Lee". Text of blanks only
  // gives no words and so no name.
  for (const std::string& part : [&] {
         std::vector<std::string> words;
         std::string word;
         for (char c : trimWhiteSpace(text)) {
           if (c == ' ') {
             if (!word.empty()) words.push_back(std::exchange(word, {}));
           } else {
             word += c;
           }
         }
         if (!word.empty()) words.push_back(word);
         return words;
       }()) {
    if (blank) collapsed += ' ';
    collapsed += part;
    blank = true;
  }
  if (collapsed.empty()) return std::nullopt;
  std::size_t points = 0;
  for (std::size_t i = 0; i < collapsed.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. The cut below
    // therefore falls on the first byte of the character that exceeds the limit, never inside one.
    if ((static_cast<unsigned char>(collapsed[i]) & 0xC0) == 0x80) continue;
    if (++points > kPageShareDisplayNameMaxLength) return collapsed.substr(0, i);
  }
  return collapsed;
}

}  // namespace

// Both statics are set up once, on the first call. The media host is attached here because
// initialize() reads mediaHost_ a single time to install the talk handler and the default
// publisher.
PageShareSessionService& PageShareSessionService::instance() {
  static PageShareSessionService service(PageSceneLeaseService::instance(), {});
  static const bool wired = [] {
    service.setMediaHost(&PageShareMediaHostService::instance());
    return true;
  }();
  (void)wired;
  return service;
}

// The desks keep pointers to members and callbacks that capture this, so the service must stay at
// its address. The publisher and bridge are fetched through callbacks at each use, which lets them
// be set after construction. Joins and audio requests draw from one counter, so no number is given
// out twice across the two. An unset sharingEnabled counts as sharing being off.
PageShareSessionService::PageShareSessionService(PageSceneLeaseService& leases, PageShareSessionEnvironment environment)
    : leases_(leases),
      environment_(std::move(environment)),
      desk_(PageShareJoinDesk::Needs{&book_, [this] { return senderInstanceId(); },
                                     [this](const PageShareSession& s) { return deviceTargetsFor(s); }, &notices_,
                                     [this] { return ++pendingApprovalSequence_; }}),
      audio_(PageShareAudioDesk::Needs{&book_, [this](const PageShareSession& s) { return deviceTargetsFor(s); },
                                       [this] { return audioPublisher_; }, [this] { return bridge_.listening; },
                                       [this] { return bridge_.talk; }, &notices_,
                                       [this] { return ++pendingApprovalSequence_; }}),
      setup_(PageShareSetupDesk::Needs{
          &book_, &leases_, &audio_, [this] { return environment_.sharingEnabled && environment_.sharingEnabled(); },
          [this](const PageShareSource& s) { return sharingSessionForSource(s).has_value(); },
          [this] { return senderInstanceId(); }}) {}

// Does its work once; later calls return at the flag. createShare runs it inside its own turn, so
// it must not enter the queue itself.
QCoro::Task<void> PageShareSessionService::initialize() {
  if (std::exchange(initialized_, true)) co_return;
  book_.scheduleHistoryWrite = [this] { writeHistory(); };
  if (mediaHost_) {
    // The takeover is queued behind the service's running operation; the host goes on.
    mediaHost_->setTalkPreemptedHandler([this](const std::string& sessionId) {
      core::launch(handleNativeTalkPreempted(sessionId), "page share talk takeover");
    });
    // A publisher that was set before the first call is kept; the media host only fills the gap.
    if (!audioPublisher_) audioPublisher_ = mediaHost_;
  }
  // A user activated before (a sign-in that came first) stays.
  if (!activeUserId_) (void)activateCurrentUser(std::nullopt);
}

// Gives the id in the same normalized form that activateCurrentUser compares and uses for the
// history key, or none without a user source or a signed-in user.
std::optional<std::string> PageShareSessionService::currentUserId() const {
  if (!environment_.currentUser) return std::nullopt;
  const std::shared_ptr<platform::UserInfo> user = environment_.currentUser();
  if (!user) return std::nullopt;
  return PageShareSessionHistory::normalizeUserId(std::to_string(user->id));
}

PageShareSessionHistory PageShareSessionService::history() const {
  return PageShareSessionHistory({environment_.settingsBox, environment_.protector});
}

// Without an active user there is no key to write under, so nothing is stored. The whole list is
// encoded together with the restart configs, so both must be up to date before a write is asked
// for.
void PageShareSessionService::writeHistory() {
  if (!activeUserId_) return;
  const PageShareSessionHistory store = history();
  (void)store.write(PageShareSessionHistory::keyFor(*activeUserId_),
                    store.encode(book_.sessions.value(), book_.restartConfigs));
}

// Loads the history of another user into the book. A given id that does not normalize falls back
// to the signed-in user, and the user already active is a success without reloading, which keeps
// the current list.
PageShareCheck PageShareSessionService::activateCurrentUser(std::optional<std::string> userId) {
  // Set here as well as in initialize(), since a sign-in may activate a user before the first
  // share is created.
  book_.scheduleHistoryWrite = [this] { writeHistory(); };
  std::optional<std::string> id = userId ? PageShareSessionHistory::normalizeUserId(*userId) : std::nullopt;
  if (!id) id = currentUserId();
  if (id == activeUserId_) return PageShareCheck::success();
  // Running shares belong to the user still active, so the switch is refused until they are
  // stopped; stopAll empties the runtimes.
  if (!book_.runtimes.empty()) {
    return PageShareCheck::failure(PageShareError::state("cannot switch page share user while sessions are active"));
  }
  // The list is cleared and refilled directly, not through the book's replace, so no history write
  // happens in between. A write at this point would store the emptied list under the key of the
  // previous user.
  book_.sessions.clear();
  book_.restartConfigs.clear();
  activeUserId_ = id;
  // With nobody signed in, the book stays empty and writeHistory does nothing.
  if (!id) return PageShareCheck::success();
  const PageShareSessionHistory store = history();
  PageShareSessionHistory::Loaded loaded = store.load(PageShareSessionHistory::keyFor(*id));
  for (PageShareSession& session : loaded.sessions) book_.sessions.add(std::move(session));
  book_.restartConfigs = std::move(loaded.restartConfigs);
  store.removeOldKey();
  return PageShareCheck::success();
}

// Judges the status in the copy passed in, which may be out of date. restoreShare therefore checks
// the book again once it has its turn.
bool PageShareSessionService::canRestoreSession(const PageShareSession& session) const {
  return session.status == PageShareSessionStatus::stopped && book_.restartConfigs.count(session.sessionId) != 0;
}

// Only stopped and failed shares can be removed; a share in any other status, or an unknown id,
// gives false and changes nothing.
bool PageShareSessionService::dismissInactiveSession(const std::string& sessionId) {
  const PageShareSession* session = book_.find(sessionId);
  if (!session ||
      (session->status != PageShareSessionStatus::stopped && session->status != PageShareSessionStatus::failed)) {
    return false;
  }
  book_.restartConfigs.erase(sessionId);
  book_.sessions.update([&](std::vector<PageShareSession>& items) {
    std::erase_if(items, [&](const PageShareSession& s) { return s.sessionId == sessionId; });
  });
  // Removing an item does not pass through the book's replace, so the write must be asked for
  // here, after both the config and the share are gone.
  if (book_.scheduleHistoryWrite) book_.scheduleHistoryWrite();
  return true;
}

// Starts a stopped share again under its old id. Every check comes before the first change, so a
// refusal leaves the share stopped and its restart config in place.
QCoro::Task<SessionResult> PageShareSessionService::restoreShare(std::string sessionId) {
  PageShareOperationQueue::Turn turn = co_await queue_.enter();
  const PageShareSession* found = book_.find(sessionId);
  const auto config = book_.restartConfigs.find(sessionId);
  if (!found || found->status != PageShareSessionStatus::stopped || config == book_.restartConfigs.end()) {
    co_return SessionResult::failure(PageShareError::state("page share session cannot be restored"));
  }
  // Copies are taken because the steps below suspend and replace the list item, after which the
  // pointer and the iterator may no longer show the stopped state.
  const PageShareSession stopped = *found;
  const PageShareRestartConfig restart = config->second;
  if (const PageShareCheck source = stopped.source.validate(); !source.ok()) co_return SessionResult::failureOf(source);
  if (const PageShareCheck quality = stopped.quality.validate(); !quality.ok()) {
    co_return SessionResult::failureOf(quality);
  }
  // The plain password is not kept, only its credential, so a protected share without one is
  // refused instead of starting unprotected.
  if (stopped.requiresPassword && !restart.passwordCredential) {
    co_return SessionResult::failure(PageShareError::state("page share password credential is unavailable"));
  }
  // The share itself cannot match here, because a stopped share does not count as showing its
  // page.
  if (sharingSessionForSource(stopped.source)) co_return SessionResult::failure(PageShareError::pageAlreadyShared());
  if (stopped.source.type == PageShareSourceType::extensionWindow) {
    std::optional<PageShareWindowSceneSource> window;
    if (windowSceneSources_) window = windowSceneSources_(stopped.source.sourceWindowId);
    // The window must still exist and show the same base position as when the share was made,
    // otherwise the share would present other cells. Layout and page are taken from the share, not
    // from the window's present view.
    if (!window || window->basePosition != stopped.source.basePosition || stopped.source.capacity != 64) {
      co_return SessionResult::failure(PageShareError::state("extension window source is unavailable"));
    }
  }
  if (mediaHost_) {
    // No publisher of the old connection may outlive the restore.
    auto stoppingPublisher = mediaHost_->stopPublisher(sessionId);
    co_await std::move(stoppingPublisher);
  }
  // Clears what the last run left behind. Without clear() the optional fields would keep their
  // values, and the preparing share would still show its old stop reason or error.
  PageShareSession::Changes preparing;
  preparing.status = PageShareSessionStatus::preparing;
  preparing.sceneTextureId = -1;
  preparing.receiverId = PageShareOptionalChange<std::string>::clear();
  preparing.receiverName = PageShareOptionalChange<std::string>::clear();
  preparing.pendingReceiverCount = 0;
  preparing.stopReason = PageShareOptionalChange<PageShareStopReason>::clear();
  preparing.errorMessage = PageShareOptionalChange<std::string>::clear();
  const PageShareSession session = book_.change(sessionId, preparing).value_or(stopped);
  auto starting = setup_.start(session, restart.passwordCredential, restart.persistentAccessTokens, true);
  SessionResult started = co_await std::move(starting);
  co_return started;
}

// Empty when the sender's identity cannot be obtained; callers get no other sign of the failure.
std::string PageShareSessionService::senderInstanceId() const {
  const auto identity = PageShareLanCryptoIdentity::instance();
  return identity.ok() ? (*identity.value)->senderId() : std::string();
}

// No targets for a share that is not active or while no resolver is set. A resolver failure is
// logged and also gives an empty list, so callers cannot tell it from a page without devices.
std::vector<PageShareDeviceTarget> PageShareSessionService::deviceTargetsFor(const PageShareSession& session) const {
  if (!bridge_.resolveTargets || session.status != PageShareSessionStatus::active) return {};
  PageShareResult<std::vector<PageShareDeviceTarget>> cells = bridge_.resolveTargets(session.source);
  if (!cells.ok()) {
    KQLog::warn("解析分页分享设备格子失败 session=" + session.sessionId + ": " + cells.error->describe() + "\n");
    return {};
  }
  return std::move(*cells.value);
}

QCoro::Task<SessionResult> PageShareSessionService::createMainWindowShare(PageShareCreateOptions options,
                                                                          int64_t layoutType, int64_t page) {
  // Base position, capacity and window id keep the defaults of PageShareSource.
  PageShareSource source;
  source.type = PageShareSourceType::mainWindow;
  source.layoutType = layoutType;
  source.page = page;
  auto creating = createShare(requestOf(options, source));
  SessionResult created = co_await std::move(creating);
  co_return created;
}

// Base position, layout and page are read from the window at the time of the call, before
// createShare waits for its turn. A page change during that wait does not alter what is shared.
QCoro::Task<SessionResult> PageShareSessionService::createExtensionWindowShare(int64_t windowId,
                                                                               PageShareCreateOptions options) {
  std::optional<PageShareWindowSceneSource> window;
  if (windowSceneSources_) window = windowSceneSources_(windowId);
  if (!window) co_return SessionResult::failure(PageShareError::state("extension window is unavailable"));
  PageShareSource source;
  source.type = PageShareSourceType::extensionWindow;
  source.sourceWindowId = windowId;
  source.basePosition = window->basePosition;
  source.layoutType = window->layoutType;
  source.page = window->page;
  auto creating = createShare(requestOf(options, source));
  SessionResult created = co_await std::move(creating);
  co_return created;
}

// The turn covers initialization and creation together, so the history is loaded before the new
// share joins the list. The other order would lose the share, as loading clears the list first.
QCoro::Task<SessionResult> PageShareSessionService::createShare(PageShareCreateRequest request) {
  PageShareOperationQueue::Turn turn = co_await queue_.enter();
  auto initializing = initialize();
  co_await std::move(initializing);
  auto creating = setup_.create(std::move(request));
  SessionResult created = co_await std::move(creating);
  co_return created;
}

QCoro::Task<SessionResult> PageShareSessionService::updateShareOptions(std::string sessionId,
                                                                       PageShareCreateOptions options) {
  PageShareOperationQueue::Turn turn = co_await queue_.enter();
  auto updating = setup_.updateOptions(std::move(sessionId), std::move(options));
  SessionResult updated = co_await std::move(updating);
  co_return updated;
}

QCoro::Task<std::optional<std::string>> PageShareSessionService::rotateInviteCode(std::string sessionId) {
  PageShareOperationQueue::Turn turn = co_await queue_.enter();
  const std::optional<std::string> rotated = setup_.rotateInviteCode(sessionId);
  co_return rotated;
}

// The status is checked as well as the runtime, so no code is handed out while the share is still
// preparing.
std::optional<std::string> PageShareSessionService::getInviteCode(const std::string& sessionId) const {
  const PageShareSession* session = book_.find(sessionId);
  if (!session || session->status != PageShareSessionStatus::active) return std::nullopt;
  const auto runtime = book_.runtimes.find(sessionId);
  if (runtime == book_.runtimes.end()) return std::nullopt;
  return runtime->second.inviteCode;
}

QCoro::Task<void> PageShareSessionService::stopShare(std::string sessionId) {
  PageShareOperationQueue::Turn turn = co_await queue_.enter();
  auto stopping = stopShareNow(sessionId, PageShareStopReason::manual);
  co_await std::move(stopping);
}

// Stops each share that has a runtime, one after another, within a single turn. No join, creation
// or restore that uses the queue can slip in between two stops.
QCoro::Task<void> PageShareSessionService::stopAll(PageShareStopReason reason) {
  PageShareOperationQueue::Turn turn = co_await queue_.enter();
  std::vector<std::string> ids;
  // The ids are copied because stopShareNow erases from the runtimes. The map is sorted by id, so
  // the list supplies the order: runtimes a and b listed as b, a are stopped b first.
  for (const auto& [id, runtime] : book_.runtimes) ids.push_back(id);
  // In list order, as the shares were created.
  std::vector<std::string> ordered;
  for (const PageShareSession& session : book_.sessions.value()) {
    if (std::find(ids.begin(), ids.end(), session.sessionId) != ids.end()) ordered.push_back(session.sessionId);
  }
  for (const std::string& id : ordered) {
    auto stopping = stopShareNow(id, reason);
    co_await std::move(stopping);
  }
  if (isFinal(reason)) {
    book_.restartConfigs.clear();
    // The restart configs are not part of the observable list, yet clearing them changes what
    // canRestoreSession answers, hence the explicit refresh.
    book_.sessions.refresh();
    if (book_.scheduleHistoryWrite) book_.scheduleHistoryWrite();
  }
  // Comes after the history write above, which still needs the active user and the full list. The
  // stored history thus keeps the shares without their restart configs, while the book is emptied
  // for the next user.
  if (reason == PageShareStopReason::logout || reason == PageShareStopReason::accountChanged) {
    book_.sessions.clear();
    book_.restartConfigs.clear();
    activeUserId_.reset();
  }
}

// Gives stopAll a value, so that the timed wait in stopAllForLifecycle can tell a finished stop
// from one that ran out of time.
QCoro::Task<bool> PageShareSessionService::stopAllAndSay(PageShareStopReason reason) {
  auto stopping = stopAll(reason);
  co_await std::move(stopping);
  co_return true;
}

QCoro::Task<void> PageShareSessionService::stopAllForLifecycle(std::string label, PageShareStopReason reason) {
  auto stopping = stopAllAndSay(reason);
  auto limited = core::awaitAtMost(std::move(stopping), kPageShareLifecycleStopLimit, label + "停止分页分享失败");
  const std::optional<bool> stopped = co_await std::move(limited);
  if (!stopped) KQLog::warn(label + "停止分页分享失败: not done within 8 s\n");
}

QCoro::Task<void> PageShareSessionService::handleExtensionWindowClosing(PageShareWindowSceneSource window) {
  PageShareOperationQueue::Turn turn = co_await queue_.enter();
  // Works on a copy, since stopShareNow replaces list items and suspends during the loop.
  const std::vector<PageShareSession> snapshot = book_.sessions.value();
  for (const PageShareSession& session : snapshot) {
    if (session.source.type != PageShareSourceType::extensionWindow ||
        session.source.sourceWindowId != window.windowId) {
      continue;
    }
    if (session.status == PageShareSessionStatus::active) {
      auto stopping = stopShareNow(session.sessionId, PageShareStopReason::sourceWindowClosed);
      co_await std::move(stopping);
    } else if (session.status == PageShareSessionStatus::stopped) {
      // Erased before the change below, because that change triggers the history write and the
      // stored history must no longer hold the config. The new reason also replaces the earlier
      // one, such as manual.
      book_.restartConfigs.erase(session.sessionId);
      PageShareSession::Changes changes;
      changes.stopReason = PageShareStopReason::sourceWindowClosed;
      (void)book_.change(session.sessionId, changes);
    }
  }
}

QCoro::Task<void> PageShareSessionService::clearRuntimeAudioControls(std::string sessionId, PageShareRuntime* runtime) {
  auto clearing = audio_.clear(std::move(sessionId), runtime);
  co_await std::move(clearing);
}

// Takes no turn itself: stopShare, stopAll and handleExtensionWindowClosing call it while holding
// theirs. The share passes through stopping, where the runtime is wound down, and ends as stopped.
QCoro::Task<void> PageShareSessionService::stopShareNow(std::string sessionId, PageShareStopReason reason) {
  if (!book_.find(sessionId)) co_return;
  std::optional<PageShareRuntime> runtime;
  if (auto found = book_.runtimes.find(sessionId); found != book_.runtimes.end()) {
    // The runtime leaves the book before anything suspends. From then on the getters and
    // permission checks find none, so nobody can join, listen or talk through the share while it
    // is being wound down. The local copy lives in the coroutine frame, which keeps the pointer
    // passed to the audio clearing valid.
    runtime = std::move(found->second);
    book_.runtimes.erase(found);
  }
  const PageShareSessionStatus status = book_.find(sessionId)->status;
  // A second stop ends here and leaves the first stop reason in place. A share without a runtime
  // in another status, such as preparing, goes on and is still brought to stopped.
  if (!runtime && (status == PageShareSessionStatus::stopped || status == PageShareSessionStatus::failed)) co_return;
  // Must come before the first change, as each change writes the history together with the restart
  // configs. Reasons in neither group leave the configs as they are.
  if (runtime && isRestorable(reason)) {
    book_.restartConfigs.try_emplace(
        sessionId, PageShareRestartConfig{runtime->passwordCredential, runtime->persistentAccessTokens});
  } else if (isFinal(reason)) {
    book_.restartConfigs.erase(sessionId);
  }
  PageShareSession::Changes stopping;
  stopping.status = PageShareSessionStatus::stopping;
  stopping.receiverId = PageShareOptionalChange<std::string>::clear();
  stopping.receiverName = PageShareOptionalChange<std::string>::clear();
  stopping.pendingReceiverCount = 0;
  stopping.stopReason = reason;
  stopping.errorMessage = PageShareOptionalChange<std::string>::clear();
  (void)book_.change(sessionId, stopping);
  // Audio is cleared first, then the waiting receivers are refused, so none of them is left until
  // its time limit, and then the scene lease is given back. The share turns to stopped only after
  // the release has finished.
  if (runtime) {
    auto clearing = clearRuntimeAudioControls(sessionId, &*runtime);
    co_await std::move(clearing);
    runtime->answerAllJoinWaiters(pageShareJoinRefusal(PageShareJoinStatus::sessionUnavailable, sessionId));
    auto releasing = runtime->sceneLease.release();
    co_await std::move(releasing);
  }
  PageShareSession::Changes stopped;
  stopped.status = PageShareSessionStatus::stopped;
  stopped.sceneTextureId = -1;
  stopped.receiverId = PageShareOptionalChange<std::string>::clear();
  stopped.receiverName = PageShareOptionalChange<std::string>::clear();
  stopped.pendingReceiverCount = 0;
  stopped.stopReason = reason;
  (void)book_.change(sessionId, stopped);
  KQLog::info("分页分享已停止 session=" + sessionId + " reason=" + std::string(pageShareEnumName(reason)));
}

QCoro::Task<PageShareJoinResult> PageShareSessionService::requestJoin(PageShareJoinRequest request) {
  PageShareOperationQueue::Turn turn = co_await queue_.enter();
  auto deciding = desk_.requestJoin(std::move(request));
  PageShareJoinResult result = co_await std::move(deciding);
  co_return result;
}

// Holds a turn only to fetch the waiter and later to forget it. Waiting inside the turn would
// block resolvePendingReceiver, which needs a turn to deliver the very decision awaited here.
QCoro::Task<PageShareJoinResult> PageShareSessionService::waitForPendingJoinDecision(std::string receiverId,
                                                                                     std::string sessionId) {
  std::optional<PageShareJoinWaiter> waiter;
  {
    PageShareOperationQueue::Turn turn = co_await queue_.enter();
    waiter = desk_.waiterOf(receiverId, sessionId);
  }
  // An unknown pair of receiver and share is refused at once as sessionUnavailable; a wait that
  // runs out gives rejected below.
  if (!waiter) co_return pageShareJoinRefusal(PageShareJoinStatus::sessionUnavailable, sessionId);
  auto waiting = core::awaitAtMost(waiter->wait(), kPageShareDecisionWait, "page share join decision");
  const std::optional<PageShareJoinResult> decided = co_await std::move(waiting);
  PageShareJoinResult result = decided.value_or(pageShareJoinRefusal(PageShareJoinStatus::rejected, sessionId));
  {
    PageShareOperationQueue::Turn turn = co_await queue_.enter();
    desk_.forgetWaiter(receiverId, sessionId, *waiter);
  }
  // A wait that ran out leaves nobody waiting on the answer.
  (void)waiter->complete(result);
  co_return result;
}

QCoro::Task<PageShareJoinResult> PageShareSessionService::resolvePendingReceiver(bool approved, std::string receiverId,
                                                                                 std::string sessionId) {
  PageShareOperationQueue::Turn turn = co_await queue_.enter();
  co_return desk_.resolvePendingReceiver(approved, receiverId, sessionId);
}

QCoro::Task<void> PageShareSessionService::cancelPendingJoin(std::string receiverId, std::string sessionId) {
  PageShareOperationQueue::Turn turn = co_await queue_.enter();
  desk_.cancelPendingJoin(receiverId, sessionId);
}

// The given receiver must be the one connected now. A late request for receiver A after B has
// connected returns false and leaves B untouched.
QCoro::Task<bool> PageShareSessionService::disconnectReceiver(std::string sessionId, std::string receiverId) {
  PageShareOperationQueue::Turn turn = co_await queue_.enter();
  const std::optional<PageShareReceiverIdentity> connected = connectedReceiverFor(sessionId);
  if (!book_.activeRuntime(sessionId) || !connected || connected->receiverId != receiverId) co_return false;
  // The audio controls are cleared while the receiver is still connected, and the desk drops the
  // connection only afterwards.
  auto clearing = clearRuntimeAudioControls(sessionId, book_.runtimeOf(sessionId));
  co_await std::move(clearing);
  co_return desk_.disconnectReceiver(sessionId, receiverId, nullptr);
}

QCoro::Task<std::optional<PageSharePendingAudioRequest>> PageShareSessionService::requestAudioControl(
    PageShareAudioControlKind kind, std::string receiverId, std::string requestId, std::string sessionId,
    std::string targetId) {
  PageShareOperationQueue::Turn turn = co_await queue_.enter();
  co_return audio_.requestAudioControl(kind, receiverId, requestId, sessionId, targetId);
}

// Like the join wait, it waits outside the turn so that resolvePendingAudioRequest can run. A
// missing waiter is a failure here, while a wait that runs out is a success carrying a negative
// result.
QCoro::Task<PageShareResult<PageShareAudioControlResult>> PageShareSessionService::waitForAudioControlDecision(
    std::string requestId, std::string sessionId) {
  using Outcome = PageShareResult<PageShareAudioControlResult>;
  std::optional<PageShareCompleter<PageShareAudioControlResult>> waiter;
  PageSharePendingAudioRequest request;
  {
    PageShareOperationQueue::Turn turn = co_await queue_.enter();
    // Also fills request, whose kind and target are needed for the timeout answer.
    waiter = audio_.waiterOf(requestId, sessionId, &request);
  }
  if (!waiter) co_return Outcome::failure(PageShareError::state("page share audio approval is unavailable"));
  auto waiting = core::awaitAtMost(waiter->wait(), kPageShareDecisionWait, "page share audio decision");
  const std::optional<PageShareAudioControlResult> decided = co_await std::move(waiting);
  const PageShareAudioControlResult result = decided.value_or(PageShareAudioControlResult{
      false, request.kind, request.target, std::string(audio_control_code::approvalTimeout)});
  {
    PageShareOperationQueue::Turn turn = co_await queue_.enter();
    audio_.forgetWaiter(requestId, sessionId, *waiter);
  }
  (void)waiter->complete(result);
  co_return Outcome::success(result);
}

QCoro::Task<std::optional<PageShareAudioControlResult>> PageShareSessionService::resolvePendingAudioRequest(
    bool approved, std::string requestId, std::string sessionId) {
  PageShareOperationQueue::Turn turn = co_await queue_.enter();
  auto resolving = audio_.resolve(approved, requestId, sessionId);
  std::optional<PageShareAudioControlResult> result = co_await std::move(resolving);
  co_return result;
}

QCoro::Task<bool> PageShareSessionService::stopAudioControl(PageShareAudioControlKind kind, std::string receiverId,
                                                            std::string sessionId) {
  PageShareOperationQueue::Turn turn = co_await queue_.enter();
  auto stopping = audio_.stop(kind, receiverId, sessionId);
  const bool stopped = co_await std::move(stopping);
  co_return stopped;
}

QCoro::Task<void> PageShareSessionService::cancelPendingAudioRequests(std::string receiverId, std::string sessionId) {
  PageShareOperationQueue::Turn turn = co_await queue_.enter();
  audio_.cancelPending(receiverId, sessionId);
}

QCoro::Task<void> PageShareSessionService::reconcileDeviceAudioTargets(std::string sessionId) {
  PageShareOperationQueue::Turn turn = co_await queue_.enter();
  auto reconciling = audio_.reconcile(sessionId);
  co_await std::move(reconciling);
}

// Launched from the media host's handler, which does not wait for it. By the time the turn comes
// the share may have been stopped, so the id is passed on instead of a runtime pointer.
QCoro::Task<void> PageShareSessionService::handleNativeTalkPreempted(std::string sessionId) {
  PageShareOperationQueue::Turn turn = co_await queue_.enter();
  auto preempting = audio_.talkPreempted(sessionId);
  co_await std::move(preempting);
}

// Tells the talk target only to the connected receiver; any other receiver id gets none, just as
// when nobody is talking.
std::optional<PageShareDeviceTarget> PageShareSessionService::activeTalkTargetFor(const std::string& sessionId,
                                                                                  const std::string& receiverId) const {
  const auto runtime = book_.runtimes.find(sessionId);
  if (runtime == book_.runtimes.end() || !runtime->second.connectedReceiver ||
      runtime->second.connectedReceiver->receiverId != receiverId) {
    return std::nullopt;
  }
  return runtime->second.activeTalkTarget;
}

std::optional<PageShareDeviceTarget> PageShareSessionService::activeListeningTargetFor(
    const std::string& sessionId) const {
  const auto runtime = book_.runtimes.find(sessionId);
  return runtime == book_.runtimes.end() ? std::nullopt : runtime->second.activeListeningTarget;
}

std::optional<PageShareDeviceTarget> PageShareSessionService::activeAudioDownlinkTargetFor(
    const std::string& sessionId) const {
  const auto runtime = book_.runtimes.find(sessionId);
  return runtime == book_.runtimes.end() ? std::nullopt : runtime->second.activeAudioDownlinkTarget;
}

std::vector<PageSharePendingAudioRequest> PageShareSessionService::pendingAudioRequestsFor(
    const std::string& sessionId) const {
  const auto runtime = book_.runtimes.find(sessionId);
  return runtime == book_.runtimes.end() ? std::vector<PageSharePendingAudioRequest>{}
                                         : runtime->second.pendingAudioRequests;
}

// Answers from the runtime, so it gives none as soon as a stop begins, whatever the list still
// shows.
std::optional<PageShareReceiverIdentity> PageShareSessionService::connectedReceiverFor(
    const std::string& sessionId) const {
  const auto runtime = book_.runtimes.find(sessionId);
  if (runtime == book_.runtimes.end()) return std::nullopt;
  return runtime->second.connectedReceiver;
}

std::vector<PageShareReceiverIdentity> PageShareSessionService::pendingReceiversFor(
    const std::string& sessionId) const {
  const auto runtime = book_.runtimes.find(sessionId);
  if (runtime == book_.runtimes.end()) return {};
  return runtime->second.pendingReceivers;
}

// The runtime takes precedence, even when its token map is empty; the restart config answers only
// for a share without a runtime.
std::map<std::string, std::string> PageShareSessionService::persistentTokensOf(const std::string& sessionId) const {
  if (const auto runtime = book_.runtimes.find(sessionId); runtime != book_.runtimes.end()) {
    return runtime->second.persistentAccessTokens;
  }
  if (const auto config = book_.restartConfigs.find(sessionId); config != book_.restartConfigs.end()) {
    return config->second.persistentAccessTokens;
  }
  return {};
}

// Needs an active share, a connected receiver and a permission together with its target. With
// listening not permitted but talking permitted, the answer is still true while a talk is active
// or being switched on.
bool PageShareSessionService::sessionMayListen(const std::string& sessionId) const {
  const PageShareSession* session = book_.find(sessionId);
  const auto runtime = book_.runtimes.find(sessionId);
  if (!session || session->status != PageShareSessionStatus::active || runtime == book_.runtimes.end()) return false;
  const PageShareRuntime& held = runtime->second;
  if (!held.connectedReceiver) return false;
  // A talk target's sound comes back over the listening switch: talking may listen.
  return (session->permissions.listenDeviceAudio && held.activeListeningTarget) ||
         (session->permissions.requestTalkToDevice && (held.activeTalkTarget || held.activatingTalk));
}

// The permission is read from the share at each call, so an active talk target alone does not
// suffice once talking is no longer permitted. A listening target plays no part here.
bool PageShareSessionService::sessionMayTalk(const std::string& sessionId) const {
  const PageShareSession* session = book_.find(sessionId);
  const auto runtime = book_.runtimes.find(sessionId);
  if (!session || session->status != PageShareSessionStatus::active || runtime == book_.runtimes.end()) return false;
  const PageShareRuntime& held = runtime->second;
  return held.connectedReceiver && session->permissions.requestTalkToDevice &&
         (held.activeTalkTarget || held.activatingTalk);
}

// Gives a copy of the first share that occupies the page, so the result stays usable after the
// list changes. Stopped and failed shares leave their page free.
std::optional<PageShareSession> PageShareSessionService::sharingSessionForSource(const PageShareSource& source) const {
  const std::string wanted = scenePositions(source);
  for (const PageShareSession& session : book_.sessions.value()) {
    if (showsItsPage(session.status) && scenePositions(session.source) == wanted) return session;
  }
  return std::nullopt;
}

// Groups the occupied pages of one window by layout: shares on pages 3 and 1 of layout 9 give
// layout 9 with 1, 3. Shares of another type, window, base position or capacity are left out, and
// a layout without shares has no entry.
std::map<int64_t, std::vector<int64_t>> PageShareSessionService::sharingPagesByLayout(int64_t basePosition,
                                                                                      PageShareSourceType type,
                                                                                      int64_t windowId) const {
  std::map<int64_t, std::vector<int64_t>> pages;
  for (const PageShareSession& session : book_.sessions.value()) {
    const PageShareSource& source = session.source;
    if (!showsItsPage(session.status) || source.type != type || source.sourceWindowId != windowId ||
        source.basePosition != basePosition || source.capacity != 64) {
      continue;
    }
    pages[source.layoutType].push_back(source.page);
  }
  for (auto& [layout, list] : pages) std::sort(list.begin(), list.end());
  return pages;
}

std::vector<PageShareSession> PageShareSessionService::publicActiveSessions() const {
  std::vector<PageShareSession> found;
  for (const PageShareSession& session : book_.sessions.value()) {
    if (session.status == PageShareSessionStatus::active && session.isPublic) found.push_back(session);
  }
  return found;
}

int PageShareSessionService::activeSessionCount() const {
  return static_cast<int>(
      std::count_if(book_.sessions.value().begin(), book_.sessions.value().end(),
                    [](const PageShareSession& s) { return s.status == PageShareSessionStatus::active; }));
}

// Tries the user name first and the account second. A user name of blanks or control characters
// only leaves nothing in displayNameOf, so the account is used then.
std::optional<std::string> PageShareSessionService::senderDisplayName() const {
  if (!environment_.currentUser) return std::nullopt;
  const std::shared_ptr<platform::UserInfo> user = environment_.currentUser();
  if (!user) return std::nullopt;
  for (const std::string& candidate : {user->userName, user->account}) {
    if (auto name = displayNameOf(candidate)) return name;
  }
  return std::nullopt;
}

}  // namespace page_share
