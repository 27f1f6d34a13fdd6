// The push channel against a real mosquitto broker (TLS with the test CA, passwords,
// the account ACL): the request after sign-in, the will, the ACL, replies reaching the
// dispatcher once, restarts, the reconnect policy on the fake clock and failed
// connects. A second client on the test-broker listener stands for the cloud.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <iostream>
#include <cstdlib>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "cloudsim_fixture.h"
#include "core/coro.h"
#include "model/providers/push/device_list_push.h"
#include "model/providers/push/mqtt_manager_three.h"
#include "model/providers/push/refresh_reply.h"
#include "loop_stall.h"
#include "mosquitto_fixture.h"
#include "probe_figures.h"
#include "reserved_port.h"
#include "push_world.h"
#include "refresh_api.pb.h"
#include "label_system.pb.h"
#include "device/device_event_bus.h"
#include "model/providers/push/push_events.h"
#include "stores/device_manager.h"
#include "stores/label_store.h"
#include "platform/user_manager.h"
#include "stores/config_manager.h"

namespace model::push::testing {
namespace {

using namespace std::chrono_literals;

// A client of the broker's second listener as the given user; keeps what it receives.
class Peer {
 public:
  Peer(const testsupport::MosquittoFixture& broker, int port, const std::string& user, const std::string& password,
       const std::vector<std::string>& topics) {
    MqttClientOptions options;
    options.host = "127.0.0.1";
    options.port = port;
    options.clientId = "peer-" + user + "-" + std::to_string(++serial_);
    options.username = user;
    options.password = password;
    options.willTopic = "peer/will";
    options.caFile = broker.options().caFile.string();
    options.cleanSession = true;
    MqttClientCallbacks callbacks;
    callbacks.connected = [this] { connected_ = true; };
    callbacks.message = [this](const std::vector<MqttMessage>& messages) {
      received.insert(received.end(), messages.begin(), messages.end());
    };
    client_ = std::make_unique<MqttClient>(options, callbacks);
    client_->connect();
    if (!QTest::qWaitFor([this] { return connected_; }, 10000)) return;
    for (const auto& topic : topics) (void)client_->subscribe(topic, 1);
    QTest::qWait(100);  // the SUBACKs
  }
  bool connected() const { return connected_; }
  void publish(const std::string& topic, const std::string& payload) {
    (void)client_->publish(topic, {payload.begin(), payload.end()}, 1, false);
  }
  std::vector<MqttMessage> on(const std::string& topic) const {
    std::vector<MqttMessage> out;
    for (const auto& message : received) {
      if (message.topic == topic) out.push_back(message);
    }
    return out;
  }
  std::vector<MqttMessage> received;

 private:
  static inline int serial_ = 0;
  bool connected_ = false;
  std::unique_ptr<MqttClient> client_;
};

// Ends this process's connections to the broker's main port without a DISCONNECT.
int cutConnections(int port) {
  int cut = 0;
  for (int fd = 3; fd < 1024; ++fd) {
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET) continue;
    if (ntohs(peer.sin_port) != port) continue;
    ::shutdown(fd, SHUT_RDWR);
    ++cut;
  }
  return cut;
}

// The listener port the broker's log names for the connection of `clientId` (its
// "New connection from A:P on port L." line for the address A:P the client connected
// from); 0 when the log does not tell.
int listenerOfClient(const std::string& log, const std::string& clientId) {
  const size_t named = log.find(" as " + clientId);
  const std::string from = "New client connected from ";
  const size_t line = named == std::string::npos ? named : log.rfind(from, named);
  if (line == std::string::npos) return 0;
  const std::string address = log.substr(line + from.size(), named - line - from.size());
  const std::string opened = "New connection from " + address + " on port ";
  const size_t at = log.rfind(opened, line);
  return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + opened.size());
}

