#include "provider_world.h"

#include <QCoroTask>
#include <gtest/gtest.h>
#include <fstream>

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_api/preference_reader.h"
#include "cloud_api/app_web_client/app_web_client.h"
#include "cloud_api/app_web_client/client_preferences.h"
#include "cloud_environments.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "logging/kq_log_config.h"
#include "logging/log_coder.h"
#include "platform/user_manager.h"
#include "stores/accounts_manager.h"
#include "stores/device_manager.h"

namespace model::testing {

testsupport::CloudsimFixture* AccountCloudTest::sim_ = nullptr;
QTemporaryDir* AccountCloudTest::logDir_ = nullptr;
QTemporaryDir* AccountCloudTest::uploads_ = nullptr;

void AccountCloudTest::SetUpTestSuite() {
  uploads_ = new QTemporaryDir();
  testsupport::CloudsimFixture::Options options;
  options.fixture = testsupport::CloudsimFixture::defaultFixture();
  options.fixture["uploadFolder"] = uploads_->path().toStdString();
  options.listen = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
  sim_ = new testsupport::CloudsimFixture(options);
  logDir_ = new QTemporaryDir();
  KQLog::init({.folder = logDir_->path().toStdString(), .prefix = "KQLog-"});
}

void AccountCloudTest::TearDownTestSuite() {
  KQLog::shutdown();
  delete logDir_;
  delete sim_;
  sim_ = nullptr;
  delete uploads_;
}

void AccountCloudTest::SetUp() {
  StoreTest::SetUp();
  ASSERT_TRUE(sim_->started()) << sim_->error();
  requestsBefore_ = sim_->requests().size();
  // The account gateway accepts signatures within five minutes of the real time.
  clock_.setNow(QDateTime::currentDateTime());
  core::Locator::global().reset();
  stores::AccountsManager::instance() = stores::AccountsManager(stores::Preferences::instance());
  info_ = testAppInfo();
  push_ = std::make_shared<RecordingPushChannel>();
  previousPush_ = pushChannelSlot();
  pushChannelSlot() = push_;
  // The account's region, as the login page's region choice stores it.
  ASSERT_TRUE(stores::DeviceManager::getInstance().setRegionByCode("1"));

  useCloudsim(*sim_, cache_.path().toStdString(), &kv(), info_);
}

void AccountCloudTest::TearDown() {
  core::Locator::global().reset();
  model::testing::leaveCloudsim();
  pushChannelSlot() = previousPush_;
  for (const char* path : {"/user/login/textOfId", "/user/login/common", "/user/show/forId", "/user/logout",
                           "/user/login/auto", "/config", "/area/query", "/user/del/query", "/rule/account"})
    (void)sim_->setStatus(path, 0);
  sim_->control({{"cmd", "fail_host"}, {"host", "127.0.0.3"}, {"status", 0}});
  sim_->control({{"cmd", "set_account_flag"}, {"userid", kOwnerId}, {"flag", "deleting"}, {"value", false}});
  sim_->control({{"cmd", "set_account_flag"}, {"userid", kOwnerId}, {"flag", "isolated"}, {"value", false}});
  StoreTest::TearDown();
}

UserProviderServices AccountCloudTest::services() {
  UserProviderServices services = UserProviderServices::processDefaults();
  services.appInfo = [info = info_]() -> QCoro::Task<core::Result<platform::AppInfo>> {
    co_return core::Result<platform::AppInfo>::success(*info);
  };
  services.reloadWakeServers = [calls = calls_] { ++calls->wakeReloads; };
  services.closeWakeServers = [calls = calls_] { ++calls->wakeCloses; };
  services.checkUploadLog = [calls = calls_](bool china) { calls->logChecks.push_back(china); };
  services.cleanMessages = [calls = calls_](const std::string& uid) { calls->messageCleans.push_back(uid); };
  services.cloudFileUpload = [calls = calls_](std::string path, std::string userId,
                                              std::string token) -> QCoro::Task<core::Result<bool>> {
    calls->cloudFileUploads.push_back({path, userId, token});
    co_return core::Result<bool>::success(calls->cloudFileAnswer);
  };
  return services;
}

void AccountCloudTest::signInOwner() {
  auto users = provider();
  ASSERT_EQ(QCoro::waitFor(users->signIn(kOwnerEmail, kOwnerPassword, true, Json(), "")), SignInState::success);
}

std::unique_ptr<UserProvider> AccountCloudTest::provider() { return std::make_unique<UserProvider>(services()); }

std::vector<std::string> AccountCloudTest::pathsSinceStart() const {
  std::vector<std::string> paths;
  const auto all = sim_->requests();
  for (size_t i = requestsBefore_; i < all.size(); ++i) paths.push_back(all[i]["path"].get<std::string>());
  return paths;
}

std::vector<nlohmann::json> AccountCloudTest::requestsSinceStart(const std::string& path) const {
  std::vector<nlohmann::json> found;
  const auto all = sim_->requests();
  for (size_t i = requestsBefore_; i < all.size(); ++i)
    if (all[i]["path"] == path) found.push_back(all[i]);
  return found;
}

std::filesystem::path AccountCloudTest::uploadFolder() { return uploads_->path().toStdString(); }

std::string AccountCloudTest::decodedAppLog() {
  KQLog::flush();
  std::ifstream in(KQLog::logFile());
  std::string everything;
  std::string encoded;
  while (std::getline(in, encoded)) everything += logDecode(encoded).value_or("") + "\n";
  return everything;
}

}  // namespace model::testing
