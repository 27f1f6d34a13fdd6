// The device-management controller over the device-list controller's world (fresh
// stores, a signed-in user, the fake clock, a scripted device provider and a recording
// settings provider): the list loaded from the listed models and the page's controller
// registered through its binding, as the home page's tab does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app_video_preview/the_right_world.h"
#include "device_list_world.h"
#include "pages/app_device_manage/app_device_manage_logic.h"

namespace pages::device_manage_test {

class DeviceManageTest : public widgets::testing::DeviceListTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Lists the models, loads them and builds the page (its route, binding and view).
  AppDeviceManageLogic& makePage(const std::vector<model::ModelPtr>& listed);
  // Channel models of an NVR, kept by the store as a load would.
  void keepChannels(const std::string& nvrId, const std::vector<model::ModelPtr>& channels);
  std::shared_ptr<model::DeviceDesktop> entryOf(const std::string& id) const;
  int indexOf(const std::string& id) const;
  // Selects the entry (a channel of it with `channel`) and runs the clock until done.
  void select(const std::string& id, std::optional<int> channel = std::nullopt);
  std::vector<std::string> callsFor(const std::string& id) const { return calls_->callsFor(id); }

  std::shared_ptr<model::testing::CallLogSettingProvider> calls_ =
      std::make_shared<model::testing::CallLogSettingProvider>();
  widgets::AppDeviceLogic* list_ = nullptr;
  AppDeviceManageLogic* page_ = nullptr;
  QWidget* view_ = nullptr;
};

}  // namespace pages::device_manage_test
