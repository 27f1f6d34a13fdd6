#include "services/page_share_guest/page_share_guest_active_share.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "core/coro.h"
#include "core/timed_wait.h"
#include "logging/kq_log.h"
#include "services/page_share_guest/page_share_guest_identity.h"

namespace services {

using page_share::Json;
using page_share::PageShareAudioControlKind;
using page_share::PageShareDeviceTarget;

namespace {

constexpr size_t kRequestIdBytes = 9;  // 12 characters

const char* yesNo(bool value) { return value ? "true" : "false"; }

bool hasCell(const std::vector<PageShareDeviceTarget>& cells, const std::optional<std::string>& targetId) {
  return targetId &&
         std::any_of(cells.begin(), cells.end(), [&](const auto& cell) { return cell.targetId() == *targetId; });
}

}  // namespace

PageShareGuestActiveShare::PageShareGuestActiveShare(PageShareGuestState& state, PageShareGuestMediaPort& media,
                                                     PageShareGuestActiveSharePort& port)
    : state_(state), media_(media), port_(port) {}

// Requests still waiting end by their time-out timers, which find this object gone.
PageShareGuestActiveShare::~PageShareGuestActiveShare() = default;

bool PageShareGuestActiveShare::handle(const Json& message, const std::string& sessionId) {
  const auto type = page_share::json_read::stringField(message, "type");
  if (!type) return false;
  if (*type == "sessionUpdated") {
    applySessionUpdate(message, sessionId);
  } else if (*type == "deviceTargetsUpdated") {
    applyDeviceTargetUpdate(message, sessionId);
  } else if (*type == "talkPreempted") {
    handleTalkPreempted(sessionId);
  } else if (*type == "audioControlResult") {
    completeAudioRequest(message);
  } else if (*type != "audioControlPending") {  // the sender's user decides: nothing to do yet
    return false;
  }
  return true;
}

void PageShareGuestActiveShare::applySessionUpdate(const Json& message, const std::string& sessionId) {
  const auto& connection = state_.activeConnection.value();
  const auto update = readPageShareGuestSessionUpdate(message);
  if (!connection || !update || update->sessionId != sessionId || connection->sessionId != sessionId) return;

  if (!update->permissions.listenDeviceAudio) {
    state_.listeningEnabled.set(false);
    state_.pendingListeningTargetId.set(std::nullopt);
    state_.activeListeningTargetId.set(std::nullopt);
  }
  if (!update->permissions.requestTalkToDevice) {
    state_.talkEnabled.set(false);
    state_.pendingTalkTargetId.set(std::nullopt);
    state_.activeTalkTargetId.set(std::nullopt);
    switchMicrophoneOffLater();
  }
  syncRemoteAudioPlayback();
  if (!stillJoined(sessionId)) return;

  const auto token = pageShareGuestUpdatedToken(*update, connection->persistentAccessToken);
  const PageShareGuestConnection next = pageShareGuestConnectionAfterUpdate(*connection, *update);
  state_.activeConnection.set(next);
  state_.deviceTargets.set(next.deviceTargets);
  KQLog::info("游客分页分享配置已同步 session=" + next.sessionId + " listen=" + yesNo(next.permissions.listenDeviceAudio) +
              " talk=" + yesNo(next.permissions.requestTalkToDevice) + " layout=" + std::to_string(next.layoutType) +
              " targets=" + std::to_string(next.deviceTargets.size()));
  updateHistoryEntry(next, *update, token);
}

// The page's listeners of the fields set by a push may end the share meanwhile: the push
// then stops rather than bring the connection back.
bool PageShareGuestActiveShare::stillJoined(const std::string& sessionId) const {
  const auto& connection = state_.activeConnection();
  return connection && connection->sessionId == sessionId;
}

void PageShareGuestActiveShare::updateHistoryEntry(const PageShareGuestConnection& connection,
                                                   const PageShareGuestSessionUpdate& update,
                                                   const std::optional<std::string>& token) {
  const std::string key = connection.senderInstanceId + ":" + connection.sessionId;
  const auto& entries = state_.connectionHistory();
  const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.stableKey() == key; });
  if (entry == entries.end()) return;
  port_.replaceHistoryEntry(pageShareGuestHistoryEntryAfterUpdate(*entry, update, token));
}

