// The add-device page over the device-list controller's world (fresh stores, the fake
// clock, a scripted device provider), with camsim answering the LAN search on loopback
// and cloudsim as the cloud, the owner account 100001 signed in.
#pragma once

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "camsim_fixture.h"
#include "cloudsim_fixture.h"
#include "device/lan_search/device_search.h"
#include "device_list_world.h"
#include "model/interface/i_small_providers.h"
#include "pages/app_add_device/app_add_device_logic.h"
#include "test_environment.h"

namespace pages::app_add_device {

// The cloud's add-code answer for every device; counts the questions.
class AddCodeSupport final : public model::IDeviceSupportProvider {
 public:
  std::optional<bool> answer;
  int asked = 0;
  QCoro::Task<std::optional<bool>> checkAddCode(model::Json) override {
    ++asked;
    co_return answer;
  }
  QCoro::Task<std::optional<std::string>> getPlainTextPassword(std::string) override { co_return std::nullopt; }
  QCoro::Task<bool> savePlainTextPassword(std::string, std::string) override { co_return false; }
};

class AddDeviceWorld : public widgets::testing::DeviceListTest {
 protected:
  static constexpr int64_t kOwner = 100001;

  void SetUp() override;
  void TearDown() override;

  // camsim's devices with their LAN blocks, and cloudsim's data.
  virtual nlohmann::json camsimFixture() const;
  virtual nlohmann::ordered_json cloudsimFixture() const;

  // Lists the models, loads them and builds the page through its configuration.
  AppAddDeviceLogic& makePage(const std::vector<model::ModelPtr>& listed);
  AppAddDeviceLogic& page() const { return *page_; }
  widgets::AppAddDeviceState& state() const { return page_->state(); }

  void advanceSeconds(int seconds);
  size_t probeCount() const;
  bool waitForProbes(size_t count) const;
  bool waitForPublicRecords(size_t count) const;
  // The page at 1280 x 720 into the screenshot folder.
  void shoot(const char* name);

  std::unique_ptr<testsupport::CamsimFixture> camsim_;
  std::unique_ptr<testsupport::CloudsimFixture> cloudsim_;
  QTemporaryDir cache_;
  cloud_api::testing::TestWorld cloud_;
  device::LanSearchSettings saved_;
  AppAddDeviceLogic* page_ = nullptr;
  QWidget* view_ = nullptr;
};

}  // namespace pages::app_add_device
