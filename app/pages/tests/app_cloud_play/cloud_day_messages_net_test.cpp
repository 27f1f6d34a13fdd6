// A day's AOV records against cloudsim: the AOV list first, and for a low-power device
// whose unite mark is not known an empty AOV list asks the unite branch next.
#include <gtest/gtest.h>

#include "model/providers/video/cloud_video_providers.h"
#include "model/records/aov_time_line_model.h"
#include "model/view_model/device_model.h"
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

  AovVideoProvider aov_;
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

}  // namespace
}  // namespace model::testing
