/*
 * Brings a device to the point where a transfer can start, or leaves a status that tells why it
 * cannot. ensureDeviceReadyForCache runs the steps in order: a ready check, the keep-awake
 * question, one wake or connect attempt, then polling against a deadline. Results of the attempt
 * are ignored; only the isReady port decides. The control state is shared with the caller and
 * keyed by main id, so a refused question is stored as the same cancel flag that the polling
 * reads. Members are touched after a co_await only once the guard has shown that the object still
 * exists.
 */
#include "pages/app_loca_play/local_cache_readiness.h"

#include <chrono>
#include <exception>

#include "core/clock.h"
#include "core/coro.h"
#include "core/timed_wait.h"
#include "logging/kq_log.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"

namespace pages {

namespace local_cache_readiness_parts {

using namespace std::chrono_literals;
constexpr std::chrono::milliseconds kReadyLimit = 35s;
constexpr std::chrono::milliseconds kReadyPoll = 500ms;
constexpr std::chrono::milliseconds kNvrWakeLimit = 8s;

// An unknown capability counts as false, so it does not lead to the keep-awake question.
bool supportsLowPower(const model::DeviceModel& device) { return device.isSupportLowPower.value().value_or(false); }

}  // namespace local_cache_readiness_parts

using namespace local_cache_readiness_parts;

LocalCacheReadiness::LocalCacheReadiness(LocalCacheReadinessPorts ports,
                                         widgets::ReplayTimelineFilePanelControlState& controlState,
                                         core::Rx<bool>& batchCancelRequested)
    : ports_(std::move(ports)), controlState_(controlState), batchCancelRequested_(batchCancelRequested) {}

bool LocalCacheReadiness::isDeviceSleeping(const model::DeviceModel& device) {
  using model::DeviceOnLineState;
  switch (device.onLineStatus.value()) {
    case DeviceOnLineState::deepSleep:
    case DeviceOnLineState::sleep:
    case DeviceOnLineState::microPower:
    case DeviceOnLineState::lowPowerOff:
    case DeviceOnLineState::lowAov:
      return true;
    default:
      return false;
  }
}

// Uses find so that asking about a device adds no entry; a missing flag means not cancelled.
bool LocalCacheReadiness::cancelled(const std::string& mainId) const {
  const auto flag = controlState_.deviceBatchCancelFlags.find(mainId);
  return flag != controlState_.deviceBatchCancelFlags.end() && flag->second;
}

void LocalCacheReadiness::setStatus(const std::string& mainId, bool busy, const QString& text) {
  controlState_.operationMessagesByMainId.put(mainId, text);
  controlState_.operationBusyByMainId.put(mainId, busy);
}

// The parameters are taken by value so that the coroutine keeps them across its suspensions.
QCoro::Task<void> LocalCacheReadiness::wakeOrReconnect(CacheDevice mainDevice, widgets::NvrCompatibleInfo info) {
  auto self = core::guard(this);
  try {
    if (info.isNvr && info.nvrIndex && ports_.wakeNvrChannel) {
      auto waking = ports_.wakeNvrChannel(mainDevice, *info.nvrIndex);
      auto woken = core::awaitAtMost(std::move(waking), kNvrWakeLimit, "wakeupNVRChn");
      (void)co_await std::move(woken);
      CORE_GUARD_OR_RETURN(self);
    }
    // An NVR that is already connected needed only its channel woken, so the connect step is
    // skipped.
    if (cancelled(info.mainId) || ports_.isReady(*mainDevice)) co_return;
    auto connecting = ports_.connect(mainDevice);
    auto limited = core::awaitAtMost(std::move(connecting), kReadyLimit, "connectDevice");
    (void)co_await std::move(limited);
  } catch (const std::exception& error) {
    // A failure ends only this attempt: the caller still polls, and the device may become ready
    // until the deadline.
    KQLog::file("缓存前唤醒/重连设备失败: " + mainDevice->id + ", err=" + error.what(), "localPLAY");
  }
}

QCoro::Task<bool> LocalCacheReadiness::ensureDeviceReadyForCache(CacheDevice device, CacheDevice mainDevice,
                                                                 widgets::NvrCompatibleInfo info, bool isExport) {
  auto self = core::guard(this);
  if (!device || !mainDevice) co_return false;
  const std::string mainId = info.mainId;
  // A connected NVR does not help while the channel itself sleeps, so this case passes the early
  // return and goes through the wake step.
  const bool channelAsleep = info.isNvr && isDeviceSleeping(*device);
  if (ports_.isReady(*mainDevice) && !channelAsleep) co_return true;
  const bool asleep = channelAsleep || isDeviceSleeping(*mainDevice);
  const bool deviceSleeps = isDeviceSleeping(*device);
  if ((deviceSleeps || isDeviceSleeping(*mainDevice)) && (supportsLowPower(*device) || supportsLowPower(*mainDevice))) {
    auto asking = ports_.confirmKeepAwake(deviceSleeps ? device : mainDevice, isExport);
    const bool keep = co_await std::move(asking);
    CORE_GUARD_OR_RETURN(self, false);
    if (!keep) {
      // A refusal counts as a cancel of the whole batch, not just of this file.
      controlState_.deviceBatchCancelFlags[mainId] = true;
      batchCancelRequested_.set(true);
      setStatus(mainId, false, shell::trKey("操作已取消"));
      co_return false;
    }
  }
  const QString waking = (asleep ? shell::trKey("设备休眠，正在唤醒设备...") : shell::trKey("设备离线，正在重连设备..."));
  const QString timedOut = (asleep ? shell::trKey("设备唤醒超时，请确认后续操作") : shell::trKey("设备重连超时，请确认后续操作"));
  setStatus(mainId, true, waking);
  ports_.snack(waking);
  // Set before the wake attempt, so the time spent there counts too. If the attempt uses it up,
  // the loop is skipped and the check after it decides.
  const auto deadline = core::Clock::instance().monotonic() + kReadyLimit;

  // stopAll() raises generation_, so a later mismatch means this wait was ended; it then returns
  // without writing a status.
  const int started = generation_;
  auto wakeUp = wakeOrReconnect(mainDevice, info);
  co_await std::move(wakeUp);
  CORE_GUARD_OR_RETURN(self, false);
  if (started != generation_) co_return false;

  bool ready = false;
  while (core::Clock::instance().monotonic() < deadline) {
    if (started != generation_) co_return false;
    if (cancelled(mainId)) {
      setStatus(mainId, false, shell::trKey("操作已取消"));
      co_return false;
    }
    if (ports_.isReady(*mainDevice)) {
      ready = true;
      break;
    }
    auto pausing = pauses_.pause(kReadyPoll);
    co_await std::move(pausing);
    CORE_GUARD_OR_RETURN(self, false);
    if (started != generation_) co_return false;
  }
  // Catches a device that became ready during the last pause or a long connect.
  if (!ready) ready = ports_.isReady(*mainDevice);
  if (ready) {
    // Busy stays true here, because the transfer follows under the same main id.
    setStatus(mainId, true, (isExport ? shell::trKey("设备已连接，正在继续导出") : shell::trKey("设备已连接，正在继续缓存")));
    co_return true;
  }
  // A cancel during the last pause is reported as a cancel, not as a timeout.
  if (cancelled(mainId)) {
    setStatus(mainId, false, shell::trKey("操作已取消"));
    co_return false;
  }
  setStatus(mainId, false, timedOut);
  ports_.snack(timedOut);
  co_return false;
}

}  // namespace pages
