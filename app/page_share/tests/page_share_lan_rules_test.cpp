// The LAN host's decisions before and around the WebSocket: the LAN rule, the request
// head reader with its cap, the sliding windows and the hello and header readers.
#include <gtest/gtest.h>

#include "core/fake_clock.h"
#include "page_share/page_share_lan_admission.h"
#include "page_share/page_share_lan_messages.h"
#include "page_share/page_share_lan_password_guard.h"
#include "page_share/page_share_lan_rate_limiter.h"

namespace page_share {
namespace {

TEST(PageShareLanRulesTest, LanRuleAdmitsPrivateLoopbackAndLinkLocalPeersOnly) {
  const struct {
    const char* address;
    bool lan;
  } rows[] = {
      {"8.8.8.8", false},         {"172.32.0.1", false},     {"172.15.0.1", false},     {"203.0.113.2", false},
      {"10.1.2.3", true},         {"172.16.0.1", true},      {"172.31.255.255", true},  {"192.168.1.1", true},
      {"169.254.3.4", true},      {"127.0.0.1", true},       {"127.200.0.9", true},     {"192.169.0.1", false},
      {"fd12::1", true},          {"fc00::5", true},         {"fe80::1", true},         {"::1", true},
      {"2001:db8::1", false},     {"::ffff:10.0.0.7", true}, {"::ffff:8.8.8.8", false}, {"::ffff:127.0.0.1", true},
      {"::ffff:192.168.9.9", true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(isLanAddress(QHostAddress(QString(row.address))), row.lan) << row.address;
  }
  // A default-constructed QHostAddress is null, and having no address must count as not being on
  // the LAN.
  EXPECT_FALSE(isLanAddress(QHostAddress()));
}

TEST(PageShareLanRulesTest, RequestHeadIsReadOnlyWhenCompleteAndWithinItsCap) {
  using State = HttpRequestHead::State;
  // Carries the awkward parts of a real upgrade on purpose: a query that must not end up in the
  // path, a mixed-case Upgrade value, and a Connection header where the upgrade token comes second
  // in a list.
  const QByteArray upgrade =
      "GET /page-share/v1?x=1 HTTP/1.1\r\nHost: a\r\nUpgrade: WebSocket\r\nConnection: keep-alive, Upgrade\r\n"
      "Sec-WebSocket-Key: abc\r\nSec-WebSocket-Version: 13\r\n\r\n";
  // Cutting the last two bytes removes the blank line, which makes the head incomplete rather than
  // malformed. An upgrade needs GET and both headers, while the path plays no part in it: /other
  // still reads as an upgrade. The two long rows are 8220 bytes without an end and 8204 bytes with
  // one; both are too large, so neither a missing nor a present terminator gets a head past the
  // cap.
  const struct {
    QByteArray bytes;
    State state;
    const char* path;
    bool upgrade;
  } rows[] = {
      {upgrade, State::complete, "/page-share/v1", true},
      {upgrade.left(upgrade.size() - 2), State::incomplete, "", false},
      {"GET /page-share/v1 HTTP/1.1\r\nHost: a\r\n\r\n", State::complete, "/page-share/v1", false},
      {"POST /page-share/v1 HTTP/1.1\r\nUpgrade: websocket\r\nConnection: upgrade\r\n\r\n", State::complete,
       "/page-share/v1", false},
      {"GET /other HTTP/1.1\r\nUpgrade: websocket\r\nConnection: upgrade\r\n\r\n", State::complete, "/other", true},
      {"GET / HTTP/1.1\r\nUpgrade: websocket\r\n\r\n", State::complete, "/", false},
      {"hello\r\n\r\n", State::malformed, "", false},
      {"GET /x HTTP/1.1\r\nno colon here\r\n\r\n", State::malformed, "", false},
      {"GET /x SPDY/3\r\n\r\n", State::malformed, "", false},
      {"GET /x HTTP/1.1\r\nX: " + QByteArray(8200, 'a'), State::tooLarge, "", false},
      {"GET /x HTTP/1.1\r\nX: " + QByteArray(8180, 'a') + "\r\n\r\n", State::tooLarge, "", false},
  };
  for (const auto& row : rows) {
    const HttpRequestHead head = readHttpRequestHead(row.bytes);
    EXPECT_EQ(head.state, row.state) << row.bytes.left(60).toStdString();
    // Path and upgrade flag are compared for complete heads alone, so the empty path and false in
    // the other rows are fillers, not expectations.
    if (row.state != State::complete) continue;
    EXPECT_EQ(head.path, row.path);
    EXPECT_EQ(head.webSocketUpgrade, row.upgrade) << row.bytes.left(60).toStdString();
  }
  EXPECT_TRUE(httpEmptyAnswer(503).startsWith("HTTP/1.1 503 Service Unavailable\r\n"));
  // The zero length and the close tell the peer that no body follows and that the connection will
  // not be reused.
  EXPECT_TRUE(httpEmptyAnswer(403).endsWith("Content-Length: 0\r\nConnection: close\r\n\r\n"));
}

TEST(PageShareLanRulesTest, WindowsSlideOverSixtySecondsAndARefusalIsNotCounted) {
  core::FakeClock clock;
  // The limiter takes no clock of its own, so the fake one has to be installed around it. Being
  // declared after the clock, this object is also destroyed before it.
  core::ScopedClock scoped(clock);
  PageShareLanRateLimiter limiter;
  // Requests land at 0, 1, ... 29 s, and the clock stands at 30 s after the loop with the window
  // exactly full.
  for (int i = 0; i < 30; ++i) {
    EXPECT_TRUE(limiter.allow("list:10.0.0.2", 30)) << i;
    clock.advance(std::chrono::seconds(1));
  }
  EXPECT_FALSE(limiter.allow("list:10.0.0.2", 30));
  EXPECT_TRUE(limiter.allow("list:10.0.0.3", 30));  // keys are apart
  // The first request was at 0 s; at 60 s it has left the window.
  clock.advance(std::chrono::seconds(29));
  // Now 59 s: the request made at 0 s still counts, so the window is still full.
  EXPECT_FALSE(limiter.allow("list:10.0.0.2", 30));
  clock.advance(std::chrono::seconds(1));
  // At 60 s the requests of 1 to 29 s remain, which leaves one place. Had the refusals at 30 s and
  // 59 s been counted, the window would hold 31 and this call would fail.
  EXPECT_TRUE(limiter.allow("list:10.0.0.2", 30));
  // The call just allowed took the free place: 29 older requests plus that one make 30 again.
  EXPECT_FALSE(limiter.allow("list:10.0.0.2", 30));
  limiter.clear();
  // No time has passed since the refusal, so it is the clearing that makes room.
  EXPECT_TRUE(limiter.allow("list:10.0.0.2", 30));
}

// Keys that peers choose are not kept for good: an emptied window is forgotten at the next
// sweep, and past the bound a new key replaces the one used longest ago.
TEST(PageShareLanRulesTest, EmptiedWindowsAreForgottenAndTheKeysBounded) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  PageShareLanRateLimiter limiter;
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(limiter.allow("password:10.0.0.2:session-" + std::to_string(i), 6));
  EXPECT_EQ(limiter.keyCount(), 100u);
  clock.advance(std::chrono::seconds(61));
  // A request for an unrelated key is enough to sweep out the 100 windows whose single entries are
  // now 61 s old; their own keys need not come back.
  EXPECT_TRUE(limiter.allow("list:10.0.0.2", 30));
  EXPECT_EQ(limiter.keyCount(), 1u);

  for (size_t i = 0; i < kMaxLanRateKeys + 10; ++i) {
    EXPECT_TRUE(limiter.allow("join:" + std::to_string(i), 20));
    // One millisecond is far below the window length, so none of these keys can expire during the
    // loop and the count below is held down by replacement.
    if (i == 0) clock.advance(std::chrono::milliseconds(1));  // the first is the oldest
  }
  EXPECT_EQ(limiter.keyCount(), kMaxLanRateKeys);
  // The oldest went; the newest keeps its window.
  for (int i = 1; i < 20; ++i) EXPECT_TRUE(limiter.allow("join:" + std::to_string(kMaxLanRateKeys + 9), 20)) << i;
  // The loop that filled the table used this key once and the 19 calls above bring it to 20. A key
  // that had been dropped on the way would have started afresh and still be allowed here.
  EXPECT_FALSE(limiter.allow("join:" + std::to_string(kMaxLanRateKeys + 9), 20));
}

// Six failures of an address are free; each later one locks it out for twice as long as the
// one before, at most an hour; the right password clears it, and other addresses are apart.
TEST(PageShareLanRulesTest, RepeatedPasswordFailuresLockAnAddressOutForLongerEachTime) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  PageShareLanPasswordGuard guard;
  const std::string peer = "10.0.0.2";
  for (int i = 0; i < PageShareLanPasswordGuard::kFreeFailures; ++i) {
    EXPECT_TRUE(guard.mayTry(peer)) << i;
    guard.recordFailure(peer);
  }
  // The last free failure does not lock yet; the next one does.
  EXPECT_TRUE(guard.mayTry(peer));
  // Doubling from 30 s gives 1920 s at the seventh lock, and the eighth would be 3840 s, so it is
  // cut to 3600 s. The second 3600 s shows that the length stays at the cap.
  const std::chrono::seconds lockOuts[] = {std::chrono::seconds(30),  std::chrono::seconds(60),
                                           std::chrono::seconds(120), std::chrono::seconds(240),
                                           std::chrono::seconds(480), std::chrono::seconds(960),
                                           std::chrono::seconds(1920), std::chrono::seconds(3600),
                                           std::chrono::seconds(3600)};
  for (const auto lockOut : lockOuts) {
    // Each round adds a single failure after the previous lock has run out, so the growing lengths
    // also show that waiting out a lock does not reset the count.
    guard.recordFailure(peer);
    EXPECT_FALSE(guard.mayTry(peer)) << lockOut.count();
    EXPECT_TRUE(guard.mayTry("10.0.0.3"));
    // The end of a lock is exact: with 30 s, the address is still refused at 29.999 s and admitted
    // at 30.000 s.
    clock.advance(lockOut - std::chrono::milliseconds(1));
    EXPECT_FALSE(guard.mayTry(peer)) << lockOut.count();
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(guard.mayTry(peer)) << lockOut.count();
  }
  guard.recordSuccess(peer);
  // If the success had left the old count in place, the first of these failures would already lock
  // the address for an hour.
  for (int i = 0; i < PageShareLanPasswordGuard::kFreeFailures; ++i) guard.recordFailure(peer);
  EXPECT_TRUE(guard.mayTry(peer)) << "counted afresh after the right password";

