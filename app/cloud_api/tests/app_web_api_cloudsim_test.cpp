// The main API client against cloudsim over HTTPS with the test CA.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_client/app_log_interceptor.h"
#include "cloud_api/http/cancel_token.h"
#include "cloud_api/http/http_client.h"
#include "cloudsim_fixture.h"
#include "cloudsim_suite.h"
#include "core/fake_clock.h"
#include "reserved_port.h"
#include "core/secret_protector.h"
#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "logging/log_coder.h"
#include "openssl_cli.h"
#include "test_environment.h"

using namespace std::chrono_literals;

namespace cloud_api {
namespace {

using http::Json;
using testsupport::CloudsimFixture;

// An account that the region 1 hosts know. Its devices, keys and passwords in the expectations
// below are the simulator's data.
constexpr int64_t kOwner = 100001;
constexpr const char* kOwnerKey = "ak-owner-7f3c9e21b4";
// An account of region 2: the region 1 hosts answer its requests with 401, and its camera cannot
// be added by the owner.
constexpr int64_t kWest = 200002;
constexpr const char* kWestKey = "ak-west-5d8a02e6c1";

// settings() points each service at the one simulator, and api() builds a client from these
// settings and world_. Tests that need something different change a copy of the settings and build
// their own client. sim_ is shared by the suite, so delays are put back and request counts are
// compared with an earlier number. World, cache folder and protector are new for each test.
class CloudsimApiTest : public testing::CloudsimSuite<> {
 protected:

  void SetUp() override { ASSERT_TRUE(sim_->started()) << sim_->error(); }

  CloudSettings settings() const {
    CloudSettings settings;
    const std::string port = std::to_string(sim_->port());
    settings.defaultMainHost = sim_->hostPort();
    // A regional host is prefix + region + domain: region "2" gives "127.0.0." + "2" + ":port".
    // The simulator answers on several loopback addresses, so the host in its log tells which
    // region a request was meant for.
    settings.mainHostPrefix = settings.gatewayHostPrefix = "127.0.0.";
    settings.mainHostDomain = settings.gatewayHostDomain = ":" + port;
    settings.regionServicePreferredHost = settings.regionServiceBackupHost = sim_->hostPort();
    // The separate services are only paths on the same simulator, so their requests land in the
    // same log and can be looked up by path.
    settings.nvrBindingServiceUrl = sim_->baseUrl() + "/nvrbind";
    settings.deviceAuthServiceUrl = sim_->baseUrl() + "/devauth";
    settings.deviceResetServiceUrl = sim_->baseUrl() + "/devreset";
    settings.orderServiceUrl = sim_->baseUrl() + "/order";
    // These keys must be the ones the simulator expects, as a wrong secret gets 403. The signature
    // test repeats both secrets as literals, so change them together.
    settings.deviceAuthAccessKey = "SimAuthAccess001";
    settings.deviceAuthSecretKey = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
    settings.deviceResetAccessKey = "SimResetAccess02";
    settings.deviceResetSecretKey = "a1b2c3d4-e5f6-0718-293a-4b5c6d7e8f90";
    // Clients built within one test share this folder. The device list test relies on it to show
    // that a second client finds the first one's entries.
    settings.cacheFolder = cacheDir_.path().toStdString();
    // The simulator's certificate comes from the test CA, which no system store knows. Without
    // this file each HTTPS connection would fail.
    settings.extraCaFile = sim_->caPath();
    return settings;
  }
  // The cache's disk entries are protected as in the program (without a protector the
  // device list, which carries passwords, would stay in memory only).
  std::shared_ptr<AppWebApi> api() const {
    // Calls settings() again for each client, so changes a test makes to its own copy do not reach
    // clients built here.
    AppWebApiEnvironment environment = world_.environment(settings());
    environment.cacheProtector = protector_;
    return testing::readyApi(environment);
  }
  static HttpAnswer await(QCoro::Task<HttpAnswer>&& task) { return QCoro::waitFor(std::move(task)); }
  static size_t count(const std::string& path) { return sim_->requestsTo(path).size(); }

