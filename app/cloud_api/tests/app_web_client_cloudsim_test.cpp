// The account and configuration client against cloudsim over HTTPS with the test CA.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>

#include "cloud_api/app_web_client/app_client_info.h"
#include "cloud_api/app_web_client/app_web_client.h"
#include "cloud_api/app_web_client/client_preferences.h"
#include "cloud_api/http/http_client.h"
#include "cloudsim_fixture.h"
#include "cloudsim_suite.h"
#include "core/fake_clock.h"
#include "core/kv_store.h"
#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "logging/log_coder.h"
#include "openssl_cli.h"
#include "web_client_test_environment.h"

namespace cloud_api {
namespace web_client_cloudsim_test {

using Json = nlohmann::json;  // the request log's objects

constexpr const char* kOwnerKey = "ak-owner-7f3c9e21b4";
constexpr const char* kOwnerPassword = "Owner-pass-1";
constexpr const char* kAccessKey = "5e0a1c9d3b7f2468";
constexpr const char* kSecretKey = "k2m8q4w6e1r9t3y7u5i0o2p8a6s4d1f3g7h9j5k0l2z4x6c";
constexpr const char* kKelvaroAccessKey = "9c1e5a7b3d0f2846";
constexpr const char* kKelvaroSecretKey = "0a1b2c3d4e5f60718293a4b5c6d7e8f9";

class CloudsimWebClientTest : public testing::CloudsimSuite<testing::SuiteLog::on> {
 protected:

  void SetUp() override {
    ASSERT_TRUE(sim_->started()) << sim_->error();
    AppClientInfo::resetInstance();
  }
  // No log line of any test carries a credential.
  void TearDown() override {
    const std::string log = decodedAppLog();
    for (const char* secret : {"ak-owner-7f3c9e21b4", "Owner-pass-1", "Another-pass-9", "Banned-pass-3",
                               "wrong-password", "New-pass-1", "5e0a1c9d3b7f2468",
                               "k2m8q4w6e1r9t3y7u5i0o2p8a6s4d1f3g7h9j5k0l2z4x6c", "9c1e5a7b3d0f2846",
                               "0a1b2c3d4e5f60718293a4b5c6d7e8f9"})
      EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }

  CloudSettings settings() const {
    CloudSettings settings;
    settings.accountGatewayHostPrefix = "127.0.0.";
    settings.accountGatewayHostDomain = ":" + std::to_string(sim_->port());
    settings.accountDevHost = "127.0.0.2";
    settings.accountDevPort = sim_->port();
    settings.configServiceUrl = sim_->baseUrl() + "/cfg";
    settings.configServiceUrlRegion2 = sim_->baseUrl() + "/cfg2";
    settings.configServiceUrlRegion3 = sim_->baseUrl() + "/cfg3";
    settings.configServiceUrlRegion4 = sim_->baseUrl() + "/cfg4";
    settings.accountAccessKey = kAccessKey;
    settings.accountSecretKey = kSecretKey;
    settings.kelvaroAccessKey = kKelvaroAccessKey;
    settings.kelvaroSecretKey = kKelvaroSecretKey;
    settings.extraCaFile = sim_->caPath();
    return settings;
  }
  std::shared_ptr<AppWebClient> client(CloudSettings settings) const {
    return testing::readyClient(world_.environment(std::move(settings)));
  }
  std::shared_ptr<AppWebClient> client() const { return client(settings()); }
  static HttpAnswer await(QCoro::Task<HttpAnswer>&& task) { return QCoro::waitFor(std::move(task)); }
  static Json last(const std::string& path) {
    const auto found = sim_->requestsTo(path);
    return found.empty() ? Json() : found.back();
  }
  static std::string decodedAppLog() {
    KQLog::flush();
    std::ifstream in(KQLog::logFile());
    std::string everything;
    std::string encoded;
    while (std::getline(in, encoded)) everything += logDecode(encoded).value_or("") + "\n";
    return everything;
  }

