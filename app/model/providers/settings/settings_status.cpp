// DeviceSettingProvider: status and parameter reads.
#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/coro.h"
#include "core/service_locator.h"
#include "device/commands/control/companion_commands.h"
#include "device/commands/detect/ai_command.h"
#include "device/commands/params_command.h"
#include "device/commands/status_command.h"
#include "device/records/status_result.h"
#include "logging/kq_log.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_small_providers.h"
#include "model/providers/settings/device_setting_provider.h"
#include "model/providers/settings/status_copies.h"
#include "model/providers/settings/setting_call.h"
#include "stores/device_manager.h"

namespace model {

namespace settings_status {

// Ages handed to the command layer with each read. BK models get the longer ones: statusAge picks
// between the two status ages, and do_getParams uses kParamsBkAge when its caller names no
// interval. kOtherAge serves the remaining models for both kinds of read.
constexpr std::chrono::seconds kBkFirstStatusAge{30};
constexpr std::chrono::seconds kBkStatusAge{60};
constexpr std::chrono::seconds kParamsBkAge{30};
constexpr std::chrono::seconds kOtherAge{1};

// A BK model gets 30 seconds until do_getStatus has raised isBKStatusOK, then 60. The flag lives
// on the model, so the change first shows in the call after a successful read, not in that read
// itself.
std::chrono::seconds statusAge(const DeviceModel& model) {
  if (!DeviceSettingProvider::_isBKType(model)) return kOtherAge;
  return model.isBKStatusOK ? kBkStatusAge : kBkFirstStatusAge;
}

// Copies one status reply into the model, and partly into the device store, so do_getStatus calls
// it only with a non-null status. Multi-sensor handling is left to applyMultiSensorRules, which
// does nothing when the reply lacks its stream key.
void copyStatus(const device::StatusResult& status, DeviceModel& model) {
  const device::ReplyMap& reply = status.sourceData;
  const std::string manualLight = reply.value("support_manual_light");
  model.support_manual_light.set(manualLight);
  (void)settings::deviceStore().setSupportManualLight(model.id, manualLight);
  // A missing key and an empty value differ here: a missing key falls back to "1", while a key
  // that is present but empty skips the set below and leaves the model's earlier value alone. The
  // same goes for recordmod.
  const std::string detectTime = reply.value("smartdetecttime", "1");
  const std::string recordMode = reply.value("recordmod", "1");
  if (!detectTime.empty()) model.smartdetecttime.set(detectTime);
  if (!recordMode.empty()) model.recordmod.set(recordMode);
  applyMultiSensorRules(reply, model);
  // Two results touch the SIM flag: "-4" raises it and "0" lowers it. Other results leave it as it
  // was, so an unrelated failure does not clear a known SIM problem.
  if (status.result == "-4") model.isUnknownSimCard.set(true);
  else if (status.result == "0") model.isUnknownSimCard.set(false);
}

// Expects a reply already checked for isSuccess, since it raises getParamsCgiSuccess at once.
// While that flag is down, do_getStatus starts a params read on each pass through its camera path.
void copyParams(const device::ParamResult& params, DeviceModel& model) {
  model.getParamsCgiSuccess = true;
  model.disable_audio.set(params.disable_audio);
  // The model gets a yes or no, while the store keeps the raw number: 2 becomes true here and
  // stays 2 there.
  model.isSupport12Mode.set(params.support12HourMode > 0);
  (void)settings::deviceStore().setSupportOsd12hourMode(model.id, params.support12HourMode);
  // A negative lamp value reaches the model but not the store. With 3 stored and -1 answered, the
  // model shows -1, the store keeps 3, and the next do_getParams puts 3 back before it asks the
  // device.
  if (params.LightingLamp >= 0) (void)settings::deviceStore().setDeviceLightingLamp(model.id, params.LightingLamp);
  model.LightingLamp.set(params.LightingLamp);
  if (params.cpu) {
    std::string upper = *params.cpu;
    // The lambda takes unsigned char because std::toupper is undefined for negative char values.
    // Upper-casing first makes the prefix test ignore case, so "hi35" passes as "HI35". A
    // different or absent cpu leaves isHI unchanged.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    if (upper.starts_with("HI")) {
      model.isHI.set(true);
      (void)settings::deviceStore().setDeviceHiCPU(model.id, true);
    }
  }
  model.netIP.set(params.ip);
}

}  // namespace settings_status

