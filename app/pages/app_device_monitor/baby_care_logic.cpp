#include "pages/app_device_monitor/baby_care_logic.h"

#include "core/service_locator.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/records/small_feature_models.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_monitor/baby_care_dialog.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {

const BabyCareKind kCryDetection{
    "CryDetection",
    shell::trNoop("哭声侦测"),
    shell::trNoop("触发哭声侦测就提醒用户"),
    shell::trNoop("@name分钟内不会提醒用户宝宝哭了"),
    &model::DeviceModel::cryDetectSettings,
    &model::IDeviceSettingProvider::getCryDetectData,
    &model::IDeviceSettingProvider::controlCryDetectData,
};

const BabyCareKind kNoiseDetection{
    "NoiseDetection",
    shell::trNoop("噪音检测"),
    shell::trNoop("触发噪音检测就提醒用户"),
    shell::trNoop("@name分钟内不会提醒用户"),
    &model::DeviceModel::noiseDetectSettings,
    &model::IDeviceSettingProvider::getNoiseDetectData,
    &model::IDeviceSettingProvider::controlNoiseDetectData,
};

namespace baby_care_logic {
namespace {

constexpr const char* kCareRefused = "设置失败";

// The minutes shown for an interval above 0: whole minutes, and 5 for 1 to 59 seconds.
int64_t careShownMinutes(int64_t seconds) {
  const int64_t minutes = seconds / 60;
  return minutes == 0 ? 5 : minutes;
}

}  // namespace
}  // namespace baby_care_logic

using namespace baby_care_logic;

BabyCareLogic::BabyCareLogic(const BabyCareKind& kind, AppDeviceMonitorState& state, QObject* owner,
                             std::function<uint64_t()> loadNumber)
    : kind_(kind), state_(state), owner_(owner), loadNumber_(std::move(loadNumber)) {
  chooser_ = [](QString title, std::vector<CareChoice> choices,
                std::optional<int64_t> current) -> QCoro::Task<std::optional<int64_t>> {
    co_return co_await showCareChoiceDialog(std::move(title), std::move(choices), current);
  };
}

void BabyCareLogic::onInit() {
  const model::ModelPtr device = state_.device();
  settings.set(device ? (*device).*kind_.record : nullptr);
}

model::SettingsItemModel* BabyCareLogic::recordOf(const model::ModelPtr& device) const {
  return device ? ((*device).*kind_.record).get() : nullptr;
}

bool BabyCareLogic::readNow(const model::ModelPtr& device) const {
  return device && readDevice_.lock() == device && readLoad_ == loadNumber_();
}

QCoro::Task<void> BabyCareLogic::loadData(model::ModelPtr device, uint64_t number) {
  const QPointer<QObject> alive = owner_;
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  if (!device || !provider) co_return;
  const uint64_t mine = ++loads_;
  const model::SettingsItemModel* record = recordOf(device);
  if (!record || !record->sensitivity.value() || !record->interval.value()) request.set(true);
  const bool read = co_await (provider->*kind_.read)(device);
  if (!alive) co_return;
  if (read) {
    readDevice_ = device;
    readLoad_ = number;
  }
  if (state_.device() == device) settings.set((*device).*kind_.record);
  if (mine == loads_ && !writing.value()) request.set(false);
}

std::shared_ptr<model::SettingsItemModel> BabyCareLogic::buildSettings(std::optional<int64_t> interval,
                                                                       std::optional<int64_t> sensitivity,
                                                                       std::optional<bool> switchFlag) const {
  const model::SettingsItemModel* held = recordOf(state_.device());
  auto built = std::make_shared<model::SettingsItemModel>();
  const auto pick = [](auto given, auto heldValue, auto fallback) { return given ? *given : heldValue.value_or(fallback); };
  built->switchFlag.set(pick(switchFlag, held ? held->switchFlag.value() : std::nullopt, false));
  built->sensitivity.set(pick(sensitivity, held ? held->sensitivity.value() : std::nullopt, int64_t{1}));
  built->interval.set(pick(interval, held ? held->interval.value() : std::nullopt, int64_t{0}));
  return built;
}

QCoro::Task<void> BabyCareLogic::control(bool on) {
  if (writing.value()) co_return;
  request.set(true);
  co_await send(std::nullopt, std::nullopt, on);
}

