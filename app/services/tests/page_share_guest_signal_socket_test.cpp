// The receiver's signalling socket against the real LAN host on loopback (over a real
// share service) and against a hostile sender: a raw WebSocket server of the test's own
// that plays the sender's handshake and channel and then misbehaves on purpose.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>
#include <memory>
#include <optional>
#include <vector>

#include "core/fake_clock.h"
#include "page_share/page_share_lan_crypto.h"
#include "page_share/page_share_lan_host_environment.h"
#include "page_share/page_share_lan_host_service.h"
#include "page_share/page_share_media_host_service.h"
#include "page_share_guest_hostile_sender.h"
#include "page_share_session_fixture.h"
#include "services/page_share_guest/page_share_guest_signal_socket.h"

namespace {

using namespace page_share;
using services::PageShareGuestSignalListener;
using services::PageShareGuestSignalSocket;
using page_share_test::HostileSender;

// The outcome of one connect, filled when it ends.
struct Connecting {
  // Shared with the callback of the connect, so the result has a place to go even if a test has
  // returned and dropped this object before the connect ends.
  std::shared_ptr<std::optional<PageShareGuestSignalSocket::Result>> outcome =
      std::make_shared<std::optional<PageShareGuestSignalSocket::Result>>();
  bool finished() const { return outcome->has_value(); }
  // Only valid once finished() is true, and only once: it reads the optional without a check and
  // moves the result out, while finished() stays true afterwards.
  PageShareGuestSignalSocket::Result take() { return std::move(**outcome); }
};

Connecting startConnect(PageShareLanEndpoint endpoint) {
  Connecting connecting;
  // The callback holds its own reference to the slot and none to the local variable, which is
  // returned by value before the connect ends.
  PageShareGuestSignalSocket::connect(std::move(endpoint)).then(
      [slot = connecting.outcome](PageShareGuestSignalSocket::Result result) { *slot = std::move(result); });
  return connecting;
}

// What a listener heard.
struct Heard {
  std::vector<Json> messages;
  // Keeps only the message of an error, which is what the tests compare.
  std::vector<std::string> errors;
  bool done = false;
  // The callbacks point at this object, so it must stay in place and outlive the subscription made
  // with them.
  PageShareGuestSignalListener listener() {
    return {[this](const Json& map) { messages.push_back(map); },
            [this](const PageShareError& error) { errors.push_back(error.message); }, [this] { done = true; }};
  }
};


// A socket connected to the hostile sender, with its handshake done.
struct ConnectedToHostile {
  HostileSender sender;
  std::unique_ptr<PageShareGuestSignalSocket> socket;
  Heard heard;
  // Declared last and so destroyed first: the callbacks into `heard` end before `heard`, the
  // socket and the sender go.
  core::Subscription listening;

