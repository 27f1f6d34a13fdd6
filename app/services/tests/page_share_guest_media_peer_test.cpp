// The receiver's media session over the real WebRTC layer, in a network namespace of
// the test's own: a publisher end of the same layer offers VP8 pictures and Opus
// sound, the service answers through its port, the pictures reach the renderer, the
// statistics grow, and talk renegotiates from the answering side. The binary's main()
// (page_share_guest_end_to_end_test.cpp) enters the namespace.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "await_task.h"
#include "netns_main.h"
#include "page_share_guest_media_fakes.h"
#include "peer_steps.h"
#include "rtc/peer.h"
#include "services/page_share_guest/page_share_guest_media_service.h"

namespace services {
namespace {

using namespace std::chrono_literals;
using page_share::Json;
using page_share::OrderedJson;

using rtc_test::awaitDescription;
using rtc_test::awaitSdp;
constexpr auto kStep = rtc_test::kSignalling;
// Given to authorize() and put into each message by toReceiver(), so both sides carry the same
// token.
const std::string kToken = "media-token-0123456789";

// A microphone that plays a tone into its source until it is released.
class ToneCapture final : public rtc::MicrophoneCapture {
 public:
  explicit ToneCapture(std::shared_ptr<rtc::AudioSource> source)
      : thread_([this, source] {
          // 480 samples at 48000 a second are 10 ms of sound, the length of the sleep below;
          // change one and the other has to follow.
          std::vector<int16_t> block(480);
          uint64_t n = 0;
          while (!stop_) {
            // n runs on from block to block, so the 440 Hz wave has no jump at the seams. One
            // cycle takes about 109 samples, and the peak of 9000 stays well inside 16 bits.
            for (auto& s : block) s = static_cast<int16_t>(9000 * std::sin(2 * std::numbers::pi * 440 * n++ / 48000.0));
            source->captureFrame(block.data(), 16, 48000, 1, block.size());
            std::this_thread::sleep_for(10ms);
          }
        }) {}
  ~ToneCapture() override {
    // The flag has to come before the join, or the loop would never end. The wait is about one
    // block, as the thread may be asleep.
    stop_ = true;
    thread_.join();
  }