  // Declared before protector_, which opens its key file in this folder while the members are
  // being initialised.
  QTemporaryDir cacheDir_;
  std::shared_ptr<const core::SecretProtector> protector_{
      core::SecretProtector::open(cacheDir_.filePath("secret.key").toStdString())};
  testing::TestWorld world_;
};


TEST_F(CloudsimApiTest, CommonHeadersTravelSignedOutAndSignedIn) {
  // Built while world_ has no signed-in user, so its requests show which headers are sent without
  // an account.
  const auto signedOut = api();
  const HttpAnswer region = await(signedOut->queryRegionCodePrefer("840"));
  EXPECT_EQ(region.statusCode, 200);
  // The region is a JSON string. A comparison with the number 2 would fail.
  EXPECT_EQ(region.data, Json("2"));
  const Json outHeaders = sim_->requestsTo("/area/query").back()["headers"];
  EXPECT_EQ(outHeaders["client_version"], "0.8.5");
  EXPECT_EQ(outHeaders["client_mark"], "CORVANE");
  EXPECT_EQ(outHeaders["client_number"], "17");
  EXPECT_EQ(outHeaders["oemid"], "PRENTOL");
  EXPECT_EQ(outHeaders["client_type"], "3");
  EXPECT_EQ(outHeaders["country_code"], "156");
  // Signed out, the two account headers must be missing altogether, not sent with empty values.
  EXPECT_FALSE(outHeaders.contains("uid"));
  EXPECT_FALSE(outHeaders.contains("token"));

  *world_.signedIn = testing::user(kOwner, kOwnerKey);
  // The country the user picked takes the place of the 156 seen in the signed-out request.
  world_.preferences->values[kPrefUserSelectedCountry] = "49";
  // The cache is refused with false, so the request really goes out and its headers can be read
  // from the log.
  const HttpAnswer list = await(api()->requestDevice(kOwner, kOwnerKey, false));
  ASSERT_EQ(list.statusCode, 200) << list.data;
  ASSERT_TRUE(list.data.is_array());
  EXPECT_EQ(list.data.size(), 2u);
  EXPECT_EQ(list.data[0]["did"], "NVRB-000202-LMNPQ");
  const Json inHeaders = sim_->requestsTo("/device/v2/show").back()["headers"];
  EXPECT_EQ(inHeaders["uid"], "100001");
  EXPECT_EQ(inHeaders["token"], kOwnerKey);
  EXPECT_EQ(inHeaders["country_code"], "49");
}

// With no stored region the requests go to region 1's address. Once a region is stored, a newly
// built client uses that region's hosts.
TEST_F(CloudsimApiTest, RequestsGoToTheHostsOfTheStoredRegion) {
  int expiries = 0;
  auto noRegion = api();
  const core::Subscription expiryListener = noRegion->addListener([&](auto&&...) { ++expiries; });
  // The western account is unknown to region 1's hosts.
  EXPECT_EQ(await(noRegion->requestDevice(kWest, kWestKey, false)).statusCode, 401);
  EXPECT_EQ(sim_->requestsTo("/device/v2/show").back()["host"], sim_->hostPort("127.0.0.1"));
  // The 401 from the wrong region counts as an expired session, so asking the wrong host would
  // also call the expiry listeners.
  EXPECT_EQ(expiries, 1);

  // Stored before the next client is built. The same account and key that were refused above are
  // then accepted by 127.0.0.2.
  world_.preferences->values[kPrefUserRegion] = "2";
  const auto west = api();
  EXPECT_EQ(west->baseUrl(), sim_->baseUrl("127.0.0.2"));
  const HttpAnswer list = await(west->requestDevice(kWest, kWestKey, false));
  ASSERT_EQ(list.statusCode, 200);
  EXPECT_EQ(list.data[0]["did"], "RVXA-000303-ZZTOP");
  EXPECT_EQ(sim_->requestsTo("/device/v2/show").back()["host"], sim_->hostPort("127.0.0.2"));
}

TEST_F(CloudsimApiTest, TheDeviceListIsCachedUntilAForcedRefresh) {
  const auto client = api();
  const size_t before = count("/device/v2/show");
  const HttpAnswer first = await(client->requestDevice(kOwner, kOwnerKey, true));
  ASSERT_EQ(first.statusCode, 200);
  const HttpAnswer second = await(client->requestDevice(kOwner, kOwnerKey, true));
  EXPECT_EQ(second.statusCode, 200);
  EXPECT_EQ(second.data, first.data);
  // Equal data alone would not prove a cache hit, since the server would send the same list again.
  // The unchanged count does.
  EXPECT_EQ(count("/device/v2/show"), before + 1);
  // A new instance (after reInit) reads the same disk store.
  EXPECT_EQ(await(api()->requestDevice(kOwner, kOwnerKey, true)).data, first.data);
  EXPECT_EQ(count("/device/v2/show"), before + 1);

  // false skips a valid entry: this is the second request, although the cached list could have
  // answered.
  EXPECT_EQ(await(client->requestDevice(kOwner, kOwnerKey, false)).statusCode, 200);
  EXPECT_EQ(count("/device/v2/show"), before + 2);

  // Sign-out clears the cache: the next list comes from the server.
  QCoro::waitFor(client->clearCache());
  // The cache is allowed here, so this third request can only come from the entry being gone.
  EXPECT_EQ(await(client->requestDevice(kOwner, kOwnerKey, true)).statusCode, 200);
  EXPECT_EQ(count("/device/v2/show"), before + 3);
}

TEST_F(CloudsimApiTest, TheDeviceListGivesUpWhenTheAnswerStallsForFiveSeconds) {
  const auto client = api();
  // Three real seconds are longer than the waits below, at most about 200 + 20 + 2000 ms. The
  // server's own answer therefore cannot arrive in time and be mistaken for the time-out.
  ASSERT_TRUE(sim_->setDelay("/device/v2/show", std::chrono::seconds(3)));
  core::FakeClock clock;
  core::ScopedClock installed(clock);
  const size_t before = count("/device/v2/show");
  // Stays empty until the call ends. The test has to look while the call is still running, so it
  // cannot simply await the task.
  std::optional<HttpAnswer> answer;
  auto running = client->requestDevice(kOwner, kOwnerKey, false).then([&](HttpAnswer a) { answer = std::move(a); });
  ASSERT_TRUE(sim_->waitForRequests("/device/v2/show", before + 1));
  QTest::qWait(200);  // the client hears that the request went out
  // One millisecond short of the limit. The short real wait after it lets the event loop deliver a
  // time-out that fires too early.
  clock.advance(4999ms);
  QTest::qWait(20);
  EXPECT_FALSE(answer);
  // Brings the total to exactly 5000 ms. The call must now end, within two real seconds for the
  // event loop to pass the answer on.
  clock.advance(1ms);
  EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 2000));
  // Put back before the fatal check below, which would leave the test at once and keep the delay
  // for later tests.
  sim_->setDelay("/device/v2/show", std::chrono::milliseconds::zero());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->statusCode, -1);
  // A time-out is told like a connection failure: status -1 and a message text, here with the
  // limit in it.
  EXPECT_NE(answer->data.get<std::string>().find("5000 ms"), std::string::npos);
}

