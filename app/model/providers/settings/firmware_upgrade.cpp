#include "model/providers/settings/firmware_upgrade.h"

#include <array>
#include <random>
#include <string_view>

#include "core/clock.h"
#include "core/coro.h"
#include "logging/kq_log.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"

namespace model::settings {

namespace firmware_upgrade {

using namespace std::chrono_literals;

constexpr auto kCameraTick = 1s;
constexpr auto kSlowCameraTick = 5s;
constexpr auto kNvrTick = 2s;
constexpr auto kCameraIdleAfter = 3s;
constexpr auto kNvrIdleAfter = 5s;
constexpr auto kReconnectDelay = 300ms;
constexpr auto kNvrReconnectDelay = 100ms;
constexpr auto kNvrRestartPause = 2s;
constexpr std::chrono::seconds kChannelLimit{199};
constexpr int64_t kHighestOffer = 4;
constexpr int64_t kRunning = 10;
constexpr int64_t kFinished = 20;
constexpr int64_t kFailed = -1;
constexpr int64_t kFailedAfterTransfer = -2;

bool isNvrEntry(const DeviceModel& model) { return model.data && model.data->type() == "NVR"; }

bool timerRuns(const DeviceModel& model) { return model.updateTimer && model.updateTimer->isActive(); }

std::string textOf(const std::optional<std::string>& text) { return text.value_or("null"); }

}  // namespace firmware_upgrade

using namespace firmware_upgrade;

RandomSource systemRandom() {
  return [engine = std::make_shared<std::minstd_rand>(std::random_device{}())](int max) {
    return std::uniform_int_distribution<int>(0, max)(*engine);
  };
}

bool FirmwareUpgrade::isChannelModel(const DeviceModel& model) { return model.id.find('_') != std::string::npos; }

FirmwareUpgrade::FirmwareUpgrade(FirmwareUpgradeLinks& links, RandomSource random, std::chrono::milliseconds nvrLimit)
    : links_(links), random_(std::move(random)), nvrLimit_(nvrLimit) {}

void FirmwareUpgrade::startRepeating(const ModelPtr& model, std::chrono::milliseconds period,
                                     std::function<void(const ModelPtr&)> tick) {
  std::weak_ptr<DeviceModel> weak = model;
  model->updateTimer = core::Clock::instance().repeating(period, this, [weak, tick = std::move(tick)] {
    if (auto live = weak.lock()) tick(live);
  });
}

// ---- cameras ----

void FirmwareUpgrade::startUpdateTimer(const ModelPtr& model) {
  const int64_t before = model->firmwareLevel.value();
  if (before >= 0 && before <= kHighestOffer) levelBefore_[model->id] = before;
  model->firmwareLevel.set(kRunning);
  _counterUpdate(model, false);
  const bool slow = isSlowTickVersion(model->currentSystemVer.value());
  if (timerRuns(*model)) return;
  versionBefore_[model->id] = model->currentSystemVer.value();
  model->firmwareProgress.set(0);
  startRepeating(model, slow ? std::chrono::milliseconds(kSlowCameraTick) : std::chrono::milliseconds(kCameraTick),
                 [this, slow](const ModelPtr& live) { _counterUpdate(live, slow); });
}

void FirmwareUpgrade::_counterUpdate(const ModelPtr& model, bool isT40) {
  if (model->firmwareProgress.value() >= 100) {
    _stopUpdateTimer(*model);
    if (isT40) connectD(model);
    std::weak_ptr<DeviceModel> weak = model;
    core::Clock::instance().singleShot(kCameraIdleAfter, this, [this, weak] {
      if (auto live = weak.lock()) core::launch(endCameraUpgrade(live), "camera upgrade end");
    });
    return;
  }
  const bool single = isT40 || model->isLocalDevice.value().value_or(false);
  const int64_t step = single ? 1 : 1 + random_(1);
  model->firmwareProgress.set(std::min<int64_t>(model->firmwareProgress.value() + step, 100));
  if (!isNvrEntry(*model)) connectD(model);
}

void FirmwareUpgrade::connectD(const ModelPtr& model) { core::launch(connectLater(model), "connectD"); }

QCoro::Task<void> FirmwareUpgrade::connectLater(ModelPtr model) {
  auto self = core::guard(this);
  co_await core::sleepFor(kReconnectDelay, this);
  CORE_GUARD_OR_RETURN(self);
  if (model->connectState.value() == DeviceConnectState::connected) co_return;
  const auto state = co_await links_.connectDevice(model);
  CORE_GUARD_OR_RETURN(self);
  if (state != DeviceConnectState::connected) co_return;
  model->connectState.set(DeviceConnectState::connected);
  // A bar that already ended (or a refused upgrade) is not brought back.
  if (model->firmwareLevel.value() == kRunning) model->firmwareProgress.set(100);
}

void FirmwareUpgrade::_stopUpdateTimer(DeviceModel& model) {
  if (!model.updateTimer) return;
  model.updateTimer->cancel();
  model.updateTimer.reset();
}

void FirmwareUpgrade::upgradeRefused(const ModelPtr& model) {
  _stopUpdateTimer(*model);
  levelBefore_.erase(model->id);
  versionBefore_.erase(model->id);
  model->firmwareLevel.set(kFailed);
  model->firmwareProgress.set(0);
}

void FirmwareUpgrade::upgradeUnanswered(const ModelPtr& model) {
  _stopUpdateTimer(*model);
  versionBefore_.erase(model->id);
  failKeepingOffer(model);
}

void FirmwareUpgrade::failKeepingOffer(const ModelPtr& model) {
  const auto found = levelBefore_.find(model->id);
  const int64_t current = model->firmwareLevel.value();
  // The offer the bar started from, else one a status check brought back meanwhile.
  const int64_t offer = found != levelBefore_.end() ? found->second : current > 0 && current <= kHighestOffer ? current : 0;
  if (found != levelBefore_.end()) levelBefore_.erase(found);
  model->firmwareLevel.set(kFailed);
  model->firmwareProgress.set(0);
  std::weak_ptr<DeviceModel> weak = model;
  core::Clock::instance().singleShot(kCameraIdleAfter, this, [weak, offer] {
    auto live = weak.lock();
    if (live && live->firmwareLevel.value() == kFailed) live->firmwareLevel.set(offer);
  });
}

QCoro::Task<void> FirmwareUpgrade::endCameraUpgrade(ModelPtr model) {
  auto self = core::guard(this);
  model->firmwareLevel.set(0);
  model->firmwareProgress.set(0);
  auto reading = links_.readStatus(model);
  const std::optional<std::string> reported = co_await std::move(reading);
  CORE_GUARD_OR_RETURN(self);
  const auto before = versionBefore_.find(model->id);
  if (before == versionBefore_.end()) co_return;  // another bar took over meanwhile
  const std::optional<std::string> was = before->second;
  versionBefore_.erase(before);
  if (model->firmwareLevel.value() == kRunning || timerRuns(*model)) co_return;
  // No status came (a camera still restarting): nothing to tell, the next status check
  // decides the offer.
  if (!was || !reported || *reported != *was) {
    levelBefore_.erase(model->id);
    co_return;
  }
  KQLog::warn("firmware upgrade of " + model->id + " ended on version " + *was + ": the camera installed nothing");
  failKeepingOffer(model);
}

// ---- NVRs ----

void FirmwareUpgrade::startUpdateNVRTimer(const ModelPtr& model) {
  if (isChannelModel(*model)) {
    startUpdateNVRChnTimer(model);
    return;
  }
  model->firmwareLevel.set(kRunning);
  if (timerRuns(*model)) return;
  model->firmwareProgress.set(0);
  nvrStartAt_[model->id] = core::Clock::instance().monotonic();
  startRepeating(model, kNvrTick, [this](const ModelPtr& live) { core::launch(_counterNVRUpdate(live), "_counterNVRUpdate"); });
}

QCoro::Task<void> FirmwareUpgrade::_counterNVRUpdate(ModelPtr model) {
  auto self = core::guard(this);
  if (model->firmwareProgress.value() >= 100) {
    _stopUpdateTimer(*model);
    nvrStartAt_.erase(model->id);
    model->firmwareLevel.set(0);
    model->firmwareProgress.set(0);
    co_return;
  }
  const auto started = nvrStartAt_.find(model->id);
  if (started != nvrStartAt_.end() && core::Clock::instance().monotonic() - started->second > nvrLimit_) {
    KQLog::warn("NVR upgrade of " + model->id + " did not end within its limit");
    _finishNvrUpgrade(model, kFailed);
    co_return;
  }
  if (model->connectState.value() != DeviceConnectState::connected) {
    _startUpgradeNVR(model);
    co_return;
  }
  const auto report = co_await links_.upgradeReport(model, std::nullopt);
  CORE_GUARD_OR_RETURN(self);
  if (model->firmwareLevel.value() != kRunning) co_return;
  if (!report) {
    model->connectState.set(DeviceConnectState::disconnect);
    _startUpgradeNVR(model);
    co_return;
  }
  if (report->res == -103 && model->firmwareProgress.value() > 0) {
    core::launch(restartAfterPause(model), "NVR restart");
    co_return;
  }
  KQLog::debug("NVR upgradeStatus:  " + (report->status ? std::to_string(*report->status) : "null"));
  KQLog::debug("NVR upgradePercent:  " + (report->percent ? std::to_string(*report->percent) : "null"));
  KQLog::debug("NVR seviceSystemVer:  " + textOf(model->seviceSystemVer.value()) +
               " NVR currentSystemVer: " + textOf(model->currentSystemVer.value()));
  const bool sameVersion = model->currentSystemVer.value() == model->seviceSystemVer.value();
  if (report->status == 0 && sameVersion) {
    _finishNvrUpgrade(model, kFinished);
    co_return;
  }
  if (report->status == 0 || report->status == 2) {
    const bool transferStarted = report->status == 0 && report->percent.value_or(0) > 0;
    _finishNvrUpgrade(model, transferStarted ? kFailedAfterTransfer : kFailed);
    co_return;
  }
  if (report->percent.value_or(0) > 0) model->firmwareProgress.set(*report->percent / 3);
}

QCoro::Task<void> FirmwareUpgrade::restartAfterPause(ModelPtr model) {
  auto self = core::guard(this);
  co_await core::sleepFor(kNvrRestartPause, this);
  CORE_GUARD_OR_RETURN(self);
  if (model->firmwareLevel.value() != kRunning) co_return;
  model->connectState.set(DeviceConnectState::disconnect);
  _startUpgradeNVR(model);
}

void FirmwareUpgrade::_startUpgradeNVR(const ModelPtr& model) {
  auto progress = model->firmwareProgress.value() + 1 + random_(2);
  if (progress > 94) progress = 95;
  model->firmwareProgress.set(progress);
  if (progress > 79) core::launch(reconnectAfterRestart(model), "_startUpgradeNVR");
}

QCoro::Task<void> FirmwareUpgrade::reconnectAfterRestart(ModelPtr model) {
  auto self = core::guard(this);
  co_await core::sleepFor(kNvrReconnectDelay, this);
  CORE_GUARD_OR_RETURN(self);
  if (model->connectState.value() == DeviceConnectState::connected) co_return;
  const auto state = co_await links_.connectDevice(model);
  CORE_GUARD_OR_RETURN(self);
  KQLog::debug("startUpgradeNVR  connectState:  " + toString(state));
  if (state != DeviceConnectState::connected || model->firmwareLevel.value() != kRunning) co_return;
  try {
    (void)co_await links_.refreshVersion(model);
  } catch (const std::exception& error) {
    KQLog::debug(std::string("startUpgradeNVR  getDevInfoByNvr error:  ") + error.what());
  }
  CORE_GUARD_OR_RETURN(self);
  if (model->firmwareLevel.value() != kRunning) co_return;
  model->connectState.set(DeviceConnectState::connected);
  _checkNvrUpgradeVersion(model);
}

void FirmwareUpgrade::_checkNvrUpgradeVersion(const ModelPtr& model) {
  KQLog::debug("UpgradeNVR seviceSystemVer:  " + textOf(model->seviceSystemVer.value()) +
               " UpgradeNVR currentSystemVer:  " + textOf(model->currentSystemVer.value()));
  const bool same = model->currentSystemVer.value() == model->seviceSystemVer.value();
  _finishNvrUpgrade(model, same ? kFinished : kFailed);
}

void FirmwareUpgrade::_finishNvrUpgrade(const ModelPtr& model, int64_t firmwareLevel) {
  _clearNvrChnUpgradeState(*model);
  nvrStartAt_.erase(model->id);
  model->firmwareLevel.set(firmwareLevel);
  model->firmwareProgress.set(firmwareLevel == kFinished ? 100 : 0);
  _stopUpdateTimer(*model);
  std::weak_ptr<DeviceModel> weak = model;
  core::Clock::instance().singleShot(kNvrIdleAfter, this, [weak, firmwareLevel] {
    auto live = weak.lock();
    if (!live || live->firmwareLevel.value() != firmwareLevel) return;
    live->firmwareLevel.set(0);
    live->firmwareProgress.set(0);
  });
}

// ---- NVR channels ----

void FirmwareUpgrade::startUpdateNVRChnTimer(const ModelPtr& model) {
  model->firmwareLevel.set(kRunning);
  if (timerRuns(*model)) return;
  model->firmwareProgress.set(0);
  _nvrChnUpgradeStartAt[model->id] = core::Clock::instance().monotonic();
  _nvrChnUpgradeOfflineSeen.erase(model->id);
  startRepeating(model, kNvrTick,
                 [this](const ModelPtr& live) { core::launch(_counterNVRChnUpdate(live), "_counterNVRChnUpdate"); });
}

QCoro::Task<void> FirmwareUpgrade::_counterNVRChnUpdate(ModelPtr model) {
  if (_nvrChnUpgradeChecking.contains(model->id)) co_return;
  auto self = core::guard(this);
  const auto id = model->id;
  _nvrChnUpgradeChecking.insert(id);
  struct Release {
    QPointer<FirmwareUpgrade> owner;
    std::string id;
    ~Release() {
      if (owner) owner->_nvrChnUpgradeChecking.erase(id);
    }
  } release{self, id};

  _increaseNvrChnUpgradeProgress(*model);
  std::optional<UpgradeReport> report;
  try {
    report = co_await links_.upgradeReport(model, static_cast<int>(model->currentChn));
  } catch (const std::exception& error) {
    KQLog::debug(std::string("NVRChn upgradeProgress error:  ") + error.what());
  }
  CORE_GUARD_OR_RETURN(self);
  if (model->firmwareLevel.value() != kRunning) co_return;
  if (report && report->status == 2) {
    _finishNvrUpgrade(model, kFailed);
    co_return;
  }
  try {
    (void)co_await links_.refreshVersion(model);
  } catch (const std::exception& error) {
    KQLog::debug(std::string("NVRChn refresh version error:  ") + error.what());
  }
  CORE_GUARD_OR_RETURN(self);
  if (model->firmwareLevel.value() != kRunning) co_return;
  if (_isNvrChnUpgradeVersionMatched(*model)) {
    _finishNvrUpgrade(model, kFinished);
    co_return;
  }
  if (_isNvrChnUpgradeTimeout(*model)) {
    _finishNvrUpgrade(model, kFailed);
    co_return;
  }
  if (model->onLineStatus.value() == DeviceOnLineState::offline) {
    _nvrChnUpgradeOfflineSeen.insert(id);
  } else if (_nvrChnUpgradeOfflineSeen.contains(id) && model->onLineStatus.value() == DeviceOnLineState::online) {
    _finishNvrUpgrade(model, kFailed);
  }
}

void FirmwareUpgrade::_increaseNvrChnUpgradeProgress(DeviceModel& model) {
  auto progress = model.firmwareProgress.value();
  if (progress < 95) progress += 7 + random_(2);
  model.firmwareProgress.set(std::min<int64_t>(progress, 95));
}

void FirmwareUpgrade::_clearNvrChnUpgradeState(const DeviceModel& model) {
  _nvrChnUpgradeStartAt.erase(model.id);
  _nvrChnUpgradeOfflineSeen.erase(model.id);
  _nvrChnUpgradeChecking.erase(model.id);
}

bool FirmwareUpgrade::_isNvrChnUpgradeTimeout(const DeviceModel& model) {
  const auto now = core::Clock::instance().monotonic();
  const auto found = _nvrChnUpgradeStartAt.find(model.id);
  if (found == _nvrChnUpgradeStartAt.end()) {
    _nvrChnUpgradeStartAt[model.id] = now;
    return false;
  }
  return std::chrono::duration_cast<std::chrono::seconds>(now - found->second) > kChannelLimit;
}

bool FirmwareUpgrade::_isNvrChnUpgradeVersionMatched(const DeviceModel& model) {
  const auto& current = model.currentSystemVer.value();
  const auto& offered = model.seviceSystemVer.value();
  return current && offered && !current->empty() && *current == *offered;
}

}  // namespace model::settings
