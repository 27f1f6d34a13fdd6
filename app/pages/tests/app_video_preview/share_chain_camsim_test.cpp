// A shared live page end to end, in the test's own network namespace: camsim's devices
// play on the live page (real sessions, the real player plugin and compositor under the
// test display), the page is shared through the real share service, its publisher is the
// media host's over the player plugin's native WebRTC publisher, and a WebRTC viewer of
// the test on loopback plays the LAN host's part with the receiver's token.
// - NVR channel 2: the receiver's approved talk opens the channel, the viewer's sound
//   arrives there as talk packets, and the stop closes the channel and ends the packets;
//   neither the app's log nor the plugin's lines hold a description, a candidate, the
//   token, the password, the invite code or its secret.
// - A camera: the receiver's approved listening brings the camera's tone to the viewer;
//   the page's own talk takes the camera's talk from the share and the receiver is told once.
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cstring>
#include <set>

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "device/commands/status_command.h"
#include "drop_selection_world.h"
#include "layout_geometry/layout_geometry.h"
#include "live_camsim_suite.h"
#include "live_share_fixture.h"
#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "logging/log_coder.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "netns_main.h"
#include "page_share/native_page_share_factory.h"
#include "page_share/page_share_invite_code.h"
#include "page_share/page_share_media_host_service.h"
#include "page_share/page_share_native_video_bridge.h"
#include "plugin/desk_player_plugin.h"
#include "plugin/player_services.h"
#include "stdout_capture.h"
#include "test_viewer.h"
#include "widget_grab.h"

namespace pages::live_logic_test {
namespace {

using namespace std::chrono_literals;
using page_share::Json;

constexpr auto kSignalling = 20s;

// The product's plugin, its publishers gathering on loopback (the one address of the
// test's namespace).
void registerLoopbackPlayer(engine::Engine& engine) {
  player::PlayerServices services = player::DefaultPlayerServices();
  rtc::PeerConfig network;
  network.localAddresses = {"127.0.0.1"};
  services.pageShare = std::make_shared<app_player_desktop::NativePageShareFactory>(
      app_player_desktop::CompositorPageShareFrames(services.compositor), network);
  player::DeskPlayerPlugin::RegisterWithRegistrar(engine.GetRegistrarForPlugin("DeskPlayerPluginCApi"),
                                                  std::move(services));
}

// The values of the description's lines that start with `prefix` ("a=ice-pwd:" ...).
std::vector<std::string> lineValues(const std::string& sdp, const std::string& prefix) {
  std::vector<std::string> values;
  std::istringstream in(sdp);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(prefix, 0) == 0 && line.size() > prefix.size()) values.push_back(line.substr(prefix.size()));
  }
  return values;
}

// The viewer's decoded page as a grey PNG in the test's screenshot folder.
void savePicture(const rtc_test::DecodedPicture& picture, const QString& name) {
  if (picture.luma.empty()) return;
  QImage image(picture.width, picture.height, QImage::Format_Grayscale8);
  for (int y = 0; y < picture.height; ++y) {
    std::memcpy(image.scanLine(y), picture.luma.data() + static_cast<size_t>(y) * picture.width,
                static_cast<size_t>(picture.width));
  }
  EXPECT_TRUE(image.save(QDir(testsupport::screenshotFolder()).filePath(name + ".png"), "PNG"));
}

// How many grey levels (of ten) a row across the middle of a cell of the decoded page
// holds: camsim's colour bars give many, an empty cell one or two.
size_t greyLevelsInCell(const rtc_test::DecodedPicture& picture, int layout, int cell) {
  layout_geometry::Rect rect;
  if (picture.luma.empty() || !layout_geometry::CellRect(layout, cell, static_cast<float>(picture.width),
                                                         static_cast<float>(picture.height), &rect)) {
    return 0;
  }
  std::set<int> levels;
  const int y = static_cast<int>(rect.y + rect.h * 0.5f);
  for (int i = 1; i < 32; ++i) {
    const int x = static_cast<int>(rect.x + rect.w * static_cast<float>(i) / 32.0f);
    levels.insert(picture.luma[static_cast<size_t>(y) * picture.width + x] / 26);
  }
  return levels.size();
}

// The plugin's log lines (it writes them to standard output) while it lives; shown again
// when the test failed, since the failures' own lines went there too.
class PluginLines {
 public:
  ~PluginLines() {
    const std::string text = capture_.finish();
    if (::testing::Test::HasFailure()) std::cout << "--- captured output ---\n" << text;
  }
  std::string text() const { return capture_.text(); }