std::string decodeWithProtoc(const std::vector<uint8_t>& bytes) {
  QProcess protoc;
  protoc.start("protoc", {"--decode=refreshDataReq", "-I", PUSH_PROTO_DIR, "refresh_api.proto"});
  protoc.waitForStarted();
  protoc.write(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  protoc.closeWriteChannel();
  protoc.waitForFinished();
  return protoc.readAllStandardOutput().toStdString();
}

class MqttBrokerTest : public PushTest {
 protected:
  static void SetUpTestSuite() {
    const testsupport::MosquittoFixture::Options options = brokerOptions();
    broker_ = new testsupport::MosquittoFixture(options);
    // cloudsim answers the refresh requests from its fixture, as the cloud does.
    passwordFile_ = new QTemporaryFile();
    passwordFile_->open();
    passwordFile_->write(QByteArray::fromStdString(options.cloudUser.password + "\n"));
    passwordFile_->flush();
    cloud_ = new testsupport::CloudsimFixture(cloudOf(*broker_));
  }
  // cloudsim as the cloud's side of `broker`, answering the refresh requests.
  static testsupport::CloudsimFixture::Options cloudOf(const testsupport::MosquittoFixture& broker) {
    testsupport::CloudsimFixture::Options cloud;
    cloud.fixture = testsupport::CloudsimFixture::defaultFixture();
    cloud.fixture["mqtt"] = {{"replies", {{kUid, cloudReplies()}}}};
    cloud.extraArguments = {"--mqtt-broker", "127.0.0.1:" + std::to_string(broker.port()), "--mqtt-ca",
                            broker.options().caFile.string(), "--mqtt-password-file",
                            passwordFile_->fileName().toStdString()};
    return cloud;
  }
  static testsupport::MosquittoFixture::Options brokerOptions() {
    testsupport::MosquittoFixture::Options options;
    options.accounts = {{kUid, kAuthKey}, {"100002", "other-key"}};
    options.certificate = testsupport::CloudsimFixture::serverCertificatePath();
    options.privateKey = testsupport::CloudsimFixture::serverKeyPath();
    options.caFile = options.certificate.parent_path() / "ca.pem";
    return options;
  }
  static nlohmann::json cloudReplies() {
    sysSetting_function settings;
    settings.mutable_power()->set_p1(true);
    const std::string bytes = settings.SerializeAsString();
    const std::string block = QByteArray::fromStdString(bytes).toBase64().toStdString();
    return nlohmann::json::array({
        {{"name", "deviceList"}, {"version", 5}, {"data", R"([{"did":"D1","disabled":true,"p2p":{"did":"P1"}}])"}},
        {{"name", "userInfo"}, {"version", 3}, {"data", R"({"realname":"Pushed Name"})"}},
        {{"name", "cloudService"}, {"version", 4}, {"data", "{}"}},
        {{"name", "capabilityConfig"}, {"version", 2}, {"data", R"({"cap":1})"}},
        {{"name", "labelSystem"}, {"version", 6}, {"appType", "CORVANE"},
         {"data", nlohmann::json{{"sysSetting_function", block}}.dump()}},
        {{"name", "labelSystem"}, {"version", 7}, {"appType", "KQSJ"}, {"data", "{}"}},
    });
  }
  static void TearDownTestSuite() {
    delete cloud_;
    delete broker_;
    delete passwordFile_;
  }
  void SetUp() override {
    PushTest::SetUp();
    ASSERT_TRUE(broker_->started()) << broker_->error();
    if (!broker_->started()) return;
    useBroker(*broker_);
    settings_.caFile = cloud_->caPath().string();
    ASSERT_TRUE(cloud_->started()) << cloud_->error();
    cloudPeer_ = std::make_unique<Peer>(*broker_, broker_->testPort(), "cloudsim", "cloudsim-broker-pass",
                                        std::vector<std::string>{"app/+/refresh_data", "app/+/will"});
    ASSERT_TRUE(cloudPeer_->connected());
  }
  void TearDown() override {
    manager_.reset();
    cloudPeer_.reset();
    QTest::qWait(50);
    if (!broker_->started()) broker_->start();
    PushTest::TearDown();
  }
  void useBroker(const testsupport::MosquittoFixture& broker) {
    settings_.brokerHostPrefix = "127.0.0.";
    settings_.brokerHostDomain = "";
    settings_.brokerPort = broker.port();
    settings_.testBrokerHost = "127.0.0.1";
    settings_.testBrokerPort = broker.testPort();
  }
  MQTTManagerThree& start() {
    manager_ = std::make_unique<MQTTManagerThree>(services());
    core::launch(manager_->inits(), "inits");
    return *manager_;
  }
  bool waitRequests(size_t count, std::chrono::milliseconds timeout = 10s) {
    return QTest::qWaitFor([&] { return cloudPeer_->on("app/100001/refresh_data").size() >= count; },
                           static_cast<int>(timeout.count()));
  }
  void reply(const std::string& name, int version, const std::string& data) {
    refreshDataRsp message;
    message.set_name(name);
    message.set_version(version);
    message.set_data(data);
    cloudPeer_->publish("app/100001/refresh_data/resp", message.SerializeAsString());
  }
  int64_t counter(const std::string& name) {
    return stores::ConfigManager::getInstance().getMqttRevApiVersionByName(name, kUid);
  }

  static inline testsupport::CloudsimFixture* cloud_ = nullptr;
  static inline QTemporaryFile* passwordFile_ = nullptr;
  static inline testsupport::MosquittoFixture* broker_ = nullptr;
  std::unique_ptr<Peer> cloudPeer_;
  std::unique_ptr<MQTTManagerThree> manager_;
};

TEST_F(MqttBrokerTest, SignInPublishesTheRequestAndRepliesAreApplied) {
  clock_.setNow(QDateTime::fromSecsSinceEpoch(1'700'000'123));
  MQTTManagerThree& manager = start();
  ASSERT_TRUE(waitRequests(1));
  const std::string decoded = decodeWithProtoc(cloudPeer_->on("app/100001/refresh_data")[0].payload);
  for (const char* field : {"deviceList: 1", "userInfo: 1", "systemFilterDevicePush: 1", "IMC: 1",
                            "capabilityConfig: 1", "yunyingDeviceConfig: -1", "yunyingUserConfig: -1", "appType: 4"}) {
    EXPECT_NE(decoded.find(field), std::string::npos) << field << " in " << decoded;
  }
  EXPECT_EQ(decoded.find("adSpaceConfig"), std::string::npos);
  EXPECT_EQ(manager.client()->clientId(), "100001_1700000123");
  EXPECT_TRUE(broker_->waitForLog("as 100001_1700000123"));

  reply("ota", 3, R"([{"channel":"system","did":"D9","version":"1","url":"u","level":1,"remarks":""}])");
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter("ota_version_mqtt") == 3; }, 5000));
  EXPECT_NE(stored("firmware_D9"), "");
}

