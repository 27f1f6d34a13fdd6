// Fuzz target for the family readers of control replies: arbitrary bytes as one reply
// read by each reader of a table (power level, smart sleep, check intervals old and
// new, work mode, mobile information, picture parameters, AI switches and the area
// text), as the recording settings, and as a reply the login filters judge. Nothing
// throws, and each reader keeps its rules: a level only from a "0" result holding
// "lowPower", the slider values cleared unless the result is "0", an orientation among
// the four, a switch exactly when the reply names it, a recording field set exactly
// when the reply holds its key, a camera's status reply always a login answer and a
// reply of another id (0x6002) never.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "device/command_result.h"
#include "device/commands/control/camera_params.h"
#include "device/commands/control/mobile_values.h"
#include "device/commands/control/power_values.h"
#include "device/commands/detect/ai_v2_text.h"
#include "device/commands/login_reply.h"
#include "device/records/record_result.h"
#include "fuzz_target.h"

namespace {

using device::ReplyMap;

void check(bool holds) {
  if (!holds) std::abort();
}

bool resultZero(const ReplyMap& map) { return map.value("result") == "0"; }

struct FamilyReader {
  const char* name;
  std::function<void(const ReplyMap&)> read;
};

const FamilyReader kReaders[] = {
    {"power level",
     [](const ReplyMap& map) {
       device::PowerValues values;
       const bool ok = values.readPowerMode(map);
       check(ok == (resultZero(map) && map.contains("lowPower")));
       check(values.powerMode.has_value() == ok);
       if (values.powerMode) (void)device::toString(*values.powerMode);
       check(values.chargingNoSleep.has_value() == map.contains("chargingNoSleep"));
     }},
    {"smart sleep",
     [](const ReplyMap& map) {
       device::PowerValues values;
       values.readSmartSleep(map);
       check(values.electricitySleepSwitch == (map.value("Smart_Electricity_Sleep_Switch") == "1"));
     }},
    {"check interval",
     [](const ReplyMap& map) {
       device::CheckIntervalValues values;
       values.readCheckInterval(map);
       if (!map.contains("trigger_interval")) check(!values.triggerInterval);
     }},
    {"check interval V3",
     [](const ReplyMap& map) {
       device::CheckIntervalValues values;
       values.supportSliderAdjustment = true;
       values.sliderSpacing = 1;
       values.triggerIntervalMax = 2;
       values.readCheckIntervalV3(map);
       if (!resultZero(map)) check(!values.supportSliderAdjustment && !values.sliderSpacing && !values.triggerIntervalMax);
     }},
    {"work mode",
     [](const ReplyMap& map) {
       device::WorkModeValues values;
       values.readSupportMode(map);
       check(values.supportWorkModePlan == 0 || values.supportWorkModePlan == 1);
     }},
    {"mobile information",
     [](const ReplyMap& map) {
       device::MobileValues values;
       values.readMobileInfo(map);
       if (values.mobileNetwork) (void)device::toString(*values.mobileNetwork);
       check(!values.modeStr4g || !values.modeStr4g->empty());
     }},
    {"picture parameters",
     [](const ReplyMap& map) {
       device::CameraParamValues values;
       const device::VideoDirection direction = values.readCameraParams(map);
       check(static_cast<int>(direction) >= 0 && static_cast<int>(direction) <= 3);
       check(values.humanBlackLightMode.has_value() == map.contains("human_black_light_mode_status"));
       if (!map.contains("vbright")) check(values.brightness == 127);
     }},
    {"AI switches",
     [](const ReplyMap& map) {
       for (const char* name : {"human_detect", "car_detect", "pet_detect", "package_detect", "area_intrusion_detection"})
         check(device::AiDetectV2Text::parseDetectionSwitch(map, name).has_value() == map.contains(name));
       for (const auto& [key, value] : map.entries()) {
         check(device::AiDetectV2Text::parseDetectionSwitch(map, key).has_value());
         if (device::AiDetectV2Text::isAreaText(value))
           check(value.starts_with("area_") && std::count(value.begin(), value.end(), '&') < 12);
       }
     }},
};

}  // namespace

int family_reply_fuzz_input(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const ReplyMap reply = device::CommandResult{true, 0x6666, bytes, -1}.getMap();
  for (const FamilyReader& reader : kReaders) reader.read(reply);
  (void)device::AiDetectV2Text::isAreaText(std::string_view(reinterpret_cast<const char*>(data), size));
  device::RecordResult record;
  record.sdfree = "stale";
  record.form({true, 0x6003, bytes, -1});
  check(record.sourceData && record.sdfree.has_value() == record.sourceData->contains("sdfree"));
  (void)record.toString();
  for (const bool nvr : {false, true}) {
    check(device::isLoginReply(nvr, "D1", device::kStatusReplyId, bytes) || nvr);
    (void)device::isLoginReply(nvr, "D1", device::kTransCmdReplyId, bytes);
    check(!device::isLoginReply(nvr, "D1", 0x6002, bytes));
  }
  return 0;
}

std::vector<std::string> family_reply_fuzz_seeds() {
  return {
      "var result=0;\r\nvar lowPower=30;\r\nvar chargingNoSleep=1;\r\nvar AOV_mode_enable=1;\r\n"
      "var Smart_Electricity_Sleep_Switch=1;\r\n",
      "result=0;SleepCheckIntervalSwitch=1;SleepCheckIntervalDuration=99999999999999999999;trigger_interval=5;"
      "trigger_interval_low=x;support_slider_adjustment=1;slider_spacing=-3;trigger_interval_max=60;",
      "result=-1;support_mode=7;work_mode=2;sleep_level_low=10;not_support_work_mode_plan=1;",
      "result=0;operator=2147483647;signal=-5;iccid=898600;vsim=;imei=86;mode_str_4g=;",
      "result=0;operator=3;mode_str_4g=LTE;human_detect=1;car_detect=0;pet_detect=;",
      "area=area_x_1=10&area_y_1=20&area_x_6=0&area_y_6=99;",
      "area_x_1=1&area_y_1=2&area_x_2=3&area_y_2=4&area_x_3=5&area_y_3=6&area_x_4=7&area_y_4=8"
      "&area_x_5=9&area_y_5=0&area_x_6=1&area_y_6=2&area_x_1=3",
      "var result=0;\r\nvar record_audio=1;\r\nvar sdtotal=30000;\r\nvar sdfree=;\r\nvar record_sd_status=1;\r\n",
      "result=0;current_users=1;max_support_users=4;",
      "vbright=200;vcontrast=x;flip=3;mode=1;involume=2147483648;human_black_light_mode_status=;dht_enable=1;",
      "flip=-1;ircut=99999999999;",
      "devtype=nvr;vuid=D1;maxchn=16;",
      "",
  };
}

FuzzSmokePlan familyReplySmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(family_reply_fuzz, familyReplySmokePlan(family_reply_fuzz_seeds()))
