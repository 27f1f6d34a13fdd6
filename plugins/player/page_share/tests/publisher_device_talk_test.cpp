// The viewer's sound through the publisher into a real device player talking to
// camsim: the device's talk packets arrive while the viewer talks, carry its tone, and
// none come before the talk target is set or after it is cleared; an NVR channel whose talk
// path is open gets them logged with that channel. In the test's own network namespace
// (camsim and the peers on its loopback).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "camsim_fixture.h"
#include "camsim_talk_device.h"
#include "connected_viewer.h"
#include "device_player/ruv_device.h"
#include "netns_main.h"
#include "page_share/page_share_native_webrtc_publisher.h"
#include "page_share_fakes.h"
#include "test_viewer.h"

namespace page_share_test {
namespace {

using app_player_desktop::PageShareNativeWebRtcPublisher;
using namespace std::chrono_literals;

size_t TalkPackets(testsupport::CamsimFixture& camsim) {
  size_t n = 0;
  for (const auto& entry : camsim.readLog()) n += entry.value("event", "") == "talk" ? 1 : 0;
  return n;
}

TEST(PublisherDeviceTalkTest, TheViewersSoundReachesTheDeviceOnlyWhileItIsTheTalkTarget) {
  RTC_REQUIRE_PRIVATE_NETWORK();
  std::string error;
  playertest::TempDir dir;
  const nlohmann::json fixture = {
      {"devices",
       {{{"id", "CAM1"}, {"password", "pw"}, {"media", {{"talk_file", (dir.path() / "talk.kq").string()}}}}}}};
  const auto camsim = testsupport::CamsimFixture::start(fixture, &error);
  ASSERT_TRUE(camsim) << error;
  playertest::LiveCamsimDevice link;
  ASSERT_NO_FATAL_FAILURE(link.open(*camsim, "CAM1", "pw"));
  auto device = std::make_shared<device_player::RUVDevice>(link.handle);
  device->SetLiveSourceForTest(link.source);
  device->UpdateDeviceInfo({{"id", "CAM1"}, {"support_g711a", "1"}, {"audio_16k", "0"}});

  const auto factory = rtc::makePeerFactory();
  ASSERT_NE(factory, nullptr);
  EventLog events;
  rtc::PeerConfig network;
  network.localAddresses = {"127.0.0.1"};
  auto publisher = std::make_shared<PageShareNativeWebRtcPublisher>(
      factory, player::PublisherSettings{"share-2", 2027, 320, 180, 30, 800000}, events.callback(),
      std::make_shared<FakeFrames>(), network);
  ASSERT_TRUE(publisher->Start());
  const auto offer = events.wait("offer", kSignalling);
  ASSERT_TRUE(offer);
  const auto viewer = rtc_test::TestViewer::create(*factory, true);
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(ConnectViewer(*publisher, events, *viewer, offer->sdp, kSignalling));

  viewer->sendTone(1000, 300ms);  // no talk target yet: dropped
  EXPECT_EQ(TalkPackets(*camsim), 0u);
  ASSERT_TRUE(publisher->SetTalkTarget(device, link.handle, 0));
  viewer->sendTone(1000, 1200ms);
  ASSERT_TRUE(camsim->waitForLog([&](const nlohmann::json&) { return TalkPackets(*camsim) >= 5; }, 10s))
      << TalkPackets(*camsim) << " talk packets";
  ASSERT_TRUE(publisher->SetTalkTarget(nullptr, -1, -1));
  std::this_thread::sleep_for(500ms);  // the packets under way arrive
  const size_t talked = TalkPackets(*camsim);
  viewer->sendTone(1000, 600ms);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(TalkPackets(*camsim), talked) << "released: the viewer's sound goes nowhere";
  // What the device received is the viewer's 1 kHz tone, at its talk rate of 8 kHz.
  std::vector<media::DeviceFrameHead> heads;
  const std::vector<int16_t> pcm = playertest::DecodeTalkFile(playertest::ReadFile(dir.path() / "talk.kq"), &heads);
  ASSERT_FALSE(heads.empty());
  EXPECT_GT(playertest::ToneShareAt(pcm, 1000, 8000), 0.5);
  EXPECT_LT(playertest::ToneShareAt(pcm, 440, 8000), 0.05);

  publisher->Stop();
  viewer->close();
  device.reset();
  link.close();
}

// An NVR channel as the talk target: the NVR's talk path is opened for channel 2 (as the
// live page does for an approved share), and the viewer's sound arrives in camsim logged
// with that channel.
TEST(PublisherDeviceTalkTest, AnNvrChannelsTalkTargetCarriesTheViewersSoundToThatChannel) {
  RTC_REQUIRE_PRIVATE_NETWORK();
  std::string error;
  const nlohmann::json channel = {{"media", {{"width", 160}, {"height", 120}, {"fps", 15}}}};
  const nlohmann::json fixture = {
      {"devices", {{{"id", "NVR1"}, {"kind", "nvr"}, {"password", "pw"}, {"channels", {channel, channel, channel}}}}}};
  const auto camsim = testsupport::CamsimFixture::start(fixture, &error);
  ASSERT_TRUE(camsim) << error;
  int64_t handle = 0;
  ASSERT_EQ(p2p_client_create("NVR1", &handle), P2P_OK);
  ASSERT_EQ(p2p_client_connect(handle, camsim->initString().c_str(), 5000), P2P_OK);
  auto send = [&](uint32_t kind, const std::string& payload) {
    const std::string command = p2p::wire::encodeCommand(kind, payload);
    ASSERT_EQ(p2p_client_write(handle, 0, command.data(), static_cast<int>(command.size())),
              static_cast<int>(command.size()));
  };
  send(p2p::wire::kRequestLogin, p2p::wire::encodeLogin("admin", "pw"));
  send(p2p::wire::kRequestNvrJson, R"({"live_start":{"chns":4,"streammask":0}})");
  void* arguments[] = {&handle};
  app_source_ptr source = app_source_create(APP_SOURCE_LIVE, arguments, 1, nullptr);
  ASSERT_TRUE(source);
  app_source_start(source.get());
  send(p2p::wire::kRequestNvrJson, R"({"live_talk":{"start":1,"chn":2}})");
  ASSERT_TRUE(camsim->waitForLog([](const nlohmann::json& e) { return e.value("event", "") == "live_talk"; }, 10s))
      << "the NVR opened channel 2's talk path";
  auto device = std::make_shared<device_player::RUVDevice>(handle);
  device->SetLiveSourceForTest(source);
  device->UpdateDeviceInfo({{"id", "NVR1"}, {"support_g711a", "1"}, {"audio_16k", "0"}});

  const auto factory = rtc::makePeerFactory();
  ASSERT_NE(factory, nullptr);
  EventLog events;
  rtc::PeerConfig network;
  network.localAddresses = {"127.0.0.1"};
  auto publisher = std::make_shared<PageShareNativeWebRtcPublisher>(
      factory, player::PublisherSettings{"share-3", 2028, 320, 180, 30, 800000}, events.callback(),
      std::make_shared<FakeFrames>(), network);
  ASSERT_TRUE(publisher->Start());
  const auto offer = events.wait("offer", kSignalling);
  ASSERT_TRUE(offer);
  const auto viewer = rtc_test::TestViewer::create(*factory, true);
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(ConnectViewer(*publisher, events, *viewer, offer->sdp, kSignalling));

  ASSERT_TRUE(publisher->SetTalkTarget(device, handle, 2));
  viewer->sendTone(1000, 1200ms);
  ASSERT_TRUE(camsim->waitForLog([&](const nlohmann::json&) { return TalkPackets(*camsim) >= 5; }, 10s))
      << TalkPackets(*camsim) << " talk packets";
  for (const auto& entry : camsim->readLog()) {
    if (entry.value("event", "") == "talk") { EXPECT_EQ(entry.value("chn", -1), 2) << entry.dump(); }
  }
  ASSERT_TRUE(publisher->SetTalkTarget(nullptr, -1, -1));

  publisher->Stop();
  viewer->close();
  device.reset();
  source.reset();
  p2p_client_destroy(handle);
}

}  // namespace
}  // namespace page_share_test
