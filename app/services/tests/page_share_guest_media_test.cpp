// The receiver's media session on a fake clock with a scripted WebRTC facility: the
// checks of the sender's media signals, the queues before authorisation and before
// the offer, one offer per session, failures reported once, stop and shutdown, the
// listening volume and output, talk by renegotiation, and the statistics rules.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "await_task.h"
#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "page_share_guest_media_fakes.h"
#include "services/page_share_guest/page_share_guest_media_diagnostics.h"
#include "services/page_share_guest/page_share_guest_media_service.h"
#include "services/page_share_guest/page_share_guest_media_signal.h"

namespace services {
namespace {

using namespace std::chrono_literals;
using page_share::Json;
using page_share::OrderedJson;

// signal() uses this token by default and authorize() passes it, so a test message is authorised
// unless it hands in another token or alters the envelope.
const std::string kMediaToken = "token-0123456789abcdefghij";

// Builds a complete, valid envelope and lays the test's fields over it last, so a field given here
// also replaces an envelope entry of the same name. An empty `{}` adds nothing and leaves a
// message with the bare envelope.
Json signal(const std::string& type, Json fields, const std::string& token = kMediaToken) {
  Json message = {{"v", 1}, {"type", type}, {"sessionId", "s1"}, {"receiverId", "r1"}, {"accessToken", token}};
  for (auto& [key, value] : fields.items()) message[key] = value;
  return message;
}

// Gives an SDP of exactly `length` characters: the two real lines first, then a filler of 'a'.
// With "m=video" the real part takes 5 + 7 + 4 = 16 characters, so a shorter length would cut into
// it. The filler is ASCII, so bytes and characters count the same at the limits.
std::string sdpOfLength(size_t length, const std::string& must) {
  std::string sdp = "v=0\r\n" + must + " 9\r\n";
  sdp.resize(length, 'a');
  return sdp;
}

Json offer(size_t length = 200) { return signal("webrtcOffer", {{"sdp", sdpOfLength(length, "m=video")}}); }
// The mid is text and the index a whole number, so a row that varies only the text is judged by
// its text; rows about the other two fields overwrite them afterwards.
Json candidate(const std::string& text) {
  return signal("webrtcCandidate", {{"candidate", text}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}});
}

TEST(PageShareGuestMediaSignalTest, ChecksEachKindOfSignal) {
  const PageShareGuestMediaKeys keys{"s1", "r1", kMediaToken};
  // Same length as the real token and equal up to the final character, so neither a length check
  // nor a comparison of a prefix would be enough to refuse it.
  std::string lastChanged = kMediaToken;
  lastChanged.back() = 'X';
  const struct {
    const char* name;
    Json message;
    bool authorized;
  } tokens[] = {
      {"the session's", offer(), true},
      {"last character changed", signal("webrtcOffer", {}, lastChanged), false},
      {"one shorter", signal("webrtcOffer", {}, kMediaToken.substr(1)), false},
      {"not text",
       [] {
         // The rows built by a lambda start from an offer that passes and spoil a single field, so
         // a refusal can only come from that field.
         auto m = offer();
         m["accessToken"] = 1;
         return m;
       }(),
       false},
      {"v 2",
       [] {
         auto m = offer();
         m["v"] = 2;
         return m;
       }(),
       false},
      {"v as text",
       [] {
         auto m = offer();
         // The version must be the number 1; the text "1" does not count as equal.
         m["v"] = "1";
         return m;
       }(),
       false},
      {"other session",
       [] {
         auto m = offer();
         m["sessionId"] = "s2";
         return m;
       }(),
       false},
      {"other receiver",
       [] {
         auto m = offer();
         // This row takes the id away instead of changing it, so it covers a message with no
         // receiverId at all, which must be refused and not throw.
         m.erase("receiverId");
         return m;
       }(),
       false},
  };
  for (const auto& c : tokens) EXPECT_EQ(isAuthorizedPageShareMediaSignal(c.message, keys), c.authorized) << c.name;

  // The limit is inclusive: 49152 characters pass and 49153 do not. The two lines after that stay
  // far below it and fail for their content, one for having audio but no video section, the other
  // for an `sdp` that is a number.
  EXPECT_TRUE(pageShareOfferSdp(offer(49152)));
  EXPECT_FALSE(pageShareOfferSdp(offer(49153)));
  EXPECT_FALSE(pageShareOfferSdp(signal("webrtcOffer", {{"sdp", "v=0\r\nm=audio 9\r\n"}})));
  EXPECT_FALSE(pageShareOfferSdp(signal("webrtcOffer", {{"sdp", 5}})));
  // The answer to a talk offer has the same length limit but must have an audio section. The type
  // "x" shows that this function reads only the SDP; telling the kinds of signal apart is left to
  // the caller.
  EXPECT_TRUE(pageShareRenegotiationAnswerSdp(signal("x", {{"sdp", sdpOfLength(49152, "m=audio")}})));
  EXPECT_FALSE(pageShareRenegotiationAnswerSdp(signal("x", {{"sdp", sdpOfLength(49153, "m=audio")}})));
  EXPECT_FALSE(pageShareRenegotiationAnswerSdp(signal("x", {{"sdp", sdpOfLength(300, "m=video")}})));
  // Characters as the sender counts them: "é" is one, not two bytes.
  EXPECT_EQ(pageShareTextLength("é€𝄞"), 4u);

  // `applied` is the text to give to the peer, or nothing for a refused candidate. The limit of
  // 2048 applies to the text as received: 2048 characters without a prefix pass, and the result is
  // then 2058 long with "candidate:" in front.
  const struct {
    const char* name;
    Json message;
    std::optional<std::string> applied;
  } candidates[] = {
      {"with prefix", candidate("candidate:1 1 UDP 1 127.0.0.1 9 typ host"),
       "candidate:1 1 UDP 1 127.0.0.1 9 typ host"},
      {"without prefix", candidate("1 1 UDP 1 127.0.0.1 9 typ host"), "candidate:1 1 UDP 1 127.0.0.1 9 typ host"},
      {"2048 characters", candidate(std::string(2048, 'c')), "candidate:" + std::string(2048, 'c')},
      {"2049 characters", candidate(std::string(2049, 'c')), std::nullopt},
      {"empty", candidate(""), std::nullopt},
      {"mid not text",
       [] {
         auto m = candidate("c");
         m["sdpMid"] = 0;
         return m;
       }(),
       std::nullopt},
      {"index a real",
       [] {
         auto m = candidate("c");
         // The index must be a whole number of zero or more. 0.5 is refused, not rounded down to a
         // valid 0.
         m["sdpMLineIndex"] = 0.5;
         return m;
       }(),
       std::nullopt},
      {"index negative",
       [] {
         auto m = candidate("c");
         m["sdpMLineIndex"] = -1;
         return m;
       }(),
       std::nullopt},
  };
  for (const auto& c : candidates) {
    const auto parsed = pageShareRemoteCandidate(c.message);
    // Turns the parsed struct into its text alone, so that a refusal and a wrong text are both
    // caught by one comparison.
    EXPECT_EQ(parsed ? std::optional<std::string>(parsed->candidate) : std::nullopt, c.applied) << c.name;
  }
  // The sender's answer to the receiver's own offer belongs to this session's signals, while
  // "webrtcAnswer" is a type the receiver itself sends and is not taken as incoming. A message
  // that is no JSON object gives false.
  EXPECT_TRUE(isPageShareGuestMediaSignal(signal("webrtcRenegotiationAnswer", {})));
  EXPECT_FALSE(isPageShareGuestMediaSignal(signal("webrtcAnswer", {})));
  EXPECT_FALSE(isPageShareGuestMediaSignal(Json::array()));
}

TEST(PageShareGuestMediaSignalTest, SentMessagesAndTheAnswerSummary) {
  // The ordered type keeps the keys as inserted, which the comparison with the dumped text below
  // relies on: `v` comes first, then these fields in this order, then the id and the three session
  // keys.
  OrderedJson fields = OrderedJson::object();
  fields["type"] = "webrtcCandidate";
  fields["candidate"] = "candidate:1";
  fields["sdpMid"] = "0";
  fields["sdpMLineIndex"] = 0;
  const OrderedJson sent = pageShareMediaMessage(fields, pageShareMediaMessageId(1700000000123456, 7), {"s", "r", "t"});
  EXPECT_EQ(core::json::dump(sent),
            R"({"v":1,"type":"webrtcCandidate","candidate":"candidate:1","sdpMid":"0","sdpMLineIndex":0,)"
            R"("id":"media-1700000000123456-7","sessionId":"s","receiverId":"r","accessToken":"t"})");
  // Each codec name appears once, in order of first mention: VP8 is mapped twice but listed once.
  // Two blanks before OPUS do no harm, the H264 line is skipped because its payload type is not a
  // number, and "rtx" counts although it has no clock rate and no line end.
  EXPECT_EQ(pageShareAnswerCodecs("v=0\r\na=rtpmap:96 VP8/90000\r\na=rtpmap:97  OPUS/48000/2\r\n"
                                  "a=rtpmap:98 VP8/90000\r\na=rtpmap:x H264/90000\r\na=rtpmap:99 rtx"),
            "VP8,OPUS,rtx");
}

// Runs the real service against the fake factory and devices, with settings in a temporary
// database. What the service sends and the failures it reports collect in `sent_` and `failures_`,
// which a test clears itself when it runs several sessions.
class GuestMediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    box_ = core::KvStore::open(dir_.filePath("settings.sqlite").toStdString());
    ASSERT_TRUE(box_);
    makeService();
  }
  // The service gets a function that looks up the store, not the store itself. A test may call
  // this again to start a new service on the same settings, as after a restart.
  void makeService() { service_ = std::make_unique<PageShareGuestMediaService>(factory_, devices_, [this] { return box_.get(); }); }
  // Starts a session whose callbacks feed `sent_` and `failures_`. It works from idle and from a
  // failed session alike, which the tests with several sessions use. A fatal assertion in here
  // leaves only this helper, not the test that called it.
  void prepare() {
    ASSERT_TRUE(testsupport::awaitTaskVoid(
        service_->prepare({"s1", "r1", [this](const OrderedJson& m) { sent_.push_back(m); },
                           [this](const std::string& code) { failures_.push_back(code); }})));
  }
  // If the task does not finish, the expectation marks the test as failed and the success returned
  // is just a value for the caller to go on with.
  page_share::PageShareCheck handle(Json message) {
    auto result = testsupport::awaitTask(service_->handleSignal(std::move(message)));
    EXPECT_TRUE(result.has_value());
    return result ? *result : page_share::PageShareCheck::success();
  }
  // Gives an empty text for an accepted signal, so comparing with the expected message also
  // catches a signal that was wrongly let through.
  std::string handleError(Json message) {
    const auto result = handle(std::move(message));
    return result.error ? result.error->message : "";
  }
  // Demands success, so it suits only sessions without a bad signal in the queue: authorising also
  // runs the queued signals and returns their first error.
  void authorize() {
    const auto result = testsupport::awaitTask(service_->authorize(kMediaToken));
    ASSERT_TRUE(result && result->ok()) << (result && result->error ? result->error->message : "");
  }
  // Runs the event loop for a moment of real time so that pending continuations finish. The fake
  // clock stands still meanwhile; time-outs and polls move only with clock_.advance(), which is
  // why the tests advance first and settle after.
  void settle() { QTest::qWait(5); }
  // Prepared, authorised and answered; the peer then reports `connected`.
  void connect() {
    prepare();
    authorize();
    ASSERT_TRUE(handle(offer()).ok());
    // The scripted peer does not connect by itself, so the test reports the state through the
    // peer's events.
    factory_->peer->events()->onConnectionState(rtc::PeerConnectionState::connected);
    settle();
    ASSERT_EQ(service_->state.value(), PageShareGuestMediaState::connected);
  }
  std::vector<std::string> sentTypes() const {
    std::vector<std::string> types;
    for (const auto& m : sent_) types.push_back(m["type"]);
    return types;
  }
  // Counts the entries that begin with `prefix`, so "setRemote offer" or "createOffer" can be
  // counted whatever follows it in the entry.
  size_t countLog(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& line : factory_->log) n += line.rfind(prefix, 0) == 0;
    return n;
  }
  // Only bytes and frames vary, because bit rate, frame rate and stalls are worked out from them.
  // Jitter is in seconds, so 0.004 must come out as 4 ms. The whole numbers are cast to the exact
  // type a statistics value holds.
  static rtc::StatsReport videoReport(int64_t bytes, int64_t frames) {
    return {"in-v",
            "inbound-rtp",
            {{"kind", std::string("video")},
             {"bytesReceived", bytes},
             {"framesDecoded", frames},
             {"packetsReceived", int64_t(10)},
             {"jitter", 0.004}}};
  }

  core::FakeClock clock_;
  core::ScopedClock scoped_{clock_};
  QTemporaryDir dir_;
  std::unique_ptr<core::KvStore> box_;
  std::shared_ptr<media_test::FakeFactory> factory_ = std::make_shared<media_test::FakeFactory>();
  std::shared_ptr<media_test::FakeDevices> devices_ = std::make_shared<media_test::FakeDevices>();
  std::unique_ptr<PageShareGuestMediaService> service_;
  std::vector<OrderedJson> sent_;
  std::vector<std::string> failures_;
};

