/*
 * Lists cameras in the global device store, connects their sessions to camsim and reads back what
 * camsim logged. startCameras runs ahead of the tests and remembers the cameras' groups; SetUp
 * then gives those groups camsim's init string, installs the entry factory and fills the locator.
 * From there a test goes from a store entry to a connected session, then to a device model and the
 * desktop model that can be selected in the management state. TearDown undoes the selection, the
 * store entries, the factory and the wake-up lookup, because these changes would otherwise reach
 * the next test.
 */
#include "camsim_page_fixture.h"

#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QLabel>

#include "core/overlay_messages.h"
#include "device/commands/camera_command.h"
#include "device/p2p_device/service_param_source.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"
#include "stores/new_device_entry.h"

namespace pages::camsim_page {

// Takes the first match over all top-level widgets. isHidden is about the frame's own flag, so a
// frame whose parent is not on screen still counts; a frame without an "overlayText" label is
// passed over.
QString snackText(const char* name) {
  for (QWidget* top : QApplication::topLevelWidgets())
    for (auto* frame : top->findChildren<QFrame*>(name))
      if (!frame->isHidden())
        if (auto* label = frame->findChild<QLabel*>("overlayText")) return label->text();
  return {};
}

// A static is needed because googletest builds a new fixture object for each test, while
// startCameras runs without one.
std::vector<std::string>& CamsimPageFixture::groups() {
  static std::vector<std::string> kept;
  return kept;
}

void CamsimPageFixture::startCameras(const nlohmann::json& fixture) {
  groups().clear();
  // A camera whose id yields no group is left out. A group shared by two cameras is listed twice,
  // which does no harm as SetUp then assigns the same key the same string again.
  for (const auto& camera : fixture.at("devices"))
    if (auto group = device::ServiceParamSource::groupOf(camera.at("id").get<std::string>())) groups().push_back(*group);
  startCamsim(fixture);
}

void CamsimPageFixture::SetUp() {
  ConnectFixture::SetUp();
  // A failed ASSERT in the base SetUp only returns from that function, so it has to be asked for
  // here before camsim_ is used.
  if (HasFatalFailure()) return;
  for (const auto& group : groups()) device::ClientIdentitySettings::current().initStrings[group] = camsim_->initString();
  savedLookup_ = model::DeviceInfo::wakeUpLookup();
  model::DeviceInfo::wakeUpLookup() = nullptr;
  // Must be set before a device is added: listedEntry casts the store's entry to
  // model::DeviceInfo, the kind this factory makes.
  devices().setEntryFactory(model::makeDeviceInfo);
  if (!settingProvider_) settingProvider_ = std::make_shared<model::DeviceSettingProvider>();
  locator_->put<widgets::TopBarLogic>(manage_, widgets::AppDeviceManageState::kTypeName);
  locator_->put<model::IDeviceSettingProvider>(settingProvider_);
  window_.resize(windowSize_);
  window_.show();
  QApplication::setActiveWindow(&window_);
}

void CamsimPageFixture::TearDown() {
  core::Snack::hide();
  // The selection is dropped before the store's entries, and both before the base class takes down
  // its part.
  manage_->state.deviceModel.set(nullptr);
  devices().clear();
  devices().setEntryFactory(nullptr);
  ConnectFixture::TearDown();
  model::DeviceInfo::wakeUpLookup() = savedLookup_;
}

stores::DeviceManager& CamsimPageFixture::devices() { return stores::DeviceManager::getInstance(); }

std::shared_ptr<model::DeviceInfo> CamsimPageFixture::listedEntry(const std::string& id, const char* type, const char* model) {
  stores::NewDeviceEntry entry;
  entry.id = id;
  entry.password = "pw";
  entry.name = id;
  entry.type = type;
  entry.model = model;
  // A fixed time keeps the entry the same in each run.
  entry.addTime = QDateTime::fromMSecsSinceEpoch(1700000000000);
  auto info = std::dynamic_pointer_cast<model::DeviceInfo>(devices().addDevice(entry));
  EXPECT_TRUE(info) << id;
  return info;
}

// Returns null only when the entry could not be listed. A failed connect or status read marks the
// test as failed but still gives a model, set to connected.
std::shared_ptr<model::DeviceModel> CamsimPageFixture::connectedCamera(const std::string& id, bool readStatus) {
  auto info = listedEntry(id);
  if (!info) return nullptr;
  auto session = info->device();
  sessions_.push_back(session);
  EXPECT_EQ(connect(*session), device::CameraConnectState::connected) << id;
  if (readStatus) {
    auto reading = session->layer<device::CameraCommand>()->getStatus(false, std::nullopt, std::chrono::seconds(0));
    // value_or turns a wait without a result into null, so that case and a null status fail the
    // same check.
    EXPECT_TRUE(await(std::move(reading)).value_or(nullptr)) << id;
  }
  auto model = std::make_shared<model::DeviceModel>(id, info);
  model->connectState.set(model::DeviceConnectState::connected);
  return model;
}

std::shared_ptr<model::DeviceDesktop> CamsimPageFixture::listed(const std::string& id) {
  auto model = connectedCamera(id, true);
  return model ? std::make_shared<model::DeviceDesktop>(model) : nullptr;
}

// A null desktop clears the selection and gives null, so a failed listing passes through select
// without a crash.
std::shared_ptr<model::DeviceModel> CamsimPageFixture::selectListed(const std::shared_ptr<model::DeviceDesktop>& desktop) {
  manage_->state.deviceModel.set(desktop);
  return desktop ? desktop->device() : nullptr;
}

// Each part is searched from the first command on, so the result shows the order instead of
// enforcing it: with commands "login", "get_status" and parts "status", "login", "x" it is {1, 0,
// -1}.
std::vector<int> CamsimPageFixture::orderOf(const std::string& id, const std::vector<std::string>& parts) {
  const auto all = camsim_->commands(id);
  std::vector<int> positions;
  for (const std::string& part : parts) {
    int found = -1;
    for (size_t i = 0; i < all.size() && found < 0; ++i)
      if (all[i].value("command", "").find(part) != std::string::npos) found = static_cast<int>(i);
    positions.push_back(found);
  }
  return positions;
}

// When several log entries match, the last one wins; when none does, the result is a null JSON
// value.
nlohmann::json CamsimPageFixture::keptValues(const std::string& id) {
  camsim_->markLog();
  EXPECT_TRUE(camsim_->control({{"cmd", "family_values"}, {"device", id}}));
  nlohmann::json values;
  for (const auto& entry : camsim_->readLog())
    if (entry.value("event", "") == "family_values" && entry.value("device", "") == id) values = entry.at("values");
  return values;
}

}  // namespace pages::camsim_page
