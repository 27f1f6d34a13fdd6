// Before a cache or export of a device recording: a sleeping or unreachable camera or
// NVR is woken or reconnected, after the keep-awake question for a low-power device,
// and then waited for every 500 ms for at most 35 s on core::Clock. The device's cancel
// flag stops the wait; so does the end of this object (the tab's close).
#pragma once

#include <QObject>
#include <QString>
#include <QCoroTask>
#include <functional>
#include <memory>

#include "core/rx.h"
#include "pages/app_loca_play/local_wakeable_pause.h"
#include "widgets/device_list/nvr_compatible_info.h"
#include "widgets/file_panel/file_panel_control_state.h"

namespace model {
class DeviceModel;
}

namespace pages {

using CacheDevice = std::shared_ptr<model::DeviceModel>;

struct LocalCacheReadinessPorts {
  // Connected and listed by the device manager.
  std::function<bool(const model::DeviceModel&)> isReady;
  // "保持设备唤醒": true only for "继续".
  std::function<QCoro::Task<bool>(CacheDevice device, bool isExport)> confirmKeepAwake;
  // Empty without a device provider.
  std::function<QCoro::Task<bool>(CacheDevice nvr, int channel)> wakeNvrChannel;
  // Connects with wake-up; true when connected.
  std::function<QCoro::Task<bool>(CacheDevice device)> connect;
  std::function<void(const QString& text)> snack;
};

class LocalCacheReadiness : public QObject {
 public:
  LocalCacheReadiness(LocalCacheReadinessPorts ports, widgets::ReplayTimelineFilePanelControlState& controlState,
                      core::Rx<bool>& batchCancelRequested);

  // Deep sleep, sleep, micro power, low-power off or low-power AOV.
  static bool isDeviceSleeping(const model::DeviceModel& device);

  // True when `device` (a camera or channel) and `mainDevice` can transfer now, after
  // waking or reconnecting when they cannot. Sets the main id's status on the way.
  QCoro::Task<bool> ensureDeviceReadyForCache(CacheDevice device, CacheDevice mainDevice, widgets::NvrCompatibleInfo info,
                                              bool isExport);
  // Ends every running wait at once with false (the tab's close).
  void stopAll() {
    ++generation_;
    pauses_.wakeAll();
  }

 private:
  bool cancelled(const std::string& mainId) const;
  void setStatus(const std::string& mainId, bool busy, const QString& text);
  QCoro::Task<void> wakeOrReconnect(CacheDevice mainDevice, widgets::NvrCompatibleInfo info);

  LocalCacheReadinessPorts ports_;
  widgets::ReplayTimelineFilePanelControlState& controlState_;
  core::Rx<bool>& batchCancelRequested_;
  int generation_ = 0;
  LocalWakeablePauses pauses_;
};

}  // namespace pages
