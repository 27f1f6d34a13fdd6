// The NVR's relay settings: its Wi-Fi uplink, its access point for the cameras,
// audio volumes, indicator LED, disk format, automatic adding of cameras, deleting a
// channel and the per-channel push switch and recording configuration. Each is one
// JSON exchange (10 s write, 5 s wait); "res" succeeds only as the number 0. The
// layer keeps no state. UI thread only.
#pragma once

#include <optional>
#include <string>

#include "device/camera_device/device_layer.h"
#include "device/nvr/nvr_replies.h"

namespace device {

struct NvrExchange;

class NvrRelayCommand : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "NvrRelayCommand";
  explicit NvrRelayCommand(CameraDevice& session) : DeviceLayer(session) {}

  // The getters answer the object under their key, or none (failure, missing, null).
  QCoro::Task<std::optional<OrderedJson>> nvrRelayWifiSacnList();
  QCoro::Task<bool> nvrRelayWifiSetconf(std::string mac, std::string password, std::string ssid);
  QCoro::Task<std::optional<OrderedJson>> nvrRelayGetWifiInfo();
  QCoro::Task<bool> nvrRelaySetWifiChn(bool adaptiveChannel, std::optional<bool> auto5g, int channel,
                                       std::optional<int> channel5g, int area);
  QCoro::Task<std::optional<OrderedJson>> nvrRelayGetSetConf();
  QCoro::Task<bool> nvrRelaySetConf(int inputVolume, int outputVolume);
  QCoro::Task<bool> nvrRelayGetLed();
  QCoro::Task<bool> nvrRelaySetLed(bool on);
  // The "disk_format" object as the NVR answered ("res" -10000: wrong user password).
  QCoro::Task<std::optional<OrderedJson>> nvrRelayDiskFormat(std::optional<std::string> userPassword);
  QCoro::Task<bool> autoAdd(bool start);
  QCoro::Task<bool> nvrRelayDelChn(int channel);
  QCoro::Task<bool> nvrRelayChnGetpush(int channel);
  QCoro::Task<bool> nvrRelayChnSetpush(int channel, bool enable);
  QCoro::Task<std::optional<OrderedJson>> nvrRelayChnVideoPlanGet(int channel);
  QCoro::Task<bool> nvrRelayChnVideoPlanSet(bool audio, int channel, std::string customPlan, int mode);

 private:
  QCoro::Task<std::optional<OrderedJson>> objectOf(NvrExchange exchange);
  QCoro::Task<bool> resIsZero(NvrExchange exchange);
  // True when the member of the reply's object is the number 1.
  QCoro::Task<bool> memberIsOne(NvrExchange exchange, std::string member);
};

}  // namespace device