using namespace settings_status;

// Routes the read by device kind: an NVR and an NVR channel are handed to providers found through
// the locator, and other devices are asked through their AICommand. False comes back solely when
// isPlaying is explicitly false. A missing device, a missing command layer and a failed read all
// return true, so true does not prove that the model was refreshed.
QCoro::Task<bool> DeviceSettingProvider::do_getStatus(ModelPtr model, std::optional<bool> isPlaying) {
  auto ref = settings::deviceOf(*model);
  if (!ref) co_return true;
  if (ref->isNvr()) {
    if (auto* self = core::Locator::global().tryFind<IDeviceSettingProvider>())
      (void)co_await self->getDevInfoByNvr(model);
    co_return true;
  }
  if (ref->isNvrChannel()) {
    if (auto* devices = core::Locator::global().tryFind<IDeviceProvider>())
      (void)co_await devices->dealNvrChnResult(model->currentChn, model);
    co_return true;
  }
  // Comparing the optional with false matches an explicit false alone. An empty isPlaying compares
  // unequal and the read goes ahead.
  if (isPlaying == false) co_return false;
  auto* ai = ref->session->layer<device::AICommand>();
  if (!ai) co_return true;
  // Taken before isBKStatusOK is raised below, so the first good read of a BK model still uses 30
  // seconds.
  const std::chrono::seconds age = statusAge(*model);
  std::shared_ptr<device::StatusResult> status = co_await ai->getStatus(false, std::nullopt, age);
  if (status) {
    model->isBKStatusOK = true;
    copyStatus(*status, *model);
    // The flag goes up before the launch, so later status reads on this model do not start
    // dealChnResult again. The task is launched and not awaited, which lets the status read finish
    // without it.
    if (!model->isFirstDataForGetStatus) {
      model->isFirstDataForGetStatus = true;
      if (auto* devices = core::Locator::global().tryFind<IDeviceProvider>())
        core::launch(devices->dealChnResult(status, model), "dealChnResult");
    }
  }
  // An unset lamp counts as -1, so for a model with red and blue lights both an unset lamp and 0
  // lead to another params read; 1 or more does not.
  if (model->haveRedBlueLight.value() && model->LightingLamp.value().value_or(-1) < 1)
    core::launch(getParams(model), "getParams");
  if (!model->getParamsCgiSuccess) core::launch(getParams(model), "getParams");
  co_return true;
}

// True means that the reply carried a Wi-Fi name. A good reply without one is still copied into
// the model in full, yet returns false, so callers cannot read false as "nothing changed".
QCoro::Task<bool> DeviceSettingProvider::do_getParams(ModelPtr model, std::optional<int64_t> timeInterval) {
  // Shows the last stored lamp value before the device is asked, so the model has it even if the
  // read below fails.
  if (const auto lamp = settings::deviceStore().getDeviceLightingLamp(model->id); lamp && *lamp >= 0) model->LightingLamp.set(*lamp);
  auto ref = settings::deviceOf(*model);
  if (!ref) co_return false;
  auto* params = ref->session->layer<device::ParamsCommand>();
  if (!params) co_return false;
  // A caller's interval, in seconds, wins over the defaults, even when it is 0: the test is for
  // presence, not for value.
  const std::chrono::seconds age =
      timeInterval ? std::chrono::seconds(*timeInterval) : (_isBKType(*model) ? kParamsBkAge : kOtherAge);
  auto session = ref->session;
  std::optional<device::ParamResult> reply = co_await params->getParams(false, age);
  // One retry follows a missing or unsuccessful reply, this time with true as the first argument.
  // The command is looked up afresh because the raw pointer was taken before the wait, and the
  // layer may be absent by now.
  if (!reply || !reply->isSuccess) {
    params = session->layer<device::ParamsCommand>();
    if (!params) co_return false;
    reply = co_await params->getParams(true, age);
  }
  if (!reply || !reply->isSuccess) co_return false;
  copyParams(*reply, *model);
  if (reply->wifiParam && reply->wifiParam->wifi_ssid) {
    model->wifissid.set(*reply->wifiParam->wifi_ssid);
    co_return true;
  }
  co_return false;
}

