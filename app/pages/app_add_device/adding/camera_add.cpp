/*
 * Adds one camera from the first checks to the refreshed list, logging each step. add() refuses
 * barred devices, tries the add code for a manually entered one, connects with one retry, and then
 * binds through the cloud or the classic way. Successful bindings go on to afterBinding(), which
 * may start the notice to the camera and then runs the refresh callback. Each coroutine can
 * outlive this object across an await, so the guard is checked before members are touched again.
 * Cancelling is cooperative: the flag is looked at between steps.
 */
#include "pages/app_add_device/adding/camera_add.h"

#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/interface/i_support_device_provider.h"
#include "model/interface/i_user_provider.h"
#include "model/records/user_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_add_device/adding/add_results.h"
#include "shell/utils/app_local_utils.h"
#include "stores/device_manager.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "translations/ui_locale.h"

namespace pages::app_add_device {

namespace {

using model::DeviceConnectState;

// Without the support provider a plain net type is built, so the classic add still has a type to
// send.
model::DeviceTypeModel netType() {
  if (auto* support = core::tryFind<model::ISupportDeviceProvider>())
    return support->getCurrentDeviceTypeModel(model::DeviceType::net);
  return model::DeviceTypeModel(model::DeviceType::net);
}

// The region of the bind-success command: the stored one, else by the UI language.
std::string noticeArea() {
  // Without a stored region, a Chinese UI gives "1"; any other language, or none requested, gives
  // "3".
  if (auto region = stores::DeviceManager::getInstance().getRegionByCode()) return *region;
  const auto locale = shell::AppTranslationService::requestedLocale();
  return locale && shell::canonicalLanguage(locale->language) == "zh" ? "1" : "3";
}

}  // namespace

CameraAdd::CameraAdd(widgets::AppAddDeviceState& state, AddLog& log, Refresh refresh)
    : state_(state), log_(log), refresh_(std::move(refresh)) {}

CameraAdd::~CameraAdd() { onClose(); }

// Stops the notices still waiting for their camera; the destructor calls it too, and a second call
// finds the list empty.
void CameraAdd::onClose() {
  for (auto& notice : notices_) notice->timer.cancel();
  notices_.clear();
}

// Marks the line as good but adds no result entry: a step that went well is not yet an added
// device.
void CameraAdd::progress(const widgets::WiredModel& device, const std::string& line) {
  log_.addDeviceLog(device.id, device.dname(), line, true);
}

// Writes the log line and a failed-device entry together, so call it once, where the add of a
// device ends. A failure that is followed by another attempt goes to the log alone.
void CameraAdd::failure(const widgets::WiredModel& device, const std::string& line, const std::string& entry) {
  log_.addDeviceLog(device.id, device.dname(), line, false);
  log_.recordDeviceResult(device.id, device.dname(), false, entry);
}

// The device is taken by value so that it lives in the coroutine frame; the reference to its id
// stays valid across the awaits.
QCoro::Task<void> CameraAdd::add(widgets::WiredModel device) {
  auto self = core::guard(this);
  const std::string& id = device.id;
  if (id.starts_with("BTA")) {
    failure(device, shell::trKey("无法添加设备前缀为「BTA」类型的设备如需了解具体原因，请联系客服。").toStdString(),
            shell::trKey("无法添加设备前缀为「BTA」类型的设备").toStdString());
    co_return;
  }
  // Refused only while getSupportAPCDevice() answers true.
  if (id.starts_with("APC") && shell::AppLocalUtils::getSupportAPCDevice()) {
    failure(device, shell::trKey("该设备不允许在该地区被使用").toStdString(), shell::trKey("该设备不允许在该地区被使用").toStdString());
    co_return;
  }
  if (cancelled()) co_return;
  progress(device, shell::trKey("检查设备绑定限制...").toStdString());
  const bool restricted = co_await shell::AppLocalUtils::checkDeviceLimitToOEMID(id);
  CORE_GUARD_OR_RETURN(self);
  if (restricted) {
    failure(device, shell::trKey("暂不支持该设备或设备已被其他APP绑定，建议您更换设备再试").toStdString(),
            shell::trKey("暂不支持该设备或设备已被其他APP绑定").toStdString());
    co_return;
  }
  if (cancelled()) co_return;
  // From here on every exit that still has the object must end the adding state, directly or
  // through the coroutine it hands over to. The returns above need no such call because the flag
  // is not set yet.
  state_.isAddingDevices.set(true);

  bool skipCloudBinding = false;
  if (device.isManualInput) {
    const AddCodeResult viaCode = co_await tryAddCodeBinding(device);
    CORE_GUARD_OR_RETURN(self);
    // The add-code path has already logged its outcome and ended the adding state.
    if (viaCode == AddCodeResult::handled) co_return;
    // After a failed add-code binding the cloud is not tried a second time; a device that merely
    // lacks add codes may still use it.
    skipCloudBinding = viaCode == AddCodeResult::fallbackSkipMqtt;
  }
  auto* provider = core::tryFind<model::IDeviceProvider>();
  if (!provider) {
    failure(device, shell::trKey("网络请求失败,请重新尝试").toStdString(), shell::trKey("网络请求失败").toStdString());
    co_return endAdding();
  }
  progress(device, shell::trKey("正在连接设备...").toStdString());
  std::optional<DeviceConnectState> connected = co_await provider->connectDeviceDirectly2(id, model::Json::object());
  CORE_GUARD_OR_RETURN(self);
  if (cancelled()) co_return endAdding();
  // No answer compares unequal as well, so it is retried like any other failed connect.
  if (connected == DeviceConnectState::connected) {
    progress(device, shell::trKey("设备连接成功").toStdString());
  } else {
    // Logged without a result entry, since the retry may still succeed.
    log_.addDeviceLog(id, device.dname(), shell::trKey("首次连接失败，正在重试...").toStdString(), false);
    co_await core::sleepFor(kRetryDelay);
    CORE_GUARD_OR_RETURN(self);
    if (cancelled()) co_return endAdding();
    // Looked up again because the provider may have been replaced or removed during the wait.
    provider = core::tryFind<model::IDeviceProvider>();
    if (!provider) co_return endAdding();
    connected = co_await provider->connectDeviceDirectly2(id, model::Json::object());
    CORE_GUARD_OR_RETURN(self);
    if (connected != DeviceConnectState::connected) {
      const std::string text = shell::trKey("设备连接失败").toStdString() + "(" + connectStatusToString(connected) + ")";
      failure(device, text, text);
      co_return endAdding();
    }
    progress(device, shell::trKey("重试连接成功").toStdString());
  }
  if (cancelled()) co_return endAdding();
  // Only the answer 1 selects the cloud binding; other answers take the classic way.
  if (!skipCloudBinding && stores::DeviceManager::getInstance().getSupportMqttBind(id) == 1) {
    progress(device, shell::trKey("设备支持MQTT绑定，开始绑定...").toStdString());
    co_await startMqttBinding(device);
    co_return;
  }
  co_await classicAdd(std::move(device));
}

QCoro::Task<void> CameraAdd::classicAdd(widgets::WiredModel device) {
  auto self = core::guard(this);
  if (cancelled()) co_return endAdding();
  auto* provider = core::tryFind<model::IDeviceProvider>();
  if (!provider) co_return endAdding();
  progress(device, shell::trKey("使用传统方式绑定设备...").toStdString());
  const std::string name = trimmedText(device.dname());
  const model::DeviceTypeModel type = netType();
  const model::AddDeviceState result = co_await provider->addDevice(device.id, name, type, device.password, false);
  CORE_GUARD_OR_RETURN(self);
  // Ends the adding state for every result at once, so the holder lookup, the notice and the
  // refresh run after it.
  endAdding();
  if (cancelled()) co_return;
  // Handled apart from the table, whose row for this state has empty texts, because the message
  // names the holder and needs another request.
  if (result == model::AddDeviceState::hasUserError) {
    provider = core::tryFind<model::IDeviceProvider>();
    std::optional<std::string> holder;
    if (provider) holder = co_await provider->getCheckErrorUserName(device.id, name, type);
    CORE_GUARD_OR_RETURN(self);
    failure(device, holderFailureLine(holder), holderFailureEntry(holder));
    co_return;
  }
  const ClassicAddOutcome& outcome = classicAddOutcome(result);
  if (!outcome.success) {
    failure(device, trText(outcome.logKey), trText(outcome.entryKey));
    co_return;
  }
  progress(device, trText(outcome.logKey));
  log_.recordDeviceResult(device.id, device.dname(), true);
  co_await afterBinding(std::move(device), outcome.sendNotice);
}

// Without a notice the refresh runs even after a cancel, as the flag is checked only before
// sending.
QCoro::Task<void> CameraAdd::afterBinding(widgets::WiredModel device, bool notice) {
  auto self = core::guard(this);
  if (notice) {
    if (cancelled()) co_return;
    // Waits only until the notice timer is started, not until the notice is sent, so the refresh
    // is not held up by a camera that is offline.
    co_await send9000ToDevice(device.id);
    CORE_GUARD_OR_RETURN(self);
  }
  co_await refresh_(std::move(device));
}

QCoro::Task<void> CameraAdd::startMqttBinding(widgets::WiredModel device) {
  auto self = core::guard(this);
  const std::string name = trimmedText(device.dname());
  KQLog::file("startMqttBinding 开始绑定设备 deviceId:" + device.id);
  if (cancelled()) co_return endAdding();
  auto* provider = core::tryFind<model::IDeviceProvider>();
  if (!provider) co_return endAdding();
  const std::optional<int64_t> code = co_await provider->mqttBindIPCDevice(device.id, model::AddDeviceScene::wire, name);
  CORE_GUARD_OR_RETURN(self);
  if (cancelled()) co_return endAdding();
  endAdding();
  KQLog::file("startMqttBinding 结束绑定设备 result:" + (code ? std::to_string(*code) : std::string("null")));
  // An empty optional is unequal to 200, so a missing answer takes the failure path too.
  if (code != 200) {
    const std::string text = cloudBindMessage(code, false);
    failure(device, text, text);
    co_return;
  }
  co_await finishCloudBinding(std::move(device));
}

// Tells add() how to go on. "handled" means the add is over, whether bound, failed or cancelled;
// the two fallbacks continue with the direct connect and differ in whether the cloud binding may
// still be tried.
QCoro::Task<CameraAdd::AddCodeResult> CameraAdd::tryAddCodeBinding(widgets::WiredModel device) {
  auto self = core::guard(this);
  progress(device, shell::trKey("检查设备是否支持添加码...").toStdString());
  std::optional<bool> supported;
  if (auto* support = core::tryFind<model::IDeviceSupportProvider>()) supported = co_await support->checkAddCode(device.id);
  CORE_GUARD_OR_RETURN(self, AddCodeResult::handled);
  if (cancelled()) {
    endAdding();
    co_return AddCodeResult::handled;
  }
  // Both a "no" and a missing answer, including a missing provider, count as unsupported.
  if (supported != true) {
    progress(device, shell::trKey("设备暂不支持添加码，使用P2P方式添加...").toStdString());
    co_return AddCodeResult::fallbackAllowMqtt;
  }
  progress(device, shell::trKey("设备支持添加码，开始云端绑定...").toStdString());
  auto* provider = core::tryFind<model::IDeviceProvider>();
  // Stays empty without a provider, which then falls back like a request that got no answer.
  std::optional<int64_t> code;
  if (provider) code = co_await provider->mqttBindIPCDevice(device.id, model::AddDeviceScene::manual, trimmedText(device.dname()));
  CORE_GUARD_OR_RETURN(self, AddCodeResult::handled);
  if (cancelled()) {
    endAdding();
    co_return AddCodeResult::handled;
  }
  if (code == 200) {
    // Here the adding state lasts through the list load and the refresh; startMqttBinding() ends
    // it before this call.
    co_await finishCloudBinding(std::move(device));
    CORE_GUARD_OR_RETURN(self, AddCodeResult::handled);
    endAdding();
    co_return AddCodeResult::handled;
  }
  if (fallsBackToClassicAdd(code)) {
    log_.addDeviceLog(device.id, device.dname(),
                      cloudBindMessage(code, true) + "，" + shell::trKey("使用P2P方式重试...").toStdString(), false);
    co_return AddCodeResult::fallbackSkipMqtt;
  }
  const std::string text = cloudBindMessage(code, true);
  failure(device, text, text);
  endAdding();
  co_return AddCodeResult::handled;
}

// Expects a binding that has already succeeded. The success is recorded before the cancel check,
// so a late cancel skips the reload, the notice and the refresh but not the result.
QCoro::Task<void> CameraAdd::finishCloudBinding(widgets::WiredModel device) {
  auto self = core::guard(this);
  progress(device, shell::trKey("添加成功").toStdString());
  log_.recordDeviceResult(device.id, device.dname(), true);
  if (cancelled()) co_return;
  if (auto* list = core::tryFind<model::IDeviceProvider>()) {
    // A load that fails (no list at hand yet) leaves the binding a success; the list
    // reloads later.
    try {
      (void)co_await list->loadDevices(false, false, true);
    } catch (const std::exception& error) {
      KQLog::warn(std::string("the list load after a cloud binding failed: ") + error.what());
    }
    CORE_GUARD_OR_RETURN(self);
  }
  // Must follow the load: the notice needs the new device's model, and without one
  // send9000ToDevice() returns without sending.
  co_await afterBinding(std::move(device), true);
}

// Gives up without a failure entry when the provider, the device model, the user provider or the
// user is missing, since the device itself is already bound.
QCoro::Task<void> CameraAdd::send9000ToDevice(std::string deviceId) {
  auto self = core::guard(this);
  auto* provider = core::tryFind<model::IDeviceProvider>();
  if (!provider) co_return;
  std::shared_ptr<model::DeviceModel> model = provider->getDeviceModel(deviceId);
  if (!model) co_return;
  log_.addDeviceLog(deviceId, model->name.value(), shell::trKey("发送关闭播报指令...").toStdString(), true);
  const std::string area = noticeArea();
  auto* users = core::tryFind<model::IUserProvider>();
  if (!users) co_return;
  const std::shared_ptr<model::UserModel> user = co_await users->getSignUser();
  CORE_GUARD_OR_RETURN(self);
  if (!user) co_return;
  auto notice = std::make_shared<Notice>();
  notices_.push_back(notice);
  const std::string userId = std::to_string(user->userId);
  // The notice owns the timer, so a strong pointer in the timer's callback would form a cycle and
  // keep both alive. The list holds the notice instead, and dropping it there lets it go.
  std::weak_ptr<Notice> weak = notice;
  notice->timer = core::Clock::instance().repeating(kNoticeTick, this, [this, weak, userId, model, area] {
    // The locked pointer keeps the notice alive while counter() removes it from the list.
    if (auto held = weak.lock()) counter(held, userId, model, area);
  });
}

// Runs on each tick and sends at the first one that finds the camera connected. A camera that
// stays away gets kNoticeTicks ticks; on the next one the notice is sent regardless, so with a
// limit of 5 that would be the 6th.
void CameraAdd::counter(const std::shared_ptr<Notice>& notice, const std::string& userId,
                        const std::shared_ptr<model::DeviceModel>& model, const std::string& area) {
  notice->count += 1;
  const bool connected = model->connectState.value() == DeviceConnectState::connected;
  if (!connected && notice->count <= kNoticeTicks) return;
  // Cancelled and removed before sending, so a notice goes out at most once.
  notice->timer.cancel();
  notices_.remove(notice);
  if (auto* provider = core::tryFind<model::IDeviceProvider>())
    core::launch(provider->setDeviceBindSuc(area, userId, model), "setDeviceBindSuc");
  // Uses the state read at the start of the tick, so the line agrees with the reason for sending.
  // The send is launched, not awaited, so the line does not reflect its answer.
  if (connected)
    log_.addDeviceLog(model->id, model->name.value(), shell::trKey("成功发送关闭播报指令").toStdString(), true);
  else
    log_.addDeviceLog(model->id, model->name.value(), shell::trKey("播报指令发送超时，已强制发送").toStdString(), false);
}

}  // namespace pages::app_add_device
