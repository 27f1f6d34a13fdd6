#include "provider_cloud_test.h"

#include "cloud_api/app_web_api/app_web_api.h"
#include "cloud_api/app_web_client/app_web_client.h"
#include "cloud_environments.h"
#include "core/service_locator.h"
#include "platform/user_manager.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace model::testing {

testsupport::CloudsimFixture* ProviderCloudTest::sim_ = nullptr;
QTemporaryDir* ProviderCloudTest::files_ = nullptr;

void ProviderCloudTest::startSim(const testsupport::CloudsimFixture::Options& options) {
  sim_ = new testsupport::CloudsimFixture(options);
}

void ProviderCloudTest::stopSim() {
  delete sim_;
  sim_ = nullptr;
  delete files_;
  files_ = nullptr;
}

void ProviderCloudTest::setUpWorld(int64_t owner, const char* ownerKey, const QDateTime& now) {
  ASSERT_TRUE(sim_->started()) << sim_->error();
  requestsBefore_ = sim_->requests().size();
  clock_.setNow(now);
  core::Locator::global().reset();
  ASSERT_TRUE(stores::DeviceManager::getInstance().setRegionByCode("1"));
  useCloudsim(*sim_, cache_.path().toStdString(), &kv(), testAppInfo());
  ASSERT_TRUE(platform::UserManager::getInstance().login(owner, "owner@example.com", ownerKey));
  savedLookup_ = DeviceInfo::wakeUpLookup();
  DeviceInfo::wakeUpLookup() = nullptr;
  stores::DeviceManager::getInstance().setEntryFactory(makeDeviceInfo);
  documents_.emplace(path("documents"));
}

void ProviderCloudTest::tearDownWorld() {
  core::Locator::global().reset();
  stores::DeviceManager::getInstance().clear();
  stores::DeviceManager::getInstance().setEntryFactory(nullptr);
  DeviceInfo::wakeUpLookup() = savedLookup_;
  documents_.reset();
  model::testing::leaveCloudsim();
  StoreTest::TearDown();
}

std::shared_ptr<DeviceInfo> ProviderCloudTest::addEntry(const std::string& id, const std::string& name,
                                                        const std::string& type, const QDateTime& added,
                                                        int64_t owner) {
  stores::NewDeviceEntry entry;
  entry.id = id;
  entry.password = "pw-" + id;
  entry.name = name;
  entry.type = type;
  entry.model = "QRT3";
  entry.addTime = added;
  entry.doubleCheck = std::to_string(owner);
  return std::dynamic_pointer_cast<DeviceInfo>(stores::DeviceManager::getInstance().addDevice(entry));
}

std::vector<nlohmann::json> ProviderCloudTest::requestsSinceStart(const std::string& path) const {
  std::vector<nlohmann::json> found;
  const auto all = sim_->requests();
  for (size_t i = requestsBefore_; i < all.size(); ++i)
    if (all[i]["path"] == path) found.push_back(all[i]);
  return found;
}

bool ProviderCloudTest::runVoid(QCoro::Task<void>&& task) {
  auto done = std::make_shared<bool>(false);
  std::move(task).then([done]() { *done = true; });
  return QTest::qWaitFor(
      [&] {
        clock_.advance(std::chrono::milliseconds(10));
        return *done;
      },
      20000);
}

}  // namespace model::testing
