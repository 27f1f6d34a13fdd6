/*
 * Puts the page together in a fixed order: the provider's models, the list controller and its
 * load, then the page's view, whose controller is fetched from the locator. The lookups and
 * select() read the loaded list, so makePage() has to run before them. A selection finds its entry
 * by id, takes the channel model from the device store and runs the controller's task to its end
 * on the fake clock.
 */
#include "device_manage_world.h"

#include <QWidget>

#include "model/pc_utils/device_desktop_model.h"
#include "pages/app_device_manage/app_device_manage_config.h"
#include "stores/device_manager.h"

namespace pages::device_manage_test {

void DeviceManageTest::SetUp() {
  DeviceListTest::SetUp();
  locator_->put<model::IDeviceSettingProvider>(calls_);
}

// The page goes first, while the world it was built on is still there.
void DeviceManageTest::TearDown() {
  AppDeviceManageConfig::dispose();
  DeviceListTest::TearDown();
}

AppDeviceManageLogic& DeviceManageTest::makePage(const std::vector<model::ModelPtr>& listed) {
  provider_->models = listed;
  list_ = &putLogic();
  EXPECT_TRUE(runOnClock(list_->loadDevices(true)));
  view_ = AppDeviceManageConfig::getWidget();
  page_ = locator_->tryFind<AppDeviceManageLogic>();
  EXPECT_TRUE(page_);
  return *page_;
}

void DeviceManageTest::keepChannels(const std::string& nvrId, const std::vector<model::ModelPtr>& channels) {
  std::vector<std::shared_ptr<stores::ChannelModel>> held(channels.begin(), channels.end());
  stores::DeviceManager::getInstance().addDeviceModelMap(nvrId, held);
  nvrIds_.push_back(nvrId);
}

// Looks in the filtered list as it is now, so an entry fetched before a reload can differ from one
// fetched after it. An unlisted id gives null.
std::shared_ptr<model::DeviceDesktop> DeviceManageTest::entryOf(const std::string& id) const {
  for (const auto& entry : list_->state().filteredDevices.value())
    if (entry->ownDevice().id == id) return entry;
  return nullptr;
}

int DeviceManageTest::indexOf(const std::string& id) const {
  const auto& list = list_->state().filteredDevices.value();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->ownDevice().id == id) return static_cast<int>(i);
  return -1;
}

void DeviceManageTest::select(const std::string& id, std::optional<int> channel) {
  auto entry = entryOf(id);
  ASSERT_TRUE(entry) << id;
  model::ModelPtr sub;
  // The number is an index into the held channels. With three held, 2 gives the third; 3 leaves
  // the model null but is still passed on.
  if (channel) {
    const auto* held = stores::DeviceManager::getInstance().deviceModels(id);
    if (held && *channel < static_cast<int>(held->size()))
      sub = std::dynamic_pointer_cast<model::DeviceModel>((*held)[size_t(*channel)]);
  }
  EXPECT_TRUE(runOnClock(page_->right().onDeviceSelected(entry, indexOf(id), channel, sub)));
}

}  // namespace pages::device_manage_test
