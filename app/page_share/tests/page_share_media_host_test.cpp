// The media host over the real bridge: the player's channel is a FakePlayerChannel and
// the publisher's events come from a native-side event channel of the test. Checked:
// the event reader's refusals, the listening only while publishers run, the receiver's
// messages (who may send, limits, native refusals), the messages sent to the receiver
// (one media error per publisher, candidate defaults, the talk target's id on a
// takeover), signal ids, stops and failed starts, and an app log without descriptions,
// candidate texts or tokens.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "await_task.h"
#include "core/clock.h"
#include "core/fake_clock.h"
#include "engine/engine.h"
#include "engine/event_channel.h"
#include "fake_player_channel.h"
#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "logging/log_coder.h"
#include "page_share/page_share_media_host_service.h"
#include "platform/platform_messenger.h"

namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using page_share::Json;
using page_share::PageShareCheck;
using page_share::PageShareDeviceTarget;
using page_share::PageShareMediaHostService;
using page_share::PageShareNativeVideoBridge;
using page_share::PageShareNativeWebRtcEvent;
using page_share::PageShareSession;

// 43 equal characters, so that a test can spoil just the last one or cut one off and still be
// close to the right token.
const std::string kToken(43, 'T');
// It has both a video and an audio section. The audio one matters for renegotiation offers, which
// the host refuses without it.
const std::string kSdp = "v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\n";

EncodableValue S(std::string text) { return EncodableValue(std::move(text)); }

// The session id and type are written last, so they replace entries of the same key in the extra
// fields. The map is taken by value and the caller's copy stays as it was.
EncodableMap event(const std::string& session, const std::string& type, EncodableMap more = {}) {
  more[S("sessionId")] = S(session);
  more[S("type")] = S(type);
  return more;
}

// Only the id and the texture are set. The texture number is recognisable, so the start call can
// be checked for passing on this one and no default.
PageShareSession share(const std::string& id) {
  PageShareSession session;
  session.sessionId = id;
  session.sceneTextureId = 4242;
  return session;
}

// One engine with both ends of the native side: the channel records the host's calls and answers
// them, and the event sink plays the publisher's events back. The host's messages to a receiver
// are gathered in a map by session id. Each test builds its own, so no publisher or recorded call
// carries over.
struct HostWorld {
  HostWorld() {
    platform::setPlatformMessenger(engine.app_messenger());
    // Every native method the host uses here answers true at first. A test that needs a refusal or
    // an error overrides that single method.
    for (const char* method :
         {"startPageShareNativeWebRtc", "stopPageShareNativeWebRtc", "setPageShareNativeWebRtcAnswer",
          "setPageShareNativeWebRtcOffer", "addPageShareNativeWebRtcCandidate", "setPageShareNativeTalkTarget",
          "setPageShareNativeListeningTarget"}) {
      channel.answer(method, EncodableValue(true));
    }
    // The sink exists only once the Dart-like listen call has come through, which is why start()
    // waits for it. Returning an empty error pointer tells the channel that listening succeeded.
    events.SetStreamHandler(std::make_unique<engine::StreamHandlerFunctions>(
        [this](const EncodableValue* argument, std::unique_ptr<engine::EventSink> next) {
          listenArgument = argument ? std::get<std::string>(*argument) : "";
          sink = std::move(next);
          return std::unique_ptr<engine::StreamHandlerError>();
        },
        [this](const EncodableValue*) {
          ++cancels;
          return std::unique_ptr<engine::StreamHandlerError>();
        }));
  }
  // The stream handlers capture this object and the platform messenger points into the engine.
  // Both are taken back here, in the destructor's body, before the members they refer to are
  // destroyed.
  ~HostWorld() {
    events.SetStreamHandler(nullptr);
    platform::setPlatformMessenger(nullptr);
  }