 private:
  // Declared before thread_ because members are built in this order and the thread reads the flag
  // as soon as it starts.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class ToneDevices final : public rtc::AudioDevices {
 public:
  std::vector<rtc::MediaDeviceInfo> listDevices() override { return {{"audiooutput", "out", "Test output"}}; }
  std::shared_ptr<rtc::AudioOutput> createOutput(const std::string&, std::string*) override {
    return std::make_shared<media_test::FakeOutput>();
  }
  std::unique_ptr<rtc::MicrophoneCapture> startMicrophone(const rtc::MicrophoneConstraints&,
                                                          std::shared_ptr<rtc::AudioSource> source,
                                                          std::string*) override {
    // The tone lasts as long as the caller keeps the returned object.
    return std::make_unique<ToneCapture>(std::move(source));
  }
};

// Draws a white bar, 16 columns wide from column x, on black. The chroma planes have half the
// width and height and hold 128, which is no colour, so one buffer serves for both. The limit of
// 160 cuts the bar at the right edge: x = 150 draws ten columns.
void pushPicture(rtc::VideoSource& source, int x) {
  std::vector<uint8_t> y(160 * 120, 16);
  std::vector<uint8_t> uv(80 * 60, 128);
  for (int row = 0; row < 120; ++row) {
    for (int col = x; col < x + 16 && col < 160; ++col) y[static_cast<size_t>(row * 160 + col)] = 235;
  }
  (void)source.pushFrame({160, 120, y.data(), 160, uv.data(), 80, uv.data(), 80});
}

Json toReceiver(const std::string& type, Json fields) {
  Json message = {{"v", 1}, {"type", type}, {"sessionId", "s1"}, {"receiverId", "r1"}, {"accessToken", kToken}};
  // Written after the common fields, so a field of the same name replaces the default. The ids s1
  // and r1 are those given to prepare().
  for (auto& [key, value] : fields.items()) message[key] = value;
  return message;
}

TEST(GuestMediaPeerTest, AnswersThePublisherDecodesAndTalksBack) {
  RTC_REQUIRE_PRIVATE_NETWORK();
  const auto factory = rtc::makePeerFactory();
  ASSERT_NE(factory, nullptr);
  rtc::PeerConfig config;
  // Both ends get this config, so both work on the loopback address.
  config.localAddresses = {"127.0.0.1"};
  const auto pc = factory->createPeerConnection(config);
  // The peer takes its observer as a weak pointer; this variable is what keeps it alive through
  // the test.
  auto publisher = std::make_shared<rtc_test::Endpoint>();
  pc->registerObserver(publisher);
  const auto video = factory->createVideoSource("video");
  ASSERT_TRUE(pc->addTrack(factory->createVideoTrack(video, "v"), {"s"}));
  ASSERT_TRUE(pc->addTrack(factory->createAudioTrack(factory->createAudioSource("audio"), "a"), {"s"}));
  const std::string offer = awaitSdp(*pc, true);
  ASSERT_EQ(offer.rfind("v=0", 0), 0u) << offer;
  // The offer has to be the publisher's local description before the answer to it can be applied.
  ASSERT_TRUE(awaitDescription(*pc, true, offer, "offer"));

  // The service's callbacks write into these two by reference, so they are declared before it and
  // destroyed after it.
  std::vector<OrderedJson> sent;
  std::vector<std::string> failures;
  PageShareGuestMediaService service(factory, std::make_shared<ToneDevices>(), {}, config);
  ASSERT_TRUE(
      testsupport::awaitTaskVoid(service.prepare({"s1", "r1", [&](const OrderedJson& m) { sent.push_back(m); },
                                                  [&](const std::string& code) { failures.push_back(code); }})));
  ASSERT_TRUE(testsupport::awaitTask(service.authorize(kToken))->ok());
  ASSERT_TRUE(testsupport::awaitTask(service.handleSignal(toReceiver("webrtcOffer", {{"sdp", offer}})), kStep)->ok());
  ASSERT_FALSE(sent.empty());
  ASSERT_EQ(sent[0]["type"], "webrtcAnswer");
  const std::string answer = sent[0]["sdp"];
  EXPECT_EQ(answer.find("H264"), std::string::npos);
  ASSERT_TRUE(awaitDescription(*pc, false, answer, "answer"));

  // The publisher's camera: pictures every 33 ms whatever the test waits for.
  std::atomic<bool> filming{true};
  std::thread camera([&] {
    for (int x = 0; filming; x = (x + 3) % 144) {
      pushPicture(*video, x);
      std::this_thread::sleep_for(33ms);
    }
  });
  // Stops the camera on every way out, also when an ASSERT returns early; destroying a thread that
  // is still joinable would end the whole program. Being declared after the thread, it is
  // destroyed first.
  struct Join {
    std::atomic<bool>& flag;
    std::thread& thread;
    ~Join() {
      flag = false;
      thread.join();
    }
  } joinCamera{filming, camera};
  // Message 0 is the answer, which was applied above.
  size_t forwarded = 1;
  // Carries candidates both ways until done() holds or the time is up. Nothing else passes them
  // on, so each wait for the connection has to go through here.
  const auto pump = [&](const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline && !done()) {
      for (const auto& c : publisher->take()) {
        service.handleSignal(toReceiver("webrtcCandidate", {{"candidate", c.candidate},
                                                            {"sdpMid", c.sdpMid.empty() ? "0" : c.sdpMid},
                                                            {"sdpMLineIndex", c.sdpMLineIndex}}));
      }
      // The index lives outside the lambda, so each message is looked at once across all pumps.
      // Other types are passed over here and read from sent by the test itself.
      for (; forwarded < sent.size(); ++forwarded) {
        if (sent[forwarded]["type"] != "webrtcCandidate") continue;
        (void)pc->addIceCandidate(sent[forwarded]["sdpMid"], sent[forwarded]["sdpMLineIndex"],
                                  sent[forwarded]["candidate"]);
      }
      // Runs the Qt event loop while waiting, so events queued for this thread are handled; a
      // plain sleep would hold them up.
      QTest::qWait(20);
    }
    return done();
  };
  ASSERT_TRUE(pump([&] { return service.renderer().framesRendered() >= 10; }, kStep));
  EXPECT_EQ(service.state.value(), PageShareGuestMediaState::connected);
  // Every picture that came is shown or replaced by a newer one (one may be on its way).
  const uint64_t shown = service.renderer().framesRendered();
  const uint64_t skipped = service.renderer().framesSkipped();
  // Arrivals are read last: a picture that comes in between can only raise this side, so the
  // comparison still holds.
  EXPECT_GE(service.renderer().framesArrived(), shown + skipped);
  const QImage first = service.renderer().frame();
  EXPECT_EQ(first.size(), QSize(160, 120));
  (void)pump([] { return false; }, 1s);
  // The camera moves the bar 3 columns every 33 ms, about 90 columns in a second. A full sweep has
  // 48 positions and takes about 1.6 s, so the bar has not come round to the same place.
  const QImage second = service.renderer().frame();
  EXPECT_NE(first, second) << "two pictures a second apart are the same";
  if (const char* folder = std::getenv("CORVANE_MEDIA_FRAMES")) {
    first.save(QString(folder) + "/first.png");
    second.save(QString(folder) + "/second.png");
  }
  ASSERT_TRUE(pump([&] { return service.diagnostics.value().bytesReceived.value_or(0) > 0; }, 5s));
  const PageShareGuestMediaDiagnostics early = service.diagnostics.value();
  // An empty optional compares below any value, so a reading without the count cannot pass for
  // growth.
  ASSERT_TRUE(pump([&] { return service.diagnostics.value().bytesReceived > early.bytesReceived; }, 5s));
  const PageShareGuestMediaDiagnostics later = service.diagnostics.value();
  EXPECT_TRUE(later.statsAvailable);
  EXPECT_GT(later.framesDecoded.value_or(0), 0);
  EXPECT_GT(later.packetsReceived.value_or(0), 0);
  EXPECT_EQ(later.connectionState, "connected");
  EXPECT_FALSE(later.mediaStalled);