TEST_F(MqttBrokerTest, CloudsimRepliesAreAppliedAndItsPublicationsArrive) {
  start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter("labelSystem_version_mqtt") == 6; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter("deviceList_version_mqtt") == 5; }, 5000));
  EXPECT_EQ(stores::DeviceManager::getInstance().getDeviceDisabled(kUid, "D1"), true);
  EXPECT_EQ(stores::ConfigManager::getInstance().getP2PDeviceid("D1"), R"({"did":"P1"})");
  EXPECT_EQ(counter("userInfo_version_mqtt"), 3);
  ASSERT_TRUE(QTest::qWaitFor([] { return platform::UserManager::getInstance().currentUser()->userName == "Pushed Name"; }, 5000));
  EXPECT_EQ(counter("cloudService_version_mqtt"), 1);  // "{}" leaves the counter
  EXPECT_EQ(counter("capabilityConfig_version_mqtt"), 2);
  stores::LabelStore::of(stores::LabelBlock::Power).forget();
  const auto power = stores::LabelStore::of(stores::LabelBlock::Power).current(kUid);
  ASSERT_TRUE(power);
  EXPECT_EQ((*power)["p1"], true);

  auto alarms = std::make_shared<int>(0);
  const core::Subscription subscription = device::uiEventBus().subscribe<EventReceivedMQTTNoticeAlarmMessage>(
      [alarms](const EventReceivedMQTTNoticeAlarmMessage&) { ++*alarms; });
  ASSERT_TRUE(cloud_->control({{"cmd", "mqtt_publish"}, {"topic", "app/100001/notice/alarm"}, {"text", R"({"did":"D1"})"}}));
  ASSERT_TRUE(cloud_->control({{"cmd", "mqtt_publish"}, {"topic", "app/100001/refresh_data/resp"},
                               {"reply", {{"name", "redMark"}, {"version", 9}, {"data", ""}}}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return *alarms == 1 && counter("red_mark_version_mqtt") == 9; }, 5000));
}