 private:
  StdoutCapture capture_;
};

// The test's LAN host for one share: starts the receiver's publisher on the media host,
// answers its offer with a webrtcbin viewer (which also sends sound) and relays the
// candidates both ways, with the receiver's id and token.
class ViewerLink {
 public:
  ViewerLink(page_share::PageShareMediaHostService& host, LiveShareWorld& share, std::string sessionId)
      : host_(host), share_(share), sessionId_(std::move(sessionId)) {}
  ~ViewerLink() {
    (void)testsupport::awaitTaskVoid(host_.stopPublisher(sessionId_));
    if (viewer) viewer->close();
  }

  // Up to "connected" and the first picture of the page; failures are the test's.
  void connect() {
    const std::string receiverId = share_.receiver.receiverId;
    const page_share::PageShareSession* session = share_.service->findSession(sessionId_);
    ASSERT_NE(session, nullptr);
    ASSERT_FALSE(share_.accessToken.empty());
    const auto started = testsupport::awaitTask(host_.startPublisher(
        share_.accessToken, receiverId, [this](const Json& m) { toReceiver.push_back(m); }, *session));
    ASSERT_TRUE(started && started->ok()) << (started ? started->errorMessage : "no answer");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messagesOf("webrtcOffer").empty(); }, kWaitMs));
    const Json offered = messagesOf("webrtcOffer").front();
    EXPECT_EQ(offered.value("receiverId", ""), receiverId);
    EXPECT_EQ(offered.value("accessToken", ""), share_.accessToken);
    offer = offered.value("sdp", "");
    const auto factory = rtc::makePeerFactory();
    ASSERT_NE(factory, nullptr);
    viewer = rtc_test::TestViewer::create(*factory, true);
    ASSERT_NE(viewer, nullptr);
    const auto answered = viewer->answer(offer, kSignalling);
    ASSERT_TRUE(answered);
    answer = *answered;
    const auto applied = testsupport::awaitTask(host_.handleAnswer(share_.accessToken, receiverId, answer, sessionId_));
    ASSERT_TRUE(applied && applied->ok()) << (applied ? applied->errorMessage : "no answer");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          pump();
          return viewer->waitConnected(0ms);
        },
        kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          pump();
          return viewer->frames() > 0;
        },
        kWaitMs))
        << "the shared page reaches the viewer";
  }

  std::vector<Json> messagesOf(const std::string& type) const {
    std::vector<Json> found;
    for (const Json& m : toReceiver) {
      if (m.value("type", "") == type) found.push_back(m);
    }
    return found;
  }

  std::vector<Json> toReceiver;  // what the host sends the receiver
  std::shared_ptr<rtc_test::TestViewer> viewer;
  std::string offer;
  std::string answer;

 private:
  static constexpr int kWaitMs = static_cast<int>(std::chrono::milliseconds(kSignalling).count());

  // The new candidates of each side to the other.
  void pump() {
    const std::vector<Json> candidates = messagesOf("webrtcCandidate");
    for (; relayed_ < candidates.size(); ++relayed_) {
      const Json& c = candidates[relayed_];
      (void)viewer->addCandidate({c.value("candidate", ""), c.value("sdpMid", ""), c.value("sdpMLineIndex", 0)});
    }
    for (const rtc::IceCandidate& c : viewer->takeCandidates()) {
      const auto taken = testsupport::awaitTask(host_.handleCandidate(
          share_.accessToken, c.candidate, share_.receiver.receiverId, c.sdpMLineIndex, c.sdpMid, sessionId_));
      EXPECT_TRUE(taken && taken->ok());
    }
  }

  page_share::PageShareMediaHostService& host_;
  LiveShareWorld& share_;
  const std::string sessionId_;
  size_t relayed_ = 0;
};

class ShareChainCamsimTest : public LiveCamsimSuite {
 protected:
  static void SetUpTestSuite() {
    if (!rtc_test::insidePrivateNetwork()) return;
    nlohmann::json toneCamera = camera("CAM3");
    toneCamera["status"] = {{"support_g711a", 1}};
    toneCamera["media"]["tone_hz"] = kCameraToneHz;
    startWorld({{{"id", "NVR1"}, {"kind", "nvr"}, {"password", "pw"}, {"channel_count", 4}}, toneCamera},
               registerLoopbackPlayer);
  }
  void SetUp() override {
    RTC_REQUIRE_PRIVATE_NETWORK();
    LiveCamsimSuite::SetUp();
  }

