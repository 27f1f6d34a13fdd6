// The picture of a camera:
//   camera_control.cgi (0x6012)    keeps each parameter under the key that
//                                  get_camera_params.cgi reports; a value that is not
//                                  a number or out of range is refused ("-1")
//   get_camera_params.cgi (0x6003) the kept picture values
//   set_misc.cgi (0x6002)          the time overlay ("osdenable" 0 or 1)
//   trans_cmd 4114/0, 2105/1       "dht_enable", "videoFormat"
#include <string>

#include "control_state.h"
#include "family_registry.h"
#include "trans_cmd_registry.h"

namespace camsim::control {
namespace picture {

constexpr uint32_t kReplyCameraControl = 0x6012;
constexpr uint32_t kReplyCameraParams = 0x6003;

// One numbered picture parameter: the device key its value is kept under and the inclusive range
// accepted for it.
struct ControlParam {
  int param;
  const char* key;
  int64_t low;
  int64_t high;
};

// cameraControl searches this table by number, so a plain parameter needs only a row here. For
// example param=5 with value=3 stores "flip" as 3, while value=4 is refused.
constexpr ControlParam kParams[] = {
    {1, "vbright", 0, 255},   {2, "vcontrast", 0, 255}, {3, "mode", 0, 1},       {5, "flip", 0, 3},
    {14, "ircut", 0, 9},      {16, "resolution", 0, 100}, {24, "involume", 0, 100}, {25, "outvolume", 0, 100},
    {33, "night_vision_mode", 0, 2},      {34, "osd_date_format", 0, 9},
};

// Parameter 37: the full-colour sub-mode and schedule; "value" is 0.
constexpr const char* kFullColour[][2] = {{"fullcolormode", "full_color_mode"},
                                          {"fullcolordefault", "full_color_default"},
                                          {"fullcolorstart", "full_color_start"},
                                          {"fullcolorstop", "full_color_end"}};

Reply verdict(uint32_t id, bool ok) { return Reply::values(id, {{"result", ok ? "0" : "-1"}}); }

// Answers with exactly one verdict on every path, and stores nothing when that verdict is "-1".
std::vector<Reply> cameraControl(FamilyContext& ctx, const Request& request) {
  const auto param = wholeNumber(request.param("param"));
  // A param that is missing or not a number leaves the optional empty; it equals neither 37 nor a
  // table row, so it reaches the refusal at the end.
  if (param == 37) {
    if (request.param("value") != "0") return {verdict(kReplyCameraControl, false)};
    // All four values are checked before the first is stored, so one bad value cannot leave a
    // half-changed schedule. Each is optional: a request with only fullcolorstart=20 and value=0
    // changes just "full_color_start".
    for (const auto& [name, key] : kFullColour)
      if (request.has(name) && !numberParam(request, name, 0, 23)) return {verdict(kReplyCameraControl, false)};
    // The text is kept as sent, so "07" is read back as "07"; the table parameters below are
    // rewritten from the parsed number and would give "7".
    for (const auto& [name, key] : kFullColour)
      if (request.has(name)) ctx.device.setValue(key, request.param(name));
    return {verdict(kReplyCameraControl, true)};
  }
  for (const ControlParam& row : kParams) {
    if (param != row.param) continue;
    const auto value = numberParam(request, "value", row.low, row.high);
    // The resolution row spans 0 to 100, but only 0 to 4 and 100 itself pass: 50 is within the
    // row's range and is still refused.
    if (!value || (row.param == 16 && *value > 4 && *value != 100)) return {verdict(kReplyCameraControl, false)};
    ctx.device.setValue(row.key, std::to_string(*value));
    return {verdict(kReplyCameraControl, true)};
  }
  return {verdict(kReplyCameraControl, false)};
}

// The reply's keys in order, each with the value reported until the device has one of its own. A
// key must be spelled as the setters store it, or a set would not show in the next read.
constexpr const char* kReported[][2] = {
    {"vbright", "128"},          {"vcontrast", "128"},        {"flip", "0"},
    {"ircut", "0"},              {"night_vision_mode", "0"},  {"full_color_mode", "0"},
    {"full_color_show", "7"},    {"full_color_default", "1"}, {"full_color_start_hw", "19"},
    {"full_color_end_hw", "8"},  {"full_color_start", "20"},  {"full_color_end", "8"},
    {"mode", "0"},               {"involume", "50"},          {"outvolume", "50"},
    {"black_light_mode_status", "0"}, {"logoOsdEnable", "0"}, {"dht_enable", "0"},
    {"resolution", "2"},         {"osdenable", "1"},
};

std::vector<Reply> cameraParams(FamilyContext& ctx, const Request&) {
  ValueList values{{"result", "0"}};
  // Looks each key up again on every request, so a value set just before is already in this reply.
  for (const auto& [key, fallback] : kReported) values.emplace_back(key, stored(ctx.device, key, fallback));
  // Only cameras with the human back-light mode report it.
  const std::string human = stored(ctx.device, "human_black_light_mode_status", "");
  // The empty fallback marks a device without the value, and the key is then left out instead of
  // being sent empty.
  if (!human.empty()) values.emplace_back("human_black_light_mode_status", human);
  return {Reply::values(kReplyCameraParams, values)};
}

// A missing, non-numeric or out-of-range "osdenable" leaves the kept value alone and is answered
// with "-1".
std::vector<Reply> setMisc(FamilyContext& ctx, const Request& request) {
  const auto value = numberParam(request, "osdenable", 0, 1);
  if (value) ctx.device.setValue("osdenable", std::to_string(*value));
  return {verdict(kReplyParams, value.has_value())};
}

// Reads the same key as the "dht_enable" entry of kReported with the same fallback, so both
// replies agree; a changed fallback must be changed in both.
void dhtEnable(FamilyContext& ctx, const Request&, TransCmdAnswer& answer) {
  report(ctx.device, answer, "dht_enable", "0");
}

void decodingMode(FamilyContext& ctx, const Request&, TransCmdAnswer& answer) {
  report(ctx.device, answer, "videoFormat", "0");
}

}  // namespace picture

// Binds the handlers to the CGI names and to the command number pairs that select them; a handler
// not registered here is not reached through these registries.
CAMSIM_REGISTER_FAMILIES(registerPictureFamilies) {
  registerFamily("camera_control.cgi", picture::cameraControl);
  registerFamily("get_camera_params.cgi", picture::cameraParams);
  registerFamily("set_misc.cgi", picture::setMisc);
  registerTransCmd("4114", "0", picture::dhtEnable);
  registerTransCmd("2105", "1", picture::decodingMode);
}

}  // namespace camsim::control
