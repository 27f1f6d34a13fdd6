/*
 * Loads what the detection and alarm tab shows whenever the selection or its revision changes.
 * Each load takes a number, fills the row flags from stored account blocks, then launches several
 * reads that run beside each other; the longest one walks through the camera's settings in
 * sequence. Answers about the camera go into its own model, while those for the shared tab state
 * are written only if the load is still current. The row parts are owned here and get callbacks
 * into this controller to check the load number or whether the plans were read.
 */
#include "pages/app_device_monitor/app_device_monitor_logic.h"

#include <array>
#include <charconv>

#include "core/coro.h"
#include "core/service_locator.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/interface/i_user_provider.h"
#include "model/records/small_feature_models.h"
#include "model/records/user_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_detection_distance/app_detection_distance_config.h"
#include "pages/app_doorbell_monitor_judge/app_doorbell_monitor_judge_config.h"
#include "stores/label_store.h"
#include "translations/app_translation_service.h"
#include "widgets/management/app_device_manage_state.h"

namespace pages {
namespace app_device_monitor_logic {
namespace {

model::IDeviceSettingProvider* settings() { return core::tryFind<model::IDeviceSettingProvider>(); }

// The monitor block's keys and the row flags they switch.
constexpr std::array<std::pair<const char*, core::Rx<bool> AppDeviceMonitorState::*>, 13> kMonitorFlags{{
    {"m1", &AppDeviceMonitorState::sys_setting_monitor_alarmSwith},
    {"m2", &AppDeviceMonitorState::sys_setting_monitor_distance},
    {"m3", &AppDeviceMonitorState::sys_setting_monitor_frequency},
    {"m4", &AppDeviceMonitorState::sys_setting_monitor_wandering},
    {"m5", &AppDeviceMonitorState::sys_setting_monitor_humanoid},
    {"m6", &AppDeviceMonitorState::sys_setting_monitor_cloudVideo},
    {"m7", &AppDeviceMonitorState::sys_setting_monitor_videoTime},
    {"m8", &AppDeviceMonitorState::sys_setting_monitor_devalarmsound},
    {"m9", &AppDeviceMonitorState::sys_setting_monitor_whiteLight},
    {"m10", &AppDeviceMonitorState::sys_setting_monitor_sire},
    {"m11", &AppDeviceMonitorState::sys_setting_monitor_redBlue},
    {"m12", &AppDeviceMonitorState::sys_setting_monitor_alarmZoom},
    {"m13", &AppDeviceMonitorState::sys_setting_monitor_alarmTime},
}};

// A boolean of a held block; an absent key (or one of another kind) keeps `fallback`.
bool blockFlag(const nlohmann::json& block, const char* key, bool fallback) {
  const auto found = block.find(key);
  // The end check must come first, since the iterator is read after it. A number such as 0 is not
  // taken as false.
  return found != block.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

// The whole text must be one number: "30" gives 30, while "30d", an empty text or a value beyond
// 64 bits gives nothing.
std::optional<int64_t> wholeNumber(const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Without a current locale the language of a default UiLocale is used.
std::string tabLanguage() {
  return shell::AppTranslationService::currentLocale().value_or(shell::UiLocale{}).language;
}

}  // namespace
}  // namespace app_device_monitor_logic

using namespace app_device_monitor_logic;

// Members are built in the header's order, not this list's, so frequencyLevel_ must stay declared
// above frequencyDetection_, which takes its tempSelectedLevel. The load counters are declared
// after the parts, so a part must not call its callback from its own constructor.
AppDeviceMonitorLogic::AppDeviceMonitorLogic()
    : detectionTime_(std::make_unique<DetectionTimeLogic>(state(), this,
                                                          [this](const auto& device) { return plansReadNow(device); })),
      sensitivity_(std::make_unique<SensitivityLogic>(state(), this)),
      alarmLights_(std::make_unique<AlarmLightLogic>(state(), this)),
      motionType_(std::make_unique<MotionTypeLogic>(state(), this,
                                                    [this](const auto& device) { return plansReadNow(device); })),
      videoTime_(std::make_unique<VideoTimeLogic>(state(), this)),
      cloudSwitch_(std::make_unique<CloudSwitchLogic>(state(), this)),
      frequencyLevel_(std::make_unique<FrequencyLevelLogic>(state(), this)),
      frequencyDetection_(
          std::make_unique<FrequencyDetectionLogic>(state(), this, frequencyLevel_->tempSelectedLevel)),
      motionInterval_(std::make_unique<MotionIntervalLogic>(state(), this)),
      wanderDetection_(std::make_unique<WanderDetectionLogic>(state(), this)),
      vehicleDetection_(std::make_unique<VehicleDetectionLogic>(state(), this)),
      regionalCell_(std::make_unique<RegionalCellLogic>(state())),
      cryDetection_(std::make_unique<CryDetectionLogic>(state(), this, [this] { return load_; })),
      noiseDetection_(std::make_unique<NoiseDetectionLogic>(state(), this, [this] { return load_; })),
      humanFollow_(std::make_unique<HumanFollowLogic>(state(), this)) {
  lazyPut<HumanFollowLogic>(*humanFollow_);
  lazyPut<NoiseDetectionLogic>(*noiseDetection_);
  lazyPut<CryDetectionLogic>(*cryDetection_);
  lazyPut<WanderDetectionLogic>(*wanderDetection_);
  lazyPut<MotionIntervalLogic>(*motionInterval_);
  // The cells belong to the frequency detection part; there is no member for them here.
  lazyPut<FrequencyCellLogic>(frequencyDetection_->cells());
  lazyPut<FrequencyDetectionLogic>(*frequencyDetection_);
  lazyPut<FrequencyLevelLogic>(*frequencyLevel_);
  lazyPut<VehicleDetectionLogic>(*vehicleDetection_);
  lazyPut<CloudSwitchLogic>(*cloudSwitch_);
  lazyPut<VideoTimeLogic>(*videoTime_);
  lazyPut<RegionalCellLogic>(*regionalCell_);
  lazyPut<MotionTypeLogic>(*motionType_);
  lazyPut<AlarmLightLogic>(*alarmLights_);
  lazyPut<SensitivityLogic>(*sensitivity_);
  lazyPut<DetectionTimeLogic>(*detectionTime_);
}

// The listeners capture this object, so they are dropped while it is still whole, also when
// onClose never ran.
AppDeviceMonitorLogic::~AppDeviceMonitorLogic() { _deviceModelWorker.clear(); }

void AppDeviceMonitorLogic::onInit() {
  // A repeated onInit would otherwise leave two listeners, and each change would start two loads.
  _deviceModelWorker.clear();
  const auto reload = [this](const auto&) { _inteDate(); };
  _deviceModelWorker.push_back(state().deviceModel.listen(reload));
  // The revision is raised once the device is connected and its channel awake, so a selection made
  // before that is loaded again.
  _deviceModelWorker.push_back(state().manage().selectedDeviceRevision.listen(reload));
  SuperPutController::onInit();
  noiseDetection_->onInit();
  cryDetection_->onInit();
  // Covers a device selected before the listeners existed. It comes after the two onInit calls
  // because the load may start reads in those parts.
  _inteDate();
}

void AppDeviceMonitorLogic::onClose() {
  // Listeners go first: a load started after stopWatching would begin watching the type again.
  _deviceModelWorker.clear();
  motionType_->stopWatching();
  SuperPutController::onClose();
}

bool AppDeviceMonitorLogic::isCurrentLoad(uint64_t number, const std::shared_ptr<model::DeviceModel>& device) const {
  // Both halves are needed. The number rules out an older load of the same device; the device
  // check covers a cleared selection, where _inteDate returns without raising the number.
  return number == load_ && state().device() == device;
}

bool AppDeviceMonitorLogic::plansReadNow(const std::shared_ptr<model::DeviceModel>& device) const {
  // Both counters start at 0, so equality alone would be true before any load. If load 3 read the
  // plans, this turns false as soon as load 4 starts and stays so until its own read succeeds.
  return device && plansReadBy_ != 0 && plansReadBy_ == load_ && state().device() == device;
}

void AppDeviceMonitorLogic::_inteDate() {
  const std::shared_ptr<model::DeviceModel> device = state().device();
  if (!device) return;
  // Taken before anything is launched, so all reads of this load carry the same number and older
  // ones become outdated at once.
  const uint64_t number = ++load_;
  auto sound = std::make_shared<SoundConfigModel>();
  sound->id = device->id;
  // A new object for each load, so sound settings of the previous device do not carry over.
  state().soundConfigModel = std::move(sound);
  motionType_->watchType(device);
  getApDeviceFunctionHideOrShow();
  // Launched, not awaited: a slow or failed read holds up none of the others, and nothing here may
  // rely on the order in which they finish.
  core::launch(getApDeviceStatus(device, number), "access-point status");
  core::launch(getCgi(device, number), "detection and alarm settings");
  core::launch(onGetLowPower(device), "low-power mode");
  core::launch(initColoudData(device, number), "low-power cloud days");
  core::launch(vehicleDetection_->initVehicleDetection(), "vehicle detection");
  videoTime_->initSampleDataVideoTime();
  frequencyLevel_->_initSampleData();
  frequencyLevel_->initSelectFrequenModel();
  // Works from what the model holds now; getCgi repeats it once the intervals have been read.
  frequencyDetection_->initFrequency2SampleData();
}

void AppDeviceMonitorLogic::getApDeviceFunctionHideOrShow() {
  AppDeviceMonitorState& tab = state();
  // The fallback is the flag's present value, not true: a block of just m2 = false hides the
  // distance row and leaves the others, and a hidden row returns only when a block says true.
  if (const auto& monitor = stores::LabelStore::of(stores::LabelBlock::Monitor).held(); monitor && monitor->is_object())
    for (const auto& [key, flag] : kMonitorFlags) (tab.*flag).set(blockFlag(*monitor, key, (tab.*flag).value()));
  // The AI block as the push channel stores it carries neither name; absent keeps the rows.
  if (const auto& ai = stores::LabelStore::of(stores::LabelBlock::Ai).held(); ai && ai->is_object()) {
    tab.sys_setting_pinpoint.set(blockFlag(*ai, "sys_setting_pinpoint", tab.sys_setting_pinpoint.value()));
    tab.sys_setting_track.set(blockFlag(*ai, "sys_setting_track", tab.sys_setting_track.value()));
  }
}

QCoro::Task<void> AppDeviceMonitorLogic::readCloudService(std::shared_ptr<model::DeviceModel> device, uint64_t number) {
  auto self = core::guard(this);
  if (device->data && device->data->type() == "NVR") co_return;
  auto* devices = core::tryFind<model::IDeviceProvider>();
  if (!devices) co_return;
  // The cloud service is looked up by the part before the first underscore: "ab12_3" becomes
  // "ab12". Without an underscore, find gives npos and substr keeps the whole id.
  const std::string id = device->id.substr(0, device->id.find('_'));
  const std::shared_ptr<model::CloudInfoModel> cloud = co_await devices->getDeviceCloudInfoModel(id, false);
  CORE_GUARD_OR_RETURN(self);
  // The two values below belong to the tab, not the device, so an answer for an earlier selection
  // is dropped.
  if (!cloud || !cloud->isOpen || !isCurrentLoad(number, device)) co_return;
  state().isOpenLong.set(true);
  state().cloudSwitchLong.set(cloud->activation == 1);
}

QCoro::Task<void> AppDeviceMonitorLogic::readAlarmSettings(std::shared_ptr<model::DeviceModel> device) {
  auto self = core::guard(this);
  // Awaited before the record length is chosen, so that the choice sees the fresh settings. The
  // result is ignored: after a failed read the choice is made from what the model already holds.
  if (auto* provider = settings()) (void)co_await provider->alarmStatus(device);
  CORE_GUARD_OR_RETURN(self);
  co_await videoTime_->initVideoTimeSelectModel(false);
}

// The reads follow one another, and each wait is followed by a guard because this controller may
// be gone when it returns. An outdated load still finishes its reads, since they fill the device's
// own model; only writes to the tab are checked.
QCoro::Task<void> AppDeviceMonitorLogic::getCgi(std::shared_ptr<model::DeviceModel> device, uint64_t number) {
  auto self = core::guard(this);
  auto* provider = settings();
  if (!provider) co_return;
  // The alarm settings (the switch of cameras without AI detection, the record length and
  // its mark), read beside the rest: the one read a battery camera's load starts and the
  // record length's read of every camera (a second read beside it would be refused).
  core::launch(readAlarmSettings(device), "alarm settings");
  if (device->isSupportLowPower.value() != true) {
    co_await readCloudService(device, number);
    CORE_GUARD_OR_RETURN(self);
  }
  const bool plansRead = co_await provider->getMotionAlarmPlan(device);
  CORE_GUARD_OR_RETURN(self);
  if (plansRead && isCurrentLoad(number, device)) {
    // From here plansReadNow is true and rows may send plans. It is set before the filter runs,
    // because that part holds plansReadNow as its check.
    plansReadBy_ = number;
    // Only a list the camera just reported can decide the choice (a failed read would
    // otherwise store "all day" for a camera that has plans).
    detectionTime_->filterUserSelection(device, [this, number, device] { return isCurrentLoad(number, device); });
  }
  // Each step reads when the camera offers it; a failed read leaves the model as it was.
  const auto step = [&](bool when, auto operation) -> QCoro::Task<void> {
    // The lambda captures by reference, so a step must be awaited in place; launched, it could
    // outlive the variables it uses.
    if (when) (void)co_await (provider->*operation)(device);
  };
  const std::optional<int64_t> type = device->motionPushEnable.value();
  // The detection type picks the sensitivity to read: 5 reads the human level, 0, 1 and 6 the
  // motion level. Another type, or none known, reads neither.
  if (type == 5) {
    co_await step(true, &model::IDeviceSettingProvider::getHumanSensitivityLevel);
  } else if (type == 1 || type == 6 || type == 0) {
    co_await step(true, &model::IDeviceSettingProvider::getMotionSensitivityLevel);
  }
  CORE_GUARD_OR_RETURN(self);
  // Either ability is enough: no PIR adjustment but a people detection of 2 still reads the range.
  co_await step(device->supportPirDistanceAdjust.value() == 1 || device->supportPeopleDetection.value() > 0,
                &model::IDeviceSettingProvider::getDetectionRange);
  CORE_GUARD_OR_RETURN(self);
  co_await step(device->haveSiren.value(), &model::IDeviceSettingProvider::getSirenMode);
  CORE_GUARD_OR_RETURN(self);
  if (device->haveWhiteLight.value()) {
    const bool read = co_await provider->getLightMode(device);
    CORE_GUARD_OR_RETURN(self);
    const std::optional<int64_t> mode = device->whiteLightMode.value();
    // Stored only after a successful read; otherwise the old mode in the model would be kept as if
    // the camera had reported it.
    if (auto* devices = core::tryFind<model::IDeviceProvider>(); read && mode && devices)
      core::launch(devices->setDeviceAlarmWhiteLightMode(device->id, *mode), "white-light mode");
  }
  co_await step(device->haveRedBlueLight.value(), &model::IDeviceSettingProvider::getRedBlueLightMode);
  CORE_GUARD_OR_RETURN(self);
  co_await step(device->supportHumanDetect.value() == 1, &model::IDeviceSettingProvider::getHumanTracking);
  CORE_GUARD_OR_RETURN(self);
  co_await step(device->supportHumanoidFrame.value() == 1, &model::IDeviceSettingProvider::getHumanFraming);
  CORE_GUARD_OR_RETURN(self);
  const bool battery = device->isSupportLowPower.value() == true;
  // The two interval reads are chosen separately inside. A mains camera with sleep check support
  // does both in turn, one without it only the V3 read; a battery camera does the first if it is
  // supported, else neither.
  if (device->supportSleepCheckInterval.value() == 1 || !battery) {
    co_await step(device->supportSleepCheckInterval.value() == 1, &model::IDeviceSettingProvider::getCheckInterval);
    CORE_GUARD_OR_RETURN(self);
    co_await step(!battery, &model::IDeviceSettingProvider::getCheckIntervalV3);
    CORE_GUARD_OR_RETURN(self);
  }
  // Placed after the interval reads because the frequency rows are rebuilt from the values they
  // brought in.
  if (isCurrentLoad(number, device)) {
    frequencyDetection_->initFrequency2SampleData();
    if (device->isNewBKDevice()) motionInterval_->updateMotionInterval();
  }
  // Nothing later in the load depends on the remaining reads, so they are launched side by side.
  if (device->supportLingerCheck.value() == 1)
    core::launch(provider->getCheckInterval(device), "loitering interval");
  if (device->supportHumanoidZoom.value() == 1) core::launch(provider->getHumanZoom(device), "humanoid zoom");
  if (device->isSupportBabyCare.value()) {
    // The number goes along so that the part can compare it with load_ through the callback given
    // at construction.
    core::launch(cryDetection_->loadData(device, number), "cry detection");
    core::launch(noiseDetection_->loadData(device, number), "noise detection");
  }
}

QCoro::Task<void> AppDeviceMonitorLogic::getApDeviceStatus(std::shared_ptr<model::DeviceModel> device, uint64_t number) {
  auto self = core::guard(this);
  auto* provider = settings();
  if (!provider) co_return;
  const bool serving = co_await provider->isApDevice(device);
  CORE_GUARD_OR_RETURN(self);
  // This flag belongs to the tab state, hence the check that the low-power read below does
  // without.
  if (isCurrentLoad(number, device)) state().isApDevice.set(serving);
}

// Takes no load number, since the answers concern only the device's model.
QCoro::Task<void> AppDeviceMonitorLogic::onGetLowPower(std::shared_ptr<model::DeviceModel> device) {
  auto self = core::guard(this);
  auto* provider = settings();
  if (!provider) co_return;
  (void)co_await provider->getLowPowerMode(device);
  CORE_GUARD_OR_RETURN(self);
  // The second request goes out only after the first has ended, and only for a camera with the
  // smart sleep feature.
  if (device->supportSmartElectricitySleep.value() == 1) (void)co_await provider->getSmartElectricitySleep(device);
}

QCoro::Task<void> AppDeviceMonitorLogic::initColoudData(std::shared_ptr<model::DeviceModel> device, uint64_t number) {
  auto self = core::guard(this);
  auto& store = stores::LabelStore::of(stores::LabelBlock::Userinfo);
  // The user is fetched only when no account block is held yet. The call to current is made for
  // its effect on the store, so its result is dropped and held is asked again below.
  if (!store.held()) {
    auto* users = core::tryFind<model::IUserProvider>();
    if (!users) co_return;
    const std::shared_ptr<model::UserModel> user = co_await users->getSignUser();
    CORE_GUARD_OR_RETURN(self);
    if (!user) co_return;
    (void)store.current(std::to_string(user->userId));
  }
  if (!store.held() || !isCurrentLoad(number, device)) co_return;
  // Every language other than "zh" uses the English entry.
  const bool chinese = tabLanguage() == "zh";
  const std::string text = store.text(chinese ? "lowpoe_cloud_zh" : "lowpoe_cloud_en");
  if (text.empty()) co_return;
  // An entry that is not a plain whole number leaves the days as they were.
  if (const auto days = wholeNumber(text)) state().lowpoeCloud.set(*days);
}

void AppDeviceMonitorLogic::openDetectionDistance() {
  // The device is taken once and handed over, so a later selection does not change which device
  // the dialog is for. Nothing opens without a selection.
  if (auto device = state().device()) core::launch(openDetectionDistanceDialog(device), "detection distance");
}

void AppDeviceMonitorLogic::openHumanoidJudgement() {
  if (auto device = state().device()) core::launch(openHumanoidJudgementDialog(device), "humanoid judgement");
}

}  // namespace pages