  // The send callback files each message under the id it was started with, not under the id inside
  // the message. A message sent through the wrong publisher would so turn up in the wrong list.
  QCoro::Task<PageShareCheck> startTask(const std::string& id) {
    return host->startPublisher(
        kToken, "receiver-1", [this, id](const Json& m) { sent[id].push_back(m); }, share(id));
  }
  // True needs a finished task, a good result and an event sink, in that order. The sink is not
  // cleared on a stop, so for a second start in the same world the last wait passes at once.
  bool start(const std::string& id) {
    const auto result = testsupport::awaitTask(startTask(id));
    return result && result->ok() && QTest::qWaitFor([&] { return sink != nullptr; }, 5000);
  }
  // Sends the raw events, then a marker for no publisher; returns once the marker came,
  // so every event before it has been routed.
  void emitEvents(const std::vector<EncodableValue>& raw) {
    // The number makes each marker unique, so a marker left from an earlier call cannot end this
    // wait too soon.
    const std::string marker = "marker-" + std::to_string(++markers);
    bool seen = false;
    // A second listener on the bridge the host also uses, so it works even when the host itself
    // has stopped listening. It is declared after the marker and the flag its handler refers to,
    // and thus ends before them.
    core::Subscription watch = bridge.listen(
        [&](const PageShareNativeWebRtcEvent& e) { seen = seen || e.sessionId == marker; }, [](const std::string&) {});
    for (const EncodableValue& value : raw) sink->Success(value);
    sink->Success(EncodableValue(event(marker, "answerApplied")));
    // A failed ASSERT leaves only this function, not the test that called it. The calling test
    // goes on and its own checks then see too few messages.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen; }, 5000));
  }
  void emitEvent(EncodableMap raw) { emitEvents({EncodableValue(std::move(raw))}); }
  // Looking up an id without messages adds an empty list to the map, so the result is an empty
  // list and not an error.
  std::vector<std::string> typesSent(const std::string& id) {
    std::vector<std::string> types;
    for (const Json& m : sent[id]) types.push_back(m.at("type").get<std::string>());
    return types;
  }

  // The engine comes first because the two channels are built on its messenger, and the bridge
  // comes before the host that is created with it. Members are destroyed in reverse, so this order
  // must be kept.
  engine::Engine engine;
  testsupport::FakePlayerChannel channel{engine.native_messenger()};
  engine::EventChannel events{engine.native_messenger(), "app_page_share_native_webrtc_eChannel"};
  std::unique_ptr<engine::EventSink> sink;
  std::string listenArgument;
  int cancels = 0;
  int markers = 0;
  PageShareNativeVideoBridge bridge;
  std::shared_ptr<PageShareMediaHostService> host = PageShareMediaHostService::create(bridge);
  std::map<std::string, std::vector<Json>> sent;
};

TEST(PageShareNativeEventTest, ReaderTakesOnlyWellTypedFields) {
  struct Case {
    const char* name;
    EncodableValue raw;
    bool reads;
  };
  // Each row breaks one rule of the reader. The id may have 1 to 128 characters, and the type must
  // be a string from the known set: "closed" and the number 3 are both refused.
  const std::vector<Case> cases{
      {"a list", EncodableValue(engine::EncodableList{S("offer")}), false},
      {"no session id", EncodableValue(EncodableMap{{S("type"), S("offer")}}), false},
      {"empty session id", EncodableValue(event("", "offer")), false},
      {"128 characters", EncodableValue(event(std::string(128, 's'), "offer")), true},
      {"129 characters", EncodableValue(event(std::string(129, 's'), "offer")), false},
      {"unknown type", EncodableValue(event("s", "closed")), false},
      {"number as type", EncodableValue(EncodableMap{{S("sessionId"), S("s")}, {S("type"), EncodableValue(3)}}), false},
      {"every type known", EncodableValue(event("s", "talkPreempted")), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PageShareNativeWebRtcEvent::fromNative(c.raw).has_value(), c.reads) << c.name;
  }
  // An optional field of the wrong type is left empty and does not cost the whole event. Here
  // sdpMid is a number and state is a bool, so both are missing, while the 64-bit index 2 is still
  // read as 2.
  const auto typed =
      PageShareNativeWebRtcEvent::fromNative(EncodableValue(event("s", "candidate",
                                                                  {{S("candidate"), S("c")},
                                                                   {S("sdpMid"), EncodableValue(1)},
                                                                   {S("sdpMLineIndex"), EncodableValue(int64_t{2})},
                                                                   {S("state"), EncodableValue(true)},
                                                                   {S("error"), S("e")}})));
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->candidate, "c");
  EXPECT_FALSE(typed->sdpMid);  // not a string
  EXPECT_EQ(typed->sdpMLineIndex, 2);
  EXPECT_FALSE(typed->state);
  EXPECT_EQ(typed->error, "e");
  EXPECT_EQ(page_share::nativeValueKind(EncodableValue(engine::EncodableList{})), "list");
}