  // Talk: the receiver offers, the publisher answers, and hears the microphone.
  auto talking = std::make_shared<std::optional<bool>>();
  // Not awaited here, because the test itself has to answer the new offer before it looks for the
  // result.
  service.setTalkMicrophoneEnabled(true).then([talking](bool on) { *talking = on; });
  ASSERT_TRUE(pump([&] { return sent.back()["type"] == "webrtcRenegotiationOffer"; }, kStep));
  const std::string reoffer = sent.back()["sdp"];
  // The roles are swapped now: the service's offer is the publisher's remote description, and the
  // publisher's answer becomes its local one before it is sent back.
  ASSERT_TRUE(awaitDescription(*pc, false, reoffer, "offer"));
  const std::string reanswer = awaitSdp(*pc, false);
  ASSERT_EQ(reanswer.rfind("v=0", 0), 0u) << reanswer;
  ASSERT_TRUE(awaitDescription(*pc, true, reanswer, "answer"));
  ASSERT_TRUE(
      testsupport::awaitTask(service.handleSignal(toReceiver("webrtcRenegotiationAnswer", {{"sdp", reanswer}})), kStep)
          ->ok());
  ASSERT_TRUE(pump([&] { return talking->has_value(); }, kStep));
  EXPECT_EQ(*talking, true);
  EXPECT_TRUE(failures.empty()) << "before talk is heard: " << (failures.empty() ? "" : failures.front());
  // 9600 samples are 0.2 s at 48000 a second, or twenty blocks of ToneCapture. A failure here does
  // not return, so the shutdown below is still tested.
  EXPECT_TRUE(pump([&] { return publisher->pcm->samples >= 9600; }, kStep)) << "the publisher hears no talk";
  EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures.front());
  ASSERT_TRUE(testsupport::awaitTaskVoid(service.shutdown()));
  EXPECT_EQ(service.state.value(), PageShareGuestMediaState::idle);
  pc->close();
}

}  // namespace
}  // namespace services
