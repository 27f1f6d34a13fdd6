// The page-share methods and the event channel of the plugin over the real WebRTC
// layer: a viewer in the test's own network namespace connects to the share that
// "startPageShareNativeWebRtc" made, and its stop ends the events.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "netns_main.h"
#include "page_share/native_page_share_factory.h"
#include "page_share_fakes.h"
#include "plugin_harness.h"
#include "test_viewer.h"

namespace page_share_test {
namespace {

using namespace std::chrono_literals;

using playertest::I32;
using playertest::I64;
using playertest::Map;
using playertest::Ok;
using playertest::PluginHarness;
using playertest::Str;

// A value that is not a map, a missing key and an entry of another type all give an empty string.
// A caller therefore can't tell them apart, but a comparison with a non-empty text simply fails
// instead of crashing.
std::string Field(const engine::EncodableValue& event, const char* key) {
  const auto* map = event.GetIf<engine::EncodableMap>();
  if (map == nullptr) return {};
  const auto it = map->find(engine::EncodableValue(std::string(key)));
  if (it == map->end()) return {};
  const auto* text = it->second.GetIf<std::string>();
  return text != nullptr ? *text : std::string();
}

TEST(PublisherPluginTest, TheMethodsConnectAViewerAndTheStopEndsTheEvents) {
  RTC_REQUIRE_PRIVATE_NETWORK();
  int argc = 1;
  char name[] = "publisher_plugin_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  player::PlayerServices services;
  rtc::PeerConfig network;
  network.localAddresses = {"127.0.0.1"};
  auto frames = std::make_shared<FakeFrames>();
  // The test keeps its own reference to the frames, because the services are moved into the
  // harness and the calls are read back at the end.
  services.pageShare = std::make_shared<app_player_desktop::NativePageShareFactory>(frames, network);
  PluginHarness h(std::move(services));
  std::vector<engine::EncodableValue> events;
  h.Listen("app_page_share_native_webrtc_eChannel", Str("page_share_native_webrtc"), &events);
  // Gives the first match in arrival order; an empty state matches any. The pointer leads into the
  // vector, so it is good only until the next event is appended.
  const auto find = [&](const std::string& type, const std::string& state = {}) -> const engine::EncodableValue* {
    for (const auto& e : events) {
      if (Field(e, "type") == type && (state.empty() || Field(e, "state") == state)) return &e;
    }
    return nullptr;
  };

  ASSERT_TRUE(h.Call("startPageShareNativeWebRtc", Map({{"sessionId", Str("p1")},
                                                        {"textureId", I64(2027)},
                                                        {"width", I32(320)},
                                                        {"height", I32(180)},
                                                        {"framesPerSecond", I32(15)},
                                                        {"bitrate", I32(500000)}})) ==
              Ok(engine::EncodableValue(true)));
  ASSERT_TRUE(PluginHarness::WaitFor([&] { return find("offer") != nullptr; }, 20000));
  // Copied out of the event, since later events can move the vector's storage while the text is
  // still needed for the answer.
  const std::string offer = Field(*find("offer"), "sdp");
  EXPECT_EQ(Field(*find("offer"), "sessionId"), "p1");

  const auto factory = rtc::makePeerFactory();
  ASSERT_NE(factory, nullptr);
  const auto viewer = rtc_test::TestViewer::create(*factory, false);
  ASSERT_NE(viewer, nullptr);
  const auto answer = viewer->answer(offer, kSignalling);
  ASSERT_TRUE(answer);
  ASSERT_TRUE(
      h.Call("setPageShareNativeWebRtcAnswer", Map({{"sessionId", Str("p1")}, {"sdp", Str(answer->c_str())}})) ==
      Ok(engine::EncodableValue(true)));
  // Lives outside the predicate, which runs again and again: a candidate event is handed to the
  // viewer once, and the next run goes on behind it.
  size_t handed = 0;
  ASSERT_TRUE(PluginHarness::WaitFor(
      [&] {
        for (; handed < events.size(); ++handed) {
          if (Field(events[handed], "type") != "candidate") continue;
          const auto* map = events[handed].GetIf<engine::EncodableMap>();
          // The lookup by at() throws if a candidate event lacks this key, while a value that is
          // not a 32-bit integer falls back to 0.
          const auto index = map->at(engine::EncodableValue(std::string("sdpMLineIndex"))).GetIf<int32_t>();
          (void)viewer->addCandidate(
              {Field(events[handed], "candidate"), Field(events[handed], "sdpMid"), index != nullptr ? *index : 0});
        }
        // The other direction. It starts only after the answer was taken above, so this test does
        // not cover candidates that overtake the answer.
        for (const auto& c : viewer->takeCandidates()) {
          EXPECT_TRUE(h.Call("addPageShareNativeWebRtcCandidate", Map({{"sessionId", Str("p1")},
                                                                       {"candidate", Str(c.candidate.c_str())},
                                                                       {"sdpMid", Str(c.sdpMid.c_str())},
                                                                       {"sdpMLineIndex", I32(c.sdpMLineIndex)}})) ==
                      Ok(engine::EncodableValue(true)));
        }
        return find("connectionState", "connected") != nullptr;
      },
      20000));
  EXPECT_TRUE(PluginHarness::WaitFor([&] { return find("answerApplied") != nullptr; }));
  ASSERT_TRUE(frames->waitStarted(kSignalling));
  // The picture size, rate and texture of the start call come through to the frame source
  // unchanged.
  EXPECT_EQ(frames->calls().front(), "Start(2027,p1,320,180,15)");

  ASSERT_TRUE(h.Call("stopPageShareNativeWebRtc", Map({{"sessionId", Str("p1")}})) == Ok(engine::EncodableValue(true)));
  PluginHarness::Drain();
  // Counted after the drain, so that events delivered up to here belong to the baseline and not to
  // the stopped share.
  const size_t stopped = events.size();
  viewer->close();
  // The predicate is never true, so the wait runs its full time and gives a late event, such as
  // one caused by the viewer closing, the chance to show up.
  PluginHarness::WaitFor([] { return false; }, 300);
  EXPECT_EQ(events.size(), stopped) << "no event after the stop";
  // A second stop of the same session is no error but answers false, as there is nothing left to
  // stop.
  EXPECT_TRUE(h.Call("stopPageShareNativeWebRtc", Map({{"sessionId", Str("p1")}})) ==
              Ok(engine::EncodableValue(false)));
}

}  // namespace
}  // namespace page_share_test
