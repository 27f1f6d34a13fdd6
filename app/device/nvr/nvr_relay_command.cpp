#include "device/nvr/nvr_relay_command.h"

#include <QCoroTask>

#include "device/camera_device/camera_device.h"
#include "device/nvr/nvr_exchange.h"
#include "device/nvr/nvr_getter_values.h"
#include "device/nvr/nvr_requests.h"
#include "device/p2p_device/p2p_command.h"

namespace device {
namespace {

namespace request = nvr_request;

constexpr std::chrono::seconds kRelayWrite{10};

NvrExchange relay(std::string text, std::string key, NvrReplyDecoding decoding = NvrReplyDecoding::bytePerChar) {
  return NvrExchange{std::move(text), std::move(key), kRelayWrite, kDefaultReplyWait, decoding};
}

}  // namespace

QCoro::Task<std::optional<OrderedJson>> NvrRelayCommand::objectOf(NvrExchange exchange) {
  const std::string key = exchange.key;
  auto asking = exchangeNvrJson(session(), std::move(exchange));
  const auto reply = co_await std::move(asking);
  if (!reply) co_return std::nullopt;
  co_return nvrRelayBody(reply->object, key);
}

QCoro::Task<bool> NvrRelayCommand::resIsZero(NvrExchange exchange) {
  auto asking = objectOf(std::move(exchange));
  const auto body = co_await std::move(asking);
  co_return body && nvrResIsZero(*body);
}

QCoro::Task<bool> NvrRelayCommand::memberIsOne(NvrExchange exchange, std::string member) {
  auto asking = objectOf(std::move(exchange));
  const auto body = co_await std::move(asking);
  co_return body && nvrMemberIsOne(*body, member);
}

QCoro::Task<std::optional<OrderedJson>> NvrRelayCommand::nvrRelayWifiSacnList() {
  return objectOf(relay(request::kWifiList, "wifi_getlist", NvrReplyDecoding::mixed));
}

QCoro::Task<bool> NvrRelayCommand::nvrRelayWifiSetconf(std::string mac, std::string password, std::string ssid) {
  return resIsZero(relay(request::wifiSetconf(mac, password, ssid), "wifi_setconf"));
}

QCoro::Task<std::optional<OrderedJson>> NvrRelayCommand::nvrRelayGetWifiInfo() {
  return objectOf(relay(request::kApInfo, "ap_getinfo"));
}

QCoro::Task<bool> NvrRelayCommand::nvrRelaySetWifiChn(bool adaptiveChannel, std::optional<bool> auto5g, int channel,
                                                      std::optional<int> channel5g, int area) {
  return resIsZero(relay(request::apSetinfo(adaptiveChannel, auto5g, channel, channel5g, area), "ap_setinfo"));
}

QCoro::Task<std::optional<OrderedJson>> NvrRelayCommand::nvrRelayGetSetConf() {
  return objectOf(relay(request::kGeneralConf, "general_getconf"));
}

QCoro::Task<bool> NvrRelayCommand::nvrRelaySetConf(int inputVolume, int outputVolume) {
  return resIsZero(relay(request::generalSetconf(inputVolume, outputVolume), "general_setconf"));
}

QCoro::Task<bool> NvrRelayCommand::nvrRelayGetLed() { return memberIsOne(relay(request::kLedStatus, "led_getstatus"), "enable"); }

QCoro::Task<bool> NvrRelayCommand::nvrRelaySetLed(bool on) {
  return resIsZero(relay(request::ledSetstatus(on), "led_setstatus"));
}

QCoro::Task<std::optional<OrderedJson>> NvrRelayCommand::nvrRelayDiskFormat(std::optional<std::string> userPassword) {
  return objectOf(relay(request::diskFormat(userPassword), "disk_format"));
}

QCoro::Task<bool> NvrRelayCommand::autoAdd(bool start) { return resIsZero(relay(request::autoAdd(start), "dev_autoadd")); }

QCoro::Task<bool> NvrRelayCommand::nvrRelayDelChn(int channel) {
  return resIsZero(relay(request::deleteChannel(channel), "ipc_del"));
}

QCoro::Task<bool> NvrRelayCommand::nvrRelayChnGetpush(int channel) {
  return memberIsOne(relay(request::channelGetpush(channel), "ipc_getpush"), "push_enable");
}

QCoro::Task<bool> NvrRelayCommand::nvrRelayChnSetpush(int channel, bool enable) {
  return resIsZero(relay(request::channelSetpush(channel, enable), "ipc_setpush"));
}

QCoro::Task<std::optional<OrderedJson>> NvrRelayCommand::nvrRelayChnVideoPlanGet(int channel) {
  return objectOf(relay(request::channelRecconfGet(channel), "ipc_getrecconf"));
}

QCoro::Task<bool> NvrRelayCommand::nvrRelayChnVideoPlanSet(bool audio, int channel, std::string customPlan, int mode) {
  return resIsZero(relay(request::channelRecconfSet(audio, channel, customPlan, mode), "ipc_setrecconf"));
}

}  // namespace device