TEST_F(MqttBrokerTest, ACutConnectionPublishesTheWillAndReconnectsOnce) {
  MQTTManagerThree& manager = start();
  ASSERT_TRUE(waitRequests(1));
  ASSERT_GT(cutConnections(broker_->port()), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !cloudPeer_->on("app/100001/will").empty(); }, 5000));
  const auto will = cloudPeer_->on("app/100001/will")[0].payload;
  EXPECT_EQ(std::string(will.begin(), will.end()), "My Will message");
  // The client's own pace of attempts runs on the clock.
  ASSERT_TRUE(QTest::qWaitFor([&] { return manager.client() && manager.client()->state() == MqttClient::State::reconnecting; }, 5000));
  clock_.advance(1s);
  ASSERT_TRUE(waitRequests(2));
  EXPECT_EQ(manager.reconnectCount(), 1);
  // One publication after the reconnect reaches the dispatcher once: each delivery of
  // a coupon list (which cloudsim's own replies hold none of) fires its event.
  auto coupons = std::make_shared<int>(0);
  const core::Subscription subscription = device::uiEventBus().subscribe<EventReceivedNewDiscountCoupon>(
      [coupons](const EventReceivedNewDiscountCoupon&) { ++*coupons; });
  reply("discountCoupon", 8, R"([{"id":"c1"}])");
  ASSERT_TRUE(QTest::qWaitFor([&] { return *coupons >= 1; }, 5000));
  QTest::qWait(300);  // a second delivery would have arrived by now
  EXPECT_EQ(*coupons, 1);
  EXPECT_EQ(counter("discount_coupon_version_mqtt"), 8);
  EXPECT_EQ(manager.client()->state(), MqttClient::State::connected);
}

TEST_F(MqttBrokerTest, AnotherAccountCannotReadTheTopics) {
  Peer other(*broker_, broker_->testPort(), "100002", "other-key", {"app/100001/#"});
  ASSERT_TRUE(other.connected());
  Peer own(*broker_, broker_->testPort(), kUid, kAuthKey, {"app/100001/#"});
  ASSERT_TRUE(own.connected());
  cloudPeer_->publish("app/100001/notice/alarm", "{}");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !own.received.empty(); }, 5000));
  QTest::qWait(100);
  EXPECT_TRUE(other.received.empty());
}

TEST_F(MqttBrokerTest, ASecondStartClosesTheFirstClientFirst) {
  clock_.setNow(QDateTime::fromSecsSinceEpoch(1'700'000'000));
  MQTTManagerThree& manager = start();
  ASSERT_TRUE(waitRequests(1));
  clock_.setNow(QDateTime::fromSecsSinceEpoch(1'700'000'005));
  core::launch(manager.inits(), "inits");
  ASSERT_TRUE(waitRequests(2));
  EXPECT_EQ(manager.client()->clientId(), "100001_1700000005");
  ASSERT_TRUE(broker_->waitForLog("Client 100001_1700000000 disconnected"));
  const std::string log = broker_->log();
  EXPECT_LT(log.find("Client 100001_1700000000 disconnected"), log.find("as 100001_1700000005"));
}

TEST_F(MqttBrokerTest, SixAttemptsCloseTheClientAndTheRetryConnectsAgain) {
  MQTTManagerThree& manager = start();
  ASSERT_TRUE(waitRequests(1));
  cloudPeer_.reset();
  broker_->stop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return manager.client() && manager.client()->state() == MqttClient::State::reconnecting; }, 5000));
  for (int attempt = 0; attempt < 6 && manager.client(); ++attempt) {
    clock_.advance(1s);
    QTest::qWait(50);
  }
  EXPECT_EQ(manager.client(), nullptr);
  EXPECT_TRUE(manager.retryPending());
  ASSERT_TRUE(broker_->start());
  cloudPeer_ = std::make_unique<Peer>(*broker_, broker_->testPort(), "cloudsim", "cloudsim-broker-pass",
                                      std::vector<std::string>{"app/+/refresh_data"});
  clock_.advance(60s);
  ASSERT_TRUE(waitRequests(1));
  EXPECT_TRUE(manager.client()->isConnected());

  // Sign-out during the wait leaves nothing connected.
  cloudPeer_.reset();
  broker_->stop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return manager.client() && manager.client()->state() == MqttClient::State::reconnecting; }, 5000));
  for (int attempt = 0; attempt < 6 && manager.client(); ++attempt) {
    clock_.advance(1s);
    QTest::qWait(50);
  }
  ASSERT_TRUE(manager.retryPending());
  manager.closeConnect();
  ASSERT_TRUE(broker_->start());
  clock_.advance(61s);
  QTest::qWait(200);
  EXPECT_EQ(manager.client(), nullptr);
}

