#include "cloud_api/app_web_api/app_web_api.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTemporaryDir>
#include <QUrl>

#include "cloud_api/http/http_client.h"
#include "reserved_port.h"
#include "test_environment.h"

namespace cloud_api {
namespace {

using http::Json;
using testing::TestWorld;

CloudSettings hostSettings() {
  CloudSettings settings;
  settings.defaultMainHost = "api.example.test";
  settings.mainHostPrefix = "api-r";
  settings.mainHostDomain = ".example.test";
  settings.gatewayHostPrefix = "gw-r";
  settings.gatewayHostDomain = ".example.test";
  return settings;
}

TEST(AppWebApiTest, BaseUrlsFollowTheStoredRegionAndConfiguredDebugHosts) {
  struct Case {
    std::optional<std::string> region;
    std::string isDebug;
    std::string devHost;
    std::string baseUrl;
    std::string cloudSiteUrl;
  };
  const Case cases[] = {
      {std::nullopt, "0", "", "https://api.example.test", "https://gw-r1.example.test"},
      {"", "0", "", "https://api.example.test", "https://gw-r1.example.test"},
      {"3", "0", "", "https://api-r3.example.test", "https://gw-r3.example.test"},
      {"3x", "0", "", "https://api.example.test", "https://gw-r1.example.test"},  // not a region code
      {"3", "1", "dev.example.test", "https://dev.example.test:2334", "https://gw-r3.example.test"},
      {"3", "1", "", "https://api-r3.example.test", "https://gw-r3.example.test"},  // not configured: not used
  };
  for (const Case& entry : cases) {
    TestWorld world;
    if (entry.region) world.preferences->values[kPrefUserRegion] = *entry.region;
    *world.info = testing::appInfo(entry.isDebug);
    CloudSettings settings = hostSettings();
    settings.devHost = entry.devHost;
    const auto api = testing::readyApi(world.environment(settings));
    EXPECT_EQ(api->baseUrl(), entry.baseUrl) << entry.region.value_or("none");
    EXPECT_EQ(api->cloudSiteUrl(), entry.cloudSiteUrl);
    EXPECT_EQ(api->mainClient()->settings().baseUrl, entry.baseUrl);
    EXPECT_EQ(api->mainClient()->settings().receiveTimeout, std::chrono::seconds(30));
  }
}

TEST(AppWebApiTest, LanTestServerIsUsedInDebugBuildsOnlyWhenConfigured) {
  TestWorld world;
  CloudSettings settings = hostSettings();
  const auto api = testing::readyApi(world.environment(settings));
  EXPECT_EQ(QCoro::waitFor(api->_requestHttpBindOptions(true)).baseUrl, "https://gw-r1.example.test");
  settings.lanTestHost = "10.0.0.5";
  const auto configured = testing::readyApi(world.environment(settings));
  EXPECT_EQ(QCoro::waitFor(configured->_requestHttpBindOptions(true)).baseUrl, "http://10.0.0.5:8833");
  EXPECT_EQ(QCoro::waitFor(configured->_requestHttpBindOptions(false)).baseUrl, "https://gw-r1.example.test");
  EXPECT_EQ(QCoro::waitFor(configured->_requestBaseOptions()).sendTimeout, std::chrono::seconds(60));
}

TEST(AppWebApiTest, CommonHeadersNameTheClientAndTheSignedInUser) {
  TestWorld world;
  const auto api = testing::readyApi(world.environment(hostSettings()));
  Json headers = QCoro::waitFor(api->_requestOptions()).headers;
  EXPECT_EQ(headers, Json::parse(R"({"client_version":"0.8.5","client_mark":"CORVANE","client_number":"17",
                                     "oemid":"PRENTOL","client_type":3,"country_code":"156"})"));

  *world.signedIn = testing::user(100001, "ak-1");
  world.preferences->values[kPrefUserSelectedCountry] = "840";
  headers = QCoro::waitFor(api->_requestOptions()).headers;
  EXPECT_EQ(headers["uid"], "100001");
  EXPECT_EQ(headers["token"], "ak-1");
  EXPECT_EQ(headers["country_code"], "840");

  *world.signedIn = testing::user(100001, "");  // no auth key: not signed in
  EXPECT_FALSE(QCoro::waitFor(api->_requestOptions()).headers.contains("token"));
  *world.userThrows = true;
  headers = QCoro::waitFor(api->_requestOptions()).headers;
  EXPECT_FALSE(headers.contains("uid"));
  EXPECT_EQ(headers["client_type"], 3);
}

http::HttpError serverAnswer(int status, std::string realUri) {
  http::HttpResponse response;
  response.statusCode = status;
  response.realUri = std::move(realUri);
  response.data = Json{{"code", status}};
  return {http::HttpError::Type::BadResponse, "status", response, nullptr};
}

TEST(AppWebApiTest, ErrorsBecomeAnswersAndOnlySessionExpiriesCallTheListeners) {
  TestWorld world;
  const auto api = testing::readyApi(world.environment(hostSettings()));
  std::vector<std::vector<std::string>> calls;
  const core::Subscription listening =
      api->addListener([&](const std::string& a, const std::string& b, const std::string& c) {
        calls.push_back({a, b, c});
      });
  struct Case {
    http::HttpError error;
    bool checkAuthError;
    int status;
    size_t listenerCalls;
  };
  const Case cases[] = {
      {{http::HttpError::Type::Cancel, "cancelled", std::nullopt, nullptr}, true, 0, 0},
      {{http::HttpError::Type::ConnectionError, "Connection refused", std::nullopt, nullptr}, true, -1, 0},
      {{http::HttpError::Type::ReceiveTimeout, "Receiving stalled", std::nullopt, nullptr}, true, -1, 0},
      {serverAnswer(500, "https://api.example.test/x"), true, 500, 0},
      {serverAnswer(401, "https://api.example.test/user/login/email"), true, 401, 0},
      {serverAnswer(401, "https://api.example.test/user/login/tel"), true, 401, 0},
      {serverAnswer(601, "https://api.example.test/user/login/tel"), true, 601, 1},
      {serverAnswer(401, "https://api.example.test/device/v2/show"), true, 401, 1},
      {serverAnswer(401, "https://api.example.test/device/v2/show"), false, 401, 0},
      {serverAnswer(601, "https://api.example.test/S043"), true, 0, 0},
      {serverAnswer(601, "https://api-r2.example.test/S043"), true, 601, 1},
  };
  for (const Case& entry : cases) {
    calls.clear();
    const HttpAnswer answer = api->_errorResponse(entry.error, entry.checkAuthError);
    EXPECT_EQ(answer.statusCode, entry.status) << entry.error.message;
    EXPECT_EQ(calls.size(), entry.listenerCalls) << answer.realUri;
    if (entry.status == -1) {
      EXPECT_EQ(answer.data, entry.error.message);
    }
    if (entry.status == 0) {
      EXPECT_TRUE(answer.data.is_null());
    }
  }
  EXPECT_EQ(calls.front(), (std::vector<std::string>{"", "", ""}));
}

TEST(AppWebApiTest, ListenersAreCalledInOrderAndCanBeRemoved) {
  TestWorld world;
  const auto api = testing::readyApi(world.environment(hostSettings()));
  std::string order;
  core::Subscription first = api->addListener([&](auto&&...) { order += "1"; });
  const core::Subscription second = api->addListener([&](auto&&...) { order += "2"; });
  auto owner = std::make_unique<QObject>();
  api->addListener(owner.get(), [&](auto&&...) { order += "3"; });
  api->_errorResponse(serverAnswer(401, "https://api.example.test/x"));
  EXPECT_EQ(order, "123");
  first.cancel();
  owner.reset();
  api->_errorResponse(serverAnswer(401, "https://api.example.test/x"));
  EXPECT_EQ(order, "1232");
  EXPECT_EQ(api->listenerCount(), 1u);
}

TEST(AppWebApiTest, ReInitCarriesTheFirstListenerOnlyInTheMerkoEdition) {
  for (const std::string pushMask : {"MERKO", "CORVANE"}) {
    TestWorld world;
    *world.info = testing::appInfo("0", pushMask);
    AppWebApi::setEnvironment(world.environment(hostSettings()));
    AppWebApi::resetInstance();
    QCoro::waitFor(AppWebApi::getInstance()->ready());
    int calls = 0;
    core::Subscription first = AppWebApi::getInstance()->addListener([&](auto&&...) { ++calls; });
    const core::Subscription second = AppWebApi::getInstance()->addListener([&](auto&&...) { calls += 100; });
    const auto before = AppWebApi::getInstance();
    EXPECT_TRUE(QCoro::waitFor(AppWebApi::reInit()));
    EXPECT_NE(AppWebApi::getInstance(), before);
    AppWebApi::getInstance()->_errorResponse(serverAnswer(401, "https://api.example.test/x"));
    EXPECT_EQ(calls, pushMask == "MERKO" ? 1 : 0) << pushMask;
    // A carried listener left the old instance (which calls only what it kept) and
    // still ends with its handle.
    before->_errorResponse(serverAnswer(401, "https://api.example.test/x"));
    EXPECT_EQ(calls, 101) << pushMask;
    first.cancel();
    AppWebApi::getInstance()->_errorResponse(serverAnswer(401, "https://api.example.test/x"));
    EXPECT_EQ(calls, 101) << pushMask;
    EXPECT_EQ(AppWebApi::getInstance()->listenerCount(), 0u) << pushMask;
  }
  AppWebApi::resetInstance();
}

TEST(AppWebApiTest, UpdatingADeviceWritesTheCallersInfoMapAtOnce) {
  const testsupport::ReservedPort nobody;  // nothing listens there
  CloudSettings settings = hostSettings();
  settings.defaultMainHost = "127.0.0.1:" + std::to_string(nobody.port());
  QTemporaryDir cache;
  settings.cacheFolder = cache.path().toStdString();
  TestWorld world;
  const auto api = testing::readyApi(world.environment(settings));
  Json info = {{"push", "1"}};
  auto running = api->requestUpdateDevice(1, "ak", "DID", "Door", "QRT3", std::nullopt, "enc-pw", &info);
  EXPECT_EQ(info, Json::parse(R"({"push":"1","model":"QRT3","mode":null,"nickname":"Door","security":"enc-pw",
                                  "securityPwd":"enc-pw"})"));
  EXPECT_EQ(QCoro::waitFor(std::move(running)).statusCode, -1);
}

TEST(AppWebApiTest, SettingsTakeKnownKeysFromJsonAndReportTheRest) {
  std::vector<std::string> problems;
  const CloudSettings settings = CloudSettings::fromJson(
      nlohmann::json::parse(R"({"defaultMainHost":"127.0.0.1:8443","devPort":9,"lanTestPort":"x","bogus":1,
                                "extraCaFile":"ca.pem"})"),
      &problems);
  EXPECT_EQ(settings.defaultMainUrl(), "https://127.0.0.1:8443");
  EXPECT_EQ(settings.devPort, 9);
  EXPECT_EQ(settings.lanTestPort, 8833);
  EXPECT_EQ(settings.extraCaFile, "ca.pem");
  EXPECT_TRUE(settings.devUrl().empty());
  EXPECT_EQ(problems.size(), 2u);
}

// Without configuration the client reaches no one: every built-in host is a name
// that never resolves (RFC 2606).
TEST(AppWebApiTest, EveryBuiltInHostIsUnderDotInvalid) {
  const CloudSettings defaults;
  const std::string addresses[] = {
      defaults.defaultMainUrl(),
      defaults.mainUrlOfRegion("1"),
      defaults.gatewayUrlOfRegion("7"),
      "https://" + defaults.regionServicePreferredHost,
      "https://" + defaults.regionServiceBackupHost,
      defaults.nvrBindingServiceUrl,
      defaults.deviceAuthServiceUrl,
      defaults.deviceResetServiceUrl,
      defaults.orderServiceUrl,
      defaults.payment4gServiceUrl,
      defaults.cardRegistrationServiceUrl,
      defaults.lwlxServiceUrl,
      defaults.bwlxServiceUrl,
      defaults.veggServiceUrl,
      defaults.aiBoxDefaultUrl(),
      defaults.aiBoxUrlOfRegion("eu"),
      defaults.joyAiBaseUrl,
      defaults.joyAiWebSocketBaseUrl,
  };
  for (const std::string& address : addresses) {
    const QUrl url(QString::fromStdString(address));
    EXPECT_TRUE(url.isValid() && url.host().endsWith(".invalid")) << address;
  }
  EXPECT_TRUE(defaults.devUrl().empty());
  EXPECT_TRUE(defaults.lanTestUrl().empty());
}

}  // namespace
}  // namespace cloud_api
