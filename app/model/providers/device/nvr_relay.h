// DeviceProvider's part: the NVR relay settings (each one command of the NVR's relay
// family, its result passed on), the NVR time zone, pan-tilt moves of an NVR channel,
// the channel list and its channel models, and channel snapshots. Every operation
// answers false or none without sending when the model has no entry (DeviceInfo) or
// its session lacks the command family. UI thread only.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <optional>
#include <string>

#include "device/commands/snapshot_command.h"
#include "device/nvr/nvr_replies.h"
#include "model/interface/provider_types.h"

namespace model {

class DeviceProvider;

class NvrRelay {
 public:
  using OptionalMap = std::optional<device::OrderedJson>;
  explicit NvrRelay(DeviceProvider& provider) : provider_(provider) {}

  // ---- relay settings ----
  QCoro::Task<OptionalMap> nvrRelayWifiSacnList(ModelPtr model);
  QCoro::Task<bool> nvrRelayWifiSetconf(ModelPtr model, std::string mac, std::string password, std::string ssid);
  QCoro::Task<OptionalMap> nvrRelayGetWifiInfo(ModelPtr model);
  QCoro::Task<bool> nvrRelaySetWifiChn(ModelPtr model, bool adaptive, std::optional<bool> auto5g, int64_t channel,
                                       std::optional<int64_t> channel5g, int64_t region);
  QCoro::Task<OptionalMap> nvrRelayGetSetConf(ModelPtr model);
  QCoro::Task<bool> nvrRelaySetConf(ModelPtr model, int64_t audioIn, int64_t audioOut);
  QCoro::Task<bool> nvrRelayGetLed(ModelPtr model);
  QCoro::Task<bool> nvrRelaySetLed(ModelPtr model, bool on);
  // The user's password goes into the command's JSON through the JSON library.
  QCoro::Task<OptionalMap> nvrRelayDiskFormat(ModelPtr model, std::string userPassword);
  QCoro::Task<bool> nvrRelayAutoAdd(ModelPtr model, bool start);
  QCoro::Task<bool> nvrRelayChnGetpush(ModelPtr model, int64_t channel);
  QCoro::Task<bool> nvrRelayChnSetpush(ModelPtr model, int64_t channel, bool on);
  QCoro::Task<OptionalMap> nvrRelayChnVideoPlanGet(ModelPtr model, int64_t channel);
  QCoro::Task<bool> nvrRelayChnVideoPlanSet(ModelPtr model, bool audio, int64_t channel, std::string schedule,
                                            int64_t mode);
  QCoro::Task<bool> nvrRelayDelChn(ModelPtr model, int64_t channel);

  // ---- time zone, moves, channels, snapshots ----
  // The zone: `timezone`, else the one the session set last, else the computer's;
  // normalised (nvr_relay_rules.h) and sent with `time` (seconds since the epoch).
  QCoro::Task<bool> nvrRelaySetTimeZone(ModelPtr model, std::optional<int64_t> timezone,
                                        std::optional<int64_t> time);
  QCoro::Task<bool> setNVRPTZ(ModelPtr model, int64_t channel, int64_t command, int64_t param = 0);
  QCoro::Task<bool> controlNVRMotorDirection(MotorDirection direction, ModelPtr model, int64_t channel);
  // The NVR's channel list into the model's nvrListInfoMap.
  QCoro::Task<bool> getNVRDeviceListInfo(ModelPtr model);
  // The channel list, then the channel models: sensor, camera id, name, state; stored;
  // one status read per camera.
  QCoro::Task<bool> getNVRListInfo(ModelPtr model);
  QCoro::Task<device::SnapshotFile> getNVRDeviceSnapshot(ModelPtr model, std::string channelKey, int64_t channel,
                                                         bool useCached);

 private:
  DeviceProvider& provider_;
};

}  // namespace model
