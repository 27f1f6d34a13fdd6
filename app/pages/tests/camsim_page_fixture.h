// Page tests against camsim with the real sessions: the suite starts camsim with its
// cameras (each with the password "pw"); each test lists and connects the ones it uses,
// with the management page's state role and a settings provider in the locator and a
// shown window for the snack messages, and reads what camsim was sent and kept.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "connect_fixture.h"
#include "core/scoped_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/view_model/device_info.h"
#include "widgets/management/app_device_manage_state.h"

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model
namespace stores {
class DeviceManager;
}

namespace pages::camsim_page {

// The management page's state role, as the pages' states find it.
class ManageStateHolder final : public widgets::TopBarLogic {
 public:
  widgets::AppDeviceManageState& manageState() override { return state; }
  widgets::AppDeviceManageState state;
};

// The text of the shown snack message of that object name (empty when none shows).
QString snackText(const char* name = "snackMessage");

class CamsimPageFixture : public device::connect_test::ConnectFixture {
 protected:
  // Starts camsim with `fixture` ({"devices": [...]}); the groups of its cameras get
  // camsim's init string in every test of the suite.
  static void startCameras(const nlohmann::json& fixture);

  void SetUp() override;
  void TearDown() override;

  static stores::DeviceManager& devices();

  // The store's entry of a listed device (its session not connected yet).
  std::shared_ptr<model::DeviceInfo> listedEntry(const std::string& id, const char* type = "IPC", const char* model = "C1");
  // A listed camera (IPC, model C1) with a connected session, its status read when
  // `readStatus`; its model is connected.
  std::shared_ptr<model::DeviceModel> connectedCamera(const std::string& id, bool readStatus);
  // A listed camera with its status read, as the management page holds it (not selected).
  std::shared_ptr<model::DeviceDesktop> listed(const std::string& id);
  // The entry selected on the management page; its device.
  std::shared_ptr<model::DeviceModel> selectListed(const std::shared_ptr<model::DeviceDesktop>& desktop);
  std::shared_ptr<model::DeviceModel> select(const std::string& id) { return selectListed(listed(id)); }

  // Where each part first shows in the commands sent to `id` (-1 when absent).
  std::vector<int> orderOf(const std::string& id, const std::vector<std::string>& parts);
  // What camsim keeps for `id` (its family values); sets a new mark in camsim's log.
  nlohmann::json keptValues(const std::string& id);

  testsupport::ScopedGlobalLocator locator_;
  std::shared_ptr<ManageStateHolder> manage_ = std::make_shared<ManageStateHolder>();
  // Put into the locator at set-up: a suite with a provider of its own sets it in its
  // constructor.
  std::shared_ptr<model::IDeviceSettingProvider> settingProvider_;
  QSize windowSize_{400, 300};
  QWidget window_;

 private:
  static std::vector<std::string>& groups();
  model::DeviceInfo::WakeUpLookup savedLookup_;
};

}  // namespace pages::camsim_page
