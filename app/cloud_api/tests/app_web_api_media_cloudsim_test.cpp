// The account, firmware, media, log and download endpoints of the main API client
// against cloudsim.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/http/cancel_token.h"
#include "cloudsim_fixture.h"
#include "cloudsim_suite.h"
#include "cloudsim_settings.h"
#include "core/secret_protector.h"
#include "test_environment.h"

namespace cloud_api {
namespace media_cloudsim_test {

using Json = nlohmann::json;  // the request log's objects

constexpr int64_t kOwner = 100001;
constexpr const char* kOwnerKey = "ak-owner-7f3c9e21b4";
constexpr const char* kCloudDevice = "RVXA-000101-KQWTE";
constexpr const char* kPlainDevice = "NVRB-000202-LMNPQ";

class CloudsimMediaTest : public testing::CloudsimSuite<> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_->started()) << sim_->error();
    ASSERT_GT(sim_->httpPort(), 0);
    *world_.signedIn = testing::user(kOwner, kOwnerKey);
  }

  std::shared_ptr<AppWebApi> api() const {
    AppWebApiEnvironment environment = world_.environment(testing::cloudsimSettings(*sim_, cacheDir_.path().toStdString()));
    environment.cacheProtector = protector_;
    environment.localTimeZone = []() -> QCoro::Task<core::Result<std::string>> {
      co_return core::Result<std::string>::success(QTimeZone::systemTimeZoneId().toStdString());
    };
    return testing::readyApi(environment);
  }
  static HttpAnswer await(QCoro::Task<HttpAnswer>&& task) { return QCoro::waitFor(std::move(task)); }
  static size_t count(const std::string& path) { return sim_->requestsTo(path).size(); }
  static Json last(const std::string& path) {
    const auto found = sim_->requestsTo(path);
    return found.empty() ? Json() : found.back();
  }
  std::string writeFile(const std::string& name, const std::string& content) const {
    const QString path = cacheDir_.filePath(QString::fromStdString(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content.data(), static_cast<qint64>(content.size()));
    return path.toStdString();
  }

  QTemporaryDir cacheDir_;
  std::shared_ptr<const core::SecretProtector> protector_{
      core::SecretProtector::open(cacheDir_.filePath("secret.key").toStdString())};
  testing::TestWorld world_;
};


TEST_F(CloudsimMediaTest, SummaryAlwaysAsksAndAlarmSummariesAreCached) {
  const auto client = api();
  const size_t summaries = count("/user/summary");
  const HttpAnswer first = await(client->requestUserSummary(kOwner));
  ASSERT_EQ(first.statusCode, 200) << first.data;
  EXPECT_EQ(first.data["realname"], "Olive Owner");
  await(client->requestUserSummary(kOwner));
  EXPECT_EQ(count("/user/summary"), summaries + 2);

  const char* previous = std::getenv("TZ");
  const std::string saved = previous ? previous : "";
  setenv("TZ", "America/New_York", 1);
  tzset();
  const std::string path = "/deviceEventMsg/summary/findByTimeZone/user";
  const size_t before = count(path);
  const HttpAnswer alarms = await(client->requestLogSummaryV2(kOwner, kOwnerKey, nullptr, true));
  const HttpAnswer again = await(client->requestLogSummaryV2(kOwner, kOwnerKey, nullptr, true));
  if (previous)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  ASSERT_EQ(alarms.statusCode, 200) << alarms.data;
  EXPECT_EQ(alarms.data["data"][0]["did"], kCloudDevice);
  EXPECT_EQ(again.data, alarms.data);
  EXPECT_EQ(count(path), before + 1);
  EXPECT_EQ(last(path)["body"]["timeZone"], "America/New_York");
  EXPECT_EQ(last(path)["headers"]["uid"], "100001");
  EXPECT_EQ(last(path)["host"], sim_->hostPort("127.0.0.1"));
  await(client->requestLogSummaryV2(kOwner, kOwnerKey, nullptr, false));
  EXPECT_EQ(count(path), before + 2);

  const HttpAnswer detail =
      await(client->requestLogDetailV2(kOwner, kOwnerKey, kCloudDevice, "2026-12-16", nullptr, "7", true));
  EXPECT_EQ(detail.data["data"][0]["fileid"], "f-101-1");
  EXPECT_EQ(last("/deviceEventMsg/log/findByTimeZone")["body"]["cycle"], "7");
}

