#include "pages/app_add_device/adding/nvr_bind.h"

#include <QCoroSignal>
#include <QString>

#include "cloud_api/app_web_api/app_web_api.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "device/global_data.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_user_provider.h"
#include "model/records/user_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_add_device/adding/add_results.h"
#include "pages/app_add_device/adding/nvr_password_dialog.h"
#include "stores/device_manager.h"
#include "translations/tr.h"

namespace pages::app_add_device {

namespace {

std::string textForm(const nlohmann::json& data) {
  return data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The service's "code" as a number, whether it comes as one or as a text.
std::optional<int64_t> codeOf(const nlohmann::json& data) {
  if (!data.is_object()) return std::nullopt;
  const auto code = data.find("code");
  if (code == data.end()) return std::nullopt;
  if (code->is_number_integer()) return code->get<int64_t>();
  if (code->is_string()) {
    bool ok = false;
    const qlonglong value = QString::fromStdString(code->get<std::string>()).toLongLong(&ok);
    if (ok) return value;
  }
  return std::nullopt;
}

}  // namespace

NvrBind::NvrBind(widgets::AppAddDeviceState& state, AddLog& log, Refresh refresh)
    : state_(state), log_(log), refresh_(std::move(refresh)) {}

NvrBind::~NvrBind() { onClose(); }

void NvrBind::onClose() {
  bindTimer_.cancel();
  if (!finished_) _finishNewBindNvr();
  newBindTimer_.cancel();
}

void NvrBind::endBinding() {
  if (!finished_) _finishNewBindNvr();
}

void NvrBind::progress(const widgets::WiredModel& device, const std::string& line) {
  log_.addDeviceLog(device.id, device.dname(), line, true);
}

void NvrBind::failure(const widgets::WiredModel& device, const std::string& line, const std::string& entry) {
  log_.addDeviceLog(device.id, device.dname(), line, false);
  log_.recordDeviceResult(device.id, device.dname(), false, entry);
}

// ---- the LAN binding ----

QCoro::Task<void> NvrBind::newBindNVRDevice(widgets::WiredModel device, QWidget* context) {
  auto self = core::guard(this);
  current_ = device;
  context_ = context;
  finished_ = false;
  state_.isAddingDevices.set(true);
  progress(device, shell::trKey("正在验证").toStdString());
  timeOut();
  core::launch(requestAddDevice(device), "newBindNVRDevice request");
  // A binding paused for the password stays open; this add ends with it.
  while (self && !finished_) co_await qCoro(this, &NvrBind::bindingEnded);
}

void NvrBind::timeOut() {
  newBindTimer_.cancel();
  counter_ = 0;
  newBindTimer_ = core::Clock::instance().repeating(kTick, this, [this] { tick(); });
}

void NvrBind::tick() {
  if (finished_) return;
  counter_ += 1;
  if (counter_ > kLastTick) {
    newBindTimer_.cancel();
    core::launch(listVerdict(current_, run_, shell::trNoop("绑定超时，设备列表未检索到当前设备")), "newBindNVRDevice verdict");
    return;
  }
  if (counter_ % kRequestEvery == 0) core::launch(requestAddDevice(current_), "newBindNVRDevice request");
}

QCoro::Task<bool> NvrBind::reloadAndFind(std::string deviceId) {
  auto self = core::guard(this);
  auto* provider = core::tryFind<model::IDeviceProvider>();
  if (!provider) co_return false;
  // The page's own loads can throw while no list was ever loaded: that counts as not
  // found, and the list reloads later.
  try {
    (void)co_await provider->loadDevices(false, false, true);
    CORE_GUARD_OR_RETURN(self, false);
    provider = core::tryFind<model::IDeviceProvider>();
    if (!provider) co_return false;
    const std::shared_ptr<model::DeviceModel> found = co_await provider->findNVRDevice(deviceId, nlohmann::json());
    co_return found != nullptr;
  } catch (const std::exception& error) {
    KQLog::warn(std::string("the recorder look-up failed: ") + error.what());
    co_return false;
  }
}

QCoro::Task<void> NvrBind::listVerdict(widgets::WiredModel device, uint64_t run, const char* missingKey) {
  auto self = core::guard(this);
  const bool found = co_await reloadAndFind(device.id);
  CORE_GUARD_OR_RETURN(self);
  if (stale(run)) co_return;
  if (found) co_return co_await _completeNewBindNvrSuccess(std::move(device));
  const std::string text = trText(missingKey);
  _completeNewBindNvrFailure(device, text, text);
}

QCoro::Task<void> NvrBind::requestAddDevice(widgets::WiredModel device) {
  if (requesting_ || finished_ || state_.isCancelled.value()) co_return;
  auto self = core::guard(this);
  const uint64_t run = run_;
  requesting_ = true;
  std::optional<cloud_api::HttpAnswer> answer;
  try {
    std::shared_ptr<model::UserModel> user;
    if (auto* users = core::tryFind<model::IUserProvider>()) user = co_await users->getSignUser();
    if (self && user) {
      auto api = cloud_api::AppWebApi::getInstance();
      auto asking = api->bindNVRDevice(std::to_string(user->userId), user->authKey, device.id, device.dname(),
                                       device.password);
      answer = co_await std::move(asking);
    }
  } catch (const std::exception& error) {
    // The tick asks again.
    KQLog::warn(std::string("newBindNVRDevice request failed: ") + error.what());
  }
  if (!self) co_return;
  requesting_ = false;
  if (!answer || stale(run)) co_return;

  if (answer->statusCode != 200) {
    KQLog::file("newBindNVRDevice error, " + std::to_string(answer->statusCode) + ", " + textForm(answer->data));
    _completeNewBindNvrFailure(device, shell::trKey("绑定请求失败").toStdString(),
                               shell::trKey("绑定请求失败").toStdString() + "(" + std::to_string(answer->statusCode) + ")");
    co_return;
  }
  const std::optional<int64_t> code = codeOf(answer->data);
  if (code == 200) {
    const bool loaded = co_await reloadAndFind(device.id);
    (void)loaded;  // the service's word decides; the load only refreshes the list
    CORE_GUARD_OR_RETURN(self);
    if (stale(run)) co_return;
    co_return co_await _completeNewBindNvrSuccess(std::move(device));
  }
  KQLog::file("newBindNVRDevice error, " + (code ? std::to_string(*code) : std::string("null")) + ", " +
              textForm(answer->data));
  if (code == 403 && counter_ < kNotReadyUntil) co_return;
  if (code == 0 || code == -20004) {
    const std::string text = shell::trKey("设备已被绑定").toStdString();
    co_return _completeNewBindNvrFailure(device, text, text);
  }
  if (code == -10000) {
    state_.pwdTime.set(state_.pwdTime.value() + 1);
    _pauseNewBindNvrForPassword();
    log_.addDeviceLog(device.id, device.dname(), shell::trKey("设备密码已被修改,需重新输入密码").toStdString(), false);
    core::launch(inputNewPswWhenPswModified(std::move(device)), "recorder password dialog");
    co_return;
  }
  co_await listVerdict(std::move(device), run, shell::trNoop("设备已被绑定"));
}

QCoro::Task<void> NvrBind::_completeNewBindNvrSuccess(widgets::WiredModel device) {
  auto self = core::guard(this);
  progress(device, shell::trKey("已完成绑定,设备添加成功").toStdString());
  log_.recordDeviceResult(device.id, device.dname(), true);
  try {
    co_await refresh_(device);
  } catch (const std::exception& error) {
    KQLog::warn(std::string("the list refresh after a recorder binding failed: ") + error.what());
  }
  CORE_GUARD_OR_RETURN(self);
  _finishNewBindNvr();
}

void NvrBind::_completeNewBindNvrFailure(const widgets::WiredModel& device, const std::string& logText,
                                         const std::string& entryText) {
  failure(device, logText, entryText);
  _finishNewBindNvr();
}

void NvrBind::_finishNewBindNvr() {
  newBindTimer_.cancel();
  counter_ = 0;
  finished_ = true;
  ++run_;
  state_.isAddingDevices.set(false);
  emit bindingEnded();
}

void NvrBind::_pauseNewBindNvrForPassword() {
  newBindTimer_.cancel();
  counter_ = 0;
  state_.isAddingDevices.set(false);
}

QCoro::Task<void> NvrBind::inputNewPswWhenPswModified(widgets::WiredModel device) {
  auto self = core::guard(this);
  const uint64_t run = run_;
  RecorderPasswordRequest request;
  request.deviceName = QString::fromStdString(device.dname());
  request.text = QString::fromStdString(state_.pwdValue.value());
  request.wrongBefore = state_.pwdTime.value() > 1;
  request.onEdited = [self](const QString& text) {
    if (self) self->state_.pwdValue.set(text.toStdString());
  };
  const std::optional<std::string> password = co_await askRecorderPassword(context_, std::move(request));
  CORE_GUARD_OR_RETURN(self);
  // Ended meanwhile (the add log's cancel or the page's close): nothing more.
  if (run != run_ || finished_) co_return;
  if (!password) {
    const std::string text = shell::trKey("绑定取消").toStdString();
    co_return _completeNewBindNvrFailure(device, text, text);
  }
  device.password = *password;
  co_await newBindNVRDevice(std::move(device), context_);
}

// ---- the direct add ----

std::string NvrBind::processErrorResult(const std::string& result) {
  if (endsRecorderPoll(result)) bindTimer_.cancel();
  return recorderResultMessage(result);
}

QCoro::Task<void> NvrBind::addDeviceNVRDirectly(widgets::WiredModel device) {
  auto self = core::guard(this);
  newPsw_.clear();
  auto* provider = core::tryFind<model::IDeviceProvider>();
  if (!provider) co_return;
  const int64_t code = co_await provider->addNVRDevice(device.id, device.password);
  CORE_GUARD_OR_RETURN(self);
  const std::string message = processErrorResult(std::to_string(code));
  KQLog::file("NVR=> addNVRDevice result= " + std::to_string(code) + " errorMessage= " + message);
  if (code == 0 || code == -1 || code == -10000 || code == -20002) co_return failure(device, message, message);
  if (code != -20001) co_return;

  provider = core::tryFind<model::IDeviceProvider>();
  if (!provider) co_return;
  for (const auto& listed : provider->getDevices(false))
    if (listed && listed->id == device.id && listed->data && listed->data->type() == "NVR") {
      auto& store = stores::DeviceManager::getInstance();
      (void)store.removeDevice(device.id);
      store.deleteModelMap(device.id);
      break;
    }
  device::GlobalData::instance().nvrCurrentData[device.id] = -1;
  newPsw_ = co_await provider->setNVRBBinding(device.id);
  CORE_GUARD_OR_RETURN(self);
  KQLog::file("NVR=> setNVRBBinding newP");
  if (newPsw_.empty()) {
    const std::string text = shell::trKey("设置新密码失败").toStdString();
    co_return failure(device, text, text);
  }
  startPoll(device);
}

void NvrBind::startPoll(const widgets::WiredModel& device) {
  bindTimer_.cancel();
  pollTicks_ = 0;
  finding_ = false;
  bindTimer_ = core::Clock::instance().repeating(kPollTick, this, [this, device] {
    pollTicks_ += 1;
    if (pollTicks_ >= kFindFromTick) core::launch(findDevice(device), "recorder findDevice");
    core::launch(getBindingResult(device), "recorder getBindingResult");
  });
}

QCoro::Task<void> NvrBind::getBindingResult(widgets::WiredModel device) {
  // One question at a time: a tick while the recorder has not answered asks nothing.
  if (asking_) co_return;
  auto self = core::guard(this);
  auto* provider = core::tryFind<model::IDeviceProvider>();
  if (!provider) co_return;
  asking_ = true;
  const std::string result = co_await provider->getNVRBBinding(device.id);
  CORE_GUARD_OR_RETURN(self);
  asking_ = false;
  KQLog::file("NVR=> getBindingResult result " + result);
  const std::string message = processErrorResult(result);
  if (result == "0") {
    co_await findDevice(device);
    CORE_GUARD_OR_RETURN(self);
    progress(device, shell::trKey("已完成绑定,设备添加成功").toStdString());
    log_.recordDeviceResult(device.id, device.dname(), true);
    co_return;
  }
  if (result == "-20002" || result == "-20004" || result == "-20005") failure(device, message, message);
}

QCoro::Task<void> NvrBind::findDevice(widgets::WiredModel device) {
  bindTimer_.cancel();
  // The 20th tick and a "0" answer may both ask: the recorder is looked up once.
  if (finding_) co_return;
  finding_ = true;
  auto self = core::guard(this);
  auto* provider = core::tryFind<model::IDeviceProvider>();
  if (!provider) co_return;
  (void)co_await provider->addNVRDevice(device.id, newPsw_);
  CORE_GUARD_OR_RETURN(self);
  std::shared_ptr<model::DeviceModel> found;
  for (int look = 0; look < 2 && !found; ++look) {
    if (look > 0) {
      co_await core::sleepFor(kLookAgain);
      CORE_GUARD_OR_RETURN(self);
    }
    provider = core::tryFind<model::IDeviceProvider>();
    if (!provider) co_return;
    try {
      found = co_await provider->findNVRDevice(device.id, nlohmann::json());
    } catch (const std::exception& error) {
      KQLog::warn(std::string("the recorder look-up failed: ") + error.what());
    }
    CORE_GUARD_OR_RETURN(self);
    if (look == 0) KQLog::file(std::string("NVR=> findDevice result ") + (found ? "true" : "false"));
  }
  if (!found) {
    log_.addDeviceLog(device.id, device.dname(), shell::trKey("设备列表未检索到当前设备").toStdString(), false);
  } else {
    co_await uploadInfo(found, device);
    CORE_GUARD_OR_RETURN(self);
  }
  try {
    co_await refresh_(device);
  } catch (const std::exception& error) {
    KQLog::warn(std::string("the list refresh after a recorder add failed: ") + error.what());
  }
}

QCoro::Task<void> NvrBind::uploadInfo(std::shared_ptr<model::DeviceModel> found, widgets::WiredModel device) {
  auto self = core::guard(this);
  const std::string name = trimmedText(device.name.value_or(""));
  if (!name.empty()) {
    found->name.set(name);
    if (found->data) found->data->setName(name);
  }
  if (found->data) found->data->setPassword(newPsw_);
  const std::string key = name.empty() ? std::string() : std::string("name");
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto* settings = core::tryFind<model::IDeviceSettingProvider>();
    if (!settings) break;
    const bool stored = co_await settings->updateDeviceInfo(found, key);
    CORE_GUARD_OR_RETURN(self);
    if (stored) co_return;
  }
  log_.addDeviceLog(device.id, device.dname(), shell::trKey("更新设备信息失败").toStdString(), false);
}

}  // namespace pages::app_add_device
