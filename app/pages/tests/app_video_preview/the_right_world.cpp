/*
 * Scripted providers record what the page controller asks for, and the fixture wires them into a
 * working page on the fake clock. SetUp registers the providers, makeController loads the device
 * list and then builds the page over it, and runOnClock drives a task to its end. The sort order
 * is kept in the shared device store, so a write can be read back through the same provider.
 */
#include "the_right_world.h"

#include <QCoreApplication>

#include "core/clock.h"

#include "model/pc_utils/device_desktop_model.h"
#include "model/records/device_sort_model.h"
#include "stores/device_manager.h"
#include "widgets/device_list/app_device_logic.h"

namespace model::testing {

QCoro::Task<IDeviceSettingProvider::SortList> CallLogSettingProvider::getDeviceSortModelList(std::string userId) {
  co_return model::loadDeviceSort(stores::DeviceManager::getInstance(), userId);
}

// The call is recorded before failSortWrite is looked at, so a failed write shows in the log while
// the stored order stays as it was.
QCoro::Task<bool> CallLogSettingProvider::setDeviceSortModelList(std::string userId, SortList order) {
  calls.push_back("setDeviceSortModelList " + userId);
  if (failSortWrite) co_return false;
  co_return model::storeDeviceSort(stores::DeviceManager::getInstance(), userId, order);
}

std::vector<std::string> CallLogSettingProvider::callsFor(const std::string& deviceId) const {
  std::vector<std::string> found;
  for (const auto& call : calls) {
    const auto space = call.find(' ');
    if (space == std::string::npos) continue;
    const auto rest = call.substr(space + 1);
    // The id must be the whole second word: "A" finds "getStatus A" and "multipleOpticalZoomCmd A
    // 17" but not "getStatus AB".
    if (rest == deviceId || rest.rfind(deviceId + " ", 0) == 0) found.push_back(call);
  }
  return found;
}

QCoro::Task<bool> StopRecordingMotors::cameraControlMotorDirection(MotorDirection direction, ModelPtr model,
                                                                   std::optional<int64_t>, int64_t motor,
                                                                   std::optional<int64_t>) {
  calls.push_back(std::to_string(static_cast<int>(direction)) + " " + model->id + " motor " + std::to_string(motor));
  co_return true;
}

}  // namespace model::testing

namespace pages::the_right_test {

QCoro::Task<bool> ScriptedCrossWindowDrag::startDrag(QVariantMap payload, bool requireDropTargetUnderCursor) {
  // Recorded before the wait, so a test can count a call that is still outstanding. The answer is
  // read after it.
  calls.push_back({std::move(payload), requireDropTargetUnderCursor});
  if (delay.count() > 0) co_await core::sleepFor(delay);
  co_return answer;
}

void TheRightTest::SetUp() {
  DeviceListTest::SetUp();
  locator_->put<model::IDeviceSettingProvider>(calls_);
  locator_->put<model::IMotorProvider>(motors_);
  settingsBox_ = core::KvStore::open(path("RUVAppSettings.sqlite").string());
}

void TheRightTest::TearDown() {
  // The page goes first, while the list controller and the services it was built on still exist.
  controller_.reset();
  DeviceListTest::TearDown();
}

AppVideoPreviewLogic& TheRightTest::makeController(const std::vector<model::ModelPtr>& listed) {
  provider_->models = listed;
  list_ = &putLogic();
  // Must finish before the page is built, because the page takes over the loaded order.
  EXPECT_TRUE(runOnClock(list_->loadDevices(true)));
  LivePageServices services;
  // A plain pointer: settingsBox_ has to outlive the controller.
  services.settingsBox = settingsBox_.get();
  services.extensions = windows_;
  services.crossWindowDrag = drags_;
  controller_ = std::make_unique<AppVideoPreviewLogic>(services);
  controller_->right().parts().sortPrompt = prompt_;
  advance(std::chrono::milliseconds(500));
  return *controller_;
}

std::vector<std::string> TheRightTest::listedIds() const {
  std::vector<std::string> ids;
  for (const auto& model : list_->state().devices.value()) ids.push_back(model->id);
  return ids;
}

std::vector<std::string> TheRightTest::shownIds() const {
  std::vector<std::string> ids;
  for (const auto& entry : list_->state().filteredDevices.value()) ids.push_back(entry->ownDevice().id);
  return ids;
}

std::vector<std::string> TheRightTest::modelListIds() const {
  std::vector<std::string> ids;
  for (const auto& model : controller_->state().modelList.value()) ids.push_back(model->id);
  return ids;
}

std::optional<bool> TheRightTest::runOnClock(QCoro::Task<bool> task) {
  auto slot = std::make_shared<std::optional<bool>>();
  std::move(task).then([slot](bool value) { *slot = value; });
  // At most 600 steps of 100 ms, one minute of fake time. The shared slot stays valid if the task
  // ends after this returns.
  for (int step = 0; step < 600 && !slot->has_value(); ++step) advance(std::chrono::milliseconds(100));
  return *slot;
}

}  // namespace pages::the_right_test