  // Plays both ends in turn. The connect cannot finish until the sender has acknowledged the
  // hello, so it is started without waiting, the hello is answered, and only then is its result
  // awaited. False means that one of these steps failed, and `socket` may then be null.
  bool connect() {
    Connecting connecting = startConnect(sender.endpoint());
    if (!sender.waitForHello()) return false;
    sender.acknowledge();
    if (!QTest::qWaitFor([&] { return connecting.finished(); }, 5000)) return false;
    auto result = connecting.take();
    if (!result.ok()) return false;
    socket = std::move(*result.value);
    listening = socket->listen(heard.listener());
    return true;
  }
};

// Both ends are real here: the host answers from a share service with one public share. This shows
// that the two sides agree on the handshake, the sealing and the format of the list.
TEST(GuestSignalSocketTest, JoinsTheRealLanHostAndListsItsPublicShare) {
  page_share_test::SessionWorld world;
  const PageShareSession shared = world.active(page_share_test::shareOptions("Lobby", true));
  PageShareLanHostEnvironment environment =
      pageShareLanHostEnvironment(*world.service, PageShareMediaHostService::instance());
  PageShareLanHostService host(std::move(environment));
  host.initialize();
  // The host starts in the background and its port is read without a check below, so the test must
  // not go on before it runs.
  ASSERT_TRUE(QTest::qWaitFor([&] { return host.isRunning(); }, 15000));
  // The same identity the host proves in its handshake. An endpoint with another id or key would
  // be refused by the socket.
  const auto identity = PageShareLanCryptoIdentity::instance();
  ASSERT_TRUE(identity.ok());
  const PageShareLanEndpoint endpoint{(*identity.value)->senderId(), (*identity.value)->publicKeyEncoded(),
                                      "127.0.0.1", *host.port()};

  Connecting connecting = startConnect(endpoint);
  ASSERT_TRUE(QTest::qWaitFor([&] { return connecting.finished(); }, 5000));
  auto result = connecting.take();
  ASSERT_TRUE(result.ok()) << result.errorMessage;
  std::unique_ptr<PageShareGuestSignalSocket> socket = std::move(*result.value);
  EXPECT_TRUE(socket->isOpen());

  Heard heard;
  core::Subscription listening = socket->listen(heard.listener());
  // Two sealed requests in a row: the send counter moves on and the host opens both.
  for (const char* id : {"list-request1", "list-request2"}) {
    OrderedJson list;
    list["v"] = 1;
    list["type"] = "list";
    list["id"] = id;
    socket->send(list);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return heard.messages.size() >= 2; }, 5000));
  // The answers must come in the order of the requests. Each carries its request's id, which a
  // mixed-up order would show.
  for (size_t i = 0; i < 2; ++i) {
    const Json& answer = heard.messages[i];
    EXPECT_EQ(answer.value("type", ""), "listResult");
    EXPECT_EQ(answer.value("id", ""), i == 0 ? "list-request1" : "list-request2");
    ASSERT_TRUE(answer.contains("shares") && answer["shares"].is_array()) << answer.dump();
    ASSERT_EQ(answer["shares"].size(), 1u);
    EXPECT_EQ(answer["shares"][0].value("sessionId", ""), shared.sessionId);
  }
  EXPECT_TRUE(heard.errors.empty());

  (void)testsupport::awaitTaskVoid(socket->close(1000, services::kPageShareGuestListCompletedReason));
  EXPECT_FALSE(socket->isOpen());
  // Closing from this side ends the listener too, and as an end, not as an error.
  ASSERT_TRUE(QTest::qWaitFor([&] { return heard.done; }, 2000));
  // A closed socket drops what it is asked to send.
  socket->send(OrderedJson{{"v", 1}, {"type", "list"}, {"id", "after-close1"}});
  // Gives an answer time to arrive in case the request was sent after all. Without the wait the
  // unchanged count would prove nothing.
  QTest::qWait(100);
  EXPECT_EQ(heard.messages.size(), 2u);
}

// Each of these first answers fails the handshake, and the socket closes with 1002.
TEST(GuestSignalSocketTest, AFaultyFirstAnswerFailsTheHandshakeWith1002) {
  // `answer` plays the sender's first frame after the hello, and `error` is the exact message the
  // connect must fail with, so that a case cannot pass because of another fault.
  struct Case {
    const char* name;
    bool otherKey;  // the endpoint holds another sender's key
    std::function<void(HostileSender&)> answer;
    const char* error;
  };
  // In the last case 0x82 is the first byte of a WebSocket frame: 0x80 marks it as final and 2 is
  // the opcode for binary data. Its content is valid JSON, but not of text type.
  const std::vector<Case> cases = {
      {"another senderId", false, [](HostileSender& s) { s.acknowledge("another-sender-id-0000000000000000000000000"); },
       services::kPageShareGuestInvalidHandshakeFields},
      {"a key that does not hash to the sender id", true, [](HostileSender& s) { s.acknowledge(); },
       "page share sender fingerprint mismatch"},
      {"not JSON", false, [](HostileSender& s) { s.sendText("helloAck"); },
       services::kPageShareGuestInvalidHandshakeResponse},
      {"a binary frame", false, [](HostileSender& s) { s.sendFrame(0x82, "{}"); },
       services::kPageShareGuestInvalidSignalMessage},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    HostileSender sender;
    PageShareLanEndpoint endpoint = sender.endpoint();
    // Takes the key of a second, short-lived sender and keeps the first one's id. The key is
    // well-formed, so only the comparison of its hash with the id can find the fault.
    if (testCase.otherKey) endpoint.serverPublicKey = HostileSender().endpoint().serverPublicKey;
    Connecting connecting = startConnect(endpoint);
    ASSERT_TRUE(sender.waitForHello());
    // The hello is checked in each case before the faulty answer, which also shows that the fault
    // is not in what the receiver sent.
    const Json hello = *sender.hello();
    EXPECT_EQ(hello.value("type", ""), "hello");
    EXPECT_EQ(hello.value("v", 0), 1);
    EXPECT_EQ(hello.value("id", "").size(), 12u);
    EXPECT_EQ(hello.value("clientNonce", "").size(), 22u);
    testCase.answer(sender);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connecting.finished(); }, 5000));
    auto result = connecting.take();
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.errorMessage, testCase.error);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sender.closeCode().has_value(); }, 5000));
    EXPECT_EQ(*sender.closeCode(), 1002);
    EXPECT_EQ(sender.closeReason(), "page share handshake failed");
  }
}

