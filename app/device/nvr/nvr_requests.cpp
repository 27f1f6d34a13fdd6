#include "device/nvr/nvr_requests.h"

#include "core/json_util.h"

namespace device::nvr_request {
namespace {

using core::json::OrderedJson;

std::string n(int64_t value) { return std::to_string(value); }
int bit(bool on) { return on ? 1 : 0; }

std::string single(const char* key, OrderedJson body) {
  OrderedJson request;
  request[key] = std::move(body);
  return core::json::dump(request);
}

}  // namespace

std::string heart(int zoneCode, int64_t secondsSinceEpoch) {
  return R"({"heart":{"timezone":)" + n(zoneCode) + R"(,"systime":)" + n(secondsSinceEpoch) + "}}";
}

std::string wakeup(int channel) { return R"({"wakeup": {"chn":)" + n(channel) + "}}"; }

std::string bindingQuery(int userId) { return single("bind_res", OrderedJson{{"U", n(userId)}}); }

std::string ipcPtz(int channel, int command, int param) {
  return R"({"ipc_ptz": {"chn":)" + n(channel) + R"(,"command":)" + n(command) + R"(,"param":)" + n(param) + "}}";
}

std::string osdName(int channel, const std::string& name) {
  OrderedJson body;
  body["chn"] = channel;
  body["osdname"] = name;
  return single("ipc_osdname", std::move(body));
}

std::string timeSet(int zoneCode, std::optional<int64_t> secondsSinceEpoch) {
  OrderedJson body;
  body["time_zone"] = zoneCode;
  if (secondsSinceEpoch) body["sys_time"] = *secondsSinceEpoch;
  return single("time_set", std::move(body));
}

std::string upgrade(const std::string& server, const std::string& filePath, std::optional<int> channel,
                    const std::string& md5, const std::string& version) {
  OrderedJson body;
  body["server"] = "http://" + server + filePath;
  body["fileName"] = filePath;
  body["file"] = version;
  if (channel) body["chn"] = *channel;
  body["filemd5"] = md5;
  body["type"] = 1;
  body["port"] = 80;
  body["file_len"] = 0;
  return single("upgrade", std::move(body));
}

std::string upgradeProgress(std::optional<int> channel) {
  if (!channel) return R"({"upgrade_progress":{}})";
  return R"({"upgrade_progress":{"chn":)" + n(*channel) + "}}";
}

std::string wifiSetconf(const std::string& mac, const std::string& password, const std::string& ssid) {
  OrderedJson body;
  body["ssid"] = ssid;
  body["psw"] = password;
  body["mac"] = mac;
  return single("wifi_setconf", std::move(body));
}

std::string apSetinfo(bool adaptiveChannel, std::optional<bool> auto5g, int channel, std::optional<int> channel5g,
                      int area) {
  OrderedJson body;
  body["zooe"] = area;
  body["channel"] = channel;
  body["adaptive_channel"] = bit(adaptiveChannel);
  if (channel5g) body["channel_5g"] = *channel5g;
  if (auto5g) body["auto_5g"] = bit(*auto5g);
  return single("ap_setinfo", std::move(body));
}

std::string generalSetconf(int inputVolume, int outputVolume) {
  return R"({"general_setconf": {"aivalue":)" + n(inputVolume) + R"(,"aovalue":)" + n(outputVolume) + "}}";
}

std::string ledSetstatus(bool on) { return R"({"led_setstatus": {"enable":)" + n(bit(on)) + "}}"; }

std::string diskFormat(const std::optional<std::string>& userPassword) {
  OrderedJson body;
  body["userpsw"] = userPassword.value_or("0");
  body["aovalue"] = 0;
  return single("disk_format", std::move(body));
}

std::string autoAdd(bool start) { return R"({"dev_autoadd": {"start":)" + n(bit(start)) + "}}"; }

std::string deleteChannel(int channel) { return R"({"ipc_del": {"del_chn":)" + n(channel) + "}}"; }

std::string channelGetpush(int channel) { return R"({"ipc_getpush": {"chn":)" + n(channel) + "}}"; }

std::string channelSetpush(int channel, bool enable) {
  return R"({"ipc_setpush": {"chn":)" + n(channel) + R"(,"push_enable":)" + n(bit(enable)) + "}}";
}

std::string channelRecconfGet(int channel) { return R"({"ipc_getrecconf": {"chn":)" + n(channel) + "}}"; }

std::string channelRecconfSet(bool audio, int channel, const std::string& customPlan, int mode) {
  OrderedJson body;
  body["chn"] = channel;
  body["rec_mode"] = mode;
  body["rec_cus"] = customPlan;
  body["audio_enable"] = bit(audio);
  return single("ipc_setrecconf", std::move(body));
}

std::string bindingBody(const std::string& authKey, const std::string& security, int userId) {
  OrderedJson body;
  body["authkey"] = authKey;
  body["security"] = security;
  body["A"] = "1";
  body["D"] = "-1";
  body["U"] = n(userId);
  body["name"] = "nvr";
  return core::json::dump(body);
}

}  // namespace device::nvr_request