TEST_F(GuestMediaTest, SignalsWaitForAuthorisationThenCandidatesForTheOffer) {
  prepare();
  const std::string early = "1 1 UDP 2122252543 127.0.0.1 40000 typ host";
  ASSERT_TRUE(handle(candidate(early)).ok());
  ASSERT_TRUE(handle(offer()).ok());
  // The early candidate and the offer take two places and this loop adds 62, which fills the queue
  // of 64. These candidates lack mid and index, yet are accepted here: content is checked only
  // when the queue runs.
  for (int i = 2; i < 64; ++i) ASSERT_TRUE(handle(signal("webrtcCandidate", {{"candidate", "x"}})).ok());
  EXPECT_EQ(handleError(candidate("65th")), "too many pending WebRTC signals");
  EXPECT_EQ(service_->pendingSignalCount(), 64u);
  EXPECT_TRUE(factory_->log.empty()) << "nothing reaches the peer before authorisation";
  // The queued signals run in order: the early candidate waits for the offer and is
  // added right after the remote description, before the answer; the malformed ones
  // behind end authorize with the first error.
  const auto result = testsupport::awaitTask(service_->authorize(kMediaToken));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->error->message, "invalid page share ICE candidate");
  // The early text arrived without its prefix and reaches the peer with it, followed by mid and
  // index. It is the only candidate in the log, so none of the malformed ones got as far as the
  // peer.
  const std::vector<std::string> expected{"createPeer",       "setRemote offer",
                                          "codecs video/VP8", "candidate candidate:" + early + " 0 0",
                                          "createAnswer",     "setLocal answer"};
  EXPECT_EQ(factory_->log, expected);
  // The answer went out although authorize returned an error, because the offer stood ahead of the
  // malformed candidates in the queue.
  ASSERT_EQ(sentTypes(), std::vector<std::string>{"webrtcAnswer"});
  const OrderedJson& answer = sent_[0];
  std::vector<std::string> keys;
  for (const auto& [key, value] : answer.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"v", "type", "sdp", "id", "sessionId", "receiverId", "accessToken"}));
  EXPECT_EQ(answer["id"].get<std::string>().rfind("media-", 0), 0u);
  // The last part of the id is a running number, and this is the first message the service sent.
  EXPECT_EQ(answer["id"].get<std::string>().substr(answer["id"].get<std::string>().rfind('-')), "-1");
  EXPECT_EQ(answer["accessToken"], kMediaToken);
  // 62 bad candidates were waiting, but the session reports its failure a single time.
  EXPECT_EQ(failures_, std::vector<std::string>{"media_negotiation_failed"});
}