// After the handshake, each of these frames from the sender fails the message stream:
// one error, then the end, and nothing more is read.
TEST(GuestSignalSocketTest, AFaultyFrameAfterTheHandshakeFailsTheStream) {
  struct Case {
    const char* name;
    // An empty result stands for sending the first envelope again: that envelope is made in the
    // loop, where this function cannot reach it.
    std::function<QByteArray(HostileSender&)> frames;  // sent after one good envelope
  };
  const OrderedJson pushed{{"v", 1}, {"type", "sessionUpdated"}, {"id", "push-000001"}};
  const std::vector<Case> cases = {
      {"replayed", [&](HostileSender&) { return QByteArray(); }},
      {"changed",
       [&](HostileSender& s) {
         // Sealed after the first envelope, so its sequence number is the one the receiver expects
         // next. The change to the data is then the only fault.
         std::string envelope = s.seal(pushed);
         Json map = *parsePageShareJson(envelope);
         std::string data = map["data"].get<std::string>();
         data[data.size() / 2] = data[data.size() / 2] == 'A' ? 'B' : 'A';
         map["data"] = data;
         return QByteArray::fromStdString(map.dump());
       }},
      {"plain", [&](HostileSender&) { return QByteArray(R"({"v":1,"type":"sessionUpdated","id":"x"})"); }},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    ConnectedToHostile link;
    ASSERT_TRUE(link.connect());
    // Kept as text, because a replay needs the very same characters. Sealing the map again would
    // give a new envelope.
    const std::string first = link.sender.seal(pushed);
    link.sender.sendText(QByteArray::fromStdString(first));
    const QByteArray bad = testCase.frames(link.sender);
    link.sender.sendText(bad.isEmpty() ? QByteArray::fromStdString(first) : bad);
    // A good envelope after the fault is not read any more.
    link.sender.sendText(QByteArray::fromStdString(link.sender.seal(pushed)));
    // The end comes after the error, so once it is seen the counts are final: one message from
    // before the fault, one error, and nothing from the good envelope sent last.
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.heard.done; }, 5000));
    EXPECT_EQ(link.heard.messages.size(), 1u);
    EXPECT_EQ(link.heard.errors.size(), 1u);
  }
}

// Measures on a channel of its own, so the sender's real counter does not move. Empty maps are
// sealed first to bring the new channel to the same number: for sequence 12, twelve of them, then
// the map itself.
size_t sealedLength(const OrderedJson& map, int64_t sequence) {
  PageShareLanSecureChannel scratch(PageShareLanSecureChannel::Key{}, PageShareLanSecureChannel::Key{});
  for (int64_t i = 0; i < sequence; ++i) (void)scratch.encryptJson(OrderedJson::object());
  return scratch.encryptJson(map).value->size();
}

// The sender's next envelope, exactly `chars` characters long: a padded map (the length
// depends on the sequence number, never on the keys), then blanks after the opening brace.
QByteArray sealedTo(HostileSender& sender, size_t chars) {
  OrderedJson map{{"v", 1}, {"type", "sessionUpdated"}, {"id", "push-000002"}, {"pad", ""}};
  // Read before anything is sealed here. The length measured for this number holds only for the
  // sender's very next envelope.
  const int64_t sequence = sender.channel->sendSequence();
  // Must not exceed `chars`: the subtraction on the next line is unsigned and would wrap to a huge
  // padding.
  const size_t empty = sealedLength(map, sequence);
  // Sealed data grows by 4 characters for 3 bytes, so the padding is 3/4 of the room left, plus 8
  // to start a little too long. With 200 characters for the empty map and 131072 wanted, 130872 *
  // 3 / 4 + 8 = 98162.
  size_t pad = (chars - empty) * 3 / 4 + 8;
  // Takes off one padding byte at a time until the envelope fits. Characters come in groups, so
  // the exact length may be skipped, which leaves a few characters to fill.
  for (map["pad"] = std::string(pad, 'p'); sealedLength(map, sequence) > chars; map["pad"] = std::string(--pad, 'p')) {
  }
  std::string envelope = sender.seal(map);
  // JSON allows blanks after the brace, and they lie outside the sealed data, so the envelope
  // still opens. An envelope of 131070 characters gets two of them to reach 131072.
  envelope.insert(1, chars - envelope.size(), ' ');
  return QByteArray::fromStdString(envelope);
}