QCoro::Task<void> BabyCareLogic::selectSensitivity(int64_t value) {
  if (writing.value()) co_return;
  co_await send(std::nullopt, value, std::nullopt);
}

QCoro::Task<void> BabyCareLogic::selectInterval(int64_t seconds) {
  if (writing.value()) co_return;
  co_await send(seconds, std::nullopt, std::nullopt);
}

QCoro::Task<void> BabyCareLogic::send(std::optional<int64_t> interval, std::optional<int64_t> sensitivity,
                                      std::optional<bool> switchFlag) {
  const QPointer<QObject> alive = owner_;
  const model::ModelPtr device = state_.device();
  auto* provider = core::tryFind<model::IDeviceSettingProvider>();
  if (!device || !provider) {
    request.set(false);
    co_return;
  }
  writing.set(true);
  bool accepted = false;
  // Values the camera never reported are read first: the defaults stand only for keys a
  // successful reply left out.
  bool known = readNow(device);
  if (!known) {
    known = co_await (provider->*kind_.read)(device);
    if (!alive) co_return;
    if (known) {
      readDevice_ = device;
      readLoad_ = loadNumber_();
    }
  }
  if (known) {
    const std::shared_ptr<model::SettingsItemModel> record = buildSettings(interval, sensitivity, switchFlag);
    accepted = co_await (provider->*kind_.write)(device, record);
    if (!alive) co_return;
  }
  if (state_.device() == device) settings.set((*device).*kind_.record);
  writing.set(false);
  request.set(false);
  if (!accepted && state_.device() == device) widgets::showGetSnackBar(shell::trKey(kCareRefused));
}

QCoro::Task<void> BabyCareLogic::changeSensitivity() { co_await choose(true); }

QCoro::Task<void> BabyCareLogic::changeNotifyInterval() { co_await choose(false); }

QCoro::Task<void> BabyCareLogic::choose(bool sensitivity) {
  const QPointer<QObject> alive = owner_;
  if (writing.value() || !chooser_) co_return;
  const std::shared_ptr<model::SettingsItemModel> record = settings.value();
  const std::optional<int64_t> current =
      record ? (sensitivity ? record->sensitivity.value() : record->interval.value()) : std::nullopt;
  const QString title = sensitivity ? shell::trKey("灵敏度") : shell::trKey("间隔提醒时间");
  std::vector<CareChoice> choices = intervalChoices();
  if (sensitivity) choices = sensitivityChoices();
  auto asking = chooser_(title, std::move(choices), current);
  const std::optional<int64_t> chosen = co_await std::move(asking);
  if (!alive || !chosen) co_return;
  if (sensitivity) {
    co_await selectSensitivity(*chosen);
  } else {
    co_await selectInterval(*chosen);
  }
}

std::vector<CareChoice> BabyCareLogic::sensitivityChoices() {
  return {{0, shell::trKey("低")}, {1, shell::trKey("中")}, {2, shell::trKey("高")}};
}

std::vector<CareChoice> BabyCareLogic::intervalChoices() {
  // The minute texts read the same in every language.
  return {{0, shell::trKey("关闭间隔时间")},
          {60, QStringLiteral("1min")},
          {300, QStringLiteral("5min")},
          {600, QStringLiteral("10min")},
          {900, QStringLiteral("15min")}};
}

QString BabyCareLogic::detectionDesc(std::optional<int64_t> sensitivity) {
  if (sensitivity == 0) return shell::trKey("低");
  if (sensitivity == 1) return shell::trKey("中");
  if (sensitivity == 2) return shell::trKey("高");
  return {};
}

QString BabyCareLogic::intervalText(std::optional<int64_t> seconds) {
  if (!seconds || *seconds <= 0) return shell::trKey("无");
  return QString::number(careShownMinutes(*seconds)) + QStringLiteral("min");
}

QString BabyCareLogic::intervalTips(const BabyCareKind& kind, std::optional<int64_t> seconds) {
  if (!seconds || *seconds <= 0) return shell::trKey(kind.tipAlways);
  return shell::trParams(kind.tipWithin, {{"name", QString::number(careShownMinutes(*seconds))}});
}

}  // namespace pages