// Each row runs a session of its own on the same service: `before` is accepted, `failing` must
// give `error` and fail the session. The limit of 32 early candidates applies after authorisation,
// while no offer has come, and is separate from the 64 signals held before it.
TEST_F(GuestMediaTest, NegotiationFailuresFailTheSessionOnce) {
  std::string otherToken = kMediaToken;
  otherToken.back() = '!';
  const struct {
    const char* name;
    std::function<void(media_test::Script&)> script;
    std::vector<Json> before;  // handled without error
    Json failing;
    std::string error;
  } cases[] = {
      {"a token differing in its last character",
       {},
       {},
       signal("webrtcOffer", {{"sdp", "m=video"}}, otherToken),
       "unauthorized page share WebRTC signal"},
      {"a token of another length",
       {},
       {},
       signal("webrtcOffer", {{"sdp", "m=video"}}, kMediaToken + "x"),
       "unauthorized page share WebRTC signal"},
      {"a second offer", {}, {offer()}, offer(), "page share guest already accepted an offer"},
      {"an offer of 49153 characters", {}, {}, offer(49153), "invalid page share WebRTC offer"},
      {"the 33rd early candidate",
       {},
       std::vector<Json>(32, candidate("c")),
       candidate("c"),
       "too many pending page share ICE candidates"},
      {"a candidate of 2049 characters", {}, {}, candidate(std::string(2049, 'c')), "invalid page share ICE candidate"},
      {"no VP8 among the capabilities",
       [](auto& s) {
         // Leaves a video capability that is not VP8. The negotiation must then fail before an
         // answer is sent, which the check on `sent_` confirms.
         s.videoCapabilities = {{"video/H264", 90000, 0}};
       },
       {},
       offer(),
       "page share receiver does not support VP8"},
      {"no video transceiver",
       [](auto& s) { s.videoTransceiver = false; },
       {},
       offer(),
       "page share video transceiver was not created"},
      {"a talk answer without a peer",
       {},
       {},
       signal("webrtcRenegotiationAnswer", {{"sdp", "m=audio"}}),
       "invalid page share talk WebRTC answer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the script back to its defaults, or a row that removed VP8 or the transceiver would
    // spoil the rows after it. Rows without a script hold an empty function, which must not be
    // called.
    factory_->script = {};
    if (c.script) c.script(factory_->script);
    failures_.clear();
    sent_.clear();
    prepare();
    authorize();
    for (const Json& message : c.before) ASSERT_TRUE(handle(message).ok());
    EXPECT_EQ(handleError(c.failing), c.error);
    EXPECT_EQ(service_->state.value(), PageShareGuestMediaState::failed);
    // Another failure of the same session only keeps the state.
    EXPECT_FALSE(handle(signal("webrtcOffer", {}, otherToken)).ok());
    EXPECT_EQ(failures_, std::vector<std::string>{"media_negotiation_failed"});
    // Only the second-offer row has had an offer accepted before it fails, so it alone leaves an
    // answer. The row of 32 candidates also has earlier messages, but no offer among them.
    const bool answered = !c.before.empty() && c.error == "page share guest already accepted an offer";
    EXPECT_EQ(sent_.size(), answered ? 1u : 0u);
  }
  // Prepare starts the next session afresh: its first failure is reported again.
  failures_.clear();
  prepare();
  authorize();
  ASSERT_TRUE(handle(offer()).ok());
  // Two bad states in a row give one report, under a different code from the negotiation errors
  // above.
  factory_->peer->events()->onConnectionState(rtc::PeerConnectionState::disconnected);
  factory_->peer->events()->onConnectionState(rtc::PeerConnectionState::failed);
  settle();
  EXPECT_EQ(failures_, std::vector<std::string>{"media_connection_failed"});
  EXPECT_EQ(testsupport::awaitTask(service_->authorize(""))->error->message,
            "page share guest media context is not prepared");
}

TEST_F(GuestMediaTest, StopDuringTheOfferSendsNoAnswerAndStartsNoTimeout) {
  // Holds the peer at the remote description until releaseRemote(), so that stop() falls in the
  // middle of the offer.
  factory_->script.holdRemoteOffer = true;
  prepare();
  authorize();
  auto handled = std::make_shared<std::optional<page_share::PageShareCheck>>();
  // Not awaited, because the task cannot finish while the remote description is held. The result
  // slot is shared so that it outlives whichever side ends first.
  service_->handleSignal(offer()).then([handled](page_share::PageShareCheck c) { *handled = c; });
  settle();
  ASSERT_EQ(countLog("setRemote offer"), 1u);
  ASSERT_TRUE(testsupport::awaitTaskVoid(service_->stop()));
  // Releasing after the stop lets the old offer go on. It must notice that its session is over, or
  // it would create an answer and send it for a stopped session.
  factory_->peer->releaseRemote();
  settle();
  // 20 s is past the connection time-out of 15 s, so a timer started by the stopped offer would
  // show up in `failures_`.
  clock_.advance(20s);
  settle();
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(countLog("createAnswer"), 0u);
  EXPECT_TRUE(factory_->peer->closed);
  EXPECT_EQ(service_->state.value(), PageShareGuestMediaState::idle);
  EXPECT_TRUE(failures_.empty());
  EXPECT_EQ(service_->diagnostics.value(), PageShareGuestMediaDiagnostics{});
}

TEST_F(GuestMediaTest, ConnectionTimesOutFifteenSecondsAfterTheAnswer) {
  prepare();
  authorize();
  ASSERT_TRUE(handle(offer()).ok());
  // The empty mid is deliberate: the message sent must carry "0" in its place, as checked below.
  factory_->peer->events()->onIceCandidate({"candidate:9 1 UDP 1 10.0.0.2 5000 typ host", "", 0});
  factory_->peer->events()->onIceCandidate({"", "0", 0});  // the end of gathering: not sent
  settle();
  ASSERT_EQ(sentTypes(), (std::vector<std::string>{"webrtcAnswer", "webrtcCandidate"}));
  EXPECT_EQ(sent_[1]["sdpMid"], "0");
  // One millisecond short of the limit nothing may happen; the next one completes 15000 ms and
  // must fail the session and close the peer.
  clock_.advance(14999ms);
  settle();
  EXPECT_TRUE(failures_.empty());
  clock_.advance(1ms);
  settle();
  EXPECT_EQ(failures_, std::vector<std::string>{"media_connection_timeout"});
  EXPECT_TRUE(factory_->peer->closed);
  EXPECT_EQ(service_->state.value(), PageShareGuestMediaState::failed);
  // Connected in time: no time-out.
  failures_.clear();
  prepare();
  authorize();
  ASSERT_TRUE(handle(offer()).ok());
  factory_->peer->events()->onConnectionState(rtc::PeerConnectionState::connected);
  settle();
  factory_->script.stats = {videoReport(1, 1)};
  // Goes past the 15 s limit in one step, so a time-out still pending after the connection would
  // be reported here.
  clock_.advance(16s);
  settle();
  EXPECT_TRUE(failures_.empty());
}

TEST_F(GuestMediaTest, VolumeIsRestoredClampedAndStoredAtTheEndOfADrag) {
  // The range is 0 to 1.5: 2.0 comes back as 1.5 and -1.0 as 0. A stored whole number is accepted,
  // while text is ignored even if it looks like a number, which leaves the default of 1.0.
  const struct {
    core::KvValue stored;
    double restored;
  } cases[] = {{2.0, 1.5}, {-1.0, 0.0}, {0.25, 0.25}, {int64_t(1), 1.0}, {std::string("0.5"), 1.0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(box_->set(kPageShareGuestVolumeKey, c.stored));
    // The stored volume is read by initialize(), so each row needs a new service to show what a
    // fresh start restores.
    makeService();
    ASSERT_TRUE(testsupport::awaitTaskVoid(service_->initialize()));
    EXPECT_DOUBLE_EQ(service_->remoteAudioVolume.value(), c.restored);
  }
  // With the key gone, its presence afterwards tells whether a call has stored anything. The calls
  // without the second argument change the volume at once, still clamped (1.9 becomes 1.5); the
  // one with `true` also writes it.
  ASSERT_TRUE(box_->remove(kPageShareGuestVolumeKey));
  service_->setRemoteAudioVolume(0.7);
  service_->setRemoteAudioVolume(1.9);
  EXPECT_FALSE(box_->contains(kPageShareGuestVolumeKey)) << "moves of the slider are not stored";
  EXPECT_DOUBLE_EQ(service_->remoteAudioVolume.value(), 1.5);
  service_->setRemoteAudioVolume(1.2, true);
  EXPECT_DOUBLE_EQ(*box_->getDouble(kPageShareGuestVolumeKey), 1.2);
}

TEST_F(GuestMediaTest, RemoteSoundConfiguresTheOutputOnce) {
  connect();
  const auto audio = std::make_shared<media_test::FakeTrack>("audio", "a1");
  const auto video = std::make_shared<media_test::FakeTrack>("video", "v1");
  factory_->peer->events()->onTrack(audio);
  factory_->peer->events()->onTrack(video);
  settle();
  EXPECT_FALSE(audio->enabled()) << "remote sound is off until the guest service switches it on";
  EXPECT_EQ(devices_->lists, 0);
  EXPECT_EQ(video->videoSinks.size(), 1u);
  // Set before an output exists; the service has to keep the value and apply it when the output
  // opens, or the first sound would play at another volume.
  service_->setRemoteAudioVolume(0.8);
  service_->setRemoteAudioEnabled(true);
  service_->setRemoteAudioEnabled(true);
  EXPECT_TRUE(audio->enabled());
  EXPECT_EQ(devices_->lists, 1);
  EXPECT_EQ(devices_->outputIds, std::vector<std::string>{"out-1"});
  ASSERT_TRUE(devices_->output);
  EXPECT_DOUBLE_EQ(devices_->output->volumes.back(), 0.8);
  EXPECT_FALSE(audio->audioSinks.empty()) << "the output plays the sender's sound";
  // Switching off disables the track and keeps the output, so switching on again needs no second
  // opening.
  service_->setRemoteAudioEnabled(false);
  EXPECT_FALSE(audio->enabled());
  service_->setRemoteAudioEnabled(true);
  EXPECT_EQ(devices_->outputIds.size(), 1u) << "the same output is not opened again";
  // No output device: nothing selected.
  ASSERT_TRUE(testsupport::awaitTaskVoid(service_->stop()));
  devices_->devices = {{"audioinput", "mic-1", "Microphone"}};
  connect();
  factory_->peer->events()->onTrack(std::make_shared<media_test::FakeTrack>("audio", "a2"));
  settle();
  service_->setRemoteAudioEnabled(true);
  // The single entry is the one from the first session; this session added none.
  EXPECT_EQ(devices_->outputIds.size(), 1u);
}

TEST_F(GuestMediaTest, TalkRenegotiatesOnceThenReusesItsSender) {
  connect();
  auto on = std::make_shared<std::optional<bool>>();
  // Not awaited: the task ends only when the sender's answer arrives, and the test has to deliver
  // that itself further down.
  service_->setTalkMicrophoneEnabled(true).then([on](bool v) { *on = v; });
  settle();
  EXPECT_TRUE(devices_->lastConstraints.echoCancellation && devices_->lastConstraints.noiseSuppression &&
              devices_->lastConstraints.autoGainControl);
  ASSERT_EQ(sentTypes().back(), "webrtcRenegotiationOffer");
  EXPECT_FALSE(on->has_value()) << "waits for the sender's answer";
  ASSERT_TRUE(handle(signal("webrtcRenegotiationAnswer", {{"sdp", "v=0\r\nm=audio 9\r\n"}})).ok());
  settle();
  // An empty optional equals neither true nor false, so this also proves that the task has ended.
  ASSERT_EQ(*on, true);
  // Snapshots after the first negotiation. Later switching must leave both unchanged, which shows
  // that it needs no exchange with the sender.
  const size_t offers = countLog("createOffer");
  const size_t messages = sent_.size();
  EXPECT_EQ(*testsupport::awaitTask(service_->setTalkMicrophoneEnabled(false)), true);
  // Off takes the track from the sender but keeps the sender itself, so on can put a new track in
  // its place. The name ending in 2 shows that a second track was made and the first not reused.
  EXPECT_EQ(factory_->log.back(), "replaceTrack none");
  EXPECT_EQ(*testsupport::awaitTask(service_->setTalkMicrophoneEnabled(true)), true);
  EXPECT_EQ(factory_->log.back(), "replaceTrack page-share-talk-2");
  EXPECT_EQ(countLog("createOffer"), offers);
  EXPECT_EQ(sent_.size(), messages) << "a reused sender sends no new offer";
  EXPECT_EQ(countLog("removeTrack"), 0u);
  // A microphone that cannot be opened.
  EXPECT_EQ(*testsupport::awaitTask(service_->setTalkMicrophoneEnabled(false)), true);
  devices_->microphoneWorks = false;
  EXPECT_EQ(*testsupport::awaitTask(service_->setTalkMicrophoneEnabled(true)), false);
}

TEST_F(GuestMediaTest, TalkAnswerThatNeverComesRemovesTheSender) {
  factory_->script.statsError = "unreadable";  // polls that fail nothing while time passes
  connect();
  auto on = std::make_shared<std::optional<bool>>();
  service_->setTalkMicrophoneEnabled(true).then([on](bool v) { *on = v; });
  settle();
  // The wait for the talk answer lasts 12 s: still open at 11999 ms, over at 12000 ms with the
  // answer false and the sender removed.
  clock_.advance(11999ms);
  settle();
  EXPECT_FALSE(on->has_value());
  clock_.advance(1ms);
  settle();
  ASSERT_EQ(*on, false);
  EXPECT_EQ(countLog("removeTrack"), 1u);
  // The next switch-on adds the track again and offers anew; a stop during the wait
  // cancels it.
  on->reset();
  service_->setTalkMicrophoneEnabled(true).then([on](bool v) { *on = v; });
  settle();
  EXPECT_EQ(countLog("createOffer"), 2u);
  EXPECT_EQ(countLog("addTrack"), 2u);
  // The clock does not move after this second offer, so the false below comes from the stop and
  // not from the time-out.
  ASSERT_TRUE(testsupport::awaitTaskVoid(service_->stop()));
  settle();
  EXPECT_EQ(*on, false);
  EXPECT_EQ(*testsupport::awaitTask(service_->setTalkMicrophoneEnabled(true)), false) << "no session";
}

TEST_F(GuestMediaTest, StatisticsRatesAndStalls) {
  // The audio report names its kind under "mediaType" and gives its packet count as a real, shapes
  // that the reader has to cope with beside those of the video report.
  factory_->script.stats = {videoReport(1000, 10),
                            {"in-a", "inbound-rtp", {{"mediaType", std::string("audio")}, {"packetsReceived", 5.0}}}};
  connect();
  settle();
  const PageShareGuestMediaDiagnostics first = service_->diagnostics.value();
  EXPECT_TRUE(first.statsAvailable);
  EXPECT_EQ(first.connectionState, "connected");
  EXPECT_EQ(first.bytesReceived, 1000);
  EXPECT_EQ(first.jitterMs, 4.0);
  EXPECT_FALSE(first.bitrateKbps.has_value()) << "the first poll has no rate";
  EXPECT_FALSE(first.decodeFps.has_value());
  factory_->script.stats = {videoReport(3000, 40)};
  // One second after the first poll: (3000 - 1000) bytes x 8 = 16000 bits, or 16 kbit/s, and 40 -
  // 10 = 30 frames. The script stays at these counters, so the polls after this one see no
  // progress.
  clock_.advance(1s);
  settle();
  const PageShareGuestMediaDiagnostics second = service_->diagnostics.value();
  EXPECT_DOUBLE_EQ(*second.bitrateKbps, 16.0);
  EXPECT_DOUBLE_EQ(*second.decodeFps, 30.0);
  // The picture freezes: the third poll in a row without progress stalls the session.
  for (int poll = 1; poll <= 3; ++poll) {
    EXPECT_TRUE(failures_.empty()) << poll;
    clock_.advance(1s);
    settle();
    EXPECT_EQ(service_->diagnostics.value().mediaStalled, poll == 3) << poll;
  }
  EXPECT_EQ(failures_, std::vector<std::string>{"media_stalled"});
  EXPECT_EQ(service_->state.value(), PageShareGuestMediaState::failed);
  // A session still polling once a second would add reads during the next 3 s.
  const int reads = factory_->peer->statsReads;
  clock_.advance(3s);
  settle();
  EXPECT_EQ(factory_->peer->statsReads, reads) << "polling ends with the failure";

  // No inbound video report at all: stalled at the third poll too; a read error is
  // shown and fails nothing.
  failures_.clear();
  factory_->script.stats = {};
  // The poll made on connecting already counts as one without video, so the stall comes after 2 s:
  // one poll at the connection, one after each second.
  connect();
  clock_.advance(1s);
  settle();
  EXPECT_EQ(service_->diagnostics.value().error, std::string(kPageShareGuestNoVideoStats));
  EXPECT_TRUE(failures_.empty());
  clock_.advance(1s);
  settle();
  EXPECT_EQ(failures_, std::vector<std::string>{"media_stalled"});
  failures_.clear();
  factory_->script.statsError = "closed";
  connect();
  // Long enough for more than three polls at one a second if errors counted as missing progress;
  // an unreadable report must not end a session that may be fine.
  clock_.advance(5s);
  settle();
  EXPECT_EQ(service_->diagnostics.value().error, std::string("closed"));
  EXPECT_TRUE(failures_.empty());
  ASSERT_TRUE(testsupport::awaitTaskVoid(service_->stop()));
  EXPECT_EQ(service_->diagnostics.value(), PageShareGuestMediaDiagnostics{});
}

// A real is cut to a whole number (7.9 gives 7), but text must be a whole number to be read as
// one, so "1.5" gives only a real. A boolean is no number in either reading, and a null pointer,
// as from a value not found, gives nothing.
TEST(PageShareGuestStatsTest, ReadsValuesOfAnyShape) {
  const struct {
    rtc::StatsValue value;
    std::optional<int64_t> asInt;
    std::optional<double> asDouble;
  } cases[] = {{int64_t(7), 7, 7.0},
               {7.9, 7, 7.9},
               {std::string("12"), 12, 12.0},
               {std::string("1.5"), std::nullopt, 1.5},
               {std::string("x"), std::nullopt, std::nullopt},
               {true, std::nullopt, std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(readStatsInt(&c.value), c.asInt);
    EXPECT_EQ(readStatsDouble(&c.value), c.asDouble);
  }
  EXPECT_EQ(readStatsInt(nullptr), std::nullopt);
}

TEST_F(GuestMediaTest, ShutdownReleasesTheRendererOnce) {
  connect();
  auto first = service_->shutdown();
  // Called before the first task is awaited. Both must end, and the state must be idle, since a
  // shutdown is not a failure.
  auto second = service_->shutdown();
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(first)));
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(second)));
  EXPECT_FALSE(service_->renderer().initialized());
  EXPECT_TRUE(factory_->peer->closed);
  EXPECT_EQ(service_->state.value(), PageShareGuestMediaState::idle);
}

}  // namespace
}  // namespace services
