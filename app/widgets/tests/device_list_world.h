// The device-list controller's world for tests: fresh stores with a signed-in user, a
// fake clock, an empty global locator with a scripted device provider and recording
// settings and account providers, and helpers that make camera, NVR and channel
// models.
#pragma once

#include <QCoroTask>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/scoped_locator.h"
#include "model/view_model/device_model.h"
#include "model/providers/device/add_device_rules.h"
#include "model_list_device_provider.h"
#include "recording_providers.h"
#include "store_fixture.h"
#include "widgets/device_list/app_device_logic.h"

namespace widgets::testing {

using model::ModelList;
using model::ModelPtr;

// The list is `models`; loads, connects and NVR channel reads are scripted.
class ScriptedDeviceProvider final : public model::testing::ModelListDeviceProvider {
 public:
  bool failLoad = false;
  // Runs at every load (a real load also restores the NVRs' channel models).
  std::function<void()> onLoad;
  // How long a connect takes on the clock; the connect then sets connected.
  std::chrono::milliseconds connectDelay{0};
  // Connects for real when set (a camsim session); the delay above applies otherwise.
  std::function<QCoro::Task<void>(ModelPtr)> connector;
  // "start <id>" and "end <id>" of every connect, in order.
  std::vector<std::string> connectLog;
  std::vector<std::string> calls;
  // "<NVR id> <channel>" of every channel wake-up, in order.
  std::vector<std::string> wakeLog;
  // How long a channel wake-up takes on the clock.
  std::chrono::milliseconds wakeDelay{0};
  // The deletion's answer and how long it takes on the clock; a hanging one never ends.
  bool deleteAnswer = true;
  std::chrono::milliseconds deleteDelay{0};
  bool deleteHangs = false;
  std::vector<std::string> deleteLog;
  bool intercomAnswer = true;

  // The add page's operations. The direct connects answer `directConnects` in turn
  // (none once used up); an add answers `addAnswer` and lists a camera on success;
  // `adds` holds "connect <id>", "add <id> <name>", "holder <id>", "mqtt <id> <name>"
  // and "bindsuc <area> <user> <id>" in order.
  std::vector<OptionalConnectState> directConnects;
  model::AddDeviceState addAnswer = model::AddDeviceState::success;
  OptionalText holder;
  OptionalInt mqttAnswer;
  std::vector<std::string> adds;
  QCoro::Task<OptionalConnectState> connectDeviceDirectly2(std::string deviceId, model::Json value) override;
  QCoro::Task<model::AddDeviceState> addDevice(std::string deviceId, std::string name, model::DeviceTypeModel type,
                                               std::string password, bool flag) override;
  QCoro::Task<OptionalText> getCheckErrorUserName(std::string deviceId, model::Json value,
                                                  model::DeviceTypeModel type) override;
  QCoro::Task<OptionalInt> mqttBindIPCDevice(std::string deviceId, model::AddDeviceScene scene, std::string text) override;
  QCoro::Task<bool> setDeviceBindSuc(std::string area, std::string user, ModelPtr model) override;

  // The recorder adds: logins answer `nvrLogins` in turn (the last one again once used
  // up), the binding answers `nvrNewPassword` and lists the recorder (type "NVR"), the
  // binding queries answer `nvrBindResults` in turn (the last one again). `adds` holds
  // "nvrlogin <id> <password>", "nvrbind <id>", "nvrresult <id>" and "nvrfind <id>".
  std::vector<int64_t> nvrLogins;
  std::string nvrNewPassword;
  std::vector<std::string> nvrBindResults;
  QCoro::Task<int64_t> addNVRDevice(std::string deviceId, std::string password) override;
  QCoro::Task<std::string> setNVRBBinding(std::string deviceId) override;
  QCoro::Task<std::string> getNVRBBinding(std::string deviceId) override;
  QCoro::Task<ModelPtr> findNVRDevice(std::string deviceId, model::Json value) override;

  QCoro::Task<ModelList> loadDevices(bool flag, bool, bool v3) override;
  QCoro::Task<bool> wakeupNVRChn(ModelPtr model, int64_t channel) override;
  QCoro::Task<bool> deleteDevice(ModelPtr model, model::Json value) override;
  QCoro::Task<bool> getCurrentIntercomState(std::string deviceId) override;
  QCoro::Task<bool> setDeviceScanString(std::string text) override;
  QCoro::Task<model::DeviceConnectState> connectDevice(ModelPtr model, bool needWakeUp) override;
  QCoro::Task<ModelList> refreshDeviceState() override;
  // Records "getNVRListInfo <nvr id>"; answers `nvrListAnswers` in turn (true once used
  // up) after nvrListDelay, as a read whose reply came, or timed out.
  std::vector<bool> nvrListAnswers;
  std::chrono::milliseconds nvrListDelay{0};
  QCoro::Task<bool> getNVRListInfo(ModelPtr model) override;
  // Records "nvrRelayDelChn <nvr id> <channel>"; answers delChnAnswer.
  bool delChnAnswer = true;
  QCoro::Task<bool> nvrRelayDelChn(int64_t channel, ModelPtr model) override;
  // Records "nvrRelayAutoAdd <nvr id> <1|0>"; answers true after autoAddDelay.
  std::chrono::milliseconds autoAddDelay{0};
  QCoro::Task<bool> nvrRelayAutoAdd(model::Json value, ModelPtr model) override;
  // The NVR's access point: "ap_getinfo" answers apInfo (none while it is empty); a set
  // records "nvrRelaySetWifiChn <nvr id> zooe=<n> channel=<n> adaptive=<0|1>[ 5g=<n> auto5g=<0|1>]"
  // and is kept in apInfo.
  model::JsonMap apInfo;
  QCoro::Task<OptionalJsonMap> nvrRelayGetWifiInfo(ModelPtr model) override;
  QCoro::Task<bool> nvrRelaySetWifiChn(model::Json adaptive, model::Json auto5g, int64_t channel,
                                       model::Json channel5g, ModelPtr model, int64_t area) override;
  // Records "nvrRelaySetTimeZone <nvr id> zone=<code|none> time=<set|none>"; answers true.
  QCoro::Task<bool> nvrRelaySetTimeZone(ModelPtr model, OptionalInt time, OptionalInt timezone) override;
  // Records "nvrRelayDiskFormat <nvr id> <password>"; answers the next of formatAnswers
  // (none once they are used up) after formatDelay.
  std::deque<OptionalJsonMap> formatAnswers;
  std::chrono::milliseconds formatDelay{0};
  QCoro::Task<OptionalJsonMap> nvrRelayDiskFormat(model::Json value, ModelPtr model, std::string text) override;
  // The NVR session's channel snapshot, as the device provider asks it (camsim).
  QCoro::Task<OptionalText> getNVRDeviceSnapshot(ModelPtr model, std::string channelKey, int64_t channel,
                                                 bool useCached) override;
};

class DeviceListTest : public stores::testing::StoreTest {
  friend class ScriptedDeviceProvider;

 protected:
  static constexpr int64_t kUserId = 4242;
  void SetUp() override;
  void TearDown() override;

  // A camera on line whose connection dropped (worth reconnecting).
  static ModelPtr camera(const std::string& id, const std::string& name = "Cam");
  static ModelPtr nvr(const std::string& id, const std::string& name = "Recorder");
  // A listed device of the type, on line, its connection dropped.
  static ModelPtr listedDevice(const std::string& id, const std::string& name, const std::string& type);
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