TEST(GuestSignalSocketTest, AnEnvelopeOfTheLargestFrameArrivesAndOneCharacterMoreFailsTheStream) {
  ConnectedToHostile link;
  ASSERT_TRUE(link.connect());
  const size_t limit = size_t(services::kPageShareGuestSignalMaxFrameChars);
  // Sent before the next one is sealed, so the receiver sees the sequence numbers in order and the
  // second envelope can only fail for its length.
  const QByteArray largest = sealedTo(link.sender, limit);
  ASSERT_EQ(size_t(largest.size()), limit);
  link.sender.sendText(largest);
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.heard.messages.size() == 1; }, 5000));
  EXPECT_EQ(link.heard.messages[0].value("id", ""), "push-000002");

  const QByteArray tooLarge = sealedTo(link.sender, limit + 1);
  ASSERT_EQ(size_t(tooLarge.size()), limit + 1);
  link.sender.sendText(tooLarge);
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.heard.done; }, 5000));
  EXPECT_EQ(link.heard.messages.size(), 1u);
  // Has to stop the test when it fails, since the next line reads the first error.
  ASSERT_EQ(link.heard.errors.size(), 1u);
  EXPECT_EQ(link.heard.errors[0], services::kPageShareGuestInvalidSignalMessage);
}

// Bytes past what the socket buffers are refused by the WebSocket itself.
TEST(GuestSignalSocketTest, AFrameOverTheByteCapEndsTheSocket) {
  ConnectedToHostile link;
  ASSERT_TRUE(link.connect());
  // One byte over the cap, which counts bytes and is separate from the limit on characters in the
  // test above.
  link.sender.sendText(QByteArray(services::kPageShareGuestSignalMaxFrameBytes + 1, 'x'));
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.heard.done; }, 5000));
  EXPECT_TRUE(link.heard.messages.empty());
  EXPECT_FALSE(link.socket->isOpen());
  // 1009 is WebSocket's code for a message that is too big. The optional is compared directly, so
  // no close code at all fails the check too.
  EXPECT_EQ(link.sender.closeCode(), 1009);
}

// The fake clock is in place before the connect starts, so the timeout is measured on it and the
// test needs no six seconds of real time.
TEST(GuestSignalSocketTest, ASilentSenderFailsTheHandshakeAfterSixSeconds) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  HostileSender sender;
  Connecting connecting = startConnect(sender.endpoint());
  // The hello shows that the connection is up and the handshake has begun. Moving the clock
  // earlier could run into the connection's own timeout, which has another message.
  ASSERT_TRUE(sender.waitForHello());
  clock.advance(std::chrono::milliseconds(5900));
  // Real time for the event loop, so a timeout that came too early would be delivered and seen. At
  // 5.9 s there must be none; the next 100 ms complete the six seconds.
  QTest::qWait(50);
  EXPECT_FALSE(connecting.finished());
  clock.advance(std::chrono::milliseconds(100));
  ASSERT_TRUE(QTest::qWaitFor([&] { return connecting.finished(); }, 5000));
  auto result = connecting.take();
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.errorMessage, services::kPageShareGuestHandshakeTimedOut);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sender.closeCode().has_value(); }, 5000));
  EXPECT_EQ(*sender.closeCode(), 1002);
}

TEST(GuestSignalSocketTest, AnUpgradeNeverAnsweredFailsTheConnectionAfterSixSeconds) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  // Takes the TCP connection and never answers the upgrade.
  QTcpServer mute;
  // Port 0 lets the system pick a free one, which is read back for the endpoint below.
  ASSERT_TRUE(mute.listen(QHostAddress::LocalHost, 0));
  QTcpSocket* accepted = nullptr;
  QObject::connect(&mute, &QTcpServer::newConnection, [&] { accepted = mute.nextPendingConnection(); });
  // Only lends its id and key to make a complete endpoint. The port is replaced by the mute
  // server's, so nothing connects to this sender.
  HostileSender sender;
  PageShareLanEndpoint endpoint = sender.endpoint();
  endpoint.port = mute.serverPort();
  Connecting connecting = startConnect(endpoint);
  // The TCP connection has to be accepted before the clock moves: what is tested is the wait for
  // the upgrade, not a port that refuses.
  ASSERT_TRUE(QTest::qWaitFor([&] { return accepted != nullptr; }, 5000));
  clock.advance(std::chrono::milliseconds(5900));
  QTest::qWait(50);
  EXPECT_FALSE(connecting.finished());
  clock.advance(std::chrono::milliseconds(100));
  ASSERT_TRUE(QTest::qWaitFor([&] { return connecting.finished(); }, 5000));
  auto result = connecting.take();
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.errorMessage, services::kPageShareGuestConnectTimedOut);
  // The failed connect must also let go of its TCP connection, or the silent peer would keep it
  // open.
  EXPECT_TRUE(QTest::qWaitFor([&] { return accepted->state() == QAbstractSocket::UnconnectedState; }, 5000));
}

