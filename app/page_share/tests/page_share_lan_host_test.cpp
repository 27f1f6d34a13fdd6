// The LAN host in the test's namespaces, driven by the independent Python peer: start
// and stop with the sessions, the announcement, admission (403, 404, 503), the hello,
// framing and sealing faults, the list window, replacement, the end of authorisation
// and the retry of a start that failed. The session service is a small fake of the host's environment.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <QCoroTask>
#include <QJsonArray>
#include <memory>

#include "core/fake_clock.h"
#include "core/rx.h"
#include "lan_namespaces.h"
#include "lan_peer_process.h"
#include "probe_figures.h"
#include "page_share/page_share_lan_host_service.h"
#include "page_share/page_share_completer.h"
#include "page_share/page_share_lan_messages.h"

namespace page_share {
namespace {

using page_share_test::LanPeerProcess;
using test_support::LanNamespaces;

constexpr const char* kSessionId = "S0123456789abcdefghijk";
constexpr const char* kApprovalSessionId = "A0123456789abcdefghijk";
constexpr const char* kReceiverOne = "receiver-one-0123456789";
constexpr const char* kPassword = " secret";  // with its leading blank

QJsonObject receiverJson(const char* receiverId) {
  return {{"receiverId", receiverId}, {"clientInstanceId", "client-instance-0123456789"}, {"displayName", "Viewer"}};
}

PageShareSession session(PageShareSessionStatus status, std::optional<std::string> receiverId) {
  PageShareSession made;
  made.sessionId = kSessionId;
  made.title = "Lobby";
  made.status = status;
  made.receiverId = std::move(receiverId);
  return made;
}

// The host over a sessions list of the test's own, with a journal of what it called.
class LanHostFixture {
 public:
  LanHostFixture() {
    PageShareLanHostEnvironment environment;
    environment.sessions = [this] { return sessions.value(); };
    environment.onSessionsChanged = [this](std::function<void()> changed) {
      return sessions.listen([changed = std::move(changed)](const std::vector<PageShareSession>&) { changed(); });
    };
    environment.senderInstanceId = [] { return std::string(); };
    environment.connectedReceiver = [](const std::string&) { return std::optional<PageShareReceiverIdentity>(); };
    environment.persistentTokens = [](const std::string&) { return std::map<std::string, std::string>(); };
    environment.cancelPendingJoin = [this](std::string receiverId, std::string) -> QCoro::Task<void> {
      journal.push_back("cancelPendingJoin " + receiverId);
      co_return;
    };
    environment.cancelPendingAudioRequests = [this](std::string receiverId, std::string) -> QCoro::Task<void> {
      journal.push_back("cancelPendingAudioRequests " + receiverId);
      co_return;
    };
    environment.disconnectReceiver = [this](std::string, std::string receiverId) -> QCoro::Task<bool> {
      journal.push_back("disconnectReceiver " + receiverId);
      co_return true;
    };
    environment.stopPublisher = [this](std::string sessionId) -> QCoro::Task<void> {
      journal.push_back("stopPublisher " + sessionId);
      co_return;
    };
    environment.stopAllPublishers = [this]() -> QCoro::Task<void> {
      journal.push_back("stopAllPublishers");
      co_return;
    };
    environment.publicActiveSessions = [this] {
      std::vector<PageShareSession> shares;
      for (const PageShareSession& item : sessions.value()) {
        if (item.isPublic && item.status == PageShareSessionStatus::active) shares.push_back(item);
      }
      return shares;
    };
    environment.senderDisplayName = [] { return std::optional<std::string>("Front desk"); };
    // Accepts the share's password exactly as typed, asks for approval on the approval
    // share, and knows no other share.
    environment.requestJoin = [this](PageShareJoinRequest request) -> QCoro::Task<PageShareJoinResult> {
      joinRequests.push_back(request);
      if (holdJoins) {
        // As slow as the share service can be (a password check behind others).
        PageShareCompleter<bool> waiting = joinsReleased;
        co_await waiting.wait();
      }
      PageShareJoinResult result;
      const std::string sessionId = request.sessionId.value_or(kSessionId);
      if (sessionId == kApprovalSessionId) {
        result.status = PageShareJoinStatus::approvalRequired;
        result.sessionId = sessionId;
      } else if (sessionId != kSessionId) {
        result.status = PageShareJoinStatus::sessionUnavailable;
      } else if (request.password && *request.password != kPassword) {
        result.status = PageShareJoinStatus::invalidPassword;
        result.sessionId = sessionId;
      } else {
        result.status = PageShareJoinStatus::accepted;
        result.sessionId = sessionId;
        result.accessToken = "token-" + request.receiver.receiverId;
        result.title = "Lobby";
      }
      co_return result;
    };
    environment.waitForPendingJoinDecision = [this](std::string, std::string) -> QCoro::Task<PageShareJoinResult> {
      PageShareCompleter<PageShareJoinResult> waiting = decision;
      PageShareJoinResult decided = co_await waiting.wait();
      co_return decided;
    };
    environment.deviceTargets = [this](const PageShareSession&) { return targets; };
    // The publisher offers at once; the signalling calls are journalled.
    environment.startPublisher = [this](std::string accessToken, std::string receiverId, PageShareSignalSender send,
                                        PageShareSession shared) -> QCoro::Task<PageShareCheck> {
      journal.push_back("startPublisher " + receiverId);
      send(Json{{"type", "webrtcOffer"}, {"id", "media-1"}, {"sessionId", shared.sessionId},
                {"receiverId", receiverId}, {"accessToken", accessToken}, {"sdp", "v=0 offer"}});
      co_return PageShareCheck::success();
    };
    environment.handleAnswer = [this](std::string, std::string, std::string sdp,
                                      std::string) -> QCoro::Task<PageShareCheck> {
      journal.push_back("answer " + sdp);
      co_return PageShareCheck::success();
    };
    environment.handleCandidate = [this](std::string, std::string candidate, std::string, int64_t mLineIndex,
                                         std::string mid, std::string) -> QCoro::Task<PageShareCheck> {
      journal.push_back("candidate " + candidate + " " + std::to_string(mLineIndex) + " " + mid);
      co_return PageShareCheck::success();
    };
    environment.handleRenegotiationOffer = [this](std::string, std::string, std::string,
                                                  std::string) -> QCoro::Task<PageShareCheck> {
      journal.push_back("renegotiation");
      co_return PageShareCheck::success();
    };
    environment.activeTalkTargetFor = [](const std::string&, const std::string&) {
      return std::optional<PageShareDeviceTarget>();
    };
    environment.requestAudioControl = [this](PageShareAudioControlKind kind, std::string receiverId,
                                             std::string requestId, std::string sessionId,
                                             std::string targetId) -> QCoro::Task<std::optional<PageSharePendingAudioRequest>> {
      if (targets.empty() || targets.front().targetId() != targetId) co_return std::nullopt;
      PageSharePendingAudioRequest pending{requestId, sessionId, {receiverId, "client-instance-0123456789", "Viewer"},
                                           kind, targets.front()};
      co_return pending;
    };
    environment.waitForAudioControlDecision =
        [this](std::string, std::string) -> QCoro::Task<PageShareResult<PageShareAudioControlResult>> {
      co_return PageShareResult<PageShareAudioControlResult>::success(
          {true, PageShareAudioControlKind::listening, targets.front(), std::nullopt});
    };
    environment.stopAudioControl = [](PageShareAudioControlKind, std::string,
                                      std::string) -> QCoro::Task<bool> { co_return false; };
    environment.reconcileDeviceAudioTargets = [](std::string) -> QCoro::Task<void> { co_return; };
    host = std::make_unique<PageShareLanHostService>(std::move(environment));
  }