TEST_F(CloudsimMediaTest, LogUploadsNameTheirFiles) {
  const auto client = api();
  const HttpAnswer operate = await(client->requestP2PLogFileStatus(kOwner, kOwnerKey, "1"));
  ASSERT_EQ(operate.statusCode, 200) << operate.data;
  const std::string host = operate.data["host"];
  const std::string token = operate.data["token"];
  const std::string file = writeFile("app-2026-12-17.txt", std::string(1000, 'x'));
  EXPECT_EQ(await(client->uploadLogFile(host, token, file)).statusCode, 200);
  EXPECT_EQ(await(client->uploadAppDoFile(host, token, file)).statusCode, 200);
  const Json android = last("/logupload/android");
  EXPECT_EQ(android["parts"], Json::parse(R"([{"name":"files","filename":"logs.log","size":1000}])"));
  EXPECT_EQ(android["headers"]["accesstoken"], token);
  EXPECT_EQ(last("/logupload/")["parts"][0]["filename"], "dos.log");
  EXPECT_EQ(await(client->uploadLogFile(host, "wrong", file)).statusCode, 401);

  EXPECT_EQ(await(client->requestQiniuLogFileStatus(kOwner, kOwnerKey)).data["zone"], "z0");
  EXPECT_EQ(await(client->requestLogFileStatus(kOwner, kOwnerKey)).statusCode, 200);
}

TEST_F(CloudsimMediaTest, SoundsPresetsAndTheCloudArea) {
  const auto client = api();
  const HttpAnswer token = await(client->getSoundToken("100001", kOwnerKey, "Door \"bell\" 2", "1765972800"));
  ASSERT_EQ(token.statusCode, 200) << token.data;
  const Json payload = Json::parse(last("/resources/private/token")["body"]["payload"].get<std::string>());
  EXPECT_EQ(payload, Json::parse(R"({"name":"Door \"bell\" 2","saveTime":"1765972800"})"));
  const std::string sound = writeFile("bell.aac", "AAC-bytes");
  EXPECT_EQ(await(client->uploadSoundFile(token.data["url"], token.data["access_token"], sound, "bell-2.aac")).statusCode,
            200);
  EXPECT_EQ(last("/upload/sound")["parts"][0]["filename"], "bell-2.aac");
  // The built-in voices by language ("en" for one the cloud lacks), in the form read.
  EXPECT_EQ(await(client->getLocalSoundFile("zh")).data["list"][0]["name"], "门铃");
  EXPECT_EQ(await(client->getLocalSoundFile("de")).data["list"][0]["name"], "Doorbell");
  EXPECT_EQ(await(client->getCustomeSoundFile("100001", kOwnerKey)).statusCode, 200);

  EXPECT_EQ(await(client->requestPresetToken("100001", kOwnerKey, kCloudDevice, "1")).data["token"],
            "preset-upload-RVXA-000101-KQWTE-1");
  EXPECT_EQ(await(client->requestPresetImage("100001", kOwnerKey, kCloudDevice)).data["Preset_RVXA-000101-KQWTE_1"],
            sim_->baseUrl() + "/files/preset-1.jpg");
  EXPECT_EQ(await(client->requestDeletePresetImage("100001", kOwnerKey, kCloudDevice, "1")).statusCode, 200);

  const HttpAnswer area = await(client->requestlicensekey(kOwner, kOwnerKey, kCloudDevice, nullptr));
  ASSERT_EQ(area.statusCode, 200) << area.data;
  EXPECT_EQ(area.data["licenseKey"], "lk-101-c7e2a9f0d4");
  EXPECT_EQ(area.data["url"], sim_->baseUrl() + "/cloudarea");
  int expiries = 0;
  const core::Subscription expiryListener = client->addListener([&](auto&&...) { ++expiries; });
  EXPECT_EQ(await(client->requestlicensekey(kOwner, kOwnerKey, kPlainDevice, nullptr)).statusCode, 550);
  EXPECT_EQ(expiries, 0);

  ASSERT_TRUE(sim_->setDelay("/D004/area/show", std::chrono::seconds(2)));
  auto cancel = std::make_shared<http::CancelToken>();
  const size_t before = count("/D004/area/show");
  auto running = client->requestlicensekey(kOwner, kOwnerKey, kCloudDevice, cancel);
  ASSERT_TRUE(sim_->waitForRequests("/D004/area/show", before + 1));
  cancel->cancel();
  const HttpAnswer cancelled = await(std::move(running));
  sim_->setDelay("/D004/area/show", std::chrono::milliseconds::zero());
  EXPECT_EQ(cancelled.statusCode, 0);
}