TEST_F(CloudsimApiTest, ExpiredSessionsCallTheListenersOnceButFailedSignInsDoNot) {
  const auto client = api();
  int expiries = 0;
  const core::Subscription expiryListener = client->addListener([&](auto&&...) { ++expiries; });
  EXPECT_EQ(await(client->requestDevice(kOwner, "stale-key", false)).statusCode, 401);
  EXPECT_EQ(expiries, 1);

  // Sends through the client's own options and send(), so the answer passes the same expiry check
  // as the ready-made calls.
  const auto signIn = [&](const std::string& path, Json body) {
    http::RequestOptions options = QCoro::waitFor(client->_requestOptions());
    options.method = "POST";
    options.path = path;
    options.data = std::move(body);
    return await(client->send(client->mainClient(), options));
  };
  // A wrong password is also a 401, but there is no session that could have expired. The listener
  // count must stay at 1 after both ways of signing in.
  EXPECT_EQ(signIn("/user/login/email", {{"email", "owner@example.com"}, {"password", "wrong"}}).statusCode, 401);
  EXPECT_EQ(signIn("/user/login/tel", {{"phone", "13800000001"}, {"password", "wrong"}}).statusCode, 401);
  EXPECT_EQ(expiries, 1);
  const HttpAnswer signedIn =
      signIn("/user/login/email", {{"email", "owner@example.com"}, {"password", "Owner-pass-1"}});
  EXPECT_EQ(signedIn.data["data"]["userid"], kOwner);

  // The log switch refused on the default host is no expiry; on a regional host it is.
  EXPECT_EQ(signIn("/S043", {{"userid", kOwner}, {"authkey", "stale-key"}}).statusCode, 0);
  EXPECT_EQ(expiries, 1);
  world_.preferences->values[kPrefUserRegion] = "2";
  const auto regional = api();
  // The new client needs its own listener. Both listeners add to the same counter, so it goes on
  // from 1.
  const core::Subscription regionalExpiryListener = regional->addListener([&](auto&&...) { ++expiries; });
  http::RequestOptions options = QCoro::waitFor(regional->_requestOptions());
  options.method = "POST";
  options.path = "/S043";
  options.data = {{"userid", kOwner}, {"authkey", "stale-key"}};
  EXPECT_EQ(await(regional->send(regional->mainClient(), options)).statusCode, 601);
  EXPECT_EQ(expiries, 2);
}