  bool waitUntil(const std::function<bool()>& done, int limitMs) {
    for (int waited = 0; !done() && waited < limitMs; waited += 20) QTest::qWait(20);
    return done();
  }

  QString url(const char* address) const {
    return QString("ws://%1:%2/page-share/v1").arg(address).arg(host->port().value_or(0));
  }

  // A peer session from `side` with `steps`; the sender's key comes from the host.
  QJsonObject runSession(const LanNamespaces& spaces, LanNamespaces::Side side, const QJsonArray& steps,
                         const char* address = LanNamespaces::kHostAddress) {
    LanPeerProcess peer(spaces, side, "session", sessionRequest(steps, address));
    return peer.nextLine(30000);
  }
  QJsonObject sessionRequest(const QJsonArray& steps, const char* address = LanNamespaces::kHostAddress) const {
    const auto identity = PageShareLanCryptoIdentity::instance();
    return {{"url", url(address)},
            {"senderKey", QString::fromStdString((*identity.value)->publicKeyEncoded())},
            {"steps", steps},
            {"closeWait", 3}};
  }

  core::RxList<PageShareSession> sessions;
  std::vector<std::string> journal;
  std::vector<PageShareJoinRequest> joinRequests;
  std::vector<PageShareDeviceTarget> targets;
  PageShareCompleter<PageShareJoinResult> decision;
  bool holdJoins = false;
  PageShareCompleter<bool> joinsReleased;
  std::unique_ptr<PageShareLanHostService> host;
};

QJsonObject sealed(const char* type, const char* id, QJsonObject extra = {}) {
  extra["v"] = 1;
  extra["type"] = type;
  extra["id"] = id;
  return extra;
}

QJsonObject stepAnswer(const QJsonObject& result, int index) { return result["steps"].toArray()[index].toObject(); }

// Every opened message of a session in arrival order: the media start and the
// device-target pushes come between answers at their own times, so later checks look
// messages up by type and id.
std::vector<QJsonObject> allSealed(const QJsonObject& result) {
  std::vector<QJsonObject> messages;
  for (const QJsonValue& step : result["steps"].toArray()) {
    if (step.toObject().contains("sealed")) messages.push_back(step.toObject()["sealed"].toObject());
    for (const QJsonValue& heard : step.toObject()["heard"].toArray()) {
      if (heard.toObject().contains("sealed")) messages.push_back(heard.toObject()["sealed"].toObject());
    }
  }
  return messages;
}

QJsonObject sealedOf(const QJsonObject& result, const QString& type, const QString& id = {}) {
  for (const QJsonObject& message : allSealed(result)) {
    if (message["type"].toString() == type && (id.isEmpty() || message["id"].toString() == id)) return message;
  }
  return {};
}

TEST(PageShareLanHostTest, RunsOnlyWhileAShareIsActiveAndStopsBoundThenOtherViewers) {
  CORVANE_LAN_NAMESPACES(spaces);
  ASSERT_TRUE(spaces->enterHost());
  LanHostFixture fixture;
  fixture.host->initialize();
  QTest::qWait(100);
  EXPECT_FALSE(fixture.host->isRunning());
  EXPECT_FALSE(fixture.host->port());

  LanPeerProcess resolver(*spaces, LanNamespaces::Side::peer, "resolve",
                          {{"type", "_torvikshare._tcp"}, {"timeout", 15}});
  fixture.sessions.assign({session(PageShareSessionStatus::active, kReceiverOne)});
  ASSERT_TRUE(fixture.waitUntil([&] { return fixture.host->isRunning(); }, 15000));
  ASSERT_NE(fixture.host->port().value_or(0), 0);

  const auto identity = PageShareLanCryptoIdentity::instance();
  const std::string senderId = (*identity.value)->senderId();
  const QJsonObject found = resolver.nextLine(15000);
  ASSERT_FALSE(found.contains("error"));
  EXPECT_EQ(found["name"].toString().toStdString(), "Torvik-" + senderId.substr(0, 8) + "._torvikshare._tcp.local.");
  EXPECT_EQ(found["port"].toInt(), fixture.host->port().value_or(0));
  const QJsonObject txt = found["txt"].toObject();
  EXPECT_EQ(txt.keys(), (QStringList{"key", "path", "sender", "v"}));
  EXPECT_EQ(txt["sender"].toString().toStdString(), senderId);
  EXPECT_EQ(txt["key"].toString().toStdString(), (*identity.value)->publicKeyEncoded());

  // One viewer bound to the share, one only secured.
  LanPeerProcess bound(*spaces, LanNamespaces::Side::peer, "session",
                       fixture.sessionRequest({QJsonObject{{"hello", QJsonObject{}}},
                                               QJsonObject{{"sealed", sealed("ping", "p1")}},
                                               QJsonObject{{"receive", 5}},
                                               QJsonObject{{"sealed", sealed("join", "j1", {{"receiver", receiverJson(kReceiverOne)}})}},
                                               QJsonObject{{"receive", 5}},
                                               QJsonObject{{"untilClosed", 20}}}));
  LanPeerProcess other(*spaces, LanNamespaces::Side::peer, "session",
                       fixture.sessionRequest({QJsonObject{{"hello", QJsonObject{}}}, QJsonObject{{"untilClosed", 20}}}));
  ASSERT_TRUE(fixture.waitUntil([&] { return fixture.host->connectionCount() == 2; }, 10000));
  QTest::qWait(1500);  // the join and the second hello are through

  fixture.journal.clear();
  fixture.sessions.assign({session(PageShareSessionStatus::stopped, kReceiverOne)});
  const QJsonObject boundResult = bound.nextLine(25000);
  const QJsonObject otherResult = other.nextLine(25000);

  const QJsonObject ack = stepAnswer(boundResult, 0)["plain"].toObject();
  EXPECT_EQ(ack["type"].toString(), "helloAck");
  EXPECT_EQ(ack["id"].toString(), "hello-1");
  EXPECT_EQ(ack["senderId"].toString().toStdString(), senderId);
  EXPECT_EQ(stepAnswer(boundResult, 2)["sealed"].toObject(),
            (QJsonObject{{"v", 1}, {"type", "pong"}, {"id", "p1"}}));
  EXPECT_EQ(stepAnswer(boundResult, 4)["sealed"].toObject()["type"].toString(), "joinResult");
  EXPECT_EQ(allSealed(boundResult).back(),
            (QJsonObject{{"v", 1}, {"type", "sessionClosed"}, {"sessionId", kSessionId}}));
  EXPECT_EQ(sealedOf(boundResult, "webrtcOffer")["sessionId"].toString(), kSessionId);
  EXPECT_EQ(boundResult["closeCode"].toInt(), 1000);
  EXPECT_EQ(boundResult["closeReason"].toString(), "page share authorization ended");
  EXPECT_EQ(otherResult["closeCode"].toInt(), 1001);
  EXPECT_EQ(otherResult["closeReason"].toString(), "page share host stopped");

  ASSERT_TRUE(fixture.waitUntil([&] { return !fixture.host->isRunning(); }, 10000));
  EXPECT_FALSE(fixture.host->port());
  // The bound viewer's publisher was stopped by the reconciliation, then every publisher;
  // the clean-up of its connection released the receiver.
  ASSERT_TRUE(fixture.waitUntil([&] { return fixture.journal.size() >= 5; }, 5000));
  EXPECT_EQ(fixture.journal,
            (std::vector<std::string>{std::string("stopPublisher ") + kSessionId,
                                      std::string("cancelPendingAudioRequests ") + kReceiverOne,
                                      std::string("stopPublisher ") + kSessionId, std::string("disconnectReceiver ") + kReceiverOne,
                                      "stopAllPublishers"}));
}

TEST(PageShareLanHostTest, AdmitsLanPeersOnlyAndAtMostThirtyTwoConnections) {
  CORVANE_LAN_NAMESPACES(spaces);
  ASSERT_TRUE(spaces->enterHost());
  LanHostFixture fixture;
  fixture.sessions.assign({session(PageShareSessionStatus::active, std::nullopt)});
  fixture.host->initialize();
  ASSERT_TRUE(fixture.waitUntil([&] { return fixture.host->isRunning(); }, 15000));

  const QJsonObject outside = fixture.runSession(*spaces, LanNamespaces::Side::outside,
                                                 {QJsonObject{{"hello", QJsonObject{}}}},
                                                 LanNamespaces::kHostOutsideAddress);
  EXPECT_EQ(outside["httpStatus"].toInt(), 403);

  LanPeerProcess get(*spaces, LanNamespaces::Side::peer, "get", {{"url", fixture.url(LanNamespaces::kHostAddress).replace("ws:", "http:")}});
  EXPECT_EQ(get.nextLine(15000)["status"].toInt(), 404);

  // A few places per address: the crowd comes from eight machines, the later two
  // upgrades from a ninth.
  const QJsonArray addresses = page_share_test::addPeerAddresses(*spaces, 10, 9);
  ASSERT_EQ(addresses.size(), 9);
  QJsonArray crowdAddresses = addresses;
  crowdAddresses.removeLast();
  LanPeerProcess crowd(*spaces, LanNamespaces::Side::peer, "crowd",
                       {{"url", fixture.url(LanNamespaces::kHostAddress)},
                        {"count", kMaxLanConnections},
                        {"localAddresses", crowdAddresses},
                        {"laterAddress", addresses.last()}});
  const QJsonObject crowded = crowd.nextLine(30000);
  EXPECT_EQ(crowded["extra"].toInt(), 503) << crowded["error"].toString().toStdString();
  EXPECT_EQ(crowded["afterClose"].toInt(), 101);
}

TEST(PageShareLanHostTest, FaultsOfTheHelloFramingAndSealingCloseTheConnection) {
  CORVANE_LAN_NAMESPACES(spaces);
  ASSERT_TRUE(spaces->enterHost());
  LanHostFixture fixture;
  fixture.sessions.assign({session(PageShareSessionStatus::active, std::nullopt)});
  fixture.host->initialize();
  ASSERT_TRUE(fixture.waitUntil([&] { return fixture.host->isRunning(); }, 15000));

  const QJsonObject hello{{"hello", QJsonObject{}}};
  const QJsonObject receive{{"receive", 5}};
  const QJsonObject invalidRequest{{"v", 1}, {"type", "error"}, {"code", "invalid_request"}};
  const struct {
    const char* name;
    QJsonArray steps;
    int closeCode;
    const char* closeReason;  // null: not checked (the WebSocket library's own)
    bool sealedInvalidRequest;
  } rows[] = {
      {"81-character hello id", {QJsonObject{{"hello", QJsonObject{{"id", QString(81, 'h')}}}}}, 1002,
       "page share handshake rejected", false},
      {"plain message after the handshake", {hello, QJsonObject{{"plain", R"({"v":1,"type":"ping","id":"p"})"}}, receive},
       1002, "invalid secure message", true},
      {"replayed envelope",
       {hello, QJsonObject{{"sealed", sealed("ping", "p")}}, receive, QJsonObject{{"replay", true}}, receive}, 1002,
       "invalid secure message", true},
      {"changed byte", {hello, QJsonObject{{"tampered", sealed("ping", "p")}}, receive}, 1002, "invalid secure message",
       true},
      {"unsupported type", {hello, QJsonObject{{"sealed", sealed("dance", "d")}}, receive}, 1002,
       "invalid secure message", true},
      {"empty request id", {hello, QJsonObject{{"sealed", sealed("ping", "")}}, receive}, 1002,
       "invalid secure message", true},
      {"65537 bytes", {hello, QJsonObject{{"textOfLength", 65537}}}, 1009, nullptr, false},
      {"binary frame", {hello, QJsonObject{{"binary", 10}}}, 1009, "invalid page share message", false},
  };
  for (const auto& row : rows) {
    const QJsonObject result = fixture.runSession(*spaces, LanNamespaces::Side::peer, row.steps);
    EXPECT_EQ(result["closeCode"].toInt(), row.closeCode) << row.name;
    if (row.closeReason != nullptr) {
      EXPECT_EQ(result["closeReason"].toString(), row.closeReason) << row.name;
    }
    if (row.sealedInvalidRequest) {
      const QJsonArray steps = result["steps"].toArray();
      EXPECT_EQ(steps.last().toObject()["sealed"].toObject(), invalidRequest) << row.name;
    }
  }

  // The 31st list within a minute is refused with its id and the connection stays.
  QJsonArray lists{hello};
  for (int i = 1; i <= 31; ++i) {
    lists.append(QJsonObject{{"sealed", sealed("list", QString("l%1").arg(i).toUtf8().constData())}});
    lists.append(receive);
  }
  lists.append(QJsonObject{{"sealed", sealed("ping", "after")}});
  lists.append(receive);
  const QJsonObject listed = fixture.runSession(*spaces, LanNamespaces::Side::peer, lists);
  const QJsonArray answers = listed["steps"].toArray();
  ASSERT_EQ(answers.size(), lists.size());
  EXPECT_EQ(answers[60].toObject()["sealed"].toObject()["type"].toString(), "listResult");
  EXPECT_EQ(answers[62].toObject()["sealed"].toObject(),
            (QJsonObject{{"v", 1}, {"type", "error"}, {"id", "l31"}, {"code", "rateLimited"}}));
  EXPECT_EQ(answers[64].toObject()["sealed"].toObject()["type"].toString(), "pong");
}

TEST(PageShareLanHostTest, ASilentConnectionClosesAfterSixSecondsAndANewerBindingReplacesTheOlder) {
  CORVANE_LAN_NAMESPACES(spaces);
  ASSERT_TRUE(spaces->enterHost());
  LanHostFixture fixture;
  fixture.sessions.assign({session(PageShareSessionStatus::active, kReceiverOne)});
  fixture.host->initialize();
  ASSERT_TRUE(fixture.waitUntil([&] { return fixture.host->isRunning(); }, 15000));

  LanPeerProcess silent(*spaces, LanNamespaces::Side::peer, "session",
                        fixture.sessionRequest({QJsonObject{{"untilClosed", 15}}}));
  const QJsonObject join = QJsonObject{{"sealed", sealed("join", "j", {{"receiver", receiverJson(kReceiverOne)}})}};
  LanPeerProcess first(*spaces, LanNamespaces::Side::peer, "session",
                       fixture.sessionRequest({QJsonObject{{"hello", QJsonObject{}}}, join,
                                               QJsonObject{{"receive", 5}}, QJsonObject{{"untilClosed", 15}}}));
  ASSERT_TRUE(fixture.waitUntil([&] { return fixture.host->connectionCount() == 2; }, 10000));
  QTest::qWait(1500);
  const QJsonObject second = fixture.runSession(
      *spaces, LanNamespaces::Side::peer, {QJsonObject{{"hello", QJsonObject{}}}, join, QJsonObject{{"receive", 5}}});
  EXPECT_EQ(stepAnswer(second, 2)["sealed"].toObject()["status"].toString(), "accepted");

  const QJsonObject replaced = first.nextLine(20000);
  const QJsonObject notice = allSealed(replaced).back();
  EXPECT_EQ(notice["type"].toString(), "sessionReplaced");
  EXPECT_EQ(notice["sessionId"].toString(), kSessionId);
  EXPECT_TRUE(notice["id"].toString().startsWith("replace-"));
  EXPECT_EQ(replaced["closeCode"].toInt(), 1000);
  EXPECT_EQ(replaced["closeReason"].toString(), "page share connection replaced");

  const QJsonObject timedOut = silent.nextLine(20000);
  EXPECT_EQ(timedOut["closeCode"].toInt(), 1008);
  EXPECT_EQ(timedOut["closeReason"].toString(), "page share handshake timeout");
  const double after = stepAnswer(timedOut, 0)["closedAfter"].toDouble();
  EXPECT_GT(after, 5.0);
  EXPECT_LT(after, 8.0);
}

TEST(PageShareLanHostTest, JoinsKeepTheirRulesWindowsApprovalAndLeave) {
  CORVANE_LAN_NAMESPACES(spaces);
  ASSERT_TRUE(spaces->enterHost());
  LanHostFixture fixture;
  PageShareSession shared = session(PageShareSessionStatus::active, std::nullopt);
  shared.isPublic = true;
  fixture.sessions.assign({shared});
  fixture.host->initialize();
  ASSERT_TRUE(fixture.waitUntil([&] { return fixture.host->isRunning(); }, 15000));
  const QJsonObject hello{{"hello", QJsonObject{}}};
  const QJsonObject receive{{"receive", 5}};
  auto join = [](const char* id, QJsonObject fields) {
    fields["receiver"] = receiverJson(kReceiverOne);
    return QJsonObject{{"sealed", sealed("join", id, fields)}};
  };

  // Messages that end the connection.
  const struct {
    const char* name;
    QJsonObject message;
  } fatal[] = {
      {"no receiver", QJsonObject{{"sealed", sealed("join", "j")}}},
      {"65-character password", join("j", {{"password", QString(65, 'p')}})},
      {"session id not text", join("j", {{"sessionId", 5}})},
  };
  for (const auto& row : fatal) {
    const QJsonObject result = fixture.runSession(*spaces, LanNamespaces::Side::peer, {hello, row.message, receive});
    EXPECT_EQ(result["closeCode"].toInt(), 1002) << row.name;
    EXPECT_EQ(stepAnswer(result, 2)["sealed"].toObject()["code"].toString(), "invalid_request") << row.name;
  }
  EXPECT_TRUE(fixture.joinRequests.empty());

  // A receiver without its identity, six wrong passwords and the seventh refused by the
  // password window.
  QJsonArray steps{hello,
                   QJsonObject{{"sealed", sealed("join", "bad", {{"receiver", QJsonObject{{"receiverId", "x"}}}})}},
                   receive};
  for (int i = 0; i < 7; ++i) {
    steps.append(join("wrong", {{"sessionId", kSessionId}, {"password", "nope"}}));
    steps.append(receive);
  }
  steps.append(join("right", {{"sessionId", kSessionId}, {"password", kPassword}}));
  steps.append(receive);
  steps.append(join("plain", {{"sessionId", kSessionId}}));
  steps.append(receive);
  steps.append(join("again", {}));
  steps.append(QJsonObject{{"untilClosed", 5}});
  const QJsonObject first = fixture.runSession(*spaces, LanNamespaces::Side::peer, steps);
  EXPECT_EQ(stepAnswer(first, 2)["sealed"].toObject()["status"].toString(), "invalidIdentity");
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(stepAnswer(first, 4 + 2 * i)["sealed"].toObject()["status"].toString(), "invalidPassword") << i;
  }
  const QJsonObject limited = stepAnswer(first, 16)["sealed"].toObject();
  EXPECT_EQ(limited["status"].toString(), "rateLimited");
  EXPECT_EQ(limited["sessionId"].toString(), kSessionId);
  EXPECT_EQ(limited["deviceTargets"].toArray().size(), 0);
  // The share's password window is full, so even the right password is refused; a join
  // without a password is not held by it; then the bound connection cannot join again.
  EXPECT_EQ(stepAnswer(first, 18)["sealed"].toObject()["status"].toString(), "rateLimited");
  EXPECT_EQ(stepAnswer(first, 20)["sealed"].toObject()["status"].toString(), "accepted");
  ASSERT_EQ(fixture.joinRequests.size(), 7u);
  EXPECT_EQ(fixture.joinRequests[6].password, std::nullopt);
  EXPECT_EQ(allSealed(first).back()["code"].toString(), "invalid_request");
  EXPECT_EQ(first["closeCode"].toInt(), 1002);