TEST(PageShareMediaHostTest, StartsWithFixedParametersAndListensOnlyWhilePublishing) {
  HostWorld world;
  EXPECT_FALSE(world.host->listeningToEvents());
  ASSERT_TRUE(world.start("s1"));
  EXPECT_TRUE(world.host->listeningToEvents());
  EXPECT_EQ(world.listenArgument, "page_share_native_webrtc");
  const auto starts = world.channel.callsOf("startPageShareNativeWebRtc");
  ASSERT_EQ(starts.size(), 1u);
  const auto& args = std::get<EncodableMap>(starts[0].arguments);
  // The number may arrive as a 32-bit or a 64-bit integer, and std::get throws on the wrong one.
  // Both are widened to 64 bits before comparing.
  const auto integer = [&](const char* key) {
    const EncodableValue& v = args.at(S(key));
    return std::holds_alternative<int32_t>(v) ? int64_t(std::get<int32_t>(v)) : std::get<int64_t>(v);
  };
  EXPECT_EQ(std::get<std::string>(args.at(S("sessionId"))), "s1");
  EXPECT_EQ(integer("textureId"), 4242);
  // The share sets no size, rate or bitrate, so the values from here on are the host's own fixed
  // ones.
  EXPECT_EQ(integer("width"), 1920);
  EXPECT_EQ(integer("height"), 1080);
  EXPECT_EQ(integer("framesPerSecond"), 15);
  EXPECT_EQ(integer("bitrate"), 2500000);

  // With two publishers, stopping s1 must keep the listening for s2. Only stopAll, which ends the
  // last one, ends it.
  ASSERT_TRUE(world.start("s2"));
  ASSERT_TRUE(testsupport::awaitTaskVoid(world.host->stopPublisher("s1")));
  EXPECT_TRUE(world.host->listeningToEvents());
  ASSERT_TRUE(testsupport::awaitTaskVoid(world.host->stopAll()));
  EXPECT_FALSE(world.host->listeningToEvents());
  // One stop for s1 and one for s2. A third would mean that stopAll had stopped s1 again.
  EXPECT_EQ(world.channel.callsOf("stopPageShareNativeWebRtc").size(), 2u);
  // No event reaches a stopped publisher.
  world.emitEvent(event("s2", "offer", {{S("sdp"), S(kSdp)}}));
  // The emit returned only after its marker had come through the bridge, so an empty list means
  // the event was ignored and not merely late.
  EXPECT_TRUE(world.sent["s2"].empty());
  // A second stop of the same share does nothing.
  ASSERT_TRUE(testsupport::awaitTaskVoid(world.host->stopPublisher("s2")));
  EXPECT_EQ(world.channel.callsOf("stopPageShareNativeWebRtc").size(), 2u);
}