void PageShareGuestActiveShare::applyDeviceTargetUpdate(const Json& message, const std::string& sessionId) {
  const auto& connection = state_.activeConnection.value();
  const auto update = readPageShareGuestDeviceTargetUpdate(message);
  if (!connection || !update || update->sessionId != sessionId || connection->sessionId != sessionId) return;

  state_.deviceTargets.set(update->deviceTargets);
  if (state_.activeListeningTargetId() && !hasCell(update->deviceTargets, state_.activeListeningTargetId())) {
    state_.activeListeningTargetId.set(std::nullopt);
    state_.listeningEnabled.set(false);
  }
  if (state_.activeTalkTargetId() && !hasCell(update->deviceTargets, state_.activeTalkTargetId())) {
    state_.activeTalkTargetId.set(std::nullopt);
    state_.talkEnabled.set(false);
    switchMicrophoneOffLater();
  }
  syncRemoteAudioPlayback();
  if (!stillJoined(sessionId)) return;

  PageShareGuestConnection next = *connection;
  next.layoutType = update->layoutType;
  next.deviceTargets = update->deviceTargets;
  KQLog::info("游客分页分享设备格子已同步 session=" + next.sessionId + " layout=" + std::to_string(next.layoutType) +
              " targets=" + std::to_string(next.deviceTargets.size()));
  state_.activeConnection.set(std::move(next));
}

void PageShareGuestActiveShare::handleTalkPreempted(const std::string& sessionId) {
  const auto& connection = state_.activeConnection.value();
  if (!connection || connection->sessionId != sessionId) return;
  state_.pendingTalkTargetId.set(std::nullopt);
  state_.activeTalkTargetId.set(std::nullopt);
  state_.talkEnabled.set(false);
  state_.lastErrorCode.set(std::string(kPageShareGuestTalkPreempted));
  syncRemoteAudioPlayback();
  switchMicrophoneOffLater();
}

void PageShareGuestActiveShare::completeAudioRequest(const Json& message) {
  const auto answer = readPageShareGuestAudioAnswer(message);
  if (!answer) return;
  const auto waiter = waiters_.find(answer->requestId);
  if (waiter == waiters_.end()) return;
  const Answer completer = waiter->second;
  completer.complete(answer->answer);
}

void PageShareGuestActiveShare::switchMicrophoneOffLater() {
  core::launch(media_.setTalkMicrophoneEnabled(false), "page share guest talk microphone off");
}

void PageShareGuestActiveShare::syncRemoteAudioPlayback() {
  media_.setRemoteAudioEnabled(state_.listeningEnabled() || state_.talkEnabled());
}

void PageShareGuestActiveShare::resetAudioControlState() {
  ++generation_;
  const auto waiting = std::exchange(waiters_, {});
  state_.listeningEnabled.set(false);
  state_.talkEnabled.set(false);
  state_.pendingListeningTargetId.set(std::nullopt);
  state_.activeListeningTargetId.set(std::nullopt);
  state_.pendingTalkTargetId.set(std::nullopt);
  state_.activeTalkTargetId.set(std::nullopt);
  state_.deviceTargets.set({});
  for (const auto& [id, completer] : waiting)
    completer.complete({false, std::string(page_share::audio_control_code::connectionClosed)});
  syncRemoteAudioPlayback();
}

bool PageShareGuestActiveShare::matchesAudioControlTarget(const std::optional<std::string>& targetId,
                                                          const PageShareDeviceTarget& target) const {
  return pageShareGuestSameSoundSource(targetId, target, state_.deviceTargets());
}

QCoro::Task<bool> PageShareGuestActiveShare::sendAudioControl(PageShareAudioControlKind kind,
                                                              PageShareDeviceTarget target, bool start) {
  auto self = core::guard(this);
  const std::string requestId = createPageShareGuestToken(kRequestIdBytes);
  if (requestId.empty()) co_return false;
  const Answer answer;
  waiters_.emplace(requestId, answer);
  if (!port_.sendOnActiveSocket(pageShareGuestAudioControlMessage(requestId, kind, target, start))) {
    waiters_.erase(requestId);
    co_return false;
  }

  QCoro::Task<PageShareGuestAudioAnswer> waiting = answer.wait();
  const std::optional<PageShareGuestAudioAnswer> outcome = co_await core::awaitAtMost(
      std::move(waiting), std::chrono::milliseconds(kPageShareGuestAudioAnswerWaitMs), "page share guest audio answer");
  // Ends the detached wait of an answer that never came.
  answer.complete({false, std::nullopt});
  CORE_GUARD_OR_RETURN(self, false);
  waiters_.erase(requestId);
  if (!outcome) {
    state_.lastErrorCode.set(std::string(kPageShareGuestAudioTimeout));
    co_return false;
  }
  if (outcome->approved) {
    state_.lastErrorCode.set(std::nullopt);
    co_return true;
  }
  state_.lastErrorCode.set(outcome->code.value_or(kPageShareGuestAudioRejected));
  co_return false;
}

std::optional<PageShareDeviceTarget> PageShareGuestActiveShare::otherActiveCell(
    const std::optional<std::string>& activeId, const PageShareDeviceTarget& target) const {
  if (!activeId || *activeId == target.targetId()) return std::nullopt;
  const auto& cells = state_.deviceTargets();
  const auto cell = std::find_if(cells.begin(), cells.end(), [&](const auto& c) { return c.targetId() == *activeId; });
  if (cell == cells.end()) return std::nullopt;
  return *cell;
}