  static constexpr int kCameraToneHz = 700;

  static size_t talkPackets(int channel) {
    size_t n = 0;
    for (const auto& entry : camsim_->readLog()) {
      n += entry.value("event", "") == "talk" && entry.value("chn", -1) == channel ? 1 : 0;
    }
    return n;
  }
  static size_t nvrTalkCommands(const std::string& text) {
    size_t n = 0;
    for (const auto& entry : camsim_->readLog()) {
      n += entry.value("device", "") == "NVR1" && entry.value("command", "") == text ? 1 : 0;
    }
    return n;
  }

  page_share::PageShareNativeVideoBridge bridge;
  std::shared_ptr<page_share::PageShareMediaHostService> host = page_share::PageShareMediaHostService::create(bridge);
};

TEST_F(ShareChainCamsimTest, AViewersApprovedTalkReachesTheNvrChannelThroughThePublisherAndTheStopClosesIt) {
  QTemporaryDir logFolder;
  KQLog::init({.folder = logFolder.path().toStdString(), .prefix = "KQLog-"});
  PluginLines pluginLines;

  listNvrWithChannels("NVR1", 0, 4);
  ASSERT_TRUE(connectListed("NVR1"));
  LiveShareWorld share(host.get());
  world.pageShare = share.forThePage();
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  auto& controller = *world.controller;
  auto nvr = controller.services().devices->getDModelById("NVR1");
  ASSERT_TRUE(nvr);
  nvr->ownDevice().onLineStatus.set(model::DeviceOnLineState::online);
  nvr->ownDevice().connectState.set(model::DeviceConnectState::connected);
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().currentSynthesizedTextureId.value() > 0; }, 5000));
  controller.state().currentLayoutMode.set(LayoutMode::grid3x3);
  ASSERT_TRUE(testsupport::awaitTask(controller.nvrPlay().playNvrLiveStream("NVR1", 0b100, 0)).value_or(false));
  const int position = controller.state().previewPos.at("NVR1").at(2);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto control = livePageSync->getVideoControlState(0, cell(position));
        return cell(position) > 1 && control && control->isPlaying.value();
      },
      15000));

  const std::string password = "Chain-Password-31";
  const std::string shared = share.shareAndJoin(layoutCode(LayoutMode::grid3x3), 0, false, true, password);
  ASSERT_FALSE(shared.empty());
  ASSERT_EQ(share.lastTargets.size(), 1u);
  const PageShareDeviceTarget target = share.lastTargets[0];
  ASSERT_EQ(target.targetId(), std::to_string(position) + ":NVR1:2");
  const auto invite = page_share::PageShareInviteCodec::tryDecode(share.inviteCode);
  ASSERT_TRUE(invite);
  auto link = std::make_unique<ViewerLink>(*host, share, shared);
  ASSERT_NO_FATAL_FAILURE(link->connect());
  rtc_test::TestViewer& viewer = *link->viewer;
  // The shared page, as the viewer decodes it: the NVR's channel in its cell (the first
  // pictures may come before the channel's first picture reaches the scene).
  ASSERT_TRUE(viewer.waitFrames(10, kSignalling));
  const int layout = layoutCode(LayoutMode::grid3x3);
  rtc_test::DecodedPicture page = viewer.lastPicture();
  const auto deadline = std::chrono::steady_clock::now() + kSignalling;
  while (greyLevelsInCell(page, layout, position) < 4u && std::chrono::steady_clock::now() < deadline) {
    QTest::qWait(100);
    page = viewer.lastPicture();
  }
  savePicture(page, "viewer_page_nvr_channel_2");
  EXPECT_GE(greyLevelsInCell(page, layout, position), 4u) << "the channel's picture in cell " << position;
  EXPECT_LE(greyLevelsInCell(page, layout, (position + 1) % 9), 2u) << "an empty cell";

  // Nothing reaches the NVR before the sender approves the talk.
  const std::string open = R"({"live_talk":{"start":1,"chn":2}})";
  const std::string close = R"({"live_talk":{"start":0,"chn":2}})";
  viewer.sendTone(1000, 300ms);
  QTest::qWait(300);
  EXPECT_EQ(talkPackets(2), 0u);
  EXPECT_EQ(nvrTalkCommands(open), 0u);

  ASSERT_TRUE(share.approve(LiveShareWorld::Kind::talk, shared, target));
  ASSERT_TRUE(QTest::qWaitFor([&] { return nvrTalkCommands(open) == 1; }, 5000)) << "channel 2's talk path opened";
  viewer.sendTone(1000, 1200ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return talkPackets(2) >= 5; }, 10000)) << talkPackets(2) << " talk packets";
  for (const auto& entry : camsim_->readLog()) {
    if (entry.value("event", "") == "talk") {
      EXPECT_EQ(entry.value("chn", -1), 2) << entry.dump();
    }
  }

  ASSERT_TRUE(share.stop(LiveShareWorld::Kind::talk, shared));
  ASSERT_TRUE(QTest::qWaitFor([&] { return nvrTalkCommands(close) == 1; }, 5000));
  QTest::qWait(500);  // the packets under way arrive
  const size_t talked = talkPackets(2);
  viewer.sendTone(1000, 600ms);
  QTest::qWait(300);
  EXPECT_EQ(talkPackets(2), talked) << "after the stop the viewer's sound goes nowhere";
  bool closed = false;
  for (const auto& entry : camsim_->readLog()) {
    closed = closed || (entry.value("event", "") == "live_talk" && entry.value("closed", -1) == 2);
  }
  EXPECT_TRUE(closed) << "camsim closed the channel that was open";

  // No secret of the share in either log.
  std::vector<std::string> secrets{share.accessToken, share.inviteCode, invite->inviteSecret, password,  "a=ice-pwd",
                                   "a=fingerprint",   "m=audio",        "candidate:",         "typ host"};
  for (const std::string& sdp : {link->offer, link->answer}) {
    for (const char* prefix : {"a=ice-ufrag:", "a=ice-pwd:", "a=fingerprint:"}) {
      for (const std::string& value : lineValues(sdp, prefix)) secrets.push_back(value);
    }
  }
  link.reset();  // the publisher's stop is logged too
  ASSERT_TRUE(testsupport::awaitTask(controller.nvrPlay().stopNvrLiveStream("NVR1")).value_or(false));
  ASSERT_GT(secrets.size(), 11u) << "the descriptions had their credentials";
  const std::string plugin = pluginLines.text();
  const std::string appLog = KQLog::logFile();
  KQLog::shutdown();
  std::string decoded;
  std::ifstream in(appLog, std::ios::binary);
  for (std::string line; std::getline(in, line);) decoded += logDecode(line).value_or(line) + "\n";
  EXPECT_NE(plugin.find("[PageShare][NativeWebRTC] publisher started"), std::string::npos) << "the plugin's lines";
  EXPECT_NE(decoded.find("分页分享原生 WebRTC 已停止"), std::string::npos) << "the host's lines";
  for (const std::string& secret : secrets) {
    ASSERT_FALSE(secret.empty());
    EXPECT_EQ(plugin.find(secret), std::string::npos) << "plugin lines hold " << secret;
    EXPECT_EQ(decoded.find(secret), std::string::npos) << "app log holds " << secret;
  }
  if (HasFailure()) std::cout << "--- app log ---\n" << decoded;
}

