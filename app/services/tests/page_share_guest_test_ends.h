// The two ends of a share for the receiver's tests that run the real pieces: the sender
// (the real share service and LAN host, with a publisher for each viewer: by default a
// publisher end of the WebRTC layer sending a moving picture and a tone) and the
// receiver (the real guest service and its media session on the WebRTC layer and the
// sound devices).
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/kv_store.h"
#include "core/secret_protector.h"
#include "page_share/page_share_audio_desk.h"
#include "page_share/page_share_lan_crypto.h"
#include "page_share/page_share_lan_host_environment.h"
#include "page_share/page_share_lan_host_service.h"
#include "page_share/page_share_media_host_service.h"
#include "page_share/page_share_session_service.h"
#include "page_share_session_fixture.h"
#include "peer_steps.h"
#include "rtc/audio_devices.h"
#include "rtc/peer.h"
#include "services/page_share_guest/page_share_guest_media_service.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "test_viewer.h"

namespace services::guest_test {

using namespace std::chrono_literals;
using page_share::Json;
using page_share::PageShareCheck;
using page_share::PageShareLanEndpoint;
using page_share::PageSharePublicSummary;

// The camera's tone.
constexpr double kToneHz = 440;

// The tone's level in a recording at 48 kHz: the median Goertzel level of its 20 ms
// windows that are not silent (0 when all are).
inline double toneLevelOf(const std::vector<int16_t>& sound, double hz) {
  constexpr size_t kWindow = 960;
  std::vector<double> levels;
  for (size_t start = 0; start + kWindow <= sound.size(); start += kWindow) {
    const std::vector<int16_t> window(sound.begin() + long(start), sound.begin() + long(start + kWindow));
    const auto peak =
        std::max_element(window.begin(), window.end(), [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); });
    if (std::abs(*peak) >= 300) levels.push_back(rtc_test::toneLevel(window, hz, 48000));
  }
  if (levels.empty()) return 0;
  std::nth_element(levels.begin(), levels.begin() + long(levels.size() / 2), levels.end());
  return levels[levels.size() / 2];
}
inline std::vector<int16_t> pcmOf(const std::vector<float>& samples) {
  std::vector<int16_t> pcm;
  for (const float s : samples) pcm.push_back(static_cast<int16_t>(std::clamp(s, -1.0f, 1.0f) * 32767));
  return pcm;
}

// What a remote sound track plays, mono 16-bit at 48 kHz.
class SoundRecorder final : public rtc::AudioSink {
 public:
  void onAudioData(const int16_t* pcm, int32_t bits, int32_t rate, size_t channels, size_t frames) override {
    if (bits != 16 || rate != 48000 || channels == 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < frames; ++i) sound_.push_back(pcm[i * channels]);
  }
  std::vector<int16_t> take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(sound_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<int16_t> sound_;
};

// The shared page's one playing cell, and the live page's sound switches, which work.
inline page_share::PageShareDeviceTarget cameraCell() {
  page_share::PageShareDeviceTarget target;
  target.cellIndex = 0;
  target.deviceId = "CAM-A";
  target.title = "Front door";
  return target;
}
struct AnsweringAudioPublisher final : page_share::PageShareAudioPublisher {
  QCoro::Task<bool> setTalkTarget(std::string, std::optional<page_share::PageShareDeviceTarget>) override {
    co_return true;
  }
  QCoro::Task<bool> setListeningTarget(std::string, std::optional<page_share::PageShareDeviceTarget>) override {
    co_return true;
  }
};

// A camera in its own thread: a bright bar moving across the picture every 33 ms, and a
// 440 Hz tone in 10 ms blocks, until the object goes.
class MovingCamera {
 public:
  MovingCamera(std::shared_ptr<rtc::VideoSource> video, std::shared_ptr<rtc::AudioSource> audio)
      : thread_([this, video, audio] {
          std::vector<uint8_t> y(160 * 120), uv(80 * 60, 128);
          std::vector<int16_t> block(480);
          uint64_t n = 0;
          auto next = std::chrono::steady_clock::now();
          for (int tick = 0; !stop_; ++tick) {
            for (int i = 0; i < 3; ++i) {
              for (auto& s : block)
                s = static_cast<int16_t>(9000 * std::sin(2 * std::numbers::pi * kToneHz * double(n++) / 48000));
              audio->captureFrame(block.data(), 16, 48000, 1, block.size());
            }
            if (!paused_) {
              const int x = (tick * 3) % 144;
              std::fill(y.begin(), y.end(), uint8_t(16));
              for (int row = 0; row < 120; ++row) {
                for (int col = x; col < x + 16; ++col) y[size_t(row * 160 + col)] = 235;
              }
              (void)video->pushFrame({160, 120, y.data(), 160, uv.data(), 80, uv.data(), 80});
            }
            next += 30ms;
            std::this_thread::sleep_until(next);
          }
        }) {}
  ~MovingCamera() {
    stop_ = true;
    thread_.join();
  }
  void pause(bool paused) { paused_ = paused; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> paused_{false};
  std::thread thread_;
};

// The sender's publisher for one viewer: a peer of the WebRTC layer that offers VP8
// pictures and Opus sound, answers the viewer's renegotiation, and hears its microphone.
class TestPublisher {
 public:
  TestPublisher(std::shared_ptr<rtc::PeerFactory> factory, page_share::PageShareSignalSender send,
                std::string sessionId, std::string receiverId, std::string accessToken, const std::string& localAddress)
      : factory_(std::move(factory)),
        send_(std::move(send)),
        sessionId_(std::move(sessionId)),
        receiverId_(std::move(receiverId)),
        accessToken_(std::move(accessToken)) {
    rtc::PeerConfig config;
    config.localAddresses = {localAddress};
    pc_ = factory_->createPeerConnection(config);
    pc_->registerObserver(endpoint);
    const auto video = factory_->createVideoSource("video");
    const auto audio = factory_->createAudioSource("audio");
    EXPECT_TRUE(pc_->addTrack(factory_->createVideoTrack(video, "v"), {"s"}));
    EXPECT_TRUE(pc_->addTrack(factory_->createAudioTrack(audio, "a"), {"s"}));
    camera = std::make_unique<MovingCamera>(video, audio);
  }
  ~TestPublisher() {
    camera.reset();
    pc_->close();
  }