// Hands copyStatusOther to callFamily as the step that fills the model. The outcome of the call is
// dropped: NVR types, missing devices and failed reads return true as well.
QCoro::Task<bool> DeviceSettingProvider::do_getStatusOther(ModelPtr model) {
  auto ref = settings::deviceOf(*model);
  if (!ref || ref->isNvrType()) co_return true;
  (void)co_await settings::callFamily<device::StatusCommand>(
      model, [](device::StatusCommand& status) { return status.getStatusOther(); }, copyStatusOther);
  co_return true;
}

// Passes no copy step, so the answer stays in the StatusCommand. do_getStatusMH2W issues the same
// command and then does the copying.
QCoro::Task<bool> DeviceSettingProvider::do_getStatusDP6V(ModelPtr model) {
  co_return co_await settings::callFamily<device::StatusCommand>(
      model, [](device::StatusCommand& status) { return status.getStatusDP6V(); });
}

// Returns true on each path, including a failed read, so the result says nothing about whether the
// model changed.
QCoro::Task<bool> DeviceSettingProvider::do_getStatusMH2W(ModelPtr model) {
  auto ref = settings::deviceOf(*model);
  if (!ref || ref->isNvrType()) co_return true;
  auto* status = ref->session->layer<device::StatusCommand>();
  if (!status) co_return true;
  auto session = ref->session;
  const bool read = co_await status->getStatusDP6V();
  if (!read) co_return true;
  // Looked up again through the kept session, because the earlier raw pointer dates from before
  // the wait.
  status = session->layer<device::StatusCommand>();
  if (!status) co_return true;
  model->aiChart.set(status->ai_enable);
  model->moreControl.set(status->control_dial);
  model->aiPTZ.set(status->gimbal_type);
  model->aiActionType.set(status->actionType);
  model->aiFucWater.set(status->funcWater);
  model->aiFucLight.set(status->funcLight);
  model->regionValue.set(status->region_value);
  model->product_type.set(status->product_type);
  model->factory_name.set(status->factory_name);
  // Copied out before the language query below can suspend the coroutine. After that wait only
  // these copies and the model are used, not the status pointer.
  const std::string plateForm = status->plate_form;
  const std::string appId = status->app_id;
  // Matches "DP9V" anywhere in the product type. The query reads product_type back from the model,
  // so it relies on the set a few lines above.
  if (status->product_type.find("DP9V") != std::string::npos)
    if (auto* ai = core::Locator::global().tryFind<IAiProvider>())
      model->aiDeviceLanguage.set(co_await ai->queryDeviceTypeLanguage(Json(model->product_type.value())));
  model->plate_form.set(plateForm);
  model->app_id.set(appId);
  co_return true;
}

QCoro::Task<bool> DeviceSettingProvider::do_getFeederParam(ModelPtr model) {
  auto ref = settings::deviceOf(*model);
  if (!ref || ref->isNvr()) co_return false;
  co_return co_await settings::callFamily<device::FeederCommand>(
      model, [](device::FeederCommand& feeder) { return feeder.getFeederParam(); },
      [](device::FeederCommand& feeder, DeviceModel& m) {
        m.feederChildLockStatus.set(feeder.feederChildLockStatus);
        m.feederLedStatus.set(feeder.feederLedStatus);
        // The list is rebuilt and replaced as a whole, so a plan that the device no longer reports
        // disappears from the model.
        std::vector<DeviceModel::TextMap> plans;
        for (const auto& plan : feeder.feederDndPlans)
          plans.push_back({{"id", plan.id}, {"days", plan.days}, {"status", plan.status}});
        m.feederDndPlans.assign(std::move(plans));
      });
}

}  // namespace model