TEST(PageShareMediaHostTest, FailedStartLeavesNothingAndRestartReplaces) {
  struct Case {
    const char* name;
    bool channelError;
    std::string message;
  };
  // A plain false from the native side gets the host's fixed text. A channel error keeps its own,
  // code and message joined: START_FAILED and "no scene" give "START_FAILED: no scene".
  for (const Case& c : {Case{"false answer", false, "native page share WebRTC publisher failed to start"},
                        Case{"channel error", true, "START_FAILED: no scene"}}) {
    HostWorld world;
    if (c.channelError) {
      world.channel.fail("startPageShareNativeWebRtc", "START_FAILED", "no scene");
    } else {
      world.channel.answer("startPageShareNativeWebRtc", EncodableValue(false));
    }
    // The task is awaited directly because start() reports only true or false, and the error text
    // is needed here.
    const auto result = testsupport::awaitTask(world.startTask("s1"));
    ASSERT_TRUE(result) << c.name;
    EXPECT_FALSE(result->ok()) << c.name;
    EXPECT_EQ(result->errorMessage, c.message) << c.name;
    EXPECT_FALSE(world.host->hasPublisher("s1")) << c.name;
    EXPECT_FALSE(world.host->listeningToEvents()) << c.name;
    // The host sends a stop even after a failed start, so that nothing half started is left on the
    // native side.
    EXPECT_EQ(world.channel.callsOf("stopPageShareNativeWebRtc").size(), 1u) << c.name;
  }
  HostWorld world;
  ASSERT_TRUE(world.start("s1"));
  ASSERT_TRUE(world.start("s1"));  // the old publisher is stopped first
  EXPECT_EQ(world.channel.callsOf("stopPageShareNativeWebRtc").size(), 1u);
  EXPECT_TRUE(world.host->listeningToEvents());
  // A failing native stop is only a warning.
  world.channel.fail("stopPageShareNativeWebRtc", "GONE");
  ASSERT_TRUE(testsupport::awaitTaskVoid(world.host->stopAll()));
  EXPECT_FALSE(world.host->hasPublisher("s1"));
}

TEST(PageShareMediaHostTest, ReceiverMessagesNeedTheAdmittedReceiverAndLimits) {
  HostWorld world;
  ASSERT_TRUE(world.start("s1"));
  // Only the last of the 43 characters differs, so a comparison that stops early or looks at a
  // prefix would let this token through.
  std::string lastWrong = kToken;
  lastWrong.back() = 'U';
  using Send = std::function<QCoro::Task<PageShareCheck>(const std::string& token, const std::string& receiver,
                                                         const std::string& text, const std::string& session)>;
  PageShareMediaHostService& host = *world.host;
  const Send answer = [&](auto t, auto r, auto x, auto s) { return host.handleAnswer(t, r, x, s); };
  // The three host methods are brought to one signature for the table. This one differs: the
  // candidate comes before the receiver, and the line index 1 and mid "1" are fixed.
  const Send candidate = [&](auto t, auto r, auto x, auto s) { return host.handleCandidate(t, x, r, 1, "1", s); };
  const Send offer = [&](auto t, auto r, auto x, auto s) { return host.handleRenegotiationOffer(t, r, x, s); };
  struct Case {
    const char* name;
    const Send* send;
    std::string token, receiver, text, session;
    std::string message;  // empty: accepted
  };
  const std::string cand = "candidate:1 1 UDP 2122252543 127.0.0.1 50000 typ host";
  // The length rows sit on the edge: an answer of 49152 characters passes and one of 49153 does
  // not. The long offer is "m=audio", 7 characters, plus 49146, so 49153 in all. It has its audio
  // section, which leaves the length as the only reason to refuse it.
  const std::vector<Case> cases{
      {"answer", &answer, kToken, "receiver-1", kSdp, "s1", ""},
      {"answer, last token character differs", &answer, lastWrong, "receiver-1", kSdp, "s1",
       "unauthorized page share WebRTC answer"},
      {"answer, short token", &answer, kToken.substr(1), "receiver-1", kSdp, "s1",
       "unauthorized page share WebRTC answer"},
      {"answer, other receiver", &answer, kToken, "receiver-2", kSdp, "s1", "unauthorized page share WebRTC answer"},
      {"answer, no publisher", &answer, kToken, "receiver-1", kSdp, "s9", "unauthorized page share WebRTC answer"},
      {"answer, empty", &answer, kToken, "receiver-1", "", "s1", "invalid page share WebRTC answer"},
      {"answer, 49152", &answer, kToken, "receiver-1", std::string(49152, 'a'), "s1", ""},
      {"answer, 49153", &answer, kToken, "receiver-1", std::string(49153, 'a'), "s1",
       "invalid page share WebRTC answer"},
      {"candidate", &candidate, kToken, "receiver-1", cand, "s1", ""},
      {"candidate, other token", &candidate, lastWrong, "receiver-1", cand, "s1",
       "unauthorized page share ICE candidate"},
      {"candidate, empty", &candidate, kToken, "receiver-1", "", "s1", "invalid page share ICE candidate"},
      {"candidate, 2049", &candidate, kToken, "receiver-1", std::string(2049, 'c'), "s1",
       "invalid page share ICE candidate"},
      {"offer with sound", &offer, kToken, "receiver-1", kSdp, "s1", ""},
      {"offer, other receiver", &offer, kToken, "receiver-2", kSdp, "s1", "unauthorized page share WebRTC offer"},
      {"offer without sound", &offer, kToken, "receiver-1", "v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\n", "s1",
       "invalid page share WebRTC offer"},
      {"offer, 49153", &offer, kToken, "receiver-1", "m=audio" + std::string(49146, 'a'), "s1",
       "invalid page share WebRTC offer"},
  };
  for (const Case& c : cases) {
    // The recorded calls are dropped before each row, so the counts below belong to this row
    // alone.
    world.channel.clear();
    const auto result = testsupport::awaitTask((*c.send)(c.token, c.receiver, c.text, c.session));
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->ok(), c.message.empty()) << c.name;
    // A refusal must happen before the native side is called: the error is a formatError and no
    // call is recorded. An accepted message makes exactly one call.
    if (!c.message.empty()) {
      EXPECT_EQ(result->errorMessage, c.message) << c.name;
      EXPECT_EQ(result->errorCode, "formatError") << c.name;
      EXPECT_TRUE(world.channel.calls().empty()) << c.name << ": the native side saw it";
    } else {
      EXPECT_EQ(world.channel.calls().size(), 1u) << c.name;
    }
  }
  // Native refusals.
  world.channel.answer("setPageShareNativeWebRtcAnswer", EncodableValue(false));
  // The next three sends repeat arguments the table accepted, so the native side's false is all
  // that can make them fail.
  world.channel.answer("addPageShareNativeWebRtcCandidate", EncodableValue(false));
  world.channel.answer("setPageShareNativeWebRtcOffer", EncodableValue(false));
  EXPECT_EQ(testsupport::awaitTask(answer(kToken, "receiver-1", kSdp, "s1"))->errorMessage,
            "native page share WebRTC answer was rejected");
  EXPECT_EQ(testsupport::awaitTask(candidate(kToken, "receiver-1", cand, "s1"))->errorMessage,
            "native page share ICE candidate was rejected");
  EXPECT_EQ(testsupport::awaitTask(offer(kToken, "receiver-1", kSdp, "s1"))->errorMessage,
            "native page share WebRTC offer was rejected");
  // The native side refused this candidate, yet the recorded call shows what it was given: the
  // text and the mid just as the receiver sent them.
  const auto adds = world.channel.callsOf("addPageShareNativeWebRtcCandidate");
  ASSERT_FALSE(adds.empty());
  const auto& args = std::get<EncodableMap>(adds.back().arguments);
  EXPECT_EQ(std::get<std::string>(args.at(S("sdpMid"))), "1");
  EXPECT_EQ(std::get<std::string>(args.at(S("candidate"))), cand);
}

