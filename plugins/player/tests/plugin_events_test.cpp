// The six event channels: binding by listen argument, the event forms, and the
// queue of page-share WebRTC events that wait for their sink.
#include <gtest/gtest.h>

#include "plugin_harness.h"

namespace {

using namespace playertest;
using Events = std::vector<EncodableValue>;

// Checks how events travel from the fakes' callbacks to the sinks bound on the event channels. A
// test makes a method call so that a fake receives its callback, fires that callback by hand and
// compares what arrived in an Events vector. Delivery may come after the callback returns, so
// tests wait with WaitFor for an expected count, and use Drain before checking that nothing more
// came. The method call has to precede the firing, since it is what fills the fake's callback
// field.
class PluginEvents : public testing::Test {
 protected:
  // Playing on handle 7 puts the device into h.devices, where device() looks it up; at() would
  // throw without it. A failed assertion here keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(h.Call("livePlay", List({I64(7)})) == Ok(EncodableValue(true))); }
  FakeDevice& device() { return *h.devices.at(7); }
  PluginHarness h{true};
};

TEST_F(PluginEvents, SinksAreChosenByTheListenArgument) {
  Events live, cloud_on_live, record, pip;
  h.Listen("app_live_player_eChannel", Str("create_live_palyer_event"), &live);
  h.Listen("app_record_player_eChannel", Str("create_record_palyer_event"), &record);
  h.Listen("app_pip_eChannel", Str("create_pip_event"), &pip);
  h.Listen("app_cloud_player_eChannel", Str("something else"), &cloud_on_live);  // binds nothing

  device().liveEvents("LivePlayOK", 2027, 3, 0, 0);
  ASSERT_TRUE(PluginHarness::WaitFor([&] { return live.size() == 1; }));
  // The handle comes first, then the callback's arguments in order. The two after the name are
  // expected as 64-bit values and the last two as 32-bit ones.
  EXPECT_EQ(live[0], List({I64(7), Str("LivePlayOK"), I64(2027), I64(3), I32(0), I32(0)}));
  ASSERT_TRUE(h.Call("switchInputAudio", List({I64(7), EncodableValue(true)})) == Ok(EncodableValue(true)));
  device().microphoneEvents("AudioInputOK", 1);
  ASSERT_TRUE(PluginHarness::WaitFor([&] { return live.size() == 2; }));
  EXPECT_EQ(live[1], List({I64(7), Str("AudioInputOK"), I64(1)}));

  // A cloud-scope cache event goes to the record channel while no cloud sink is bound.
  ASSERT_TRUE(h.Call("cacheRecordSource", List({I64(7), I64(9), I32(4), I32(0), Str("n"), EncodableValue(true), Str("e")})) ==
              Ok(EncodableValue(true)));
  device().cacheEvents("CacheRecordSourceStart", "/c/n.kq", 0, 4);
  ASSERT_TRUE(PluginHarness::WaitFor([&] { return record.size() == 1; }));
  EXPECT_EQ(record[0], List({I64(7), Str("CacheRecordSourceStart"), Str("/c/n.kq"), I32(0), I32(4)}));

  // The cloud slot, bound through the live channel: cloud events come on that stream.
  Events cloud_via_live;
  h.streams.clear();
  // Emptied so that the final check sees only events that arrive after the rebinding.
  live.clear();
  h.Listen("app_live_player_eChannel", Str("create_cloud_palyer_event"), &cloud_via_live);
  ASSERT_TRUE(h.Call("cloudReplay", List({I64(7), I32(1), I32(0), Str("n")})) == Ok(EncodableValue(true)));
  device().cloudEvents("CloudPauseState", 5, 1, 0, 0);
  // Fired through the callback kept from the cacheRecordSource call above. With a cloud sink now
  // bound, the event goes there and no longer to the record channel.
  device().cacheEvents("CacheRecordSourceProgress", "n", 50, 4);
  ASSERT_TRUE(PluginHarness::WaitFor([&] { return cloud_via_live.size() == 2; }));
  EXPECT_EQ(cloud_via_live[0], List({I64(7), Str("CloudPauseState"), I64(5), I64(1), I32(0), I32(0)}));
  EXPECT_EQ(cloud_via_live[1], List({I64(7), Str("CacheRecordSourceProgress"), Str("n"), I32(50), I32(4)}));
  device().liveEvents("LivePauseState", 1, 1, 0, 0);  // the live slot is no longer bound
  // Absence cannot be waited for with a count, so pending deliveries are run before checking that
  // none reached the old sink.
  PluginHarness::Drain();
  EXPECT_TRUE(live.empty());
}

TEST_F(PluginEvents, CancelDropsOneSlotOrAll) {
  Events record, pip;
  h.Listen("app_record_player_eChannel", Str("create_record_palyer_event"), &record);
  h.Listen("app_pip_eChannel", Str("create_pip_event"), &pip);
  ASSERT_TRUE(h.Call("createIpcServer", List({Str("pipe")})) == Ok(EncodableValue(true)));
  ASSERT_TRUE(h.Call("recordPlay", List({I64(7), I64(1), I32(0), I32(0), I32(0), Str("f")})) == Ok(EncodableValue(true)));

  // The JSON text is passed on as a plain string, unchanged.
  h.compositor->pictureTexts(R"({"message":"VideoTextureOK","texture_id":5,"transport":"pixel-copy"})");
  ASSERT_TRUE(PluginHarness::WaitFor([&] { return pip.size() == 1; }));
  EXPECT_EQ(pip[0], Str(R"({"message":"VideoTextureOK","texture_id":5,"transport":"pixel-copy"})"));

  // Streams are indexed in the order of the Listen calls: 0 is the record channel, 1 the
  // picture-in-picture one.
  h.streams[1]->Cancel(Str("create_pip_event"));
  PluginHarness::Drain();
  h.compositor->pictureTexts("{}");
  // Fired after the picture text, so its arrival is the signal to check that the cancelled slot
  // stayed at one event while the record slot still works.
  device().recordEvents("RecordPlayOK", 1, 0, 0, 0);
  ASSERT_TRUE(PluginHarness::WaitFor([&] { return record.size() == 1; }));
  EXPECT_EQ(pip.size(), 1u);

  h.streams[0]->Cancel(EncodableValue());  // null: every slot
  PluginHarness::Drain();
  Events again;
  // An argument that names no slot must not bring the cancelled record slot back, so the event
  // below leaves record at one entry.
  h.Listen("app_pip_eChannel", Str("nothing"), &again);
  device().recordEvents("RecordPlayOK", 2, 0, 0, 0);
  PluginHarness::Drain();
  EXPECT_EQ(record.size(), 1u);
}

TEST_F(PluginEvents, PageShareEventsWaitForTheirSink) {
  ASSERT_TRUE(h.Call("startPageShareNativeWebRtc",
                     Map({{"sessionId", Str("a")}, {"textureId", I64(1)}, {"width", I32(2)}, {"height", I32(2)},
                          {"framesPerSecond", I32(1)}, {"bitrate", I32(1)}})) == Ok(EncodableValue(true)));
  // Copied now because the next start overwrites the fake's single `events` field.
  auto events_a = h.pageShare->events;
  ASSERT_TRUE(h.Call("startPageShareNativeWebRtc",
                     Map({{"sessionId", Str("b")}, {"textureId", I64(1)}, {"width", I32(2)}, {"height", I32(2)},
                          {"framesPerSecond", I32(1)}, {"bitrate", I32(1)}})) == Ok(EncodableValue(true)));
  auto events_b = h.pageShare->events;
  // Even numbers go to session a and odd ones to b, so c0 and c1 are the oldest. No sink is
  // listening yet, so all of them have to queue.
  for (int i = 0; i < 130; ++i) {
    player::PageShareNativeWebRtcEvent e;
    e.type = "candidate";
    e.sessionId = i % 2 ? "b" : "a";
    e.candidate = "c" + std::to_string(i);
    e.sdpMid = "0";
    e.sdpMLineIndex = i;
    (i % 2 ? events_b : events_a)(e);
  }
  // Lets the fired events reach the queue before b is stopped, so that the stop finds b's events
  // there to remove.
  PluginHarness::Drain();
  ASSERT_TRUE(h.Call("stopPageShareNativeWebRtc", Map({{"sessionId", Str("b")}})) == Ok(EncodableValue(true)));
  Events webrtc;
  h.Listen("app_page_share_native_webrtc_eChannel", Str("page_share_native_webrtc"), &webrtc);
  // Of the 128 events kept, c2 to c129, half belong to a: (128 - 2) / 2 + 1 = 64.
  ASSERT_TRUE(PluginHarness::WaitFor([&] { return webrtc.size() == 64; }));
  // 130 queued, the oldest two dropped, then b's removed: a's events 2, 4, ..., 128.
  EXPECT_EQ(webrtc[0], Map({{"sessionId", Str("a")}, {"type", Str("candidate")}, {"candidate", Str("c2")},
                            {"sdpMid", Str("0")}, {"sdpMLineIndex", I32(2)}}));
  // Entry i holds candidate 2 + 2 * i, so the last one, 63, is c128; this shows that order was
  // kept.
  EXPECT_EQ(*webrtc[63].GetIf<EncodableMap>()->at(Str("candidate")).GetIf<std::string>(), "c128");

  player::PageShareNativeWebRtcEvent offer;
  offer.type = "offer";
  offer.sessionId = "a";
  offer.sdp = "v=0";
  offer.state = "new";
  // With the sink bound, a new event follows the queued ones as entry 64.
  events_a(offer);
  ASSERT_TRUE(PluginHarness::WaitFor([&] { return webrtc.size() == 65; }));
  // Fields the event left unset have no key: an offer carries no candidate keys, just as the
  // candidates above carry no sdp or state.
  EXPECT_EQ(webrtc[64], Map({{"sessionId", Str("a")}, {"type", Str("offer")}, {"sdp", Str("v=0")}, {"state", Str("new")}}));
}

TEST_F(PluginEvents, PageShareVideoPacketsAreMaps) {
  Events video;
  h.Listen("app_page_share_video_eChannel", Str("page_share_h264"), &video);
  ASSERT_TRUE(h.Call("startPageShareH264", Map({{"sessionId", Str("s")}, {"textureId", I64(1)}, {"width", I32(2)},
                                                {"height", I32(2)}, {"framesPerSecond", I32(1)}, {"bitrate", I32(1)}})) ==
              Ok(EncodableValue(true)));
  // Fired through the callback kept by StartPageShareH264. The bytes are expected back as one byte
  // vector, the timestamp as a 64-bit value and the sizes as 32-bit ones.
  h.compositor->packets("s", {0, 0, 0, 1, 0x65}, 40000, true, 640, 360);
  ASSERT_TRUE(PluginHarness::WaitFor([&] { return video.size() == 1; }));
  EXPECT_EQ(video[0], Map({{"sessionId", Str("s")},
                           {"data", EncodableValue(std::vector<uint8_t>{0, 0, 0, 1, 0x65})},
                           {"timestampUs", I64(40000)},
                           {"keyFrame", EncodableValue(true)},
                           {"width", I32(640)},
                           {"height", I32(360)}}));
}

}  // namespace