// The first ping goes out at 20 s and stays unanswered. The socket checks for the pong when the
// next one is due, so a silent sender is dropped at 40 s.
TEST(GuestSignalSocketTest, PingsEveryTwentySecondsAndDropsASenderThatNeverAnswers) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  ConnectedToHostile link;
  ASSERT_TRUE(link.connect());
  clock.advance(std::chrono::milliseconds(19900));
  QTest::qWait(50);
  // 9 is the WebSocket opcode of a ping. At 19.9 s none may have been sent.
  EXPECT_TRUE(link.sender.framesOf(9).empty());
  clock.advance(std::chrono::milliseconds(100));
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.sender.framesOf(9).size() == 1; }, 5000));
  // One missing answer is no reason to close yet: the sender has until the next ping.
  EXPECT_TRUE(link.socket->isOpen());
  // This sender never answers with a pong: at the next ping the socket gives up.
  clock.advance(std::chrono::milliseconds(20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.heard.done; }, 5000));
  EXPECT_FALSE(link.socket->isOpen());
  // The sender's side must see the connection end as well, without having taken part in a closing
  // handshake.
  EXPECT_TRUE(QTest::qWaitFor([&] { return link.sender.disconnected; }, 5000));
}

TEST(GuestSignalSocketTest, SendsSealedMapsInOrderAndCloseActsOnce) {
  ConnectedToHostile link;
  ASSERT_TRUE(link.connect());
  // Sent without waiting in between. The sender can only open them in the order they were sealed,
  // so three opened maps also show that none was lost or overtaken.
  for (int i = 0; i < 3; ++i) link.socket->send(OrderedJson{{"v", 1}, {"type", "list"}, {"id", std::to_string(i)}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.sender.opened().size() == 3; }, 5000));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(link.sender.opened()[i].value("id", ""), std::to_string(i));
  auto first = link.socket->close(1000, services::kPageShareGuestLeftReason);
  // Asks with another code and reason while the first close is under way. The checks below find
  // the first one's on the wire.
  auto second = link.socket->close(1001, services::kPageShareGuestJoinFailedReason);
  // The second close is awaited first on purpose: its task must end too, and not hang because the
  // first call did the work.
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(second)));
  EXPECT_TRUE(testsupport::awaitTaskVoid(std::move(first)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.sender.closeCode().has_value(); }, 5000));
  EXPECT_EQ(*link.sender.closeCode(), 1000);
  EXPECT_EQ(link.sender.closeReason(), "receiver left page share");
  // 8 is the opcode of a close frame. Two calls, but only one frame may be sent.
  EXPECT_EQ(link.sender.framesOf(8).size(), 1u);
  EXPECT_TRUE(link.heard.done);
}

}  // namespace

namespace {

TEST(GuestSignalSocketTest, ACloseStillEndsWhenTheSocketIsDroppedDuringIt) {
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  ConnectedToHostile link;
  ASSERT_TRUE(link.connect());
  // The task is held apart from the socket, because it has to end after the socket is gone.
  auto closing = link.socket->close(1000, services::kPageShareGuestLeftReason);
  link.listening.cancel();
  // Destroys the socket while its close is still waiting. A task that relied on the socket to
  // finish it would stay open for good.
  link.socket.reset();
  // Shared with the callback, so a late end after a failed check does not write to a variable that
  // is gone.
  auto finished = std::make_shared<bool>(false);
  std::move(closing).then([finished] { *finished = true; });
  QTest::qWait(50);
  // If the sender has not ended the connection by itself, two seconds on the fake clock must be
  // enough for the close to stop waiting for it.
  clock.advance(std::chrono::milliseconds(2000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return *finished; }, 5000));
}

}  // namespace
