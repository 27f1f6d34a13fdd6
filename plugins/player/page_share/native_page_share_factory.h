// The page-share factory of the plugin: starts the WebRTC layer once and makes the
// publishers over it.
#pragma once

#include <memory>
#include <mutex>

#include "page_share/page_share_frames.h"
#include "plugin/player_services.h"
#include "rtc/peer.h"

namespace app_player_desktop {

class NativePageShareFactory final : public player::PageShareFactory {
 public:
  // `frames` gives the publishers their pictures; `network` their ICE settings.
  NativePageShareFactory(std::shared_ptr<PageShareFrameHooks> frames, rtc::PeerConfig network);
  bool EnsureStarted() override;
  void Release() override;
  std::shared_ptr<player::PageSharePublisher> MakePublisher(const player::PublisherSettings& settings,
                                                            player::PageShareEventCallback on_event) override;

 private:
  std::shared_ptr<PageShareFrameHooks> frames_;
  rtc::PeerConfig network_;
  std::mutex mutex_;
  std::shared_ptr<rtc::PeerFactory> peers_;
};

// The frame hooks over the composition manager's page-share captures (none: every
// start is refused).
std::shared_ptr<PageShareFrameHooks> CompositorPageShareFrames(std::shared_ptr<player::Compositor> compositor);

}  // namespace app_player_desktop
