// The sender of bench_page_share_latency: the plugin's publisher of a page share, fed
// by the scene's page-share capture as a scene renderer's tick feeds it (the frames
// due at the share's rate, off a page scene that renders at the canvas rate).
// Stages: "submit" (the capture takes the page picture), "i420" (the capture's worker
// gives the frame out), "pushed" (the publisher handed it to its video source).
#include <sys/prctl.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "page_share/page_share_native_webrtc_publisher.h"
#include "page_share_latency_common.h"
#include "page_share_latency_stage_tracer.h"
#include "scene/page_share_capture.h"

namespace page_share_latency {

namespace {

using Json = nlohmann::json;

// The page scene and its one capture: what the scene renderer does for a share.
class ScenePageFrames final : public app_player_desktop::PageShareFrameHooks {
 public:
  bool StartPageShareFrameSource(int64_t, const std::string& session, int32_t width, int32_t height, int32_t fps,
                                 app_player_desktop::I420FrameCallback on_frame) override {
    auto sink = [on_frame](const std::string& id, std::vector<uint8_t> bytes, int64_t timestamp, int32_t w, int32_t h) {
      const int64_t taken = NowNs();
      // The worker takes the name of the thread that started it: give it its own, so
      // its CPU time is told apart.
      static thread_local const bool named = ::prctl(PR_SET_NAME, "page-capture") == 0;
      (void)named;
      const uint8_t* y = bytes.data();
      std::optional<uint32_t> frame;
      if (w == kWidth && h == kHeight && bytes.size() >= size_t{kWidth} * kHeight) {
        frame = ReadFrameNumber([y](int x, int row) { return y[static_cast<size_t>(row) * kWidth + x]; });
      }
      on_frame(id, std::move(bytes), timestamp, w, h);
      const int64_t pushed = NowNs();
      if (!frame.has_value()) return;
      SayStage("i420", frame.value(), taken);
      SayStage("pushed", frame.value(), pushed);
    };
    std::lock_guard<std::mutex> lock(mutex_);
    player::EndPageShareCapture(std::move(capture_));
    capture_ = std::make_unique<player::PageShareCapture>(
        player::PageShareCaptureSettings{session, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                         static_cast<uint32_t>(fps), 0, nullptr, std::move(sink)});
    return true;
  }
  bool StopPageShareCapture(int64_t, const std::string&) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool had = capture_ != nullptr;
    player::EndPageShareCapture(std::move(capture_));
    return had;
  }
  // One tick of the page scene: frame `frame` is rendered into `pixels`.
  void Tick(uint8_t* pixels, uint32_t frame) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (capture_ == nullptr || !capture_->IsFrameDue(NowNs())) return;
    StampRgba(pixels, kWidth * 4, frame);
    const int64_t now = NowNs();
    SayStage("submit", frame, now);
    capture_->SubmitFrame(pixels, kWidth, kHeight, kWidth * 4, now / 1000);
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<player::PageShareCapture> capture_;
};

void Announce(const player::PageShareNativeWebRtcEvent& e) {
  if (e.type == "offer") {
    Say("sig " + Json{{"type", "offer"}, {"sdp", e.sdp}}.dump());
  } else if (e.type == "candidate") {
    Say("sig " +
        Json{
            {"type", "candidate"}, {"candidate", e.candidate}, {"sdpMid", e.sdpMid}, {"sdpMLineIndex", e.sdpMLineIndex}}
            .dump());
  } else {
    Say("state " + e.type + " " + e.state + " " + e.error);
  }
}

// The receiver's messages: its answer and its candidates.
void Apply(app_player_desktop::PageShareNativeWebRtcPublisher& publisher, const std::string& text) {
  const Json message = Json::parse(text, nullptr, false);
  if (!message.is_object()) return;
  const std::string type = message.value("type", "");
  if (type == "webrtcAnswer") {
    if (!publisher.SetRemoteAnswer(message.value("sdp", ""))) Say("state error answer refused");
  } else if (type == "webrtcCandidate") {
    (void)publisher.AddRemoteCandidate(message.value("candidate", ""), message.value("sdpMid", ""),
                                       message.value("sdpMLineIndex", 0));
  }
}

}  // namespace

int RunSender() {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  TraceSenderStages();
  const auto factory = rtc::makePeerFactory();
  if (factory == nullptr) {
    Say("state error no WebRTC layer");
    return 2;
  }
  rtc::PeerConfig network;
  network.localAddresses = {"127.0.0.1"};
  const auto frames = std::make_shared<ScenePageFrames>();
  const auto publisher = std::make_shared<app_player_desktop::PageShareNativeWebRtcPublisher>(
      factory, player::PublisherSettings{"bench-share", 1, kWidth, kHeight, kFramesPerSecond, kBitrate}, Announce,
      frames, network);
  if (!publisher->Start()) {
    Say("state error the publisher did not start");
    return 2;
  }
  auto pages = PaintPages();
  std::atomic<bool> rendering{true};
  std::thread scene([&] {
    ::prctl(PR_SET_NAME, "page-scene");
    const auto period = std::chrono::nanoseconds(1000000000 / kSceneTicksPerSecond);
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t tick = 1; rendering; ++tick) {
      frames->Tick(pages[tick % kPages].data(), tick);
      std::this_thread::sleep_until(start + period * tick);
    }
  });
  double cpuAtGo = 0;
  int64_t wallAtGo = 0;
  std::map<int, ThreadTime> threadsAtGo;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.rfind("sig ", 0) == 0) {
      Apply(*publisher, line.substr(4));
    } else if (line == "go") {
      cpuAtGo = CpuSeconds();
      wallAtGo = NowNs();
      threadsAtGo = ThreadTimes();
    } else if (line == "stop") {
      Say(ThreadCpuLine(threadsAtGo));
      Say("cpu " + std::to_string(CpuSeconds() - cpuAtGo) + " " + std::to_string((NowNs() - wallAtGo) / 1e9));
    } else if (line == "quit") {
      break;
    }
  }
  rendering = false;
  scene.join();
  publisher->Stop();
  return 0;
}

}  // namespace page_share_latency