TEST(PageShareMediaHostTest, NativeEventsBecomeReceiverMessages) {
  HostWorld world;
  ASSERT_TRUE(world.start("s1"));
  // Twelve events go in and four messages must come out, in the same order. An applied answer and
  // a "connected" state are valid events but give the receiver nothing.
  world.emitEvents({
      EncodableValue(event("s1", "offer")),                         // no sdp: ignored
      EncodableValue(event("s1", "offer", {{S("sdp"), S(kSdp)}})),  // relayed
      EncodableValue(event("s1", "candidate")),                     // no candidate: ignored
      EncodableValue(event("s1", "candidate", {{S("candidate"), S("candidate:1")}})),
      EncodableValue(
          event("s1", "candidate",
                {{S("candidate"), S("candidate:2")}, {S("sdpMid"), S("1")}, {S("sdpMLineIndex"), EncodableValue(1)}})),
      EncodableValue(event("s1", "answerApplied")),
      EncodableValue(event("s1", "renegotiationAnswer", {{S("sdp"), S(kSdp)}})),
      EncodableValue(event("s1", "connectionState", {{S("state"), S("connected")}})),
      EncodableValue(event(std::string(129, 's'), "offer", {{S("sdp"), S(kSdp)}})),  // dropped
      EncodableValue(event("s1", "closed")),                                         // dropped
      EncodableValue(S("offer")),                                                    // dropped
      EncodableValue(event("other", "offer", {{S("sdp"), S(kSdp)}})),                // no publisher
  });
  EXPECT_EQ(world.typesSent("s1"), (std::vector<std::string>{"webrtcOffer", "webrtcCandidate", "webrtcCandidate",
                                                             "webrtcRenegotiationAnswer"}));
  const auto& m = world.sent["s1"];
  // An ASSERT, because the checks below index up to the fourth message.
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].at("sdp"), kSdp);
  EXPECT_EQ(m[0].at("receiverId"), "receiver-1");
  EXPECT_EQ(m[0].at("accessToken"), kToken);
  EXPECT_EQ(m[0].at("sessionId"), "s1");
  // The first candidate came without mid and index, so the host fills in "0" and 0. The second
  // brought its own, "1" and 1, and keeps them.
  EXPECT_EQ(m[1].at("sdpMid"), "0");
  EXPECT_EQ(m[1].at("sdpMLineIndex"), 0);
  EXPECT_EQ(m[2].at("sdpMid"), "1");
  EXPECT_EQ(m[2].at("sdpMLineIndex"), 1);
  // A set keeps one copy of equal ids, so it is as large as the list only when all the ids differ.
  std::set<std::string> ids;
  for (const Json& each : m) ids.insert(each.at("id").get<std::string>());
  EXPECT_EQ(ids.size(), m.size());
}