// A broker that stops answering (stopped by a signal: its connections open, nothing read
// or answered) and goes on again: the channel keeps its connection without an attempt of
// its own, the UI thread's loop never waits on it, and notices published while it stood
// still and after it went on arrive over the same connection.
TEST_F(MqttBrokerTest, ABrokerThatStandsStillAndGoesOnDeliversOverTheSameConnection) {
  MQTTManagerThree& manager = start();
  ASSERT_TRUE(waitRequests(1));
  auto notices = std::make_shared<int>(0);
  const core::Subscription subscription = device::uiEventBus().subscribe<EventReceivedMQTTNoticeAlarmMessage>(
      [notices](const EventReceivedMQTTNoticeAlarmMessage&) { ++*notices; });
  testsupport::LoopStallWatch stalls;
  ASSERT_TRUE(broker_->pause());
  cloudPeer_->publish("app/100001/notice/alarm", R"({"n":1})");
  for (int turn = 0; turn < 4; ++turn) {  // the client's own pace runs on: its loop_misc and time-outs
    clock_.advance(500ms);
    QTest::qWait(250);
  }
  EXPECT_EQ(*notices, 0);
  broker_->resume();
  ASSERT_TRUE(QTest::qWaitFor([&] { return *notices == 1; }, 5000)) << "the notice held by the broker never came";
  cloudPeer_->publish("app/100001/notice/alarm", R"({"n":2})");
  ASSERT_TRUE(QTest::qWaitFor([&] { return *notices == 2; }, 5000)) << "no notice after the broker went on";
  EXPECT_LT(stalls.record("broker_stood_still"), 500ms);
  EXPECT_EQ(manager.reconnectCount(), 0);
  EXPECT_EQ(manager.client()->state(), MqttClient::State::connected);
}

// A broker that accepts connections and never answers: every reconnect attempt ends
// after the connect time-out, six attempts close the client, and the retry after the
// pause makes a new one, which times out in turn.
TEST_F(MqttBrokerTest, AHalfOpenBrokerTimesEachAttemptOutAndTheRoundsGoOn) {
  MQTTManagerThree& manager = start();
  ASSERT_TRUE(waitRequests(1));
  cloudPeer_.reset();
  const int port = broker_->port();
  const testsupport::ProbeFigures probe("half_open_broker");  // to the client closed after its six attempts
  broker_->stop();
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) << silent.errorString().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return manager.client() && manager.client()->state() == MqttClient::State::reconnecting; }, 5000));
  int attempts = 0;
  while (attempts < 10) {
    clock_.advance(1s);  // the attempt begins and reaches the silent listener
    ++attempts;
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.hasPendingConnections() || !manager.client(); }, 5000));
    if (!manager.client()) break;  // the sixth attempt closed the client
    while (silent.hasPendingConnections()) silent.nextPendingConnection()->setParent(&silent);
    clock_.advance(30s);  // its connect time-out
    QTest::qWait(20);
  }
  probe.answered();
  EXPECT_EQ(attempts, 6);
  EXPECT_EQ(manager.client(), nullptr);
  ASSERT_TRUE(manager.retryPending());
  // The next round: a new client, whose first connection times out too and is retried.
  clock_.advance(60s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return manager.client() != nullptr; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return silent.hasPendingConnections(); }, 5000));
  clock_.advance(30s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return manager.client() == nullptr; }, 5000));
  EXPECT_TRUE(manager.retryPending());
}

