// The controller's cloud record days against cloudsim with the real cloud, AOV and
// message-video providers (the cloud-service states scripted): the classic, AOV and
// AOV-timeline days merged, the unified cloud probed for an undecided battery camera
// and never for a Wi-Fi camera, the message days and their limits, the presence codes,
// the missing cloud storage, the shared message-summary request and the kept day list.
#include <gtest/gtest.h>

#include "core/service_locator.h"
#include "model/providers/video/cloud_video_providers.h"
#include "model/providers/video/message_video_provider.h"
#include "model/providers/video/video_index_common.h"
#include "model/records/cloud_video_group_model.h"
#include "model/records/small_feature_models.h"
#include "model/view_model/device_model.h"
#include "model_list_device_provider.h"
#include "provider_cloud_test.h"
#include "recording_providers.h"
#include "stores/device_manager.h"
#include "stores/key_catalog.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace widgets::testing {
namespace cloud_days {

using Json = nlohmann::ordered_json;
using model::testing::ProviderCloudTest;

constexpr int64_t kOwner = 100001;
constexpr const char* kOwnerKey = "ak-owner-7f3c9e21b4";
constexpr const char* kMixed = "CDS-MIX-01";     // D004 and AOV cloud, Wi-Fi
constexpr const char* kBattery = "CDS-BAT-02";   // unified cloud, undecided
constexpr const char* kMessages = "CDS-MSG-03";  // Wi-Fi, message days only
constexpr const char* kNoCloud = "CDS-NONE-04";  // no cloud storage
constexpr const char* kSummaryPath = "/deviceEventMsg/summary/findByTimeZone/user";

QDate suiteDay() { return QDate::currentDate(); }
std::string dayText(int daysAgo) { return suiteDay().addDays(-daysAgo).toString("yyyy-MM-dd").toStdString(); }
QDateTime midnight(int daysAgo) { return QDateTime(suiteDay().addDays(-daysAgo), QTime(0, 0)); }

Json device(const std::string& did, Json cloud) {
  Json entry{{"did", did}, {"owner", kOwner}, {"record", {{"name", did}, {"type", "IPC"}}}};
  if (!cloud.is_null()) entry["cloud"] = std::move(cloud);
  return entry;
}

Json cloudDevices() {
  Json devices = Json::array();
  devices.push_back(device(
      kMixed, {{"licenseKey", "lk-cds-01"},
               {"summary", {{dayText(4), "0"}, {dayText(3), "2"}}},
               {"days", {{dayText(3), Json::array({{{"start", 3600}, {"end", 3700}, {"duration", 100},
                                                    {"original", Json::array()}}})}}},
               {"aov", {{"summary", Json::array({{{"date", dayText(2)}, {"count", 1}}})}}}}));
  devices.push_back(device(kBattery, {{"ucs", {{"summary", Json::array({{{"date", dayText(1)}, {"count", 3}}})}}}}));
  // Counts as numbers and as texts: today 0, tomorrow, 5 days back (the retention),
  // 12 days back (before the device was added) are left out.
  devices.push_back(device(kMessages, {{"alarmSummary", Json::array({{{"days_ago", 1}, {"count", "2"}},
                                                                     {{"days_ago", 2}, {"count", 3}},
                                                                     {{"days_ago", 0}, {"count", 0}},
                                                                     {{"days_ago", -1}, {"count", 1}},
                                                                     {{"days_ago", 5}, {"count", "1"}},
                                                                     {{"days_ago", 12}, {"count", 4}}})}}));
  devices.push_back(device(kNoCloud, Json()));
  return devices;
}

// The device list scripted, with the cloud-service states a test gives.
class CloudStateProvider final : public model::testing::ModelListDeviceProvider {
 public:
  std::map<std::string, std::shared_ptr<model::CloudInfoModel>> cloud;
  std::map<std::string, std::shared_ptr<model::AovInfoModel>> aov;
  QCoro::Task<std::shared_ptr<model::CloudInfoModel>> getDeviceCloudInfoModel(std::string id, model::Json) override {
    co_return cloud.contains(id) ? cloud[id] : std::make_shared<model::CloudInfoModel>(id);
  }
  QCoro::Task<std::shared_ptr<model::AovInfoModel>> getDeviceAOVInfoModel(std::string id, model::Json) override {
    co_return aov.contains(id) ? aov[id] : std::make_shared<model::AovInfoModel>(id);
  }
};

class CloudDaysTest : public ProviderCloudTest {
 protected:
  static void SetUpTestSuite() {
    testsupport::CloudsimFixture::Options options;
    options.fixture = testsupport::CloudsimFixture::defaultFixture();
    for (auto& entry : cloudDevices()) options.fixture["devices"].push_back(entry);
    startSim(options);
  }
  static void TearDownTestSuite() { stopSim(); }