TEST(PageShareMediaHostTest, OneMediaErrorPerPublisherWithTheFirstCode) {
  struct Case {
    const char* name;
    std::vector<EncodableValue> events;
    std::string code;
  };
  // The first failure sets the code and later ones are silent. In the first row the failed
  // connection gives native_connection_failed, and the ICE failure and the error after it add
  // nothing. An error event brings its own code, with native_webrtc_failed when it has none.
  const std::vector<Case> cases{
      {"two failed states then an error",
       {EncodableValue(event("s1", "connectionState", {{S("state"), S("failed")}})),
        EncodableValue(event("s1", "iceState", {{S("state"), S("failed")}})),
        EncodableValue(event("s1", "error", {{S("error"), S("create_offer_failed")}}))},
       "native_connection_failed"},
      {"ice first", {EncodableValue(event("s1", "iceState", {{S("state"), S("failed")}}))}, "native_ice_failed"},
      {"error code",
       {EncodableValue(event("s1", "error", {{S("error"), S("start_i420_frame_source_failed")}})),
        EncodableValue(event("s1", "connectionState", {{S("state"), S("failed")}}))},
       "start_i420_frame_source_failed"},
      {"error without code", {EncodableValue(event("s1", "error"))}, "native_webrtc_failed"},
  };
  for (const Case& c : cases) {
    // A new world for each row, since a publisher that has reported its one error would stay
    // silent in the next.
    HostWorld world;
    ASSERT_TRUE(world.start("s1")) << c.name;
    world.emitEvents(c.events);
    // Comparing with a list of one entry checks both the type and that it was sent once. It also
    // guards the index in the following lines.
    ASSERT_EQ(world.typesSent("s1"), std::vector<std::string>{"mediaError"}) << c.name;
    EXPECT_EQ(world.sent["s1"][0].at("code"), c.code) << c.name;
    // Unlike the offer message, which carries the access token, a media error must go out without
    // it.
    EXPECT_FALSE(world.sent["s1"][0].contains("accessToken")) << c.name;
  }
}