  // The addresses kept are bounded: the one quiet longest makes room.
  PageShareLanPasswordGuard many;
  // Splitting the index over the last two parts keeps the addresses distinct, for example 256
  // becomes 10.1.1.0. The millisecond step gives each a different time of last failure, so which
  // one has been quiet longest is never a tie.
  for (size_t i = 0; i < PageShareLanPasswordGuard::kMaxAddresses + 5; ++i) {
    many.recordFailure("10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256));
    clock.advance(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(many.addressCount(), PageShareLanPasswordGuard::kMaxAddresses);
}

TEST(PageShareLanRulesTest, HelloAndHeaderReadersRefuseWhatTheProtocolRefuses) {
  // The longest id accepted. The second row appends one more i inside its JSON text, which makes
  // 81 and is refused.
  const std::string id80(80, 'i');
  // Two messages are kept apart: text that does not yield a JSON object fails as a handshake,
  // while an object with a missing, mistyped or out-of-bounds field fails on its fields. The
  // version must be the number 1, so the string "1" is not converted. The last row is well-formed
  // JSON nested 100 arrays deep and must end in an ordinary refusal.
  const struct {
    std::string text;
    const char* error;  // empty: accepted
  } hellos[] = {
      {R"({"v":1,"type":"hello","id":")" + id80 + R"(","clientKey":"k","clientNonce":"n"})", ""},
      {R"({"v":1,"type":"hello","id":")" + id80 + R"(i","clientKey":"k","clientNonce":"n"})",
       "invalid page share handshake fields"},
      {R"({"v":1,"type":"hello","id":"","clientKey":"k","clientNonce":"n"})", "invalid page share handshake fields"},
      {R"({"v":2,"type":"hello","id":"a","clientKey":"k","clientNonce":"n"})", "invalid page share handshake fields"},
      {R"({"v":"1","type":"hello","id":"a","clientKey":"k","clientNonce":"n"})", "invalid page share handshake fields"},
      {R"({"v":1,"type":"list","id":"a","clientKey":"k","clientNonce":"n"})", "invalid page share handshake fields"},
      {R"({"v":1,"type":"hello","id":"a","clientKey":5,"clientNonce":"n"})", "invalid page share handshake fields"},
      {R"({"v":1,"type":"hello","id":"a","clientKey":"k"})", "invalid page share handshake fields"},
      {R"([1,2])", "invalid page share handshake"},
      {"not json", "invalid page share handshake"},
      {std::string(100, '[') + std::string(100, ']'), "invalid page share handshake"},
  };
  for (const auto& row : hellos) {
    const auto hello = readPageShareLanHello(row.text);
    EXPECT_EQ(hello.ok(), std::string(row.error).empty()) << row.text;
    if (!hello.ok()) {
      EXPECT_EQ(hello.errorMessage, row.error) << row.text;
    }
  }
  // 80 characters of text counted as characters, not bytes.
  std::string wide;
  // Each character takes three bytes in UTF-8, so the id is 240 bytes long but 80 characters, and
  // a byte count would refuse it.
  for (int i = 0; i < 80; ++i) wide += "\xe5\x88\x86";
  EXPECT_TRUE(readPageShareLanRequestHeader(Json{{"v", 1}, {"type", "list"}, {"id", wide}}).ok());
  EXPECT_EQ(readPageShareLanRequestHeader(Json{{"v", 1}, {"type", "list"}, {"id", wide + "x"}}).errorMessage,
            "invalid page share request id");
  // A missing id is a fault of the header, unlike the overlong one above, which has a message of
  // its own.
  EXPECT_EQ(readPageShareLanRequestHeader(Json{{"v", 1}, {"type", "list"}}).errorMessage,
            "invalid page share message header");
  EXPECT_EQ(readPageShareLanRequestHeader(Json{{"v", 1}, {"type", 3}, {"id", "a"}}).errorMessage,
            "invalid page share message header");
  EXPECT_EQ(readPageShareLanRequestHeader(Json::array()).errorMessage, "invalid page share message header");
}

TEST(PageShareLanRulesTest, OptionalTextsAreBoundedBeforeTrimmingAndAPasswordKeepsItsBlanks) {
  // "long" is 65 characters with its leading space and would fit in 64 once trimmed; its refusal
  // shows that the length is checked first.
  const Json message{{"blank", "   "}, {"padded", "  abc "}, {"number", 5}, {"null", nullptr},
                     {"long", " " + std::string(64, 'a')}, {"fits", std::string(64, 'a')}};
  // The result nests two optionals: the outer holds a successful read, the inner says whether
  // there was any text. Missing and null are thus successes without text, not errors.
  EXPECT_EQ(*readOptionalLanString(message, "missing", 64).value, std::nullopt);
  EXPECT_EQ(*readOptionalLanString(message, "null", 64).value, std::nullopt);
  // The last argument keeps surrounding blanks, yet text made of nothing but blanks still counts
  // as absent.
  EXPECT_EQ(*readOptionalLanString(message, "blank", 64, true).value, std::nullopt);
  EXPECT_EQ(*readOptionalLanString(message, "padded", 64).value, std::optional<std::string>("abc"));
  EXPECT_EQ(*readOptionalLanString(message, "padded", 64, true).value, std::optional<std::string>("  abc "));
  // The message is built from the name of the field, here "number", so the peer learns which one
  // was wrong.
  EXPECT_EQ(readOptionalLanString(message, "number", 64).errorMessage, "invalid number");
  EXPECT_EQ(readOptionalLanString(message, "long", 64).errorMessage, "invalid long");
  EXPECT_TRUE(readOptionalLanString(message, "fits", 64).ok());

  const Json receiver{{"receiverId", "receiver-one-0123456789"},
                      {"clientInstanceId", "client-instance-0123456789"},
                      {"displayName", " Viewer "}};
  const auto join = readPageShareLanJoin(Json{{"receiver", receiver}, {"password", " pw "}, {"sessionId", " s "}});
  ASSERT_TRUE(join.ok());
  // A successful read may still carry no request, so both levels are asserted before the request
  // is dereferenced.
  ASSERT_TRUE(join.value->request);
  // The password keeps its blanks because they can be part of it, whereas the session id and
  // display name are trimmed.
  EXPECT_EQ(join.value->request->password, std::optional<std::string>(" pw "));
  EXPECT_EQ(join.value->request->sessionId, std::optional<std::string>("s"));
  EXPECT_EQ(join.value->request->receiver.displayName, "Viewer");
  // An invalid identity is answered before the other fields are read.
  const auto stranger = readPageShareLanJoin(Json{{"receiver", Json{{"receiverId", "x"}}}, {"password", 5}});
  // The numeric password would be an error if it were read. The read succeeds with an empty
  // request instead, so a caller has to check for the request as well as for ok().
  ASSERT_TRUE(stranger.ok());
  EXPECT_FALSE(stranger.value->request);
  // A receiver that is not an object at all is an error of the message, unlike an object with a
  // poor identity.
  EXPECT_EQ(readPageShareLanJoin(Json{{"receiver", "x"}}).errorMessage, "missing page share receiver");
  EXPECT_EQ(readPageShareLanJoin(Json{{"receiver", receiver}, {"inviteCode", std::string(2049, 'i')}}).errorMessage,
            "invalid inviteCode");
  EXPECT_EQ(readPageShareLanLeave(Json{{"sessionId", 1}}).errorMessage, "invalid sessionId");
}

TEST(PageShareLanRulesTest, CandidateAndAudioControlReadersKeepTheirBounds) {
  // Index 16 is the highest accepted. An absent or null index becomes 0, and an absent or blank
  // mid becomes "0". The largest unsigned 64-bit value would turn into -1 in a signed integer, so
  // it is listed to make sure it is reported as out of range. Strings and fractions get the
  // message for a wrong type instead.
  const struct {
    Json message;
    const char* error;  // empty: read
    int64_t index;
    const char* mid;
  } candidates[] = {
      {Json{{"candidate", "c"}}, "", 0, "0"},
      {Json{{"candidate", "c"}, {"sdpMLineIndex", 16}, {"sdpMid", " audio "}}, "", 16, "audio"},
      {Json{{"candidate", "c"}, {"sdpMLineIndex", nullptr}, {"sdpMid", "  "}}, "", 0, "0"},
      {Json{{"candidate", "c"}, {"sdpMLineIndex", 17}}, "page share ICE m-line index out of range", 0, ""},
      {Json{{"candidate", "c"}, {"sdpMLineIndex", -1}}, "page share ICE m-line index out of range", 0, ""},
      {Json{{"candidate", "c"}, {"sdpMLineIndex", 18446744073709551615ULL}}, "page share ICE m-line index out of range",
       0, ""},
      {Json{{"candidate", "c"}, {"sdpMLineIndex", "1"}}, "invalid page share ICE m-line index", 0, ""},
      {Json{{"candidate", "c"}, {"sdpMLineIndex", 1.5}}, "invalid page share ICE m-line index", 0, ""},
      {Json{{"candidate", ""}}, "missing page share ICE candidate", 0, ""},
      {Json::object(), "missing page share ICE candidate", 0, ""},
  };
  for (const auto& row : candidates) {
    const auto read = readPageShareLanCandidate(row.message);
    EXPECT_EQ(read.errorMessage, row.error) << row.message.dump();
    // A refused candidate has no value to look into, so the index and mid of those rows are
    // fillers.
    if (!read.ok()) continue;
    EXPECT_EQ(read.value->mLineIndex, row.index) << row.message.dump();
    EXPECT_EQ(read.value->mid, row.mid) << row.message.dump();
  }
  // Stopping needs no target, while starting without one is refused further down.
  EXPECT_FALSE(readPageShareLanAudioControl(Json{{"kind", "talk"}, {"action", "stop"}}).value->start);
  EXPECT_EQ(readPageShareLanAudioControl(Json{{"kind", "talk"}, {"action", "start"}, {"targetId", " 2:A:0 "}})
                .value->targetId,
            "2:A:0");
  EXPECT_EQ(readPageShareLanAudioControl(Json{{"kind", "talk"}, {"action", "start"}}).errorMessage,
            "missing page share audio target");
  // The action is valid here, so the refusal comes from the unknown kind.
  EXPECT_EQ(readPageShareLanAudioControl(Json{{"kind", "sing"}, {"action", "stop"}}).errorMessage,
            "invalid page share audio control");
  EXPECT_EQ(readPageShareLanAudioControl(Json{{"kind", "listening"}, {"action", "pause"}}).errorMessage,
            "invalid page share audio control");
}

}  // namespace
}  // namespace page_share
