// A receiver's media port that cannot authorise: it prepares nothing and refuses every
// authorisation and every signal, so that the join test sees an accepted join whose media
// fails end as failed ("connection_failed") instead of showing a share without video.
#pragma once

#include "services/page_share_guest/page_share_guest_media_port.h"

namespace services {

inline constexpr const char* kPageShareGuestMediaUnavailable = "page share media session is not available";

class PageShareGuestUnavailableMediaPort final : public PageShareGuestMediaPort {
 public:
  QCoro::Task<void> initialize() override;
  QCoro::Task<void> prepare(PageShareGuestMediaContext context) override;
  QCoro::Task<page_share::PageShareCheck> authorize(std::string accessToken) override;
  bool isMediaSignal(const page_share::Json& message) const override;
  QCoro::Task<page_share::PageShareCheck> handleSignal(page_share::Json message) override;
  QCoro::Task<void> stop() override;
  QCoro::Task<void> shutdown() override;
  void setRemoteAudioEnabled(bool enabled) override;
  QCoro::Task<bool> setTalkMicrophoneEnabled(bool enabled) override;
};

}  // namespace services