  testing::WebClientWorld world_;
};


void expectAnonymous(const Json& request, const std::string& secretKey, const std::string& accessKey) {
  const Json& headers = request["headers"];
  ASSERT_TRUE(headers.contains("encryp")) << request.dump();
  EXPECT_EQ(headers["AccessKey"], accessKey);
  EXPECT_EQ(headers["encryp"], testing::opensslMd5(secretKey + headers["timestamp"].get<std::string>() +
                                                   headers["ran"].get<std::string>()));
  EXPECT_FALSE(headers.contains("uid"));
  EXPECT_FALSE(headers.contains("token"));
}

void expectUser(const Json& request, const std::string& uid) {
  const Json& headers = request["headers"];
  EXPECT_EQ(headers["uid"], uid);
  EXPECT_EQ(headers["token"], kOwnerKey);
  for (const char* name : {"AccessKey", "timestamp", "ran", "encryp"}) EXPECT_FALSE(headers.contains(name)) << name;
}

TEST_F(CloudsimWebClientTest, SignInRoadOfAFixtureAccount) {
  const auto web = client();
  const HttpAnswer id = await(web->loginTextOfId("PRENTOL", "owner@example.com"));
  ASSERT_EQ(id.statusCode, 200) << id.data;
  EXPECT_EQ(id.data["code"], 200);
  EXPECT_EQ(id.data["data"]["uid"], "100001");
  const Json idRequest = last("/user/login/textOfId");
  expectAnonymous(idRequest, kSecretKey, kAccessKey);
  EXPECT_EQ(idRequest["body"], Json::parse(R"({"text":"owner@example.com","oemid":"PRENTOL","skipName":false})"));
  const Json& headers = idRequest["headers"];
  EXPECT_EQ(headers["client_Model"], "windows");
  EXPECT_EQ(headers["client_name"], "Unknown");
  // "ooxx" becomes an empty "oaid" (Qt drops a header whose value is empty).
  EXPECT_EQ(headers.value("oaid", ""), "");
  EXPECT_EQ(headers["language"], "en");
  EXPECT_EQ(headers["zone"], "Europe/Berlin");
  EXPECT_FALSE(headers.contains("country_code"));
  EXPECT_EQ(headers["client_uuid"].get<std::string>().size(), 36u);

  const HttpAnswer common = await(web->loginCommon(kOwnerPassword, "100001"));
  EXPECT_EQ(common.data["data"]["token"], kOwnerKey);
  expectAnonymous(last("/user/login/common"), kSecretKey, kAccessKey);

  const HttpAnswer profile = await(web->showForId(kOwnerKey, "100001"));
  EXPECT_EQ(profile.data["data"]["name"], "owner01");
  EXPECT_EQ(profile.data["data"]["realname"], "Olive Owner");
  expectUser(last("/user/show/forId"), "100001");

  world_.map().values[kPrefUserSelectedCountry] = "156";
  const HttpAnswer renewed = await(web->loginAuto(kOwnerKey, "en", "100001"));
  EXPECT_EQ(renewed.data["code"], 200);
  EXPECT_EQ(renewed.data["data"]["token"], kOwnerKey);
  expectUser(last("/user/login/auto"), "100001");
  EXPECT_EQ(last("/user/login/auto")["headers"]["country_code"], "156");
  EXPECT_NE(decodedAppLog().find("headers country_code:156"), std::string::npos);

  EXPECT_EQ(await(web->accountLoginIsolation(kOwnerKey, "100001")).data["data"]["result"], true);
  EXPECT_EQ(last("/rule/account")["body"], Json::object());
  EXPECT_EQ(await(web->requestUserName(100001, kOwnerKey, "Olive")).data["code"], 200);
  EXPECT_EQ(last("/user/show/update/realname")["headers"]["uid"], "100001");
  EXPECT_EQ(last("/user/show/update/realname")["body"]["uid"], "100001");
  EXPECT_EQ(await(web->requestUploadHead(100001, kOwnerKey)).data["code"], 200);
  EXPECT_EQ(await(web->delQuery("100001")).data["data"]["status"], "正常");
  EXPECT_EQ(await(web->logout(kOwnerKey, "100001")).data["code"], 200);
  expectUser(last("/user/logout"), "100001");
}

TEST_F(CloudsimWebClientTest, RefusalsComeBackWithTheirCodes) {
  const auto web = client();
  EXPECT_EQ(await(web->loginCommon("wrong-password", "100001")).data["code"], 10006);
  EXPECT_EQ(await(web->loginTextOfId("PRENTOL", "nobody@example.com")).data["code"], 10005);
  EXPECT_EQ(await(web->loginTextOfId("PRENTOL", "banned@example.com")).data["code"], 10036);
  EXPECT_EQ(await(web->loginCommon("Banned-pass-3", "300003")).data["code"], 10036);
  // The account's name is skipped on the repeated lookup.
  EXPECT_EQ(await(web->loginTextOfId("PRENTOL", "owner01")).data["code"], 200);
  EXPECT_EQ(await(web->loginTextOfId("PRENTOL", "owner01", true)).data["code"], 10005);
  EXPECT_EQ(await(web->passwordUpdate("New-pass-1", "not-the-old", kOwnerKey, "100001")).data["code"], 550);
  // A new password outside the service's rule is refused.
  for (const char* refused : {"short-1", "letters-only", "12345678", "Abcdefgh1-Abcdefgh1-Abcdefgh1-xy"})
    EXPECT_EQ(await(web->passwordUpdate(refused, kOwnerPassword, kOwnerKey, "100001")).data["code"], 400) << refused;

  CloudSettings wrong = settings();
  wrong.accountSecretKey = "0000000000000000000000000000000000000000000000x";
  const HttpAnswer refused = await(client(wrong)->loginTextOfId("PRENTOL", "owner@example.com"));
  EXPECT_EQ(refused.statusCode, 403);
  EXPECT_EQ(refused.data["msg"], "sign error");
}

TEST_F(CloudsimWebClientTest, TheTimeOffsetMovesTheTimestampAndTheVariantPicksItsKeys) {
  const QDateTime realNow = QDateTime::currentDateTimeUtc();
  core::FakeClock clock(realNow.addSecs(-3600));
  core::ScopedClock installed(clock);
  const auto web = client();
  // An hour slow and uncorrected: the gateway refuses the timestamp.
  EXPECT_EQ(await(web->loginTextOfId("PRENTOL", "owner@example.com")).statusCode, 403);
  world_.map().values[kPrefLocalTimeOffset] = int64_t{3600};
  EXPECT_EQ(await(web->loginTextOfId("PRENTOL", "owner@example.com")).statusCode, 200);
  const int64_t sent = std::stoll(last("/user/login/textOfId")["headers"]["timestamp"].get<std::string>());
  EXPECT_EQ(sent, clock.now().toSecsSinceEpoch() + 3600);

  *world_.info = testing::appInfo("0", "KELVARO");
  EXPECT_EQ(await(client()->loginTextOfId("PRENTOL", "owner@example.com")).statusCode, 200);
  expectAnonymous(last("/user/login/textOfId"), kKelvaroSecretKey, kKelvaroAccessKey);
}

TEST_F(CloudsimWebClientTest, RegionsAndTheDebugFlagChooseTheGateway) {
  EXPECT_EQ(client()->baseUrl(), sim_->baseUrl("127.0.0.1"));
  world_.map().values[kPrefUserRegion] = "2";
  EXPECT_EQ(client()->baseUrl(), sim_->baseUrl("127.0.0.2"));
  world_.map().values[kPrefUserRegion] = "1";
  *world_.info = testing::appInfo("1");
  const auto debug = client();
  EXPECT_EQ(debug->baseUrl(), "https://127.0.0.2:" + std::to_string(sim_->port()));
  EXPECT_EQ(debug->sharedClient()->interceptors().size(), 3u);

  // reInit makes a fresh, ready instance the process-wide one.
  world_.map().values[kPrefUserRegion] = "2";
  *world_.info = testing::appInfo();
  AppWebClient::setEnvironment(world_.environment(settings()));
  EXPECT_TRUE(QCoro::waitFor(AppWebClient::reInit()));
  const auto first = AppWebClient::_instance();
  EXPECT_EQ(first->baseUrl(), sim_->baseUrl("127.0.0.2"));
  EXPECT_EQ(first->sharedClient()->interceptors().size(), 2u);
  EXPECT_TRUE(QCoro::waitFor(AppWebClient::reInit()));
  EXPECT_NE(AppWebClient::_instance(), first);
  EXPECT_EQ(await(AppWebClient::_instance()->loginTextOfId("PRENTOL", "west@example.com")).data["data"]["uid"],
            "200002");
  AppWebClient::resetInstance();
}

TEST_F(CloudsimWebClientTest, ConfigurationRequestsGoToTheHostOfTheRegion) {
  struct Case {
    std::optional<std::string> region;
    const char* prefix;
  };
  for (const Case& c : {Case{std::nullopt, "/cfg"}, Case{"1", "/cfg"}, Case{"2", "/cfg2"}, Case{"3", "/cfg3"},
                        Case{"4", "/cfg4"}}) {
    if (c.region)
      world_.map().values[kPrefUserRegion] = *c.region;
    else
      world_.map().values.erase(kPrefUserRegion);
    const HttpAnswer answer = await(client()->requestUserSystemConfig("100001", kOwnerKey));
    EXPECT_EQ(answer.statusCode, 200) << c.prefix << answer.data;
    const Json sent = last(std::string(c.prefix) + "/custom-config/api/config/get/user/system");
    ASSERT_FALSE(sent.is_null()) << c.prefix;
    EXPECT_EQ(sent["headers"]["appyy-token"], kOwnerKey);
    EXPECT_EQ(sent["body"], "");
    EXPECT_FALSE(sent["headers"].contains("If-None-Match"));
    if (c.region)
      EXPECT_EQ(sent["headers"]["dbArea"], *c.region);
    else
      EXPECT_FALSE(sent["headers"].contains("dbArea"));
  }
  EXPECT_NE(decodedAppLog().find("regionCode value is null"), std::string::npos);

  world_.map().values[kPrefUserRegion] = "3";
  const auto web = client();
  const HttpAnswer voucher = await(web->requestDeviceVoucher("100001", kOwnerKey, {"RVXA-000101-KQWTE"}, ""));
  EXPECT_EQ(voucher.data["data"]["data"]["RVXA-000101-KQWTE"]["count"], 1);
  EXPECT_EQ(last("/cfg/voucherClient/currentVoucher/selectVoucherByDeviceIdsV2")["body"],
            Json::parse(R"({"deviceIds":["RVXA-000101-KQWTE"]})"));
  const HttpAnswer joy = await(web->requestAiJoyStatus("100001", kOwnerKey, {"RVXA-000101-KQWTE"}));
  EXPECT_EQ(joy.data["data"]["RVXA-000101-KQWTE"]["state"], "open");
  EXPECT_EQ(last("/cfg3/voucherClient/currentVoucher/selectVoucherByDeviceIds")["body"],
            Json::parse(R"(["RVXA-000101-KQWTE"])"));
}

TEST_F(CloudsimWebClientTest, TagsOperatingSystemHeadersAndConfigurationAnswers) {
  *world_.system = SystemInfo{"\x01\t", "6.1.0\n", "Debian \xc3\xa9 12\x7f", "\xe6\xa1\x8c"};
  const auto web = client();
  const HttpAnswer fresh = await(web->requestUserCustomConfig("100001", kOwnerKey, std::nullopt));
  ASSERT_EQ(fresh.statusCode, 200) << fresh.data;
  EXPECT_EQ(fresh.data["data"]["settings"]["system_setting_ui"]["theme"], "dark");
  const Json sent = last("/cfg/custom-config/api/config/get/user/custom");
  EXPECT_EQ(sent["body"], Json::object());
  EXPECT_FALSE(sent["headers"].contains("If-None-Match"));
  EXPECT_EQ(sent["headers"]["os_version"], "windows 6.1.0");
  EXPECT_EQ(sent["headers"]["os_type"], "Debian  12/unknown");

  const HttpAnswer same = await(web->requestUserCustomConfig("100001", kOwnerKey, "cfg-tag-100001-v1"));
  EXPECT_EQ(same.statusCode, 304);
  EXPECT_EQ(last("/cfg/custom-config/api/config/get/user/custom")["headers"]["If-None-Match"], "cfg-tag-100001-v1");
  EXPECT_EQ(await(web->requestUserCustomConfig("100001", kOwnerKey, "old-tag")).statusCode, 200);

  const Json targets = Json::parse(R"([{"id":"RVXA-000101-KQWTE","mark":1}])");
  const HttpAnswer devices = await(web->requestDeviceCustomConfig("100001", kOwnerKey, std::nullopt, targets));
  ASSERT_EQ(devices.statusCode, 200) << devices.data;
  EXPECT_EQ(devices.data["data"]["deviceList"][0]["ipc_device"]["nightVision"], "1");
  EXPECT_EQ(await(web->requestDeviceVas("100001", kOwnerKey, std::nullopt, targets)).data["data"]["deviceList"][0]
                ["phone_alarm"],
            "1");
  const Json infos = Json::parse(R"([{"deviceId":"RVXA-000101-KQWTE","firmwareNumber":"1.2.3"}])");
  EXPECT_EQ(await(web->requestAdUserConfig("100001", kOwnerKey, infos, std::nullopt)).data["data"]["onOff"], "1");
  EXPECT_EQ(await(web->requestAdExperimentsEvaluate("100001", kOwnerKey, std::nullopt)).data["data"]["homeBanner"],
            "B");
  EXPECT_EQ(last("/cfg/custom-config/api/experiments/evaluate")["body"], "");

  *world_.system = std::nullopt;
  EXPECT_EQ(await(client()->requestUserSystemConfig("100001", kOwnerKey)).statusCode, 200);
  const Json fallback = last("/cfg/custom-config/api/config/get/user/system")["headers"];
  EXPECT_EQ(fallback["os_version"], "windows");
  EXPECT_EQ(fallback["os_type"], "desk-01.local");
  EXPECT_EQ(await(web->requestUserSystemConfig("100001", "stale-key")).statusCode, 401);
}

TEST_F(CloudsimWebClientTest, AForced401ComesBackUnchangedAndTheUuidSurvivesARestart) {
  testing::TestWorld mainWorld;
  auto main = testing::readyApi(mainWorld.environment(CloudSettings{}));
  int expiries = 0;
  const core::Subscription expiryListener = main->addListener([&](auto&&...) { ++expiries; });
  ASSERT_TRUE(sim_->setStatus("/user/login/auto", 401, {{"code", 401}, {"msg", "login elsewhere"}}));
  const HttpAnswer forced = await(client()->loginAuto(kOwnerKey, "en", "100001"));
  EXPECT_TRUE(sim_->setStatus("/user/login/auto", 0));
  EXPECT_EQ(forced.statusCode, 401);
  EXPECT_EQ(forced.data["msg"], "login elsewhere");
  EXPECT_EQ(expiries, 0);

  AppClientInfo::resetInstance();
  QTemporaryDir dir;
  const std::string file = dir.filePath("preferences.db").toStdString();
  std::string first;
  {
    auto store = core::KvStore::open(file);
    ASSERT_TRUE(store);
    world_.preferences = std::make_shared<KvClientPreferences>(store.get());
    ASSERT_EQ(await(client()->delQuery("100001")).statusCode, 200);
    first = last("/user/del/query")["headers"]["client_uuid"];
    EXPECT_EQ(store->getString(kPrefClientUuid), first);
  }
  AppClientInfo::resetInstance();
  auto store = core::KvStore::open(file);
  world_.preferences = std::make_shared<KvClientPreferences>(store.get());
  ASSERT_EQ(await(client()->delQuery("100001")).statusCode, 200);
  EXPECT_EQ(last("/user/del/query")["headers"]["client_uuid"], first);
  world_.preferences = std::make_shared<testing::MapClientPreferences>();
}

TEST_F(CloudsimWebClientTest, VerboseLinesCarryPathsButNoSecret) {
  *world_.info = testing::appInfo("0", "CORVANE", "1");
  const auto web = client();
  await(web->loginCommon(kOwnerPassword, "100001"));
  await(web->loginAuto(kOwnerKey, "en", "100001"));
  await(web->passwordUpdate("Another-pass-9", kOwnerPassword, kOwnerKey, "100001"));
  await(web->requestUserSystemConfig("100001", kOwnerKey));
  const std::string log = decodedAppLog();
  EXPECT_NE(log.find("/user/login/auto uid:100001"), std::string::npos);
  EXPECT_NE(log.find("/user/password/update"), std::string::npos);
}

}  // namespace web_client_cloudsim_test
}  // namespace cloud_api