TEST_F(CloudsimApiTest, CancelAnswersZeroAndAnUnreachableHostMinusOne) {
  const auto client = api();
  ASSERT_TRUE(sim_->setDelay("/device/v2/public", std::chrono::seconds(2)));
  http::RequestOptions options = QCoro::waitFor(client->_requestOptions());
  options.method = "POST";
  options.path = "/device/v2/public";
  options.data = {{"authkey", kOwnerKey}, {"userid", kOwner}, {"did", "RVXA-000101-KQWTE"}};
  // The token must be in the options before send() is called. The test keeps its own pointer in
  // options to cancel with later.
  options.cancelToken = std::make_shared<http::CancelToken>();
  const size_t before = count("/device/v2/public");
  auto running = client->send(client->mainClient(), options);
  // Waits until the server holds the request, so that the cancel meets an open request and not one
  // still to be sent.
  ASSERT_TRUE(sim_->waitForRequests("/device/v2/public", before + 1));
  options.cancelToken->cancel();
  const HttpAnswer cancelled = await(std::move(running));
  sim_->setDelay("/device/v2/public", std::chrono::milliseconds::zero());
  // 0 with null data means the caller gave up; -1 with a text, as below, means the connection
  // failed.
  EXPECT_EQ(cancelled.statusCode, 0);
  EXPECT_TRUE(cancelled.data.is_null());

  const testsupport::ReservedPort nobody;  // nothing listens there
  CloudSettings closed = settings();
  // Only the main host changes, to a port that is reserved but has no listener. The connection is
  // refused and no time-out has to pass.
  closed.defaultMainHost = "127.0.0.1:" + std::to_string(nobody.port());
  const HttpAnswer unreachable =
      await(testing::readyApi(world_.environment(closed))->requestDevice(kOwner, kOwnerKey, false));
  EXPECT_EQ(unreachable.statusCode, -1);
  ASSERT_TRUE(unreachable.data.is_string());
  EXPECT_FALSE(unreachable.data.get<std::string>().empty());
}

// Certificates are checked: a server with a certificate of its own making, or one
// whose certificate (from the trusted test CA) names other hosts, gets no request.
TEST_F(CloudsimApiTest, ServersWithUntrustedOrMisnamedCertificatesGetNoRequest) {
  QTemporaryDir dir;
  const std::string key = dir.filePath("self.key").toStdString(), pem = dir.filePath("self.pem").toStdString();
  testing::openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    QString::fromStdString(key), "-out", QString::fromStdString(pem), "-days", "2", "-subj",
                    "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"},
                   "");
  ASSERT_TRUE(std::filesystem::exists(pem));
  CloudsimFixture selfSigned({.listen = {"127.0.0.1"}, .certificate = pem, .privateKey = key});
  CloudsimFixture misnamed({.listen = {"127.0.0.5"}});  // the test CA's certificate names 127.0.0.1 to .4
  struct Case {
    const char* name;
    CloudsimFixture* server;
    std::string host;
  };
  // The first case is the counter-check: the same steps with a good certificate must give 200, so
  // the failures of the other two come from their certificates.
  const Case cases[] = {
      {"trusted", sim_.get(), sim_->hostPort()},
      {"self-signed", &selfSigned, selfSigned.hostPort()},
      {"wrong host name", &misnamed, misnamed.hostPort("127.0.0.5")},
  };
  for (const Case& entry : cases) {
    ASSERT_TRUE(entry.server->started()) << entry.name << ": " << entry.server->error();
    // Called through this because the local variable of the same name already hides the method on
    // this line.
    CloudSettings settings = this->settings();
    // Only the preferred host is replaced. The backup host still names the working simulator, so
    // the -1 below also shows that this call does not turn to it.
    settings.regionServicePreferredHost = entry.host;
    const size_t before = entry.server->requests().size();
    const HttpAnswer answer = await(testing::readyApi(world_.environment(settings))->queryRegionCodePrefer("840"));
    if (entry.server == sim_.get()) {
      EXPECT_EQ(answer.statusCode, 200) << answer.data;
      continue;
    }
    EXPECT_EQ(answer.statusCode, -1) << entry.name;
    // A refused connection would give -1 as well. The word SSL in the message shows that the
    // handshake was what failed.
    EXPECT_NE(answer.data.get<std::string>().find("SSL"), std::string::npos) << answer.data;
    // The certificate is checked during the handshake, before any HTTP data is sent, so the
    // server's log must not grow.
    EXPECT_EQ(entry.server->requests().size(), before) << entry.name;
  }
}