// A publication above the cap never reaches the client: over MQTT 5 the client tells the
// broker the largest packet it takes, and the broker drops the publication instead of
// sending it; the channel goes on. CORVANE_PUSH_PROBE_MB sets the publication's size for
// a probe by hand (40 MB here).
TEST_F(MqttBrokerTest, AnOversizedPublicationIsNeverSentToTheClient) {
  MQTTManagerThree& manager = start();
  ASSERT_TRUE(waitRequests(1));
  ASSERT_TRUE(manager.client()->speaksMqtt5());
  const char* const probeMb = std::getenv("CORVANE_PUSH_PROBE_MB");
  const int64_t size = int64_t{probeMb != nullptr ? std::max(1, std::atoi(probeMb)) : 40} * 1024 * 1024;
  const testsupport::ProbeFigures probe("oversized_publication");
  // cloudsim's own broker client may still be reconnecting after an earlier test
  // restarted the broker: its publication is refused until then.
  const nlohmann::json publish{{"cmd", "mqtt_publish"}, {"topic", "app/100001/refresh_data/resp"}, {"filler", size}};
  ASSERT_TRUE(QTest::qWaitFor([&] { return cloud_->control(publish); }, 30000)) << broker_->log();
  // The reply below comes from another client: it is only behind the large one once the
  // broker has taken the large one in.
  const std::string sizeText = "(" + std::to_string(size) + " bytes))";
  // Whether the broker's log has a line that starts with `prefix` about the large one.
  const auto logged = [&](const std::string& prefix) {
    const std::string log = broker_->log();
    for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
      const size_t end = log.find('\n', at);
      if (log.substr(at, end == std::string::npos ? std::string::npos : end - at).find(sizeText) != std::string::npos)
        return true;
    }
    return false;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return logged("Received PUBLISH from cloudsim"); }, 60000))
      << "the broker never took the large publication in";
  reply("redMark", 8, "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter("red_mark_version_mqtt") == 8; }, 60000));
  const int64_t grown = probe.answered();
  // The broker drops it for the client's largest packet.
  const std::string dropped = "Dropping too large outgoing PUBLISH for 100001_";
  EXPECT_NE(broker_->log().find(dropped), std::string::npos);
  EXPECT_LT(grown, int64_t{kMaxPayloadBytes} * 3) << "the client holds the oversized publication";

  // An automatic reconnect tells the broker the same.
  ASSERT_GT(cutConnections(broker_->port()), 0);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return manager.client() && manager.client()->state() == MqttClient::State::reconnecting; }, 5000));
  clock_.advance(1s);
  ASSERT_TRUE(waitRequests(2));
  const nlohmann::json again{{"cmd", "mqtt_publish"}, {"topic", "app/100001/refresh_data/resp"},
                             {"filler", int64_t{kMaxPayloadBytes} * 2}};
  ASSERT_TRUE(cloud_->control(again));
  const auto drops = [&] {
    const std::string log = broker_->log();
    size_t count = 0;
    for (size_t at = log.find(dropped); at != std::string::npos; at = log.find(dropped, at + 1)) ++count;
    return count;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return drops() == 2; }, 30000)) << "dropped " << drops() << " times";
}

// How often `text` occurs in `log`.
size_t occurrences(const std::string& log, const std::string& text) {
  size_t count = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
  return count;
}

// Counts the notices the push channel hands on.
struct NoticeCount {
  std::shared_ptr<int> seen = std::make_shared<int>(0);
  core::Subscription subscription = device::uiEventBus().subscribe<EventReceivedMQTTNoticeAlarmMessage>(
      [seen = seen](const EventReceivedMQTTNoticeAlarmMessage&) { ++*seen; });
};

constexpr int kBurst = 2000;
const nlohmann::json kNumberedBurst{{"cmd", "mqtt_publish"}, {"topic", "app/100001/notice/alarm"},
                                    {"text", R"({"did":"D{n}"})"}, {"count", kBurst}, {"numbered", true}};

// 2,000 notices published at once reach the push channel whole, in the order sent, and
// soon. The broker of this case keeps every message waiting for a client however far
// behind it is (MosquittoFixture::unboundedQueues), so a notice missing or late is the
// client's own reading: a client that reads one packet when its socket shows readable
// stops with packets left in TLS (about 1,915 of 2,000 here, the rest never read). A
// second client of the same kind (MqttClient) takes the notices too and keeps them, for
// their order.
TEST_F(MqttBrokerTest, ABurstOfNoticesArrivesWholeAndInOrder) {
  testsupport::MosquittoFixture::Options options = brokerOptions();
  options.unboundedQueues = true;
  const testsupport::MosquittoFixture broker(options);
  ASSERT_TRUE(broker.started()) << broker.error();
  testsupport::CloudsimFixture cloud(cloudOf(broker));
  ASSERT_TRUE(cloud.started()) << cloud.error();
  useBroker(broker);
  const NoticeCount notices;
  start();
  ASSERT_TRUE(broker.waitForLog("app/100001/# (QoS 1)")) << broker.log();
  const std::string topic = "app/100001/notice/alarm";
  Peer listener(broker, broker.testPort(), "cloudsim", "cloudsim-broker-pass", {topic});
  ASSERT_TRUE(listener.connected());
  const testsupport::ProbeFigures probe("burst_of_2000_notices");
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cloud.control(kNumberedBurst); }, 30000)) << broker.log();
  const bool whole = QTest::qWaitFor(
      [&] { return *notices.seen == kBurst && listener.on(topic).size() == size_t{kBurst}; }, 20000);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
  (void)probe.answered();
  std::cout << "probe burst_of_2000_notices: " << *notices.seen << " and " << listener.on(topic).size() << " of "
            << kBurst << " arrived in " << took.count() << " ms\n";
  EXPECT_TRUE(whole);
  EXPECT_LT(took, 10s);
  EXPECT_EQ(occurrences(broker.log(), "Outgoing messages are being dropped"), 0u);
  const std::vector<MqttMessage> taken = listener.on(topic);
  for (size_t i = 0; i < taken.size(); ++i) {
    const std::string expected = R"({"did":"D)" + std::to_string(i + 1) + R"("})";
    ASSERT_EQ(std::string(taken[i].payload.begin(), taken[i].payload.end()), expected) << "notice " << i + 1;
  }
}

