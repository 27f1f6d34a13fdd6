#include "page_share/native_page_share_factory.h"

#include "page_share/page_share_native_webrtc_publisher.h"

namespace app_player_desktop {

NativePageShareFactory::NativePageShareFactory(std::shared_ptr<PageShareFrameHooks> frames, rtc::PeerConfig network)
    : frames_(std::move(frames)), network_(std::move(network)) {}

bool NativePageShareFactory::EnsureStarted() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (peers_ == nullptr) peers_ = rtc::makePeerFactory();
  return peers_ != nullptr;
}

void NativePageShareFactory::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  peers_.reset();
}

std::shared_ptr<player::PageSharePublisher> NativePageShareFactory::MakePublisher(
    const player::PublisherSettings& settings, player::PageShareEventCallback on_event) {
  std::shared_ptr<rtc::PeerFactory> peers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    peers = peers_;
  }
  if (peers == nullptr) return nullptr;
  return std::make_shared<PageShareNativeWebRtcPublisher>(peers, settings, std::move(on_event), frames_, network_);
}

namespace {
class CompositorFrames final : public PageShareFrameHooks {
 public:
  explicit CompositorFrames(std::shared_ptr<player::Compositor> compositor) : compositor_(std::move(compositor)) {}
  bool StartPageShareFrameSource(int64_t texture_id, const std::string& session_id, int32_t width, int32_t height,
                                 int32_t frames_per_second, I420FrameCallback on_frame) override {
    return compositor_ != nullptr && compositor_->StartPageShareFrameSource(texture_id, session_id, width, height,
                                                                            frames_per_second, std::move(on_frame));
  }
  bool StopPageShareCapture(int64_t texture_id, const std::string& session_id) override {
    return compositor_ != nullptr && compositor_->StopPageShareCapture(texture_id, session_id);
  }

 private:
  std::shared_ptr<player::Compositor> compositor_;
};
}  // namespace

std::shared_ptr<PageShareFrameHooks> CompositorPageShareFrames(std::shared_ptr<player::Compositor> compositor) {
  return std::make_shared<CompositorFrames>(std::move(compositor));
}

}  // namespace app_player_desktop