// The signature is worked out a second time with the openssl tool. A mistake in the client's own
// MD5 code or in the order of the parts can therefore not agree with itself.
TEST_F(CloudsimApiTest, DeviceServiceSignaturesMatchOpensslAndAreCheckedByTheServices) {
  const auto client = api();
  const HttpAnswer auth = await(client->requestDeviceTam9Auth("RVXA-000101-KQWTE"));
  ASSERT_EQ(auth.statusCode, 200) << auth.data;
  const Json sent = sim_->requestsTo("/devauth/v2").back();
  const Json& headers = sent["headers"];
  EXPECT_EQ(headers["AccessKey"], "SimAuthAccess001");
  // The header name is spelled this way on the wire. The value is the MD5 of secret + timestamp +
  // nonce, joined in that order without separators.
  EXPECT_EQ(headers["signatrue"],
            testing::opensslMd5("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0" + headers["timestamp"].get<std::string>() +
                                headers["nonce"].get<std::string>()));
  // Compares the whole body, so an added or missing field fails. The order of the keys does not
  // matter but the types do: state is the text "1", while bUseWifi is the number 0.
  EXPECT_EQ(sent["body"], nlohmann::json::parse(R"({"type":"liteos","uid":"RVXA-000101-KQWTE","oemid":"OEM","state":"1",
      "version":"0.0.0.0","dealer":"OEM","bUseWifi":0,"bHaveTfcard":0,"xVersion":2})"));
  // The reset call needs the token from the authorisation answer, so the two calls cannot change
  // places.
  const HttpAnswer reset = await(client->requestDeviceReset(auth.data["token"]));
  EXPECT_EQ(reset.statusCode, 200) << reset.data;
  const Json& resetHeaders = sim_->requestsTo("/devreset/").back()["headers"];
  // The reset service signs the same way but with its own secret.
  EXPECT_EQ(resetHeaders["signatrue"],
            testing::opensslMd5("a1b2c3d4-e5f6-0718-293a-4b5c6d7e8f90" + resetHeaders["timestamp"].get<std::string>() +
                                resetHeaders["nonce"].get<std::string>()));

  CloudSettings wrongKey = settings();
  // Only the secret differs, so the 403 shows that the service really checks the signature.
  wrongKey.deviceAuthSecretKey = "00000000-0000-0000-0000-000000000000";
  EXPECT_EQ(
      await(testing::readyApi(world_.environment(wrongKey))->requestDeviceTam9Auth("RVXA-000101-KQWTE")).statusCode,
      403);
}