// A burst that comes while the client's event loop is held (a busy UI thread) is not
// lost at a broker of mosquitto's own limits: the client lets the broker send it all
// unacknowledged. With the library's window of 20 the broker keeps 1,000 more waiting
// and drops the rest (980 here, "Outgoing messages are being dropped").
TEST_F(MqttBrokerTest, ABurstWhileTheClientIsBusyIsNotDroppedByTheBroker) {
  const NoticeCount notices;
  start();
  ASSERT_TRUE(waitRequests(1));
  ASSERT_TRUE(manager_->client()->speaksMqtt5());
  const std::string dropped = "Outgoing messages are being dropped";
  const size_t droppedBefore = occurrences(broker_->log(), dropped);
  const auto takenIn = [] { return occurrences(broker_->log(), "Received PUBLISH from "); };
  const size_t before = takenIn();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cloud_->control(kNumberedBurst); }, 30000)) << broker_->log();
  // The event loop held until the broker has taken the whole burst in from cloudsim.
  const auto held = std::chrono::steady_clock::now();
  while (takenIn() - before < size_t{kBurst} && std::chrono::steady_clock::now() - held < 20s) QThread::msleep(20);
  EXPECT_TRUE(QTest::qWaitFor([&] { return *notices.seen == kBurst; }, 20000)) << *notices.seen << " of " << kBurst;
  EXPECT_EQ(occurrences(broker_->log(), dropped), droppedBefore);
}

// A device list of 100,000 entries (3.3 MB, under the publication cap) is not one
// account's: it is refused whole, nothing of it is kept, and the event loop is not held;
// a list an account can hold is applied.
TEST_F(MqttBrokerTest, APushedDeviceListLongerThanAnAccountIsRefusedWhole) {
  start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter("deviceList_version_mqtt") == 5; }, 10000));
  const auto list = [](size_t entries) {
    std::string text = "[";
    for (size_t i = 0; i < entries; ++i)
      text += (i > 0 ? "," : "") + std::string(R"({"did":"PUSH)") + std::to_string(i) + R"(","disabled":true})";
    return text + "]";
  };
  const std::string kept = *stores::ConfigManager::getInstance().getMqttDeviceList(kUid);
  const std::string longList = list(100000);
  const testsupport::ProbeFigures probe("device_list_push_100000_entries");
  reply("deviceList", 11, longList);
  reply("redMark", 12, "");  // behind it on the same connection
  testsupport::LoopStallWatch stalls;  // from here on the turns are the client's
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter("red_mark_version_mqtt") == 12; }, 60000));
  (void)probe.answered();
  (void)stalls.record("device_list_push_100000_entries");
  EXPECT_EQ(counter("deviceList_version_mqtt"), 5);
  EXPECT_TRUE(stores::ConfigManager::getInstance().getMqttDeviceList(kUid) == kept) << "the pushed copy was replaced";
  EXPECT_FALSE(stores::DeviceManager::getInstance().getDeviceDisabled(kUid, "PUSH0").has_value());

  reply("deviceList", 13, list(kMaxAccountDevices));
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter("deviceList_version_mqtt") == 13; }, 30000));
  auto& devices = stores::DeviceManager::getInstance();
  EXPECT_EQ(devices.getDeviceDisabled(kUid, "PUSH0"), true);
  EXPECT_EQ(devices.getDeviceDisabled(kUid, "PUSH" + std::to_string(kMaxAccountDevices - 1)), true);
}