  void SetUp() override {
    StoreTest::SetUp();
    setUpWorld(kOwner, kOwnerKey, QDateTime::currentDateTime());
    if (HasFatalFailure()) return;
    model::clearVideoIndexCaches();
    auto& locator = core::Locator::global();
    locator.put<model::IDeviceProvider>(provider_);
    locator.put<model::IDeviceSettingProvider>(settings_);
    locator.put<model::ICloudVideoProvider>(std::make_shared<model::CloudVideoProvider>());
    locator.put<model::IAovVideoProvider>(std::make_shared<model::AovVideoProvider>());
    locator.put<model::IMessageVideoProvider>(std::make_shared<model::MessageVideoProvider>());
    sync_ = &locator.put<DeviceVideoSyncService>(std::make_shared<DeviceVideoSyncService>());
    logic_ = &locator.put<AppDeviceLogic>(std::make_shared<AppDeviceLogic>());

    const QDateTime added(suiteDay().addDays(-10), QTime(9, 0));
    for (const char* id : {kMixed, kBattery, kMessages, kNoCloud}) {
      auto model = std::make_shared<model::DeviceModel>(id, addEntry(id, id, "IPC", added, kOwner));
      model->connectState.set(model::DeviceConnectState::connected);
      models_[id] = model;
      provider_->models.push_back(model);
    }
    models_[kMixed]->supportAovCloud.set(1);
    auto aov = std::make_shared<model::AovInfoModel>(kMixed);
    aov->isOpen = true;
    aov->isExpiration = false;
    aov->cycleDays = "7";
    provider_->aov[kMixed] = aov;
    models_[kBattery]->isSupportLowPower.set(true);
    ASSERT_TRUE(stores::DeviceManager::getInstance().setValue(kMessages, stores::keys::cloudValidDays, int64_t{5}));
    // The controller's list stays empty: each summary request names the device asked for.
  }
  void TearDown() override {
    model::clearVideoIndexCaches();
    tearDownWorld();
  }

  size_t asked(const std::string& path, const std::string& device = {}) const {
    size_t count = 0;
    for (const auto& request : requestsSinceStart(path)) {
      const std::string dump = request.dump();
      if (device.empty() || dump.find(device) != std::string::npos) ++count;
    }
    return count;
  }
  std::vector<QDateTime> days(const core::RxMap<std::string, std::vector<QDateTime>>& map, const char* id) const {
    const auto* found = map.find(id);
    return found ? *found : std::vector<QDateTime>{};
  }
  AppDeviceLogic::CloudGroups groupsOf(QCoro::Task<AppDeviceLogic::CloudGroups>&& task) {
    return run(std::move(task)).value_or(AppDeviceLogic::CloudGroups{});
  }
  std::optional<int> cloudCode(const char* id) const {
    const int* found = sync_->deviceHasCloudRecordFile.find(id);
    return found ? std::optional<int>(*found) : std::nullopt;
  }