// The steps build on each other in the simulator: a device is added, refused when added again,
// then updated, and another is bound before it is deleted. Moving one step changes the answers of
// the later ones.
TEST_F(CloudsimApiTest, DeviceEndpointsCarryTheirBodiesHeadersAndAnswers) {
  *world_.signedIn = testing::user(kOwner, kOwnerKey);
  const auto client = api();
  EXPECT_EQ(await(client->requestDevicePublic(kOwner, kOwnerKey, "RVXA-000101-KQWTE")).data["admin"], "100001");

  EXPECT_EQ(
      await(client->requestAddDevice(kOwner, kOwnerKey, "RVXA-009999-NEWCM", "Shed", "IPC", "QRT3", "WIFI", "enc-pw"))
          .statusCode,
      200);
  const Json added = sim_->requestsTo("/device/v2/add").back()["body"];
  EXPECT_EQ(added["securityPwd"], "enc-pw");
  EXPECT_EQ(added["doubleCheck"], "100001");
  EXPECT_EQ(added["index"], 0);
  EXPECT_EQ(added["push"], "1");
  // The identical call a second time: the device already belongs to this account, which is
  // answered with 403.
  EXPECT_EQ(
      await(client->requestAddDevice(kOwner, kOwnerKey, "RVXA-009999-NEWCM", "Shed", "IPC", "QRT3", "WIFI", "enc-pw"))
          .statusCode,
      403);
  // This camera belongs to the western account. The refusal has its own status, 550, and the body
  // names the account that holds it. The two optional values are left out.
  const HttpAnswer foreign = await(
      client->requestAddDevice(kOwner, kOwnerKey, "RVXA-000303-ZZTOP", "X", "IPC", std::nullopt, std::nullopt, "pw"));
  EXPECT_EQ(foreign.statusCode, 550);
  EXPECT_EQ(foreign.data["userid"], kWest);

  // Passed by address, so it has to live until the call ends. That holds here because the call is
  // awaited within the same statement.
  Json info = Json::object();
  EXPECT_EQ(
      await(client->requestUpdateDevice(kOwner, kOwnerKey, "RVXA-009999-NEWCM", "Shed 2", "QRT3", "WIFI", "pw2", &info))
          .statusCode,
      200);
  EXPECT_EQ(await(client->updateDevice(kOwnerKey, "100001", "RVXA-009999-NEWCM")).statusCode, 200);

  // Leaves out the ciphertext and gives an empty name. The checks below expect the client to send
  // "" for the first and "Camera" for the second.
  const HttpAnswer bound =
      await(client->bindIPCDevice("100001", kOwnerKey, "RVXA-008888-GATEW", std::nullopt, "plain-pw", "", 3));
  EXPECT_EQ(bound.data["code"], 200);
  EXPECT_EQ(bound.data["p2p"]["did"], "RVXA-008888-GATEW");
  const Json bind = sim_->requestsTo("/device/v3/add").back();
  EXPECT_EQ(bind["host"], sim_->hostPort("127.0.0.1"));
  EXPECT_EQ(bind["body"]["name"], "Camera");
  // Follows the region of the host used, 1, and not the 3 passed as the last argument.
  EXPECT_EQ(bind["body"]["dbArea"], 1);
  EXPECT_EQ(bind["body"]["ciphertext"], "");
  EXPECT_EQ(bind["body"]["timeZone"], "Europe/Berlin");
  EXPECT_EQ(bind["headers"]["uid"], "100001");

  EXPECT_EQ(await(client->requestDeleteDeviceV3(kOwner, kOwnerKey, "RVXA-008888-GATEW")).data["code"], 200);
  EXPECT_EQ(await(client->checkAddCode(kOwner, kOwnerKey, "RVXA-000101-KQWTE")).data["data"]["valid"], true);
  // The add-code check does not use the time zone: a failed lookup does not stop it.
  AppWebApiEnvironment noZone = world_.environment(settings());
  // The lookup is a coroutine that ends with a failure instead of a zone name. The lambda captures
  // nothing, so the running coroutine does not depend on the lambda object.
  noZone.localTimeZone = []() -> QCoro::Task<core::Result<std::string>> {
    co_return core::Result<std::string>::failure("no_time_zone", "the runner did not answer");
  };
  const HttpAnswer withoutZone = await(testing::readyApi(noZone)->checkAddCode(kOwner, kOwnerKey, "RVXA-000101-KQWTE"));
  EXPECT_EQ(withoutZone.statusCode, 200) << withoutZone.data;
  EXPECT_EQ(withoutZone.data["data"]["valid"], true);
  EXPECT_EQ(
      await(client->queryDeviceLimitStatusOnClient(kOwner, kOwnerKey, "NVRB-000202-LMNPQ")).data["data"]["result"],
      true);
  // The batch gets one common result. The first device alone gives true in the next call, so it is
  // the second one that turns the batch to false.
  const HttpAnswer turkish =
      await(client->queryTurkishLimitStatus(kOwner, kOwnerKey, {"RVXA-000101-KQWTE", "NVRB-000202-LMNPQ"}));
  EXPECT_EQ(turkish.data["data"]["result"], false) << "one device of the batch does not allow Turkish";
  EXPECT_EQ(await(client->queryTurkishLimitStatus(kOwner, kOwnerKey, {"RVXA-000101-KQWTE"})).data["data"]["result"],
            true);
  // The answer is the matching part of the list sent: two devices go in and one comes back.
  EXPECT_EQ(await(client->getJointPurchaseDevice("100001", {"RVXA-000101-KQWTE", "NVRB-000202-LMNPQ"}, kOwnerKey))
                .data["data"],
            Json::parse(R"(["RVXA-000101-KQWTE"])"));
  EXPECT_EQ(await(client->bindNVRDevice("100001", kOwnerKey, "NVRB-007777-BOXED", "Recorder", "sec")).data["code"],
            200);
  EXPECT_EQ(await(client->unBindNVRDevice("100001", "NVRB-007777-BOXED")).statusCode, 200);
  EXPECT_EQ(sim_->requestsTo("/nvr/unBindLog").back()["host"], sim_->hostPort("127.0.0.1"));
}

