// A day's AOV records against cloudsim: the AOV list first, and for a low-power device
// whose unite mark is not known an empty AOV list asks the unite branch next.
#include <gtest/gtest.h>

#include "model/providers/video/cloud_video_providers.h"
#include "model/records/aov_time_line_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_state.h"
#include "pages/app_cloud_play/cloud_day_messages.h"
#include "video_world.h"
#include "widgets/device_list/app_device_state.h"

namespace model::testing {
namespace {

using pages::cloud_play::CloudDayMessageSources;

// The positions in cloudsim's log of the requests to `path`.
std::vector<size_t> positionsOf(const std::vector<nlohmann::json>& log, const std::string& path) {
  std::vector<size_t> found;
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i]["path"] == path) found.push_back(i);
  return found;
}

// The real AOV provider, counting the day lists asked of it.
class CountingAovProvider final : public IAovVideoProvider {
 public:
  int dayAsks = 0;
  QCoro::Task<Messages> requestAovVideoOneDay(std::string deviceId, QDateTime day, int cycle, bool isUnite) override {
    ++dayAsks;
    return real_.requestAovVideoOneDay(std::move(deviceId), std::move(day), cycle, isUnite);
  }
  QCoro::Task<void> requestAovVideoSummaryExist(std::string deviceId, std::shared_ptr<DateList> days,
                                                std::shared_ptr<DateList> countedDays) override {
    return real_.requestAovVideoSummaryExist(std::move(deviceId), std::move(days), std::move(countedDays));
  }
  QCoro::Task<TextList> requestAovVideoGroupVideoUrls(std::shared_ptr<MessageModel> message,
                                                      std::optional<Messages> groupModels) override {
    return real_.requestAovVideoGroupVideoUrls(std::move(message), std::move(groupModels));
  }

 private:
  AovVideoProvider real_;
};

class CloudDayMessagesTest : public VideoCloudTest {
 protected:
  std::shared_ptr<DeviceModel> lowPowerDevice(const char* id, std::optional<int64_t> unite) {
    auto device = std::make_shared<DeviceModel>(id, addDevice(id));
    device->isSupportLowPower.set(true);
    device->uniteCloud.set(unite);
    return device;
  }
  std::optional<pages::cloud_play::Messages> load(const std::shared_ptr<DeviceModel>& device) {
    return run(pages::cloud_play::requestAovCloudVideoOneDayWithUniteFallback(sources_, device->id, day(), 30, device));
  }

  CountingAovProvider aov_;
  widgets::AppDeviceState deviceState_;
  CloudDayMessageSources sources_{&aov_, nullptr, {}, &deviceState_};
};

TEST_F(CloudDayMessagesTest, AnEmptyAovDayOfAnUnmarkedDeviceTriesTheUniteBranchAndMarksTheDevice) {
  const size_t before = sim().requests().size();
  const auto device = lowPowerDevice(kUcsDevice, std::nullopt);
  const auto records = load(device);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 3u);
  EXPECT_TRUE(records->front()->isUniteFile);
  EXPECT_EQ(device->uniteCloud.value(), std::optional<int64_t>(1));
  ASSERT_TRUE(deviceState_.supportTimeLine.find(kUcsDevice));
  EXPECT_TRUE(*deviceState_.supportTimeLine.find(kUcsDevice));

  // The AOV list was asked (with the device's cycle), then the unite branch.
  const auto log = sim().requests();
  const auto aovAsks = positionsOf(log, "/d020/timeAxis/query");
  const auto uniteAsks = positionsOf(log, "/UCS/video/timelines");
  ASSERT_FALSE(aovAsks.empty());
  ASSERT_FALSE(uniteAsks.empty());
  EXPECT_GE(aovAsks.back(), before);
  EXPECT_EQ(log[aovAsks.back()]["body"]["cycle"], 30);
  EXPECT_GT(uniteAsks.back(), aovAsks.back());

  // Marked: the next load goes to the unite branch at once.
  const size_t second = sim().requests().size();
  ASSERT_TRUE(load(device));
  const auto later = sim().requests();
  for (size_t i = second; i < later.size(); ++i) EXPECT_NE(later[i]["path"], "/d020/timeAxis/query");
}