  // On a fresh host's windows the right password with its leading blank is accepted as typed.
  LanHostFixture fresh;
  fresh.sessions.assign({shared});
  fresh.host->initialize();
  ASSERT_TRUE(fresh.waitUntil([&] { return fresh.host->isRunning(); }, 15000));
  const QJsonObject accepted = fresh.runSession(
      *spaces, LanNamespaces::Side::peer,
      {hello, join("right", {{"sessionId", kSessionId}, {"password", kPassword}}), receive,
       QJsonObject{{"sealed", sealed("list", "l")}}, join("again", {}), QJsonObject{{"untilClosed", 5}}});
  const QJsonObject answer = stepAnswer(accepted, 2)["sealed"].toObject();
  EXPECT_EQ(answer["status"].toString(), "accepted");
  ASSERT_EQ(fresh.joinRequests.size(), 1u);
  EXPECT_EQ(fresh.joinRequests[0].password, std::optional<std::string>(kPassword));
  EXPECT_EQ(answer["senderDisplayName"].toString(), "Front desk");
  const QJsonObject listed = sealedOf(accepted, "listResult");
  const QJsonArray shares = listed["shares"].toArray();
  ASSERT_EQ(shares.size(), 1);
  EXPECT_EQ(shares[0].toObject()["sessionId"].toString(), kSessionId);
  EXPECT_EQ(shares[0].toObject()["senderDisplayName"].toString(), "Front desk");
  EXPECT_EQ(allSealed(accepted).back()["code"].toString(), "invalid_request");
  EXPECT_EQ(accepted["closeCode"].toInt(), 1002);