TEST_F(CloudsimApiTest, NoLogLineCarriesATokenOrAPassword) {
  QTemporaryDir logDir;
  // This suite runs without a log of its own, so the test opens one in a temporary folder and
  // closes it at the end.
  KQLog::init({.folder = logDir.path().toStdString(), .prefix = "KQLog-"});
  std::vector<std::string> printed;
  *world_.signedIn = testing::user(kOwner, kOwnerKey);
  *world_.info = testing::appInfo("1", "CORVANE", "1");  // debug and verbose lines on
  const testsupport::ReservedPort nobody;  // nothing listens there
  CloudSettings settings = this->settings();
  // Points the local device request at a closed port. It fails with a message text, which is
  // searched for passwords along with the log.
  settings.accessPointHost = "127.0.0.1";
  settings.accessPointPort = nobody.port();
  settings.factoryAdminPassword = "Factory-Admin-77";
  const auto client = testing::readyApi(world_.environment(settings));
  // Switches on all parts of the request log and collects its lines in printed, which is declared
  // before the client and so outlives it.
  client->mainClient()->addInterceptor(
      std::make_shared<AppLogInterceptor>(AppLogInterceptor::Switches{true, true, true, true, true, true},
                                          [&](const std::string& line) { printed.push_back(line); }));

  // The calls from here on bring each secret into play: the auth key and device passwords in the
  // list, a stale key that is refused, and a ciphertext and a plain password in a bind request.
  EXPECT_EQ(await(client->requestDevice(kOwner, kOwnerKey, false)).statusCode, 200);
  EXPECT_EQ(await(client->requestDevice(kOwner, "stale-key-9", false)).statusCode, 401);
  await(client->bindIPCDevice("100001", kOwnerKey, "RVXA-008888-GATEW", "cipher-pw", "Plain-Device-Pw", "Cam", 1));
  const HttpAnswer local = await(client->requestLocalDevice());
  EXPECT_EQ(local.statusCode, -1);
  // The local request must go to the access point address only and not end up at the cloud host.
  EXPECT_EQ(sim_->requestsTo("/get_status.cgi").size(), 0u);
  // Has to come before the file is read, or the last lines could be missing from the search.
  KQLog::flush();

  std::string everything;
  // Joins the printed lines, the decoded log file and the local error text, so one search covers
  // all three places.
  for (const auto& line : printed) everything += line + "\n";
  const std::string file = KQLog::logFile();
  ASSERT_FALSE(file.empty());
  std::ifstream in(file);
  std::string encoded;
  while (std::getline(in, encoded)) everything += logDecode(encoded).value_or("") + "\n";
  everything += local.data.dump() + "\n";
  // These three checks prove that requests, responses and the account id were really logged.
  // Without them an empty log would pass the search for secrets.
  EXPECT_NE(everything.find("Request URL:"), std::string::npos);
  EXPECT_NE(everything.find("*** Response ***"), std::string::npos);
  EXPECT_NE(everything.find("\"uid\":\"100001\""), std::string::npos);
  // Values that were sent, received or only configured. Each must be absent from the joined text,
  // and a failure names the one that was found.
  for (const char* secret :
       {kOwnerKey, "stale-key-9", "dev-pass-101", "dev-pass-202", "Plain-Device-Pw", "cipher-pw", "Factory-Admin-77"})
    EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
  KQLog::shutdown();
}

}  // namespace
}  // namespace cloud_api