TEST_F(CloudsimMediaTest, FirmwareLookupsAndAccountLists) {
  const auto client = api();
  const HttpAnswer legacy = await(client->requestFirmwareVersion("2.1/beta?x=1"));
  ASSERT_EQ(legacy.statusCode, 200) << legacy.data;
  EXPECT_EQ(legacy.data["name"], "3.1.0");
  const Json sent = last("/firmware/2.1/beta?x=1/cn");
  ASSERT_FALSE(sent.is_null());
  EXPECT_EQ(sent["query"], Json::object());
  EXPECT_FALSE(sent["headers"].contains("uid"));
  EXPECT_FALSE(sent["headers"].contains("token"));

  const HttpAnswer service = await(client->requestSeverFimwareVersion("en", "PRENTOL", "2.0.0"));
  EXPECT_EQ(service.data["level"], "弱提醒");
  EXPECT_EQ(last("/firmware")["body"]["mark"], "CORVANE");
  EXPECT_EQ(await(client->requestUserRegionlist("region-key")).data["data"][1]["code"], "2");
  EXPECT_EQ(await(client->deviceToAppLan(kOwner, kOwnerKey)).data["language"]["mode"], "1");
  EXPECT_EQ(await(client->getFirmwarePreferences(kOwner, kOwnerKey)).data["state"], "1");

  // A debug build asks region 1's host for the region list, not the development host.
  *world_.info = testing::appInfo("1");
  EXPECT_EQ(await(api()->requestUserRegionlist("region-key")).statusCode, 200);
  EXPECT_EQ(last("/config")["host"], sim_->hostPort("127.0.0.1"));
}

TEST_F(CloudsimMediaTest, DownloadsGoWithoutSessionCredentials) {
  const auto client = api();
  const std::string target = cacheDir_.filePath("home-top.png").toStdString();
  const HttpAnswer fetched = await(client->localDownload(sim_->baseUrl() + "/files/home-top.png", target));
  ASSERT_EQ(fetched.statusCode, 200) << fetched.data;
  QFile file(QString::fromStdString(target));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), "simulated picture bytes of the home-top banner");
  const Json sent = last("/files/home-top.png");
  EXPECT_FALSE(sent["headers"].contains("uid"));
  EXPECT_FALSE(sent["headers"].contains("token"));

  const std::string missing = cacheDir_.filePath("missing.png").toStdString();
  EXPECT_EQ(await(client->localDownload(sim_->baseUrl() + "/files/missing.png", missing)).statusCode, 404);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
  EXPECT_EQ(await(client->localDownload("file:///etc/passwd", missing)).statusCode, -1);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
  // A body above the cap, and one cut short, are failures that leave no file.
  for (const char* name : {"huge.png", "cut.png"}) {
    SCOPED_TRACE(name);
    const std::string kept = cacheDir_.filePath(name).toStdString();
    EXPECT_NE(await(client->localDownload(sim_->baseUrl() + "/files/" + name, kept)).statusCode, 200);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(kept)));
  }
}

}  // namespace media_cloudsim_test
}  // namespace cloud_api
