// Where the live page finds its devices: the device-list controller's entries while it
// runs, the account's list otherwise.
#include <gtest/gtest.h>

#include "live_logic_world.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/live_device_directory.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages::live_logic_test {
namespace {

std::shared_ptr<model::DeviceDesktop> entry(const std::string& id) {
  return std::make_shared<model::DeviceDesktop>(std::make_shared<model::DeviceModel>(id, nullptr));
}

TEST(LiveDeviceDirectoryTest, ServesTheRunningDeviceListElseTheAccountList) {
  LiveLogicWorld world;
  world.listCamera("CAM1");
  DeviceListDirectory directory;
  ASSERT_EQ(directory.desktopDevices().size(), 1u);
  EXPECT_EQ(directory.getDModelById("CAM1")->ownDevice().id, "CAM1");

  auto& list = world.locator->put<widgets::AppDeviceLogic>(std::make_shared<widgets::AppDeviceLogic>());
  EXPECT_EQ(directory.desktopDevices().size(), 1u) << "a list that has not loaded";
  const auto nvr = entry("NVR1");
  const auto camera = entry("CAM2");
  list.state().desktopDevices.assign({nvr, camera});
  const auto listed = directory.desktopDevices();
  EXPECT_EQ(listed, (std::vector<std::shared_ptr<model::DeviceDesktop>>{nvr, camera})) << "the list's own entries";
  EXPECT_EQ(directory.getDModelById("NVR1_3"), nvr) << "a channel id finds its NVR";
  EXPECT_EQ(directory.getDModelById("CAM1")->ownDevice().id, "CAM1") << "not loaded into the list yet";

  world.locator->deleteInstance<widgets::AppDeviceLogic>();
  EXPECT_EQ(directory.getDModelById("CAM1")->ownDevice().id, "CAM1");
}

}  // namespace
}  // namespace pages::live_logic_test
