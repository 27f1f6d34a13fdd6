// The parameter record (get_params.cgi) and the factory record
// (get_factory_param.cgi) of a camera. A value that cannot be read keeps its default
// and is logged; the rest of the record is filled all the same.
#pragma once

#include <optional>
#include <string>

#include "device/command_result.h"
#include "device/reply_map.h"

namespace device {

struct WiFiParam {
  std::optional<std::string> wifi_ssid;
};

struct AlarmMotionParam {
  std::optional<std::string> alarm_motion_armed;
  std::optional<std::string> alarm_motion_sensitivity;
  std::string cloudVideoDuration = "-1";
};

struct ParamResult {
  bool isSuccess = false;
  int disable_audio = -1;      // 0 boot sound on, 1 off
  int LightingLamp = -1;
  int support12HourMode = 0;   // above 0: the on-screen clock can show 12-hour time
  std::optional<std::string> nowParam;  // the camera's clock, seconds since the epoch
  std::optional<std::string> tzParam;   // time zone in seconds, sign opposite to the UTC offset
  std::optional<std::string> cpu;
  std::optional<WiFiParam> wifiParam;
  std::optional<AlarmMotionParam> alarmMotionParam;
  std::optional<std::string> ip;
  std::optional<ReplyMap> sourceData;

  static ParamResult fromReply(const CommandResult& reply);
  std::string toString() const;
};

struct FactoryResult {
  std::optional<std::string> support_cloud_storage;
  std::optional<ReplyMap> sourceData;

  static FactoryResult fromReply(const CommandResult& reply);
  std::string toString() const;
};

}  // namespace device
