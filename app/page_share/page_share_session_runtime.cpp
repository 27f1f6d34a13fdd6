/*
 * Looks shares and their runtimes up by id, and changes shares only by whole replacement. A change
 * goes from find through copyWith to replace, which updates the observable list and then asks for
 * a history write. The runtime side keeps pending receivers and their join waiters, two
 * collections that are cleared together only when all waiters are answered.
 */
#include "page_share/page_share_session_runtime.h"

#include <algorithm>

namespace page_share {

bool PageShareRuntime::isPending(const std::string& receiverId) const {
  return std::any_of(pendingReceivers.begin(), pendingReceivers.end(),
                     [&](const PageShareReceiverIdentity& r) { return r.receiverId == receiverId; });
}

// Leaves the receiver's entry in pendingJoinWaiters alone, so whoever holds that waiter can still
// be answered.
bool PageShareRuntime::removePending(const std::string& receiverId) {
  return std::erase_if(pendingReceivers,
                       [&](const PageShareReceiverIdentity& r) { return r.receiverId == receiverId; }) != 0;
}

void PageShareRuntime::answerAllJoinWaiters(const PageShareJoinResult& result) {
  // The waiters leave the runtime before the first is answered, so code that an answer sets off
  // finds nothing pending.
  const auto waiters = std::exchange(pendingJoinWaiters, {});
  pendingReceivers.clear();
  for (const auto& [receiverId, waiter] : waiters) (void)waiter.complete(result);
}

const PageShareSession* PageShareSessionBook::find(const std::string& sessionId) const {
  for (const PageShareSession& session : sessions.value()) {
    if (session.sessionId == sessionId) return &session;
  }
  return nullptr;
}

PageShareRuntime* PageShareSessionBook::runtimeOf(const std::string& sessionId) {
  const auto found = runtimes.find(sessionId);
  return found == runtimes.end() ? nullptr : &found->second;
}

// A runtime alone is not enough: a share that is still preparing gives null here even when
// runtimeOf finds it.
PageShareRuntime* PageShareSessionBook::activeRuntime(const std::string& sessionId) {
  const PageShareSession* session = find(sessionId);
  if (!session || session->status != PageShareSessionStatus::active) return nullptr;
  return runtimeOf(sessionId);
}

void PageShareSessionBook::replace(const PageShareSession& session) {
  bool replaced = false;
  sessions.update([&](std::vector<PageShareSession>& items) {
    for (PageShareSession& item : items) {
      if (item.sessionId != session.sessionId) continue;
      item = session;
      replaced = true;
      return;
    }
  });
  if (replaced && scheduleHistoryWrite) scheduleHistoryWrite();
}

std::optional<PageShareSession> PageShareSessionBook::change(const std::string& sessionId,
                                                            const PageShareSession::Changes& changes) {
  const PageShareSession* session = find(sessionId);
  if (!session) return std::nullopt;
  // A full copy is needed, because session points into the list whose item replace overwrites.
  PageShareSession changed = session->copyWith(changes);
  replace(changed);
  return changed;
}

}  // namespace page_share
