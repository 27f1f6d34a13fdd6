/*
 * Answers media calls without keeping any state, so order and repetition don't matter: setup and
 * teardown finish at once, while authorize and handleSignal fail with one shared state error.
 */
#include "page_share_guest_unavailable_media.h"

#include "logging/kq_log.h"

namespace services {

QCoro::Task<void> PageShareGuestUnavailableMediaPort::initialize() { co_return; }

QCoro::Task<void> PageShareGuestUnavailableMediaPort::prepare(PageShareGuestMediaContext context) {
  // The task carries no result, so this warning is the only trace here; the caller first gets a
  // failure from authorize.
  KQLog::warn("游客分页分享媒体会话不可用 session=" + context.sessionId);
  co_return;
}

QCoro::Task<page_share::PageShareCheck> PageShareGuestUnavailableMediaPort::authorize(std::string accessToken) {
  (void)accessToken;
  co_return page_share::PageShareCheck::failure(page_share::PageShareError::state(kPageShareGuestMediaUnavailable));
}

bool PageShareGuestUnavailableMediaPort::isMediaSignal(const page_share::Json& message) const {
  // These types still count as media, so an offer claimed here goes on to fail in handleSignal.
  const auto type = page_share::json_read::stringField(message, "type");
  return type == "webrtcOffer" || type == "webrtcCandidate" || type == "webrtcRenegotiationAnswer";
}

QCoro::Task<page_share::PageShareCheck> PageShareGuestUnavailableMediaPort::handleSignal(page_share::Json message) {
  (void)message;
  co_return page_share::PageShareCheck::failure(page_share::PageShareError::state(kPageShareGuestMediaUnavailable));
}

QCoro::Task<void> PageShareGuestUnavailableMediaPort::stop() { co_return; }

QCoro::Task<void> PageShareGuestUnavailableMediaPort::shutdown() { co_return; }

void PageShareGuestUnavailableMediaPort::setRemoteAudioEnabled(bool enabled) { (void)enabled; }

// Switching off succeeds because nothing is ever on: false gives true, true gives false.
QCoro::Task<bool> PageShareGuestUnavailableMediaPort::setTalkMicrophoneEnabled(bool enabled) { co_return !enabled; }

}  // namespace services