TEST(PageShareMediaHostTest, TalkAndListeningTargets) {
  HostWorld world;
  std::vector<std::string> preempted;
  world.host->setTalkPreemptedHandler([&](const std::string& id) { preempted.push_back(id); });
  PageShareDeviceTarget target;
  target.cellIndex = 3;
  target.deviceId = "NVR1";
  target.channel = 2;
  target.isNvr = true;
  target.clientPtr = 77;
  // Without a publisher: false and no native call.
  EXPECT_EQ(testsupport::awaitTask(world.host->setTalkTarget("s1", target)), false);
  // The awaited result is an optional, and an empty one is not equal to false. A task that never
  // finished therefore fails this check too.
  EXPECT_EQ(testsupport::awaitTask(world.host->setListeningTarget("s1", target)), false);
  EXPECT_TRUE(world.channel.calls().empty());

  ASSERT_TRUE(world.start("s1"));
  EXPECT_EQ(testsupport::awaitTask(world.host->setTalkTarget("s1", target)), true);
  // No target means switching off. The call is still made, with enabled false and -1 for both the
  // client pointer and the channel.
  EXPECT_EQ(testsupport::awaitTask(world.host->setListeningTarget("s1", std::nullopt)), true);
  const auto talk = world.channel.callsOf("setPageShareNativeTalkTarget");
  const auto listen = world.channel.callsOf("setPageShareNativeListeningTarget");
  ASSERT_EQ(talk.size(), 1u);
  ASSERT_EQ(listen.size(), 1u);
  const auto integer = [](const EncodableMap& map, const char* key) {
    const EncodableValue& v = map.at(S(key));
    return std::holds_alternative<int32_t>(v) ? int64_t(std::get<int32_t>(v)) : std::get<int64_t>(v);
  };
  const auto& on = std::get<EncodableMap>(talk[0].arguments);
  EXPECT_TRUE(std::get<bool>(on.at(S("enabled"))));
  EXPECT_EQ(integer(on, "clientPtr"), 77);
  EXPECT_EQ(integer(on, "channel"), 2);
  const auto& off = std::get<EncodableMap>(listen[0].arguments);
  EXPECT_FALSE(std::get<bool>(off.at(S("enabled"))));
  EXPECT_EQ(integer(off, "clientPtr"), -1);
  EXPECT_EQ(integer(off, "channel"), -1);

  // The takeover names the talk target the host set; a second one names none.
  world.emitEvents({EncodableValue(event("s1", "talkPreempted")), EncodableValue(event("s1", "talkPreempted"))});
  // The handler runs for both events, even though the host has already forgotten its target when
  // the second arrives.
  EXPECT_EQ(preempted, (std::vector<std::string>{"s1", "s1"}));
  ASSERT_EQ(world.typesSent("s1"), (std::vector<std::string>{"talkPreempted", "talkPreempted"}));
  EXPECT_EQ(world.sent["s1"][0].at("targetId"), target.targetId());
  // The first takeover used up the remembered target. Naming it again would tell the receiver of a
  // talk that has already ended.
  EXPECT_EQ(world.sent["s1"][1].at("targetId"), "");

  // A refused target is not remembered; a native error answers false.
  world.channel.answer("setPageShareNativeTalkTarget", EncodableValue(false));
  EXPECT_EQ(testsupport::awaitTask(world.host->setTalkTarget("s1", target)), false);
  world.channel.fail("setPageShareNativeListeningTarget", "NO_DEVICE");
  // A channel error must come back as false and not as an exception or an unfinished task.
  EXPECT_EQ(testsupport::awaitTask(world.host->setListeningTarget("s1", target)), false);
  world.emitEvent(event("s1", "talkPreempted"));
  // The takeover above had cleared the target and the refused call must not store a new one, so
  // the id is still empty.
  EXPECT_EQ(world.sent["s1"].back().at("targetId"), "");
}

TEST(PageShareMediaHostTest, SignalIdsCountInThirtyOneBits) {
  HostWorld world;
  core::FakeClock clock;
  // The clock stands still while the ids are made, so the time part is equal in all of them and
  // only the counter tells them apart.
  core::ScopedClock scoped(clock);
  const std::string first = world.host->nextSignalId();
  const std::string second = world.host->nextSignalId();
  const std::string prefix = "media-" + std::to_string(clock.preciseNow().time_since_epoch().count()) + "-";
  EXPECT_EQ(first, prefix + "1");
  EXPECT_EQ(second, prefix + "2");
  // These calls take the numbers 3, 4 and 5, so the next id must end in 6.
  for (int i = 0; i < 3; ++i) (void)world.host->nextSignalId();
  EXPECT_EQ(world.host->nextSignalId(), prefix + "6");
}