// The camera's sound through the live page's device player to the viewer: nothing of
// its tone before the sender approves the listening, then the tone (and not the viewer's
// own) in what the viewer hears.
TEST_F(ShareChainCamsimTest, AViewersApprovedListeningBringsItTheCamerasTone) {
  auto session = listAndConnect("CAM3");
  ASSERT_TRUE(session);
  ASSERT_TRUE(testsupport::awaitTask(session->layer<device::StatusCommand>()->getStatus(false)).value_or(nullptr));
  LiveShareWorld share(host.get());
  world.pageShare = share.forThePage();
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  auto& controller = *world.controller;
  controller.state().currentLayoutMode.set(LayoutMode::grid3x3);
  ASSERT_TRUE(startLive("CAM3"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto control = livePageSync->getVideoControlState(0, cell(0));
        return cell(0) > 1 && control && control->isPlaying.value();
      },
      10000));

  const std::string shared = share.shareAndJoin(layoutCode(LayoutMode::grid3x3), 0, true, false);
  ASSERT_FALSE(shared.empty());
  ASSERT_EQ(share.lastTargets.size(), 1u);
  const PageShareDeviceTarget target = share.lastTargets[0];
  ASSERT_EQ(target.targetId(), "0:CAM3:0");
  ViewerLink link(*host, share, shared);
  ASSERT_NO_FATAL_FAILURE(link.connect());
  rtc_test::TestViewer& viewer = *link.viewer;
  viewer.sendTone(1000, 500ms);
  EXPECT_LT(viewer.toneLevel(kCameraToneHz), 0.002) << "no camera sound before the approval";

  ASSERT_TRUE(share.approve(LiveShareWorld::Kind::listening, shared, target));
  EXPECT_TRUE(logged("CAM3", "audiostream.cgi?streamid=7&")) << "the camera's sound started";
  EXPECT_TRUE(QTest::qWaitFor([&] { return viewer.toneLevel(kCameraToneHz) > 0.01; }, 10000))
      << "the viewer hears the camera: " << viewer.toneLevel(kCameraToneHz);
  EXPECT_GT(viewer.toneLevel(kCameraToneHz), 4 * viewer.toneLevel(1000)) << "and not its own sound";
  ASSERT_TRUE(share.stop(LiveShareWorld::Kind::listening, shared));
  EXPECT_TRUE(logged("CAM3", "audiostream.cgi?streamid=16&")) << "and its stop stopped it";
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.stopLivePlay("CAM3")));
}

