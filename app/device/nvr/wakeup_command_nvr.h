// The NVR layer of a session: the JSON commands an NVR itself understands — the
// heartbeat that keeps the session alive and the NVR's clock and zone in step, its
// device information and capability flags, the channel list, waking a channel camera,
// the binding query, PTZ of a channel, renaming a channel, the disk list, reboot,
// time set and firmware upgrade. UI thread only.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/clock.h"
#include "device/camera_device/device_layer.h"
#include "device/nvr/nvr_exchange.h"
#include "device/nvr/nvr_getter_values.h"
#include "device/nvr/nvr_replies.h"
#include "device/nvr/nvr_time_zone.h"

namespace device {

struct CommandResult;

class WakeupCommandnvr : public DeviceLayer, public NvrDevInfo, public NvrGetterValues {
 public:
  static constexpr const char* kLayerName = "WakeupCommandnvr";
  explicit WakeupCommandnvr(CameraDevice& session) : DeviceLayer(session) {}

  // The heartbeat's `time` after a login and after the app came back.
  static constexpr int kHeartbeatSeconds = 60;
  static constexpr std::chrono::seconds kHeartbeatPeriod{5};

  // "devinfo": the fields of NvrDevInfo. True when the reply holds "devinfo".
  QCoro::Task<bool> devInfoBynvr();
  // Starts (or restarts) the heartbeat: one now, then one every 5 s, each written and
  // awaited for floor(time / 2) seconds.
  void keepAliveBynvr(int time = 10);
  void cancelKeepAliveBynvr();
  bool heartbeatRunning() const { return keepAliveTimerBynvr.isActive(); }

  // The channel list's "chninfo" (also kept in chnInfoListMap); an empty object when
  // absent or on failure.
  QCoro::Task<OrderedJson> getNVRListInfo();
  QCoro::Task<bool> wakeupNVRChn(int channel);
  // The NVR's binding verdict for the user ("0" bound), "-1" on failure.
  QCoro::Task<std::string> get_nvr_binding(int userId);
  QCoro::Task<bool> ipc_ptz(int channel, int command, int param = 0);
  // The disk list into storageInfoMap.
  QCoro::Task<bool> get_nvr_storage();
  QCoro::Task<bool> updateIpcName(int channel, std::string name);
  QCoro::Task<bool> rebootBynvr();
  // Only for an NVR with time-set support (else false, nothing sent); on success
  // nvrTz becomes the code sent.
  QCoro::Task<bool> timeSetBynvr(int zoneCode, std::optional<int64_t> secondsSinceEpoch = std::nullopt);
  // True only when the NVR took the upgrade ("res" 0); a refusal ("res" -1) is false.
  QCoro::Task<bool> upgradeBynvr(std::string server, std::string filePath, std::string md5, std::string version);
  QCoro::Task<bool> upgradeByChn(std::string server, std::string filePath, int channel, std::string md5,
                                 std::string version);
  QCoro::Task<bool> upgradeProgressBynvr(std::optional<int> chn = std::nullopt);

  // Cancels the heartbeat.
  QCoro::Task<void> tearDown() override;

  // A heart reply's text: nvrTz and the event. True when it held a heart object.
  bool handleHeartInfo(const std::string& text);
  // One heart, written and awaited `wait` each: true when the NVR answered it.
  QCoro::Task<bool> sendHeartbeat(std::chrono::seconds wait);

  const std::array<NvrTimeZone, 34>& timezoneList() const { return nvrTimezoneList(); }

  std::optional<int> nvrTz;
  core::TimerHandle keepAliveTimerBynvr;

 private:
  std::string heartbeatRequest() const;
  void installHeartHandler();
  void onUnsolicited(const CommandResult& result);
  // A reply whose value under its key is there and not empty.
  QCoro::Task<bool> holdsData(NvrExchange exchange);
  QCoro::Task<bool> holdsKey(NvrExchange exchange);
  // A reply whose value under its key has "res" 0 (the NVR took the command).
  QCoro::Task<bool> answersResZero(NvrExchange exchange);
  QCoro::Task<bool> upgradeWith(std::string request);

  bool heartHandlerInstalled_ = false;
};

}  // namespace device
