// Connecting devices: cameras, NVRs, access-point devices, the direct probe of a device
// being added, the connect-state listener and the NVR channel wake-up.
#include "core/coro.h"
#include "core/service_locator.h"
#include "device/camera_device/camera_device.h"
#include "device/command_result.h"
#include "device/nvr/wakeup_command_nvr.h"
#include "device/p2p_device/p2p_command.h"
#include "device/records/record_values.h"
#include "device/wakeup/device_wakeup_server.h"
#include "logging/kq_log.h"
#include "model/providers/device/connect_rules.h"
#include "model/providers/device/device_provider.h"
#include "model/providers/services/device_service_parts.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "platform/user_manager.h"
#include "stores/date_text.h"
#include "stores/device_manager.h"

namespace model {

namespace device_connect {

constexpr int kVideoCallCommand = 0x7200;  // 29184
constexpr int kApConnectType = 63;

// The switch has no default, so a compiler can warn when an enumerator is added; the last return
// covers values outside the enumeration.
DeviceConnectState toModel(device::CameraConnectState state) {
  switch (state) {
    case device::CameraConnectState::connecting: return DeviceConnectState::connecting;
    case device::CameraConnectState::logging: return DeviceConnectState::logging;
    case device::CameraConnectState::connected: return DeviceConnectState::connected;
    case device::CameraConnectState::timeout: return DeviceConnectState::timeout;
    case device::CameraConnectState::disconnect: return DeviceConnectState::disconnect;
    case device::CameraConnectState::password: return DeviceConnectState::password;
    case device::CameraConnectState::maxUser: return DeviceConnectState::maxUser;
    case device::CameraConnectState::offline: return DeviceConnectState::offline;
    case device::CameraConnectState::illegal: return DeviceConnectState::illegal;
    case device::CameraConnectState::none: return DeviceConnectState::none;
  }
  return DeviceConnectState::none;
}

// Folds a null model and a model without data into one null result, so callers test a single
// pointer. They still have to tell the two apart before reading the model's state.
std::shared_ptr<DeviceInfo> entryOf(const ModelPtr& model) { return model ? model->data : nullptr; }

}  // namespace device_connect

// An entry with an empty doubleCheck makes the user admin. Otherwise the text must equal the
// signed-in user's id in decimal, so id 42 matches "42"; with nobody signed in it does not match.
void applyAdminRule(device::CameraDevice& session, const DeviceInfo& entry, const DeviceModel& model) {
  const auto user = platform::UserManager::getInstance().currentUser();
  session.isAdminUser =
      entry.doubleCheck.empty() || (user && entry.doubleCheck == std::to_string(user->id));
  // Runs last so that sharing overrides a matching id. An unset shared flag does not count as
  // shared.
  if (model.isSharedDevice.value() == std::optional<bool>(true)) session.isAdminUser = false;
}

// An empty text leaves the model's value alone. "-10" is stored as it is, without being parsed as
// a date. A time earlier than the entry's own is blanked: one hour before entry.time() clears the
// field, one hour after it is stored. Text that cannot be parsed is stored too.
void applyOfflineTime(const device::CameraDevice& session, const DeviceInfo& entry, DeviceModel& model) {
  const std::string& offline = session.offlineTime;
  if (offline.empty()) return;
  if (offline != "-10") {
    const auto since = stores::parseDateTimeText(offline);
    if (since && *since < entry.time()) {
      model.devOfflineTime.set(std::string());
      return;
    }
  }
  model.devOfflineTime.set(offline);
}

// Safe to repeat on one session: bound listeners compare equal per method, so removing first keeps
// a reconnect from registering each of them twice. The mobile listener is removed here but not
// added back.
void DeviceProvider::registerConnectListeners(device::CameraDevice& session) {
  const auto connect = device::ConnectStateListener::bind(this, &DeviceProvider::_connectStateListener);
  const auto wake = wakeupStateListener();
  const auto status = statusListener();
  const auto snapshot = device::SnapshotListener::bind(this, &DeviceProvider::_snapshotChanged);
  session.removeListener(connect);
  session.removeListener(wake);
  session.removeListener(status);
  session.removeListener(snapshot);
  session.removeListener(mobileListener());
  session.addListener(connect);
  session.addListener(wake);
  session.addListener(status);
  session.addListener(snapshot);
}

QCoro::Task<DeviceConnectState> DeviceProvider::connectDevice(ModelPtr model, bool needWakteUp) {
  // The provider can be destroyed while the connection is awaited, so self is tested before any
  // member is used again.
  auto self = core::guard(this);
  const std::shared_ptr<DeviceInfo> entry = device_connect::entryOf(model);
  if (!entry) co_return model ? model->connectState.value() : DeviceConnectState::none;
  // NVRs take their own path and get none of the setup below; a missing password is passed on as
  // empty text.
  if (entry->type() == "NVR") co_return co_await connectNVRDevice(model, entry->password().value_or(""));
  const std::shared_ptr<device::CameraDevice> session = entry->device();
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  const std::string id = entry->id();
  const std::optional<std::string> cached = devices.getCachePassword(id);
  if (const auto user = platform::UserManager::getInstance().currentUser()) session->userid = static_cast<int>(user->id);
  // Set only when the store has one, so a password already held by the session is not overwritten
  // with nothing.
  if (cached) {
    KQLog::file("认证 缓冲的本地密码 " + id, "API");
    session->cachePwd = cached;
  }
  applyAdminRule(*session, *entry, *model);
  if (needWakteUp) {
    KQLog::file("id " + id + " needWakteUp", "WAKEUP");
    session->playRequestWakeup();
  }
  // Registered before connect(), so that state changes reported while connecting already reach the
  // model.
  registerConnectListeners(*session);
  // Callbacks are keyed by command number here, and dropping the earlier one keeps a reconnect
  // from stacking them. The new one holds the id by value and a guarded provider, because the
  // session may outlive both this call and the provider.
  session->p2pCommand().removeCallback(device_connect::kVideoCallCommand);
  session->p2pCommand().addCallback(device_connect::kVideoCallCommand,
                                    [self, id](int cmd, const device::CommandResult& result) {
                                      if (!self || cmd != device_connect::kVideoCallCommand) return;
                                      const device::ReplyMap map = result.getMap();
                                      const std::string* status = map.find("status");
                                      // A reply without a status changes nothing, while a status
                                      // that is not a whole number is reported as 0.
                                      if (!status) return;
                                      self->_videoCallStateListener(id, device::parseWholeNumber(*status).value_or(0));
                                    });
  const bool mqttBind = devices.getSupportMqttBind(id) == 1;
  auto connecting = session->connect(true, mqttBind);
  const device::CameraConnectState state = co_await connecting;
  // When the provider is gone, the model's last known state is returned without touching a member.
  // The model, entry and session stay alive because the coroutine frame owns shared pointers to
  // them.
  CORE_GUARD_OR_RETURN(self, model->connectState.value());
  // The final state is applied by hand, so the model is right even if no listener fired for it.
  // The listener finds the model through the list by session id, and the value returned at the end
  // is read from the model after this step.
  _connectStateListener(*session, state);
  _wakeupStateListener(*session, session->wakeup().wakeupState());
  applyOfflineTime(*session, *entry, *model);
  model->supportAudio16.set(devices.getSuconnectpportAudio16k(id));
  // A missing or non-numeric stored value becomes 0.
  model->supportSmokeAdcSensor.set(
      device::parseWholeNumber(devices.getSupportSmokeAdcSensor(id).value_or("0")).value_or(0));
  // Not awaited: the connect result is returned without waiting for this step.
  core::launch(serviceParts().dealAiCarDevice(model), "dealAiCarDevice");
  co_return model->connectState.value();
}

// Unlike connectDevice(), this returns the awaited state itself rather than the model's value, so
// the result holds even for a model that is not in the list.
QCoro::Task<DeviceConnectState> DeviceProvider::connectNVRDevice(ModelPtr model, std::string password) {
  auto self = core::guard(this);
  const std::shared_ptr<DeviceInfo> entry = device_connect::entryOf(model);
  if (!entry) co_return model ? model->connectState.value() : DeviceConnectState::none;
  const std::shared_ptr<device::CameraDevice> session = entry->device();
  auto& wakeServer = device::DeviceWakeUpServer::getInstance();
  const auto direct = device::DeviceWakeUpServer::WakeListener::bind(this, &DeviceProvider::_wakeupStateListenerDirectly);
  // Removed before it is added, so that repeated connects leave one registration for this id.
  wakeServer.removeListener(model->id, direct);
  wakeServer.addListener(model->id, direct);
  const auto connect = device::ConnectStateListener::bind(this, &DeviceProvider::_connectStateListener);
  session->removeListener(connect);
  session->addListener(connect);
  auto connecting = session->connectNVRDevice(password);
  const device::CameraConnectState state = co_await connecting;
  // Here a destroyed provider yields none, not the model's last state.
  CORE_GUARD_OR_RETURN(self, DeviceConnectState::none);
  KQLog::file("connectNVRDevice NVR : " + model->id + "  connectState " + toString(device_connect::toModel(state)),
              "API");
  _connectStateListener(*session, state);
  co_return device_connect::toModel(state);
}

QCoro::Task<DeviceConnectState> DeviceProvider::connectApDevice(ModelPtr model) {
  auto self = core::guard(this);
  const std::shared_ptr<DeviceInfo> entry = device_connect::entryOf(model);
  if (!entry) co_return model ? model->connectState.value() : DeviceConnectState::none;
  const std::shared_ptr<device::CameraDevice> session = entry->device();
  // An established connection is left untouched: no listener is registered again and the connect
  // type stays as it was.
  if (session->connectState() == device::CameraConnectState::connected) co_return model->connectState.value();
  // Must be set before connect() below, which is given no arguments of its own to select this kind
  // of connection.
  session->connectType = device_connect::kApConnectType;
  if (const auto user = platform::UserManager::getInstance().currentUser()) session->userid = static_cast<int>(user->id);
  applyAdminRule(*session, *entry, *model);
  registerConnectListeners(*session);
  auto connecting = session->connect();
  const device::CameraConnectState state = co_await connecting;
  CORE_GUARD_OR_RETURN(self, model->connectState.value());
  _connectStateListener(*session, state);
  applyOfflineTime(*session, *entry, *model);
  co_return model->connectState.value();
}

// Connects by id alone, with no model or entry, so the device need not be in the list. The
// session's capability values then go to the store under that id, where later reads such as those
// in connectDevice() find them.
QCoro::Task<IDeviceProvider::OptionalConnectState> DeviceProvider::connectDeviceDirectly2(std::string deviceId,
                                                                                          Json value) {
  (void)value;
  auto self = core::guard(this);
  globalBasicDevice = device::CameraDevice::create(deviceId, "4G", "password", "model", "version");
  // The local copy keeps this session alive if another call replaces globalBasicDevice during the
  // await.
  const std::shared_ptr<device::CameraDevice> session = globalBasicDevice;
  session->cleanListener();
  auto& wakeServer = device::DeviceWakeUpServer::getInstance();
  const auto direct = device::DeviceWakeUpServer::WakeListener::bind(this, &DeviceProvider::_wakeupStateListenerDirectly);
  wakeServer.removeListener(deviceId, direct);
  wakeServer.addListener(deviceId, direct);
  auto connecting = session->connectDirectly();
  const device::CameraConnectState state = co_await connecting;
  CORE_GUARD_OR_RETURN(self, std::nullopt);
  stores::DeviceManager& devices = stores::DeviceManager::getInstance();
  // The setters' own results are dropped; the commit at the end is the one check. A failed commit
  // is logged and does not change the returned state.
  auto batch = devices.batch();
  (void)devices.setcacheDeviceSupportPinInPic(deviceId, device::parseWholeNumber(session->cache_supportPinInPic));
  (void)devices.setcacheDeviceSupportMutilSensorStream(deviceId,
                                                       device::parseWholeNumber(session->cache_supportMutilSensorStream));
  (void)devices.setSupportFireSmoke(deviceId, session->cache_supportFireSmoke);
  // The conditional values are written only when the session carries them, so a value already
  // stored is not replaced by an empty one.
  if (session->cache_support_mode_AiDetect) (void)devices.setAiDetectMode(deviceId, session->cache_support_mode_AiDetect);
  if (session->support_area > 0) (void)devices.setCacheDeviceCgiSupportArea(deviceId, session->support_area);
  if (session->cache_support_lamp_remind) (void)devices.setSupportSmartLamp(deviceId, true);
  (void)devices.setDeviceSimIll(deviceId, session->addSimIll);
  (void)devices.setDeviceSupport4G(deviceId, session->support_sim_card);
  // Reported but non-numeric text is stored as 0, whereas an unreported value leaves the store
  // alone.
  if (session->cache_support_bird_recognition)
    (void)devices.setSupportBirdRecognition(
        deviceId, device::parseWholeNumber(*session->cache_support_bird_recognition).value_or(0));
  if (session->cache_support_mqtt_add_bind)
    (void)devices.setSupportMqttBind(deviceId,
                                     device::parseWholeNumber(*session->cache_support_mqtt_add_bind).value_or(0));
  if (!batch.commit()) KQLog::error("the direct connect's capability values were not stored: " + deviceId, "API");
  co_return device_connect::toModel(state);
}

// Takes only a model whose entry is an NVR and whose id has no underscore: "N1" goes on, "N1_2"
// returns false. The channel is therefore named by the argument and not by the model's id.
QCoro::Task<bool> DeviceProvider::wakeupNVRChn(ModelPtr channelModel, int64_t channel) {
  const std::shared_ptr<DeviceInfo> entry = device_connect::entryOf(channelModel);
  if (!entry || entry->type() != "NVR" || channelModel->id.find('_') != std::string::npos) co_return false;
  // The session may have no NVR wake-up layer, in which case nothing is sent and the result is
  // false.
  auto* nvr = entry->device()->layer<device::WakeupCommandnvr>();
  if (!nvr) co_return false;
  co_return co_await nvr->wakeupNVRChn(static_cast<int>(channel));
}

// Also called directly by the connect methods, not just by sessions. A session whose id is not
// listed is ignored.
void DeviceProvider::_connectStateListener(device::CameraDevice& session, device::CameraConnectState state) {
  const ModelPtr model = getDeviceModel(session.id);
  if (!model) return;
  model->connectState.set(device_connect::toModel(state));
  // An illegal NVR triggers a reload of the list. It is launched rather than awaited, so the
  // listener returns without waiting for it.
  if (state == device::CameraConnectState::illegal && model->data && model->data->type() == "NVR")
    core::launch(loadDevices(false), "loadDevices after an illegal NVR");
}

void DeviceProvider::_videoCallStateListener(const std::string& deviceId, int64_t state) {
  if (ModelPtr model = getDeviceModel(deviceId)) model->videoCallConnectState.set(state);
}

}  // namespace model
