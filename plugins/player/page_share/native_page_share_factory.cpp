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
class RefusedFrames final : public PageShareFrameHooks {
 public:
  bool StartPageShareFrameSource(int64_t, const std::string&, int32_t, int32_t, int32_t, I420FrameCallback) override {
    return false;
  }
  bool StopPageShareCapture(int64_t, const std::string&) override { return false; }
};
}  // namespace

std::shared_ptr<PageShareFrameHooks> NoPageShareFrames() { return std::make_shared<RefusedFrames>(); }

}  // namespace app_player_desktop
