// The request texts of the NVR's JSON commands. Fixed texts and texts that only join
// whole numbers keep the NVR's exact spelling (spaces included); every text that
// carries an outside text (names, paths, passwords) is built with the JSON library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace device::nvr_request {

// WakeupCommandnvr.
inline constexpr const char* kDevInfo = R"({"devinfo":"{}"})";
inline constexpr const char* kList = R"({"list": {}})";
inline constexpr const char* kDiskInfo = R"({"disk_info": {}})";
inline constexpr const char* kReboot = R"({"reboot":"{}"})";
inline constexpr const char* kHeartWithoutZone = R"({"heart":{}})";
std::string heart(int zoneCode, int64_t secondsSinceEpoch);
std::string wakeup(int channel);
std::string bindingQuery(int userId);
std::string ipcPtz(int channel, int command, int param);
std::string osdName(int channel, const std::string& name);
std::string timeSet(int zoneCode, std::optional<int64_t> secondsSinceEpoch);
std::string upgrade(const std::string& server, const std::string& filePath, std::optional<int> channel,
                    const std::string& md5, const std::string& version);
std::string upgradeProgress(std::optional<int> channel);

// NvrRelayCommand.
inline constexpr const char* kWifiList = R"({"wifi_getlist": {}})";
inline constexpr const char* kApInfo = R"({"ap_getinfo": {}})";
inline constexpr const char* kGeneralConf = R"({"general_getconf": {}})";
inline constexpr const char* kLedStatus = R"({"led_getstatus": {}})";
std::string wifiSetconf(const std::string& mac, const std::string& password, const std::string& ssid);
std::string apSetinfo(bool adaptiveChannel, std::optional<bool> auto5g, int channel, std::optional<int> channel5g,
                      int area);
std::string generalSetconf(int inputVolume, int outputVolume);
std::string ledSetstatus(bool on);
std::string diskFormat(const std::optional<std::string>& userPassword);
std::string autoAdd(bool start);
std::string deleteChannel(int channel);
std::string channelGetpush(int channel);
std::string channelSetpush(int channel, bool enable);
std::string channelRecconfGet(int channel);
std::string channelRecconfSet(bool audio, int channel, const std::string& customPlan, int mode);

// The binding body: {"authkey","security","A":"1","D":"-1","U","name":"nvr"}.
std::string bindingBody(const std::string& authKey, const std::string& security, int userId);

}  // namespace device::nvr_request
