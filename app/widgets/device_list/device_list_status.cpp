// The status texts of the device rows and the per-device read of the AOV support.
#include "core/coro.h"
#include "core/service_locator.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "stores/device_manager.h"
#include "translations/app_translation_service.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/app_device_logic_private.h"
#include "widgets/device_list/status_texts.h"

namespace widgets {
namespace device_list_status {

// An empty key is returned as it came, so the translation service is not asked about a row that
// has no status text.
std::string translated(const std::string& key) {
  return key.empty() ? key : shell::AppTranslationService::translate(key);
}

// The comparison looks at the language code alone and ignores any region; with no current locale
// the answer is false.
bool chineseInterface() {
  const auto locale = shell::AppTranslationService::currentLocale();
  return locale && locale->language == "zh";
}

}  // namespace device_list_status

std::string AppDeviceLogic::getDeviceStatusText(model::DeviceOnLineState onLine,
                                                model::DeviceConnectState connect) const {
  return device_list_status::translated(status_texts::deviceStatusKey(onLine, connect));
}

// Callers hold a plain reference, while the coroutine needs an owning pointer, so this finds the
// owner by comparing addresses, not ids. Top-level devices are searched first, then the channels
// of the desktop entries. A model held in neither list, such as a local copy, gives nullptr, and
// _getText then starts no read.
AppDeviceLogic::ModelPtr AppDeviceLogic::sharedModelOf(const model::DeviceModel& model) const {
  for (const auto& device : state().devices.value()) {
    if (device.get() == &model) return device;
  }
  for (const auto& entry : state().desktopDevices.value()) {
    for (const auto& channel : entry->nvrList) {
      if (channel.get() == &model) return channel;
    }
  }
  return nullptr;
}

std::string AppDeviceLogic::_getText(model::DeviceModel& model, model::DeviceOnLineState onLine,
                                     model::DeviceConnectState connect) {
  // This is a copy taken before the launch. A QCoro task runs at once up to its first suspension,
  // so getShowAOVMode may fill the model's field before the next lines; this call still works with
  // the unset value.
  const auto support = model.supportWorkModeV2;
  if (!support) {
    if (auto shared = sharedModelOf(model)) core::launch(getShowAOVMode(std::move(shared)), "getShowAOVMode");
  }
  const auto current = model.currWorkModeV2.value();
  // The log flag depends on bit 16 alone: a value of 17 logs true, 15 logs false. The row text
  // does not use it and gets its answer from aovActive below.
  if (support && *support > 0) {
    KQLog::file(std::string("_statusText supportAOVModeV2:") + ((*support & 16) ? "true" : "false") +
                    " supportWorkModeV2:" + std::to_string(*support) +
                    " currWorkModeV2:" + (current ? std::to_string(*current) : "null"),
                "APP");
  }
  status_texts::StatusInputs in;
  in.onLine = onLine;
  in.connect = connect;
  in.wake = model.wakeState.value();
  in.isBK = model.isBK.value();
  in.isUnknownSimCard = model.isUnknownSimCard.value();
  in.remoteCloseCount = model.remoteCloseCount.value();
  in.aovActive = status_texts::aovActive(support, current);
  in.supportVuid = model.supportVuid.value();
  in.chinese = device_list_status::chineseInterface();
  return device_list_status::translated(status_texts::rowTextKey(in));
}

std::string AppDeviceLogic::getStateStr(model::DeviceModel& device) {
  model::DeviceModel* model = &device;
  const std::string text = _getText(device, model->onLineStatus.value(), model->connectState.value());
  status_texts::SimInputs sim;
  sim.isSupportSIMCard = model->isSupportSIMCard.value().value_or(false);
  sim.dataExpired4G = model->dataExpired4G.value();
  sim.lowPowerOff = model->onLineStatus.value() == model::DeviceOnLineState::lowPowerOff;
  sim.remaining = model->simCardFlowRemaining.value();
  sim.status = model->simCardStatus.value();
  sim.code = model->simCardCode.value();
  // The text passed in is already translated. An unchanged result is therefore returned as it is,
  // and only a different one is looked up as a key.
  const std::string result = status_texts::applySimRules(text, device_list_status::translated("离线"), sim);
  return result == text ? result : device_list_status::translated(result);
}

int AppDeviceLogic::_simCardOffLine(std::optional<double> remaining, const std::optional<std::string>& status,
                                    std::optional<int64_t> code) {
  return status_texts::simCardOffLine(remaining, status, code);
}

QCoro::Task<void> AppDeviceLogic::getShowAOVMode(ModelPtr model) {
  // One read per device at a time; the guard is cleared on every way out.
  if (!model || !d_->aovReads.insert(model->id).second) co_return;
  // The logic object can be destroyed while the coroutine is suspended. Release therefore holds a
  // guarded pointer and its own copy of the id, and leaves aovReads alone once the object is gone.
  auto self = core::guard(this);
  struct Release {
    QPointer<AppDeviceLogic> logic;
    std::string id;
    ~Release() {
      if (logic) logic->d_->aovReads.erase(id);
    }
  } release{self, model->id};
  auto& manager = stores::DeviceManager::getInstance();
  model->supportWorkModeV2 = manager.getSupportWorkModeV2Value(model->id);
  model->currWorkModeV2.set(manager.getCurrWorkModeV2(model->id));
  // A support value already held by the manager ends the read here. Otherwise the provider is
  // asked and its return value dropped; if the field stays unset, a later _getText starts another
  // read.
  if (model->supportWorkModeV2) co_return;
  if (auto* settings = core::tryFind<model::IDeviceSettingProvider>()) (void)co_await settings->getSupportMode(model);
}

}  // namespace widgets
