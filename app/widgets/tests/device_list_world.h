// The device-list controller's world for tests: fresh stores with a signed-in user, a
// fake clock, an empty global locator with a scripted device provider and recording
// settings and account providers, and helpers that make camera, NVR and channel
// models.
#pragma once

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/scoped_locator.h"
#include "model/interface/i_device_provider.h"
#include "model/view_model/device_model.h"
#include "recording_providers.h"
#include "store_fixture.h"
#include "widgets/device_list/app_device_logic.h"

namespace model::testing {

// Every operation answers its default unless the scripted provider below overrides it.
class DefaultDeviceProvider : public model::IDeviceProvider {
 public:
  ModelPtr getDeviceModel(const std::string&) override { return nullptr; }
  ModelList getDevices(bool) override { return {}; }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define DP_NOW(name, Result, params)
#define DP_TASK(name, Result, params) \
  QCoro::Task<Result> name params override { co_return Result{}; }
#include "model/interface/device_provider_operations.def"
#undef DP_NOW
#undef DP_TASK
#pragma GCC diagnostic pop
};

}  // namespace model::testing

namespace widgets::testing {

using model::ModelList;
using model::ModelPtr;
using model::testing::DefaultDeviceProvider;

class ScriptedDeviceProvider final : public DefaultDeviceProvider {
 public:
  ModelList devices;
  bool failLoad = false;
  // How long a connect takes on the clock; the connect then sets connected.
  std::chrono::milliseconds connectDelay{0};
  // "start <id>" and "end <id>" of every connect, in order.
  std::vector<std::string> connectLog;
  std::vector<std::string> calls;

  ModelList getDevices(bool) override { return devices; }
  QCoro::Task<ModelList> loadDevices(bool flag, bool, bool v3) override;
  QCoro::Task<model::DeviceConnectState> connectDevice(ModelPtr model, bool needWakeUp) override;
  QCoro::Task<ModelList> refreshDeviceState() override;
  QCoro::Task<bool> getNVRListInfo(ModelPtr model) override;
};

class DeviceListTest : public stores::testing::StoreTest {
 protected:
  static constexpr int64_t kUserId = 4242;
  void SetUp() override;
  void TearDown() override;

  // A camera on line whose connection dropped (worth reconnecting).
  static ModelPtr camera(const std::string& id, const std::string& name = "Cam");
  static ModelPtr nvr(const std::string& id, const std::string& name = "Recorder");
  // Channel `index` of the NVR, connected.
  static ModelPtr channel(const std::string& nvrId, int index, const std::string& name = "Ch");

  // Registers a controller the way the live page does; its onInit runs.
  AppDeviceLogic& putLogic();
  // Runs the task on the fake clock, advancing in steps until it ended.
  bool runOnClock(QCoro::Task<void> task, std::chrono::milliseconds limit = std::chrono::seconds(60));
  void advance(std::chrono::milliseconds span);

  testsupport::ScopedGlobalLocator locator_;
  std::shared_ptr<ScriptedDeviceProvider> provider_ = std::make_shared<ScriptedDeviceProvider>();
  std::shared_ptr<model::testing::RecordingSettingProvider> settings_ =
      std::make_shared<model::testing::RecordingSettingProvider>();
  std::shared_ptr<model::testing::RecordingUserProvider> users_ =
      std::make_shared<model::testing::RecordingUserProvider>(kUserId);
  std::vector<std::string> nvrIds_;
};

}  // namespace widgets::testing