  std::shared_ptr<CloudStateProvider> provider_ = std::make_shared<CloudStateProvider>();
  std::shared_ptr<model::testing::RecordingSettingProvider> settings_ =
      std::make_shared<model::testing::RecordingSettingProvider>();
  std::map<std::string, std::shared_ptr<model::DeviceModel>> models_;
  DeviceVideoSyncService* sync_ = nullptr;
  AppDeviceLogic* logic_ = nullptr;
};

// Classic and AOV days, and the AOV timeline's, merged without repeats; code 2; the
// Wi-Fi camera is never asked for unified-cloud days.
TEST_F(CloudDaysTest, ClassicAovAndTimelineDaysAreMerged) {
  ASSERT_TRUE(runVoid(logic_->updateCloudDateSource(models_[kMixed])));
  auto& s = logic_->state();
  EXPECT_EQ(days(s.existDateSourceCloud, kMixed), (std::vector<QDateTime>{midnight(3), midnight(2)}));
  EXPECT_EQ(days(s.traditionalExistDateSourceCloud, kMixed), (std::vector<QDateTime>{midnight(3), midnight(2)}));
  EXPECT_EQ(s.nearNowDay[kMixed], midnight(2));
  EXPECT_EQ(asked("/cloudarea/D004/summary/show"), 1u);
  EXPECT_EQ(asked("/d020/summary/show", kMixed), 2u) << "the AOV cloud and the AOV timeline";
  EXPECT_EQ(asked("/UCS/video/summary"), 0u);
  EXPECT_EQ(cloudCode(kMixed), 2);
  EXPECT_TRUE(*s.support24HourCloud.find(kMixed));
  EXPECT_TRUE(*s.supportTimeLine.find(kMixed));
  EXPECT_FALSE(*s.dateLoadingCloud.find(kMixed));
  EXPECT_TRUE(*s.deviceModelCloudState.find(kMixed));

  // A day loaded once is served again without a request unless refreshed.
  const QDateTime third(suiteDay().addDays(-3), QTime(12, 0));
  const auto groups = groupsOf(logic_->dealGetCloudVideoOneDay(models_[kMixed], third, false, true));
  ASSERT_EQ(groups.size(), 1u);
  const size_t dayAsks = asked("/cloudarea/D004/group/show");
  const auto again = groupsOf(logic_->dealGetCloudVideoOneDay(models_[kMixed], third, false, true));
  EXPECT_EQ(again.size(), 1u);
  EXPECT_EQ(asked("/cloudarea/D004/group/show"), dayAsks);
  EXPECT_EQ(asked("/d020/timeAxis/query"), 1u) << "asked once, with the first load";
  EXPECT_EQ(s.allRecordTimes.find(kMixed)->size(), 1u);
}

// An undecided battery camera is probed: unified days make it a unified-cloud device;
// its later day loads ask the unified cloud directly.
TEST_F(CloudDaysTest, AnUndecidedBatteryCameraIsProbedAndMarkedUnified) {
  auto& battery = *models_[kBattery];
  ASSERT_FALSE(battery.uniteCloud.value());
  ASSERT_TRUE(runVoid(logic_->updateCloudDateSource(models_[kBattery])));
  EXPECT_EQ(asked("/UCS/video/summary", kBattery), 1u);
  EXPECT_EQ(battery.uniteCloud.value(), std::optional<int64_t>(1));
  EXPECT_TRUE(*logic_->state().supportTimeLine.find(kBattery));
  EXPECT_EQ(days(logic_->state().existDateSourceCloud, kBattery), (std::vector<QDateTime>{midnight(1)}));
  EXPECT_EQ(cloudCode(kBattery), 2);

  (void)groupsOf(logic_->dealGetCloudVideoOneDay(models_[kBattery], midnight(1), true, true));
  EXPECT_EQ(asked("/UCS/video/timelines", kBattery), 1u);
  EXPECT_EQ(asked("/d020/timeAxis/query", kBattery), 0u) << "the AOV cloud is skipped";

  // A Wi-Fi camera is never asked.
  ASSERT_TRUE(runVoid(logic_->updateCloudDateSource(models_[kMessages])));
  (void)groupsOf(logic_->dealGetCloudVideoOneDay(models_[kMessages], midnight(1), true, true));
  EXPECT_EQ(asked("/UCS/video/summary", kMessages) + asked("/UCS/video/timelines", kMessages), 0u);
  EXPECT_FALSE(models_[kMessages]->uniteCloud.value());
}

// Message days within the device's window only; they take part in the days but keep
// a code the device had (2, 3 or 4), else 1. 550 marks the missing cloud storage.
TEST_F(CloudDaysTest, MessageDaysAndTheCodesTheyLeave) {
  ASSERT_TRUE(runVoid(logic_->updateCloudDateSource(models_[kMessages])));
  auto& s = logic_->state();
  const std::vector<QDateTime> expected{midnight(1), midnight(2)};
  EXPECT_EQ(days(s.messageDateSourceCloud, kMessages), expected);
  EXPECT_EQ(days(s.existDateSourceCloud, kMessages), (std::vector<QDateTime>{midnight(2), midnight(1)}));
  EXPECT_TRUE(days(s.traditionalExistDateSourceCloud, kMessages).empty());
  EXPECT_EQ(cloudCode(kMessages), 1);
  for (const int kept : {4, 3, 2}) {
    sync_->deviceHasCloudRecordFile.put(kMessages, kept);
    ASSERT_TRUE(runVoid(logic_->updateCloudDateSource(models_[kMessages])));
    EXPECT_EQ(cloudCode(kMessages), kept);
  }
  EXPECT_EQ(asked(kSummaryPath), 1u) << "kept 90 s for the user";

  ASSERT_TRUE(runVoid(logic_->updateCloudDateSource(models_[kNoCloud])));
  EXPECT_FALSE(*s.deviceModelCloudState.find(kNoCloud));
  EXPECT_FALSE(*s.cloudTimeLoading.find(kNoCloud));
  EXPECT_EQ(cloudCode(kNoCloud), 1);
}

// Two loads at once share one summary request (the second device's days are not in
// it: alone it would have asked again); 90 s later the summary is asked anew.
TEST_F(CloudDaysTest, LoadsAtOnceShareOneMessageSummaryRequest) {
  ASSERT_TRUE(sim().setDelay(kSummaryPath, std::chrono::milliseconds(1500)));
  auto first = logic_->updateCloudDateSource(models_[kMessages]);
  auto second = logic_->updateCloudDateSource(models_[kMixed]);
  ASSERT_TRUE(runVoid(std::move(first)));
  ASSERT_TRUE(runVoid(std::move(second)));
  ASSERT_TRUE(sim().setDelay(kSummaryPath, std::chrono::milliseconds(0)));
  EXPECT_EQ(asked(kSummaryPath), 1u);
  EXPECT_EQ(days(logic_->state().messageDateSourceCloud, kMessages), (std::vector<QDateTime>{midnight(1), midnight(2)}));

  EXPECT_TRUE(days(logic_->state().messageDateSourceCloud, kMixed).empty());
  ASSERT_TRUE(runVoid(logic_->updateCloudDateSource(models_[kMessages])));
  EXPECT_EQ(asked(kSummaryPath), 1u);
  clock_.advance(std::chrono::seconds(91));
  ASSERT_TRUE(runVoid(logic_->updateCloudDateSource(models_[kMessages])));
  EXPECT_EQ(asked(kSummaryPath), 2u);
}

}  // namespace cloud_days
}  // namespace widgets::testing
