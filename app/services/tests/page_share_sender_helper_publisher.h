// The sender helper's publisher for one viewer: the player plugin's WebRTC publisher of
// a page share, fed by the scene's page-share capture off a page painted at the canvas
// rate, its events turned into the viewer's messages as the app's media publisher turns
// them, and its sound and talk on the helper's camsim camera.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "page_share/page_share_lan_host_environment.h"
#include "page_share/page_share_native_webrtc_publisher.h"
#include "page_share_sender_helper_camera.h"
#include "scene/page_share_capture.h"

namespace services::guest_test {

// The page and its one capture, as a scene renderer feeds a share: every tick of the
// canvas rate offers the page, and the capture takes it when a frame is due.
class PaintedPageFrames final : public app_player_desktop::PageShareFrameHooks {
 public:
  PaintedPageFrames();
  ~PaintedPageFrames() override;
  bool StartPageShareFrameSource(int64_t, const std::string& session, int32_t width, int32_t height, int32_t fps,
                                 app_player_desktop::I420FrameCallback on_frame) override;
  bool StopPageShareCapture(int64_t, const std::string&) override;
  // While paused the page offers no frame.
  void pause(bool paused) { paused_ = paused; }

 private:
  void tick(uint32_t frame);

  std::mutex mutex_;
  std::unique_ptr<player::PageShareCapture> capture_;
  std::vector<uint8_t> pixels_;
  uint32_t width_ = 0, height_ = 0;
  std::atomic<bool> paused_{false};
  std::atomic<bool> stop_{false};
  std::thread scene_;
};

class NativePublisherEnd {
 public:
  struct Needs {
    std::shared_ptr<rtc::PeerFactory> factory;
    std::string localAddress;
    HelperCamera* camera = nullptr;
    // The share service's part when the device's talk goes to this machine.
    std::function<void(const std::string& sessionId)> talkPreempted;
  };
  NativePublisherEnd(Needs needs, page_share::PageShareSignalSender send, std::string sessionId, std::string receiverId,
                     std::string accessToken);
  ~NativePublisherEnd();

  bool offer();
  bool answer(const std::string& sdp);
  bool candidate(const std::string& mid, int64_t index, const std::string& candidate);
  bool renegotiate(const std::string& sdp);
  void trickle() {}  // the publisher's candidates go out as it finds them
  void pauseFrames(bool paused) { frames_->pause(paused); }
  bool listen(bool on);
  // Talk to the camera's cell `targetId`, or none.
  bool talk(bool on, const std::string& targetId = {});

 private:
  struct Relay;
  void handle(const player::PageShareNativeWebRtcEvent& event);

  Needs needs_;
  std::string sessionId_, receiverId_, accessToken_;
  std::shared_ptr<Relay> relay_;
  std::shared_ptr<PaintedPageFrames> frames_;
  page_share::PageShareSignalSender send_;
  std::string talkTargetId_;
  std::shared_ptr<app_player_desktop::PageShareNativeWebRtcPublisher> publisher_;
};

}  // namespace services::guest_test