// A broker that speaks only MQTT 3.1.1 answers the MQTT 5 CONNECT with "unacceptable
// protocol version" (its own CONNACK form) and closes; the client connects again in
// MQTT 3.1.1, where the cap applies as publications arrive.
TEST_F(MqttBrokerTest, ABrokerOfMqtt311OnlyIsSpokenToInMqtt311) {
  QSslServer older;
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  QFile certificate(QString::fromStdString(testsupport::CloudsimFixture::serverCertificatePath().string()));
  QFile key(QString::fromStdString(testsupport::CloudsimFixture::serverKeyPath().string()));
  ASSERT_TRUE(certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
  tls.setLocalCertificate(QSslCertificate(&certificate, QSsl::Pem));
  tls.setPrivateKey(QSslKey(&key, QSsl::Ec, QSsl::Pem));
  older.setSslConfiguration(tls);
  ASSERT_TRUE(older.listen(QHostAddress::LocalHost, 0));
  std::vector<int> levels;  // the protocol level of each CONNECT
  QObject::connect(&older, &QSslServer::pendingConnectionAvailable, [&] {
    while (QTcpSocket* socket = older.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &levels] {
        const QByteArray bytes = socket->peek(64);
        // CONNECT: 0x10, the remaining length (1 to 4 bytes), "\0\4MQTT", the level.
        if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != 0x10) return;
        qsizetype at = 1;
        while (at < bytes.size() && (static_cast<uint8_t>(bytes[at]) & 0x80) != 0) ++at;
        at += 1 + 6;
        if (at >= bytes.size()) return;
        const int level = static_cast<uint8_t>(bytes[at]);
        socket->readAll();
        levels.push_back(level);
        socket->write(QByteArray::fromHex(level == 4 ? "20020000" : "20020001"));
        if (level != 4) socket->disconnectFromHost();
      });
    }
  });
  settings_.brokerPort = older.serverPort();
  MQTTManagerThree& manager = start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return manager.client() && manager.client()->isConnected(); }, 10000))
      << levels.size() << " connects";
  EXPECT_FALSE(manager.client()->speaksMqtt5());
  EXPECT_EQ(levels, (std::vector<int>{5, 4}));
}

TEST_F(MqttBrokerTest, FailedFirstConnects) {
  // A certificate the broker's CA does not sign: no retry.
  settings_.caFile = "/etc/ssl/certs/ca-certificates.crt";
  MQTTManagerThree& rejected = start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rejected.client() == nullptr; }, 10000));
  EXPECT_FALSE(rejected.retryPending());

  // A broker that is down: retried after 60 s.
  const testsupport::ReservedPort nobody;  // nothing listens there
  settings_.caFile = cloud_->caPath().string();
  settings_.brokerPort = nobody.port();
  MQTTManagerThree& down = start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return down.client() == nullptr; }, 10000));
  EXPECT_TRUE(down.retryPending());
}

TEST_F(MqttBrokerTest, DebugBuildsUseTheTestBroker) {
  info_.isDebug = "1";
  // The normal broker's host never resolves and its port refuses: only the test
  // broker's listener can take the client.
  const testsupport::ReservedPort nobody;
  settings_.brokerHostPrefix = "normal-broker.invalid.";
  settings_.brokerPort = nobody.port();
  clock_.setNow(QDateTime::fromSecsSinceEpoch(1'700'000'321));
  ASSERT_TRUE(stores::ConfigManager::getInstance().setMqttRevApiVersionByName("deviceList_version_mqtt", kUid, 9));
  MQTTManagerThree& manager = start();
  ASSERT_TRUE(waitRequests(1));
  EXPECT_EQ(manager.baseUrl(), "127.0.0.1");
  EXPECT_NE(decodeWithProtoc(cloudPeer_->on("app/100001/refresh_data")[0].payload).find("deviceList: 4"),
            std::string::npos);
  ASSERT_TRUE(broker_->waitForLog("as 100001_1700000321"));
  EXPECT_EQ(listenerOfClient(broker_->log(), "100001_1700000321"), broker_->testPort());
}

}  // namespace
}  // namespace model::push::testing