TEST_F(CloudDayMessagesTest, AFoundAovDayOrAKnownMarkAsksNothingMore) {
  // AOV records found: no unite request, no mark.
  const auto aovDevice = lowPowerDevice(kAovDevice, std::nullopt);
  const size_t before = sim().requests().size();
  const auto records = load(aovDevice);
  ASSERT_TRUE(records);
  EXPECT_FALSE(records->empty());
  EXPECT_FALSE(aovDevice->uniteCloud.value().has_value());
  const auto log = sim().requests();
  for (size_t i = before; i < log.size(); ++i) EXPECT_NE(log[i]["path"], "/UCS/video/timelines");

  // Known not to be a unite device: an empty AOV day stays empty.
  const auto notUnite = lowPowerDevice(kUcsDevice, int64_t{0});
  const auto empty = load(notUnite);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(notUnite->uniteCloud.value(), std::optional<int64_t>(0));
  EXPECT_FALSE(deviceState_.supportTimeLine.contains(kUcsDevice));
}

// A cloud that does not answer fails the AOV day: the unified branch is not tried on it
// and the device is not marked either way.
TEST_F(CloudDayMessagesTest, AnUnansweredAovDayFailsTheLoadWithoutTheUniteProbe) {
  const auto device = lowPowerDevice(kUcsDevice, std::nullopt);
  sim().kill();
  const auto failed = run([](CloudDayMessageSources sources, std::shared_ptr<DeviceModel> device) -> QCoro::Task<bool> {
    try {
      (void)co_await pages::cloud_play::requestAovCloudVideoOneDayWithUniteFallback(sources, device->id, day(), 30,
                                                                                    device);
    } catch (const CloudUnanswered&) {
      co_return true;
    }
    co_return false;
  }(sources_, device));
  ASSERT_TRUE(sim().restart()) << sim().error();
  EXPECT_EQ(failed, std::optional(true));
  EXPECT_EQ(aov_.dayAsks, 1);
  EXPECT_FALSE(device->uniteCloud.value().has_value());
  EXPECT_FALSE(deviceState_.supportTimeLine.contains(kUcsDevice));
}

TEST_F(CloudDayMessagesTest, APastDayIsKeptUntilAForcedLoadAndAnEmptyDayIsAskedAgain) {
  auto state = std::make_shared<pages::AppCloudPlayState>();
  const auto device = lowPowerDevice(kAovDevice, int64_t{0});
  int found = 0;
  const auto load = [&](QDate onDay, bool force) {
    return run(pages::cloud_play::dealGetAovCloudVideoOneDay(state, sources_, kAovDevice, onDay, 7, force, device,
                                                             [&](const auto&) { ++found; }));
  };
  const auto asks = [&] { return static_cast<size_t>(aov_.dayAsks); };

  const auto first = load(day(), false);
  ASSERT_TRUE(first);
  ASSERT_FALSE(first->empty());
  EXPECT_EQ(asks(), 1u);
  const std::string key = std::string(kAovDevice) + "-" + pages::cloud_play::cloudDayKey(day());
  EXPECT_EQ(state->filterMessageMap[kAovDevice].count(key), 1u);
  ASSERT_TRUE(state->allMessageRecordTimes.find(kAovDevice));
  EXPECT_EQ(state->allMessageRecordTimes.find(kAovDevice)->size(), first->size());
  EXPECT_EQ(state->cloudMessageTimeLoading.find(kAovDevice) ? *state->cloudMessageTimeLoading.find(kAovDevice) : true,
            false);

  const auto again = load(day(), false);  // kept: no request
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(asks(), 1u);
  const auto forced = load(day(), true);  // forced: asked again
  ASSERT_TRUE(forced);
  EXPECT_EQ(forced->size(), first->size());
  EXPECT_EQ(asks(), 2u);
  EXPECT_EQ(found, 3);

  // A day without records is not kept: the next load asks again.
  const QDate empty = day().addDays(-3);  // after the device was added, nothing recorded
  ASSERT_TRUE(load(empty, false));
  ASSERT_TRUE(load(empty, false));
  EXPECT_EQ(asks(), 4u);
  EXPECT_EQ(state->filterMessageMap[kAovDevice].count(std::string(kAovDevice) + "-" +
                                                      pages::cloud_play::cloudDayKey(empty)),
            0u);
  EXPECT_EQ(found, 3);
}

}  // namespace
}  // namespace model::testing