  bool offer() {
    const std::string sdp = rtc_test::awaitSdp(*pc_, true);
    if (!rtc_test::awaitDescription(*pc_, true, sdp, "offer")) return false;
    send("webrtcOffer", {{"sdp", sdp}});
    return true;
  }
  bool answer(const std::string& sdp) { return rtc_test::awaitDescription(*pc_, false, sdp, "answer"); }
  bool candidate(const std::string& mid, int64_t index, const std::string& candidate) {
    return pc_->addIceCandidate(mid, int(index), candidate);
  }
  bool renegotiate(const std::string& sdp) {
    if (!rtc_test::awaitDescription(*pc_, false, sdp, "offer")) return false;
    const std::string reply = rtc_test::awaitSdp(*pc_, false);
    if (!rtc_test::awaitDescription(*pc_, true, reply, "answer")) return false;
    send("webrtcRenegotiationAnswer", {{"sdp", reply}});
    return true;
  }
  // Hands the viewer the candidates gathered since the last call.
  void trickle() {
    for (const auto& c : endpoint->take()) {
      send("webrtcCandidate", {{"candidate", c.candidate},
                               {"sdpMid", c.sdpMid.empty() ? "0" : c.sdpMid},
                               {"sdpMLineIndex", c.sdpMLineIndex}});
    }
  }

  std::shared_ptr<rtc_test::Endpoint> endpoint = std::make_shared<rtc_test::Endpoint>();
  std::unique_ptr<MovingCamera> camera;

  // A message of this viewer's media to it, as the native publisher sends them.
  void send(const std::string& type, Json fields) {
    Json message = {{"v", 1},
                    {"type", type},
                    {"sessionId", sessionId_},
                    {"receiverId", receiverId_},
                    {"accessToken", accessToken_}};
    for (auto& [key, value] : fields.items()) message[key] = value;
    send_(message);
  }

 private:
  std::shared_ptr<rtc::PeerFactory> factory_;
  page_share::PageShareSignalSender send_;
  std::string sessionId_, receiverId_, accessToken_;
  std::shared_ptr<rtc::PeerConnection> pc_;
};

// The sender: a real share service and its LAN host, its media messages going to a
// publisher for each viewer (`makePublisher`; by default the test publisher, whose
// candidates are on `localAddress`). A publisher offers with `offer()`, takes the
// viewer's answer, candidates and renegotiation offers, and may hand its own
// candidates on in `trickle()`.
template <typename Publisher>
struct SenderOf {
  using MakePublisher = std::function<std::unique_ptr<Publisher>(
      page_share::PageShareSignalSender send, std::string sessionId, std::string receiverId, std::string token)>;

  explicit SenderOf(std::shared_ptr<rtc::PeerFactory> peers, std::string address = "127.0.0.1")
      : factory(std::move(peers)), localAddress(std::move(address)) {
    if constexpr (std::is_constructible_v<Publisher, std::shared_ptr<rtc::PeerFactory>,
                                          page_share::PageShareSignalSender, std::string, std::string, std::string,
                                          std::string>) {
      makePublisher = [this](page_share::PageShareSignalSender send, std::string sessionId, std::string receiverId,
                             std::string token) {
        return std::make_unique<Publisher>(factory, std::move(send), std::move(sessionId), std::move(receiverId),
                                           std::move(token), localAddress);
      };
    }
    page_share::PageShareDeviceAudioBridge bridge;
    bridge.resolveTargets = [](const page_share::PageShareSource&) {
      return page_share::PageShareResult<std::vector<page_share::PageShareDeviceTarget>>::success({cameraCell()});
    };
    bridge.listening = [](std::string, page_share::PageShareDeviceTarget, bool) -> QCoro::Task<bool> {
      co_return true;
    };
    bridge.talk = [](std::string, page_share::PageShareDeviceTarget, bool) -> QCoro::Task<bool> { co_return true; };
    world.service->registerDeviceAudioBridge(bridge);
    world.service->setAudioPublisher(&audioPublisher);
  }

