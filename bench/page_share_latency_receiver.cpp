// The receiver of bench_page_share_latency: the receiver's media service on the WebRTC
// layer, answering the sender's offer as the guest service hands it over. Stages:
// "decoded" (the decode branch gives the picture out, before the renderer's sink
// takes it) and "view" (the renderer hands the picture to the view on the UI thread).
#include <sys/prctl.h>

#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "page_share_latency_common.h"
#include "page_share_latency_stage_tracer.h"
#include "rtc/peer.h"
#include "services/page_share_guest/page_share_guest_media_service.h"

namespace page_share_latency {

namespace {

using page_share::Json;

// Reads the frame number of each decoded picture as it leaves the decode branch.
class DecodedFrames final : public rtc::VideoSink {
 public:
  void onFrame(const rtc::I420Frame& frame) override {
    const int64_t now = NowNs();
    if (frame.width != kWidth || frame.height != kHeight) return;
    const auto number =
        ReadFrameNumber([&frame](int x, int y) { return frame.y[static_cast<ptrdiff_t>(y) * frame.strideY + x]; });
    if (number) SayStage("decoded", *number, now);
  }
};

// The renderer's I420 to RGB conversion of one 1920 × 1080 picture, by itself
// (median of 9, after the measured seconds): the part of the hand-off that is work.
std::string ConversionLine() {
  std::vector<uint8_t> y(size_t{kWidth} * kHeight, 120);
  std::vector<uint8_t> u(size_t{kWidth / 2} * (kHeight / 2), 110);
  std::vector<uint8_t> v(u.size(), 140);
  const rtc::I420Frame frame{kWidth, kHeight, y.data(), kWidth, u.data(), kWidth / 2, v.data(), kWidth / 2};
  std::vector<double> ms;
  for (int i = 0; i < 9; ++i) {
    const int64_t start = NowNs();
    const QImage image = services::pageShareImageOfI420(frame);
    ms.push_back(static_cast<double>(NowNs() - start) / 1e6);
    if (image.isNull()) return "convert 0";
  }
  std::sort(ms.begin(), ms.end());
  return "convert " + std::to_string(ms[ms.size() / 2]);
}

class Receiver {
 public:
  Receiver(std::shared_ptr<rtc::PeerFactory> factory, rtc::PeerConfig config)
      : service_(std::move(factory), nullptr, {}, std::move(config)), token_(RandomToken(22)) {
    QObject::connect(&service_.renderer(), &services::PageShareGuestVideoRenderer::frameReady, &service_,
                     [this] { OnFrameReady(); });
  }

  QCoro::Task<void> Start() {
    services::PageShareGuestMediaContext context{"s1", "r1",
                                                 [](const page_share::OrderedJson& m) { Say("sig " + m.dump()); },
                                                 [](const std::string& code) { Say("state failure " + code); }};
    co_await service_.prepare(std::move(context));
    const page_share::PageShareCheck authorised = co_await service_.authorize(token_);
    if (!authorised.ok()) Say("state error not authorised");
  }

  // The sender's offer and candidates, as the guest service hands them over.
  void Apply(const std::string& text) {
    const Json message = Json::parse(text, nullptr, false);
    if (!message.is_object()) return;
    const std::string type = message.value("type", "");
    if (type == "offer") {
      (void)service_.handleSignal(ToReceiver("webrtcOffer", {{"sdp", message.value("sdp", "")}}));
    } else if (type == "candidate") {
      const std::string mid = message.value("sdpMid", "");
      (void)service_.handleSignal(
          ToReceiver("webrtcCandidate", {{"candidate", message.value("candidate", "")},
                                         {"sdpMid", mid.empty() ? "0" : mid},
                                         {"sdpMLineIndex", message.value("sdpMLineIndex", 0)}}));
    }
  }

  QCoro::Task<void> Stop() { co_await service_.shutdown(); }

 private:
  Json ToReceiver(const std::string& type, Json fields) const {
    Json message = {{"v", 1}, {"type", type}, {"sessionId", "s1"}, {"receiverId", "r1"}, {"accessToken", token_}};
    for (auto& [key, value] : fields.items()) message[key] = value;
    return message;
  }

  void OnFrameReady() {
    const int64_t now = NowNs();
    auto& renderer = service_.renderer();
    if (!decodedInstalled_) InstallDecodedSink(renderer);
    const QImage image = renderer.frame();
    if (image.width() != kWidth || image.height() != kHeight) return;
    const auto number = ReadFrameNumber(
        [&image](int x, int y) { return qGreen(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]); });
    if (number) SayStage("view", *number, now);
  }

  // Puts the decoded-picture reader ahead of the renderer's own sink on the video
  // track: the renderer binds again after it.
  void InstallDecodedSink(services::PageShareGuestVideoRenderer& renderer) {
    const auto stream = renderer.sourceStream();
    if (stream == nullptr) return;
    for (const auto& track : stream->tracks()) {
      if (track->kind() != "video") continue;
      track->addVideoSink(decoded_);
      renderer.setSourceStream(stream);
      decodedInstalled_ = true;
      return;
    }
  }

  services::PageShareGuestMediaService service_;
  const std::string token_;
  const std::shared_ptr<DecodedFrames> decoded_ = std::make_shared<DecodedFrames>();
  bool decodedInstalled_ = false;
};

}  // namespace

int RunReceiver(int argc, char** argv) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  QCoreApplication app(argc, argv);
  TraceReceiverStages();
  const auto factory = rtc::makePeerFactory();
  if (factory == nullptr) {
    Say("state error no WebRTC layer");
    return 2;
  }
  rtc::PeerConfig config;
  config.localAddresses = {"127.0.0.1"};
  Receiver receiver(factory, config);
  (void)receiver.Start();
  double cpuAtGo = 0;
  int64_t wallAtGo = 0;
  std::map<int, ThreadTime> threadsAtGo;
  // The standard input on a thread of its own; each line is handled on the UI thread.
  std::thread reader([&] {
    std::string line;
    while (std::getline(std::cin, line)) {
      const bool quit = line == "quit";
      QMetaObject::invokeMethod(
          &app,
          [&receiver, &cpuAtGo, &wallAtGo, &threadsAtGo, &app, line] {
            if (line.rfind("sig ", 0) == 0) {
              receiver.Apply(line.substr(4));
            } else if (line == "go") {
              cpuAtGo = CpuSeconds();
              wallAtGo = NowNs();
              threadsAtGo = ThreadTimes();
            } else if (line == "stop") {
              Say(ThreadCpuLine(threadsAtGo));
              Say(ConversionLine());
              Say("cpu " + std::to_string(CpuSeconds() - cpuAtGo) + " " + std::to_string((NowNs() - wallAtGo) / 1e9));
            } else if (line == "quit") {
              receiver.Stop().then([&app] { app.quit(); });
            }
          },
          Qt::QueuedConnection);
      if (quit) return;
    }
    QMetaObject::invokeMethod(
        &app, [&app] { app.quit(); }, Qt::QueuedConnection);
  });
  const int code = QCoreApplication::exec();
  reader.join();
  return code;
}

}  // namespace page_share_latency