  // With that one, 20 joins from the address in a minute pass; the 21st is refused and
  // the connection stays.
  QJsonArray many{hello};
  for (int i = 0; i < 20; ++i) {
    many.append(join("many", {{"sessionId", "nowhere-0123456789abc"}}));
    many.append(receive);
  }
  many.append(QJsonObject{{"sealed", sealed("ping", "still")}});
  many.append(receive);
  const QJsonObject crowded = fresh.runSession(*spaces, LanNamespaces::Side::peer, many);
  EXPECT_EQ(stepAnswer(crowded, 38)["sealed"].toObject()["status"].toString(), "sessionUnavailable");
  const QJsonObject refused = stepAnswer(crowded, 40)["sealed"].toObject();
  EXPECT_EQ(refused["status"].toString(), "rateLimited");
  EXPECT_EQ(refused["sessionId"].toString(), "nowhere-0123456789abc");
  EXPECT_EQ(stepAnswer(crowded, 42)["sealed"].toObject()["type"].toString(), "pong");
  EXPECT_EQ(fresh.joinRequests.size(), 20u);
}

TEST(PageShareLanHostTest, AnApprovalArrivesAsJoinDecisionAndALeaveAllowsANewJoin) {
  CORVANE_LAN_NAMESPACES(spaces);
  ASSERT_TRUE(spaces->enterHost());
  LanHostFixture fixture;
  PageShareSession approvalShare = session(PageShareSessionStatus::active, kReceiverOne);
  approvalShare.sessionId = kApprovalSessionId;
  fixture.sessions.assign({session(PageShareSessionStatus::active, kReceiverOne), approvalShare});
  fixture.host->initialize();
  ASSERT_TRUE(fixture.waitUntil([&] { return fixture.host->isRunning(); }, 15000));
  auto join = [](const char* id, const char* sessionId) {
    return QJsonObject{
        {"sealed", sealed("join", id, {{"receiver", receiverJson(kReceiverOne)}, {"sessionId", sessionId}})}};
  };
  const QJsonObject receive{{"receive", 10}};
  LanPeerProcess peer(
      *spaces, LanNamespaces::Side::peer, "session",
      fixture.sessionRequest({QJsonObject{{"hello", QJsonObject{}}}, join("ask", kApprovalSessionId), receive,
                              QJsonObject{{"sealed", sealed("ping", "meanwhile")}}, receive, receive,
                              QJsonObject{{"sealed", sealed("leave", "bye", {{"sessionId", kApprovalSessionId},
                                                                             {"receiverId", kReceiverOne}})}},
                              join("back", kSessionId), QJsonObject{{"quiet", 2}}}));
  ASSERT_TRUE(fixture.waitUntil([&] { return fixture.joinRequests.size() == 1; }, 10000));
  QTest::qWait(500);
  PageShareJoinResult approved{PageShareJoinStatus::accepted};
  approved.sessionId = kApprovalSessionId;
  approved.accessToken = "token-approved";
  fixture.decision.complete(approved);
  const QJsonObject result = peer.nextLine(20000);
  EXPECT_EQ(stepAnswer(result, 2)["sealed"].toObject()["status"].toString(), "approvalRequired");
  EXPECT_EQ(stepAnswer(result, 4)["sealed"].toObject()["type"].toString(), "pong");  // the queue went on
  const QJsonObject decided = stepAnswer(result, 5)["sealed"].toObject();
  EXPECT_EQ(decided["type"].toString(), "joinDecision");
  EXPECT_EQ(decided["id"].toString(), "ask");
  EXPECT_EQ(decided["status"].toString(), "accepted");
  EXPECT_EQ(sealedOf(result, "leaveResult"),
            (QJsonObject{{"v", 1}, {"type", "leaveResult"}, {"id", "bye"}, {"success", true}}));
  EXPECT_EQ(sealedOf(result, "joinResult", "back")["status"].toString(), "accepted");
  EXPECT_EQ(fixture.joinRequests.size(), 2u);
}

TEST(PageShareLanHostTest, MediaSignalsAreAuthorisedBoundedAndAudioControlAnswersTwice) {
  CORVANE_LAN_NAMESPACES(spaces);
  ASSERT_TRUE(spaces->enterHost());
  LanHostFixture fixture;
  fixture.targets = {PageShareDeviceTarget{2, "CAM0001", "Door", 0, false}};
  fixture.sessions.assign({session(PageShareSessionStatus::active, kReceiverOne)});
  fixture.host->initialize();
  ASSERT_TRUE(fixture.waitUntil([&] { return fixture.host->isRunning(); }, 15000));
  const QJsonObject receive{{"receive", 5}};
  const QJsonArray bound{QJsonObject{{"hello", QJsonObject{}}},
                         QJsonObject{{"sealed", sealed("join", "j", {{"receiver", receiverJson(kReceiverOne)}})}},
                         receive, receive};
  auto media = [](const char* type, QJsonObject fields, const char* token = "token-receiver-one-0123456789") {
    fields["sessionId"] = kSessionId;
    fields["receiverId"] = kReceiverOne;
    fields["accessToken"] = token;
    return QJsonObject{{"sealed", sealed(type, "m", fields)}};
  };
  const QJsonObject candidate = media("webrtcCandidate", {{"candidate", "candidate:1 1 udp 1 10.94.0.2 5000 typ host"},
                                                          {"sdpMLineIndex", 16}});

  // A bound viewer: the offer, one device-target push, signals through, audio control.
  QJsonArray steps = bound;
  steps.append(receive);  // deviceTargetsUpdated
  steps.append(media("webrtcAnswer", {{"sdp", "v=0 answer"}}));
  steps.append(candidate);
  steps.append(QJsonObject{{"sealed", sealed("audioControl", "listen-1",
                                             {{"kind", "listening"}, {"action", "start"},
                                              {"targetId", "2:CAM0001:0"}})}});
  steps.append(receive);
  steps.append(receive);
  steps.append(QJsonObject{{"sealed", sealed("audioControl", "stop-1", {{"kind", "talk"}, {"action", "stop"}})}});
  steps.append(receive);
  steps.append(QJsonObject{{"quiet", 2.5}});
  const QJsonObject viewer = fixture.runSession(*spaces, LanNamespaces::Side::peer, steps);
  const QJsonObject offer = stepAnswer(viewer, 3)["sealed"].toObject();
  EXPECT_EQ(offer["type"].toString(), "webrtcOffer");
  EXPECT_EQ(offer["v"].toInt(), 1);
  const QJsonObject pushed = stepAnswer(viewer, 4)["sealed"].toObject();
  EXPECT_EQ(pushed["type"].toString(), "deviceTargetsUpdated");
  EXPECT_TRUE(pushed["id"].toString().startsWith("targets-"));
  EXPECT_EQ(pushed["deviceTargets"].toArray().size(), 1);
  const QJsonObject pending = stepAnswer(viewer, 8)["sealed"].toObject();
  EXPECT_EQ(pending["type"].toString(), "audioControlPending");
  EXPECT_EQ(pending["id"].toString(), "listen-1");
  EXPECT_EQ(pending["target"].toObject()["targetId"].toString(), "2:CAM0001:0");
  const QJsonObject decided = stepAnswer(viewer, 9)["sealed"].toObject();
  EXPECT_EQ(decided["type"].toString(), "audioControlResult");
  EXPECT_EQ(decided["id"].toString(), "listen-1");
  EXPECT_TRUE(decided["approved"].toBool());
  EXPECT_EQ(stepAnswer(viewer, 11)["sealed"].toObject()["code"].toString(), "not_active");
  EXPECT_EQ(stepAnswer(viewer, 11)["sealed"].toObject()["id"].toString(), "stop-1");
  // Nothing changed: no further push.
  EXPECT_EQ(stepAnswer(viewer, 12)["heard"].toArray().size(), 0);
  EXPECT_NE(std::find(fixture.journal.begin(), fixture.journal.end(), "answer v=0 answer"), fixture.journal.end());
  EXPECT_NE(std::find(fixture.journal.begin(), fixture.journal.end(),
                      "candidate candidate:1 1 udp 1 10.94.0.2 5000 typ host 16 0"),
            fixture.journal.end());

  // Signals that end the connection.
  const struct {
    const char* name;
    QJsonObject message;
    bool bind;
  } fatal[] = {
      {"token with a changed last character", media("webrtcAnswer", {{"sdp", "v=0"}}, "token-receiver-one-012345678X"),
       true},
      {"unbound socket", media("webrtcAnswer", {{"sdp", "v=0"}}), false},
      {"m-line index 17", media("webrtcCandidate", {{"candidate", "c"}, {"sdpMLineIndex", 17}}), true},
      {"m-line index -1", media("webrtcCandidate", {{"candidate", "c"}, {"sdpMLineIndex", -1}}), true},
      {"m-line index as text", media("webrtcCandidate", {{"candidate", "c"}, {"sdpMLineIndex", "1"}}), true},
      {"talk offer before approval", media("webrtcRenegotiationOffer", {{"sdp", "v=0 m=audio"}}), true},
      {"empty answer", media("webrtcAnswer", {{"sdp", ""}}), true},
  };
  for (const auto& row : fatal) {
    QJsonArray rowSteps = row.bind ? bound : QJsonArray{QJsonObject{{"hello", QJsonObject{}}}};
    rowSteps.append(row.message);
    rowSteps.append(QJsonObject{{"quiet", 2}});
    const QJsonObject result = fixture.runSession(*spaces, LanNamespaces::Side::peer, rowSteps);
    EXPECT_EQ(result["closeCode"].toInt(), 1002) << row.name;
  }

  // The 181st signal within a minute ends the connection.
  QJsonArray flood = bound;
  for (int i = 0; i < 181; ++i) flood.append(candidate);
  flood.append(QJsonObject{{"quiet", 2}});
  const size_t before = fixture.journal.size();
  const QJsonObject flooded = fixture.runSession(*spaces, LanNamespaces::Side::peer, flood);
  EXPECT_EQ(flooded["closeCode"].toInt(), 1002);
  const auto candidates = std::count_if(fixture.journal.begin() + static_cast<long>(before), fixture.journal.end(),
                                        [](const std::string& line) { return line.rfind("candidate ", 0) == 0; });
  // One window per address for all three types: the first viewer's two signals and the
  // seven refused rows' ones were counted before these.
  EXPECT_EQ(candidates, 180 - 2 - 7);
}

// Eight peers, each from an address of its own, send a join that the share service takes
// its time over (as a password check behind others does) and flood text frames meanwhile:
// each is closed once what it has waiting passes the bound, before its join is answered.
TEST(PageShareLanHostTest, APeerFloodingBeforeItJoinedIsClosedAtTheQueueBound) {
  CORVANE_LAN_NAMESPACES(spaces);
  ASSERT_TRUE(spaces->enterHost());
  const QJsonArray addresses = page_share_test::addPeerAddresses(*spaces, 10, 8);
  ASSERT_EQ(addresses.size(), 8);
  LanHostFixture fixture;
  fixture.holdJoins = true;
  fixture.sessions.assign({session(PageShareSessionStatus::active, std::nullopt)});
  fixture.host->initialize();
  ASSERT_TRUE(fixture.waitUntil([&] { return fixture.host->isRunning(); }, 15000));

  const testsupport::ProbeFigures probe("lan_flood_before_join");
  std::vector<std::unique_ptr<LanPeerProcess>> peers;
  for (int i = 0; i < addresses.size(); ++i) {
    QJsonObject request = fixture.sessionRequest({});
    request["receiver"] = QJsonObject{{"receiverId", QString("flooding-receiver-%1-0123456789").arg(i)},
                                      {"clientInstanceId", "client-instance-0123456789"},
                                      {"displayName", "Flood"}};
    request["join"] = QJsonObject{{"sessionId", kSessionId}, {"password", "guess"}};
    request["messages"] = 200;
    request["size"] = 60000;
    request["wait"] = 20;
    request["localAddresses"] = QJsonArray{addresses[i]};
    peers.push_back(std::make_unique<LanPeerProcess>(*spaces, LanNamespaces::Side::peer, "flood", request));
  }
  // Closed 1008 "too many page share messages"; the peer, still sending, may see the
  // connection reset (its unread frames) before it reads the close.
  for (auto& peer : peers) {
    const QJsonObject result = peer->nextLine(60000);
    EXPECT_FALSE(result.contains("timedOut")) << QJsonDocument(result).toJson().toStdString();
    EXPECT_LT(result["sent"].toInt(), 200) << "cut off before the flood was through";
    EXPECT_TRUE(result["closeCode"].toInt() == 1008 || result["closeCode"].toInt() == 1006)
        << QJsonDocument(result).toJson().toStdString();
    if (result["closeCode"].toInt() == 1008) {
      EXPECT_EQ(result["closeReason"].toString(), "too many page share messages");
    }
  }
  probe.answered();
  EXPECT_EQ(fixture.joinRequests.size(), addresses.size()) << "every join reached the share service and waits";
  fixture.joinsReleased.complete(true);
}

// One machine holds 32 connections that finish their hello and never join, and 64 raw ones
// that never send their request: it keeps only a few places, a viewer of another machine
// gets in, and the held connections end at the join deadline.
TEST(PageShareLanHostTest, SilentConnectionsOfOneAddressLeaveRoomForAViewerAndEndAtTheJoinDeadline) {
  CORVANE_LAN_NAMESPACES(spaces);
  ASSERT_TRUE(spaces->enterHost());
  const QJsonArray viewerAddress = page_share_test::addPeerAddresses(*spaces, 10, 1);
  ASSERT_EQ(viewerAddress.size(), 1);
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  ASSERT_TRUE(PageShareLanCryptoIdentity::instance().ok());
  LanHostFixture fixture;
  fixture.sessions.assign({session(PageShareSessionStatus::active, std::nullopt)});
  fixture.host->initialize();
  ASSERT_TRUE(fixture.waitUntil([&] { return fixture.host->isRunning(); }, 15000));

  const testsupport::ProbeFigures probe("lan_silent_joiners");
  QJsonObject holdRequest = fixture.sessionRequest({});
  holdRequest["secured"] = kMaxLanConnections;
  holdRequest["raw"] = QJsonObject{{"host", LanNamespaces::kHostAddress}, {"port", fixture.host->port().value_or(0)},
                                   {"count", 64}};
  LanPeerProcess holder(*spaces, LanNamespaces::Side::peer, "hold", holdRequest);
  const QJsonObject holding = holder.nextLine(60000);
  ASSERT_TRUE(holding.contains("held")) << QJsonDocument(holding).toJson().toStdString();
  EXPECT_LE(holding["held"].toInt(), kMaxUnjoinedPerAddress);

  QJsonObject viewer = fixture.sessionRequest(
      {QJsonObject{{"hello", QJsonObject{}}},
       QJsonObject{{"sealed", sealed("join", "j", {{"sessionId", kSessionId}, {"receiver", receiverJson(kReceiverOne)}})}},
       QJsonObject{{"receive", 10}}});
  viewer["localAddresses"] = viewerAddress;
  LanPeerProcess viewing(*spaces, LanNamespaces::Side::peer, "session", viewer);
  const QJsonObject viewed = viewing.nextLine(30000);
  ASSERT_EQ(viewed["steps"].toArray().size(), 3) << QJsonDocument(viewed).toJson().toStdString();
  EXPECT_EQ(stepAnswer(viewed, 2)["sealed"].toObject()["status"].toString(), "accepted")
      << QJsonDocument(viewed).toJson().toStdString();
  probe.answered();

  for (int second = 0; second < 11; ++second) {
    clock.advance(std::chrono::seconds(1));
    QTest::qWait(50);
  }
  holder.closeInput();
  const QJsonObject ended = holder.nextLine(30000);
  const QJsonArray closes = ended["closes"].toArray();
  ASSERT_EQ(closes.size(), holding["held"].toInt());
  for (const QJsonValue& close : closes) {
    EXPECT_EQ(close.toArray(), (QJsonArray{1008, "page share join timeout"}));
  }
  EXPECT_EQ(ended["rawEnded"].toInt(), holding["rawHeld"].toInt());
}

// No descriptor is left while the share becomes active, so the server cannot listen; the
// host tries again 5 s later on the clock, not before, and then runs.
TEST(PageShareLanHostTest, AStartThatCouldNotListenIsTriedAgainFiveSecondsLater) {
  CORVANE_LAN_NAMESPACES(spaces);
  ASSERT_TRUE(spaces->enterHost());
  core::FakeClock clock;
  core::ScopedClock scoped(clock);
  ASSERT_TRUE(PageShareLanCryptoIdentity::instance().ok());
  LanHostFixture fixture;
  fixture.host->initialize();
  QTest::qWait(100);

  rlimit original{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
  const int lowestFree = ::dup(STDIN_FILENO);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  rlimit exhausted = original;
  exhausted.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &exhausted), 0);
  fixture.sessions.assign({session(PageShareSessionStatus::active, kReceiverOne)});
  QTest::qWait(300);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &original), 0);
  EXPECT_FALSE(fixture.host->isRunning()) << "the listen should have failed";

  clock.advance(std::chrono::milliseconds(4999));
  QTest::qWait(300);
  EXPECT_FALSE(fixture.host->isRunning()) << "tried again before 5 s";
  clock.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(fixture.waitUntil([&] { return fixture.host->isRunning(); }, 15000));
  EXPECT_NE(fixture.host->port().value_or(0), 0);
}

}  // namespace
}  // namespace page_share