  // Shares page `page` of the main window.
  page_share::PageShareSession share(page_share::PageShareCreateOptions options, int64_t page = 0) {
    const page_share::PageShareSession session = world.active(std::move(options), 4, page);
    if (host) return session;
    auto environment =
        page_share::pageShareLanHostEnvironment(*world.service, page_share::PageShareMediaHostService::instance());
    environment.startPublisher = [this](std::string token, std::string receiverId,
                                        page_share::PageShareSignalSender send,
                                        page_share::PageShareSession shared) -> QCoro::Task<PageShareCheck> {
      publisher = makePublisher(std::move(send), shared.sessionId, receiverId, token);
      ++publisherStarts;
      const bool offered = publisher->offer();
      if (!offered) co_return PageShareCheck::failure(page_share::PageShareError::state("offer_failed"));
      co_return PageShareCheck::success();
    };
    environment.handleAnswer = [this](std::string, std::string, std::string sdp,
                                      std::string) -> QCoro::Task<PageShareCheck> {
      const bool set = publisher && publisher->answer(sdp);
      if (!set) co_return PageShareCheck::failure(page_share::PageShareError::state("answer_failed"));
      co_return PageShareCheck::success();
    };
    environment.handleCandidate = [this](std::string, std::string candidate, std::string, int64_t index,
                                         std::string mid, std::string) -> QCoro::Task<PageShareCheck> {
      if (publisher) (void)publisher->candidate(mid, index, candidate);
      co_return PageShareCheck::success();
    };
    environment.handleRenegotiationOffer = [this](std::string, std::string, std::string sdp,
                                                  std::string) -> QCoro::Task<PageShareCheck> {
      ++renegotiations;
      const bool answered = publisher && publisher->renegotiate(sdp);
      if (!answered) co_return PageShareCheck::failure(page_share::PageShareError::state("renegotiation_failed"));
      co_return PageShareCheck::success();
    };
    environment.stopPublisher = [this](std::string) -> QCoro::Task<void> {
      publisher.reset();
      co_return;
    };
    environment.stopAllPublishers = [this]() -> QCoro::Task<void> {
      publisher.reset();
      co_return;
    };
    host = std::make_unique<page_share::PageShareLanHostService>(std::move(environment));
    host->initialize();
    EXPECT_TRUE(QTest::qWaitFor([&] { return host->isRunning(); }, 15000));
    const auto identity = page_share::PageShareLanCryptoIdentity::instance();
    endpoint = PageShareLanEndpoint{(*identity.value)->senderId(), (*identity.value)->publicKeyEncoded(), localAddress,
                                    *host->port()};
    return session;
  }
  PageSharePublicSummary summaryOf(const page_share::PageShareSession& session) {
    return PageSharePublicSummary::fromSession(endpoint, std::nullopt, endpoint.senderInstanceId, session);
  }

  std::shared_ptr<rtc::PeerFactory> factory;
  std::string localAddress;
  page_share_test::SessionWorld world;
  AnsweringAudioPublisher audioPublisher;
  MakePublisher makePublisher;
  std::unique_ptr<Publisher> publisher;
  int publisherStarts = 0;
  int renegotiations = 0;
  std::unique_ptr<page_share::PageShareLanHostService> host;
  PageShareLanEndpoint endpoint;
};
using Sender = SenderOf<TestPublisher>;

// The receiver: the guest service over a temporary box with the real media session,
// finding senders by `startBrowse` and listing them by `queryList`, its candidates on
// `localAddress`.
struct Receiver {
  Receiver(std::shared_ptr<rtc::PeerFactory> factory, PageShareGuestBrowseStart startBrowse,
           PageShareGuestListQuery queryList, const std::string& localAddress = "127.0.0.1") {
    EXPECT_TRUE(dir.isValid());
    box = core::KvStore::open(dir.filePath("settings.sqlite").toStdString());
    protector = core::SecretProtector::open(dir.filePath("secret.key").toStdString());
    rtc::PeerConfig config;
    config.localAddresses = {localAddress};
    media = std::make_shared<PageShareGuestMediaService>(
        std::move(factory), rtc::makeAudioDevices(), [this] { return box.get(); }, config);
    PageShareGuestEnvironment environment;
    environment.settingsBox = [this] { return box.get(); };
    environment.preferences = []() -> const core::KvStore* { return nullptr; };
    environment.protector = [this] { return protector; };
    environment.userProvider = []() -> model::IUserProvider* { return nullptr; };
    environment.hostName = [] { return QStringLiteral("test-receiver"); };
    environment.startBrowse = std::move(startBrowse);
    environment.queryList = std::move(queryList);
    environment.connectSocket = PageShareGuestSignalSocket::connect;
    environment.media = media;
    service = std::make_unique<PageShareGuestService>(std::move(environment));
  }

  QTemporaryDir dir;
  std::unique_ptr<core::KvStore> box;
  std::shared_ptr<const core::SecretProtector> protector;
  std::shared_ptr<PageShareGuestMediaService> media;
  std::unique_ptr<PageShareGuestService> service;
};

}  // namespace services::guest_test