// The page's own talk takes the camera's talk from the share: the device player tells the
// publisher, the host tells the receiver once ("talkPreempted" with the target's id), and
// the share's talk ends in the service.
TEST_F(ShareChainCamsimTest, ThePagesOwnTalkTakesTheCameraFromTheShareAndTheReceiverIsToldOnce) {
  auto session = listAndConnect("CAM3");
  ASSERT_TRUE(session);
  ASSERT_TRUE(testsupport::awaitTask(session->layer<device::StatusCommand>()->getStatus(false)).value_or(nullptr));
  LiveShareWorld share(host.get());
  world.pageShare = share.forThePage();
  ASSERT_NO_FATAL_FAILURE(startLivePage());
  auto& controller = *world.controller;
  controller.state().currentLayoutMode.set(LayoutMode::grid3x3);
  ASSERT_TRUE(startLive("CAM3"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto control = livePageSync->getVideoControlState(0, cell(0));
        return cell(0) > 1 && control && control->isPlaying.value();
      },
      10000));
  const std::string shared = share.shareAndJoin(layoutCode(LayoutMode::grid3x3), 0, false, true);
  ASSERT_FALSE(shared.empty());
  ASSERT_EQ(share.lastTargets.size(), 1u);
  const PageShareDeviceTarget target = share.lastTargets[0];
  ViewerLink link(*host, share, shared);
  ASSERT_NO_FATAL_FAILURE(link.connect());
  ASSERT_TRUE(share.approve(LiveShareWorld::Kind::talk, shared, target));
  const auto cameraTalk = [] {
    size_t n = 0;
    for (const auto& entry : camsim_->readLog()) {
      n += entry.value("event", "") == "talk" && entry.value("device", "") == "CAM3" ? 1 : 0;
    }
    return n;
  };
  link.viewer->sendTone(1000, 600ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return cameraTalk() >= 3; }, 10000)) << "the share talks to the camera";

  // The page's talk button (its microphone may be missing here: the takeover comes first).
  ASSERT_TRUE(session->clientPtr());
  const int64_t client = *session->clientPtr();
  (void)testsupport::awaitTask(controller.sound().switchInputAudio(client, "CAM3", true));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !link.messagesOf("talkPreempted").empty(); }, 5000));
  EXPECT_EQ(link.messagesOf("talkPreempted").front().value("targetId", ""), target.targetId());
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !share.service->activeTalkTargetFor(shared, share.receiver.receiverId); }, 5000))
      << "the share no longer talks";
  (void)testsupport::awaitTask(controller.sound().switchInputAudio(client, "CAM3", false));
  (void)testsupport::awaitTask(controller.sound().switchInputAudio(client, "CAM3", true));
  QTest::qWait(500);
  EXPECT_EQ(link.messagesOf("talkPreempted").size(), 1u) << "told once";
  (void)testsupport::awaitTask(controller.sound().switchInputAudio(client, "CAM3", false));
  ASSERT_TRUE(testsupport::awaitTaskVoid(controller.stopLivePlay("CAM3")));
}

}  // namespace
}  // namespace pages::live_logic_test
