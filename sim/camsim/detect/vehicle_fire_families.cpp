// Vehicle and fire-and-smoke detection:
//   4600 command 0 reads "vehicle_support" (the fixture's detect.vehicle, default 0)
//     and, when supported, "enable", "sensitive", "frame_oid"; command 1 sets
//     "enable" and "frame_oid" (0 or 1, at least one) and reports them; refused when
//     unsupported
//   2206 command 1 sets "smoke_sensitivity", "fire_type", "fire_place",
//     "fire_enable" (whole numbers); "appCode" must be the fixture's
//     detect.fire_app_code, else "-1"
#include <string>
#include <vector>

#include "detect_support.h"

namespace camsim::detect {
namespace {

void vehicle(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  const std::string command = request.param("command");
  const bool supported = detectSetting(ctx, "vehicle", 0) == 1;
  if (command == "0") {
    answer.values.emplace_back("vehicle_support", supported ? "1" : "0");
    if (!supported) return;
    answer.values.emplace_back("enable", ctx.device.familyValue("vehicle/enable").value_or("0"));
    answer.values.emplace_back("sensitive", ctx.device.familyValue("vehicle/sensitive").value_or("2"));
    answer.values.emplace_back("frame_oid", ctx.device.familyValue("vehicle/frame_oid").value_or("0"));
    return;
  }
  if (command != "1" || !supported || (!request.has("enable") && !request.has("frame_oid"))) {
    answer.result = "-1";
    return;
  }
  for (const char* name : {"enable", "frame_oid"})
    if (request.has(name) && request.param(name) != "0" && request.param(name) != "1") {
      answer.result = "-1";
      return;
    }
  for (const char* name : {"enable", "frame_oid"})
    if (request.has(name)) {
      ctx.device.setFamilyValue(std::string("vehicle/") + name, request.param(name));
      answer.values.emplace_back(name, request.param(name));
    }
}

const std::vector<std::string> kFireNames = {"smoke_sensitivity", "fire_type", "fire_place", "fire_enable"};

void fireSmoke(FamilyContext& ctx, const Request& request, TransCmdAnswer& answer) {
  const std::string code = detectSettingText(ctx, "fire_app_code");
  if (request.param("command") != "1" || code.empty() || request.param("appCode") != code) {
    answer.result = "-1";
    return;
  }
  storeNumbers(ctx, request, kFireNames, answer, "fire/");
}

}  // namespace

CAMSIM_REGISTER_FAMILIES(registerVehicleFireFamilies) {
  registerTransCmd("4600", vehicle);
  registerTransCmd("2206", gated("2206", fireSmoke));
}

}  // namespace camsim::detect