QCoro::Task<bool> PageShareGuestActiveShare::stopListening(PageShareDeviceTarget target) {
  auto self = core::guard(this);
  const uint64_t generation = generation_;
  const bool approved = co_await sendAudioControl(PageShareAudioControlKind::listening, target, false);
  CORE_GUARD_OR_RETURN(self, false);
  if (approved && sameConnection(generation)) {
    state_.activeListeningTargetId.set(std::nullopt);
    state_.listeningEnabled.set(false);
    syncRemoteAudioPlayback();
  }
  co_return approved;
}

QCoro::Task<bool> PageShareGuestActiveShare::setListeningTarget(PageShareDeviceTarget target, bool enabled) {
  auto self = core::guard(this);
  const auto& connection = state_.activeConnection.value();
  if (!connection || !connection->permissions.listenDeviceAudio || state_.pendingListeningTargetId()) co_return false;
  if (!enabled) {
    const bool stopped = co_await stopListening(target);
    co_return stopped;
  }

  const uint64_t generation = generation_;
  if (const auto previous = otherActiveCell(state_.activeListeningTargetId(), target)) {
    const bool stopped = co_await stopListening(*previous);
    CORE_GUARD_OR_RETURN(self, false);
    if (!stopped || !sameConnection(generation)) co_return false;
  }
  state_.pendingListeningTargetId.set(target.targetId());
  const bool approved = co_await sendAudioControl(PageShareAudioControlKind::listening, target, true);
  CORE_GUARD_OR_RETURN(self, false);
  if (!sameConnection(generation)) co_return false;
  state_.pendingListeningTargetId.set(std::nullopt);
  if (approved) {
    state_.activeListeningTargetId.set(target.targetId());
    state_.listeningEnabled.set(true);
    syncRemoteAudioPlayback();
  }
  co_return approved;
}

QCoro::Task<bool> PageShareGuestActiveShare::stopTalk(PageShareDeviceTarget target) {
  auto self = core::guard(this);
  const uint64_t generation = generation_;
  co_await media_.setTalkMicrophoneEnabled(false);
  CORE_GUARD_OR_RETURN(self, false);
  if (!sameConnection(generation)) co_return false;
  const bool approved = co_await sendAudioControl(PageShareAudioControlKind::talk, target, false);
  CORE_GUARD_OR_RETURN(self, false);
  if (approved && sameConnection(generation)) {
    state_.activeTalkTargetId.set(std::nullopt);
    state_.talkEnabled.set(false);
    syncRemoteAudioPlayback();
  }
  co_return approved;
}

QCoro::Task<bool> PageShareGuestActiveShare::setTalkTarget(PageShareDeviceTarget target, bool enabled) {
  auto self = core::guard(this);
  const auto& connection = state_.activeConnection.value();
  if (!connection || !connection->permissions.requestTalkToDevice || state_.pendingTalkTargetId()) co_return false;
  if (!enabled) {
    const bool stopped = co_await stopTalk(target);
    co_return stopped;
  }

  const uint64_t generation = generation_;
  if (const auto previous = otherActiveCell(state_.activeTalkTargetId(), target)) {
    const bool stopped = co_await stopTalk(*previous);
    CORE_GUARD_OR_RETURN(self, false);
    if (!stopped || !sameConnection(generation)) co_return false;
  }
  state_.pendingTalkTargetId.set(target.targetId());
  const bool approved = co_await sendAudioControl(PageShareAudioControlKind::talk, target, true);
  CORE_GUARD_OR_RETURN(self, false);
  if (!sameConnection(generation)) co_return false;
  if (!approved) {
    state_.pendingTalkTargetId.set(std::nullopt);
    co_return false;
  }
  const bool microphone = co_await media_.setTalkMicrophoneEnabled(true);
  CORE_GUARD_OR_RETURN(self, false);
  if (!sameConnection(generation)) {
    // The share ended while the microphone started: it must not stay on.
    if (microphone) switchMicrophoneOffLater();
    co_return false;
  }
  state_.pendingTalkTargetId.set(std::nullopt);
  if (microphone) {
    state_.activeTalkTargetId.set(target.targetId());
    state_.talkEnabled.set(true);
    syncRemoteAudioPlayback();
    co_return true;
  }
  co_await sendAudioControl(PageShareAudioControlKind::talk, target, false);
  CORE_GUARD_OR_RETURN(self, false);
  state_.lastErrorCode.set(std::string(kPageShareGuestMicrophoneUnavailable));
  co_return false;
}

}  // namespace services