// What the host logs while a publisher starts, relays a receiver's answer, candidate and
// offer (admitted and refused), passes the native side's descriptions on and stops holds
// no session description, candidate text or access token.
TEST(PageShareMediaHostTest, TheAppLogHoldsNoDescriptionCandidateOrToken) {
  QTemporaryDir folder;
  // The log is opened before the world is built, so the lines of the very first start are in the
  // file as well.
  KQLog::init({.folder = folder.path().toStdString(), .prefix = "KQLog-"});
  // The long session number appears nowhere else in the test, so finding it in the log can only
  // mean that a description was written. The audio section lets the same text pass as a
  // renegotiation offer.
  const std::string sdp = "v=0\r\no=- 4611731400430051336 2 IN IP4 127.0.0.1\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\n";
  const std::string candidate = "candidate:7 1 UDP 2122252543 127.0.0.1 50123 typ host";
  constexpr const char* kIcePassword = "Zq7IcePasswordOfTheViewer";
  std::string wrong = kToken;
  wrong.back() = 'U';
  {
    // The inner block ends the world before the log is shut down, so what the host logs while it
    // is torn down is searched too.
    HostWorld world;
    ASSERT_TRUE(world.start("s1"));
    PageShareMediaHostService& host = *world.host;
    // The right token takes the three calls down the admitted path and the wrong one down the
    // refused path, since either could log its arguments.
    for (const std::string& token : {kToken, wrong}) {
      (void)testsupport::awaitTask(host.handleAnswer(token, "receiver-1", sdp, "s1"));
      (void)testsupport::awaitTask(host.handleCandidate(token, candidate, "receiver-1", 1, "1", "s1"));
      (void)testsupport::awaitTask(host.handleRenegotiationOffer(token, "receiver-1", sdp, "s1"));
    }
    // The native side's refusal of a description quotes its bad line.
    const std::string refused = "parse_session_description_failed: line=a=ice-pwd:" + std::string(kIcePassword) +
                                ", description=control character";
    // The error comes before the failed state on purpose: one media error is sent per publisher,
    // so the last message must carry the error's text and not a connection code.
    world.emitEvents({EncodableValue(event("s1", "offer", {{S("sdp"), S(sdp)}})),
                      EncodableValue(event("s1", "candidate", {{S("candidate"), S(candidate)}})),
                      EncodableValue(event("s1", "renegotiationAnswer", {{S("sdp"), S(sdp)}})),
                      EncodableValue(event("s1", "error", {{S("error"), S(refused)}})),
                      EncodableValue(event("s1", "connectionState", {{S("state"), S("failed")}}))});
    ASSERT_FALSE(world.sent["s1"].empty());
    EXPECT_EQ(world.sent["s1"].back().value("code", ""), refused) << "the receiver is told the whole error";
    EXPECT_TRUE(testsupport::awaitTaskVoid(host.stopPublisher("s1")));
  }
  const std::string file = KQLog::logFile();
  KQLog::shutdown();
  std::ifstream in(file, std::ios::binary);
  int lines = 0;
  bool sawRefusal = false;
  for (std::string line; std::getline(in, line); ++lines) {
    // A line that cannot be decoded is searched as it stands, so no line escapes the check.
    const std::string decoded = logDecode(line).value_or(line);
    // The logged form is the refusal with its middle cut out: the kind and the description stay,
    // and the quoted "line=" part with the password is gone.
    sawRefusal = sawRefusal ||
                 decoded.find("parse_session_description_failed, description=control character") != std::string::npos;
    // Short fragments are searched for, not whole texts, so a description or candidate that was
    // cut or split over lines is still found.
    for (const std::string& secret : {kToken, wrong, std::string("4611731400430051336"), std::string("UDP/TLS"),
                                      std::string("50123"), std::string("typ host"), std::string(kIcePassword)}) {
      EXPECT_EQ(decoded.find(secret), std::string::npos) << decoded;
    }
  }
  // With an empty file the search above would pass without having checked anything, so at least
  // four lines are required.
  EXPECT_GT(lines, 3) << "the host's lines were written";
  EXPECT_TRUE(sawRefusal) << "the refusal's line names its kind";
}

}  // namespace
