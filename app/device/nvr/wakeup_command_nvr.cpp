#include "device/nvr/wakeup_command_nvr.h"

#include <QCoroTask>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/device_event_bus.h"
#include "device/nvr/nvr_requests.h"
#include "device/p2p_device/p2p_command.h"
#include "device/p2p_device/p2p_log_tag.h"
#include "logging/kq_log.h"

namespace device {
namespace {

using namespace std::chrono_literals;
namespace request = nvr_request;

constexpr std::chrono::seconds kLongWrite{10};

NvrExchange exchangeOf(std::string text, std::string key, std::chrono::seconds writeTimeout,
                       NvrReplyDecoding decoding = NvrReplyDecoding::bytePerChar) {
  return NvrExchange{std::move(text), std::move(key), writeTimeout, kDefaultReplyWait, decoding};
}

}  // namespace

QCoro::Task<bool> WakeupCommandnvr::holdsKey(NvrExchange exchange) {
  auto asking = exchangeNvrJson(session(), std::move(exchange));
  const auto reply = co_await std::move(asking);
  co_return reply.has_value();
}

QCoro::Task<bool> WakeupCommandnvr::answersResZero(NvrExchange exchange) {
  const std::string key = exchange.key;
  auto asking = exchangeNvrJson(session(), std::move(exchange));
  const auto reply = co_await std::move(asking);
  co_return reply && nvrResIsZero(reply->object.at(key));
}

QCoro::Task<bool> WakeupCommandnvr::holdsData(NvrExchange exchange) {
  const std::string key = exchange.key;
  auto asking = exchangeNvrJson(session(), std::move(exchange));
  const auto reply = co_await std::move(asking);
  co_return reply && !nvrValueIsEmpty(reply->object.at(key));
}

QCoro::Task<bool> WakeupCommandnvr::devInfoBynvr() {
  auto self = core::guard(&session());
  auto asking = exchangeNvrJson(session(), exchangeOf(request::kDevInfo, "devinfo", kLongWrite));
  const auto reply = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self, false);
  if (!reply) co_return false;
  const std::string mistyped = readNvrDevInfo(reply->object.at("devinfo"), *this);
  if (!mistyped.empty())
    KQLog::file("nvr id:" + session().id + " devinfo values of the wrong type skipped: " + mistyped, kP2pLogTag);
  co_return true;
}

std::string WakeupCommandnvr::heartbeatRequest() const {
  if (isNvrSupportTimeSet && !nvrTz) return request::kHeartWithoutZone;
  const int zone = isNvrSupportTimeSet ? *nvrTz : localNvrZoneCode();
  const int64_t now = core::Clock::instance().nowMsSinceEpoch();
  const int64_t seconds = now >= 0 ? now / 1000 : -((-now + 999) / 1000);
  return request::heart(zone, seconds);
}

void WakeupCommandnvr::installHeartHandler() {
  if (heartHandlerInstalled_) return;
  P2PCommand& transport = session().p2pCommand();
  transport.removeCallback(0);
  transport.addCallback(0, [this](int, const CommandResult& result) { onUnsolicited(result); });
  heartHandlerInstalled_ = true;
}

void WakeupCommandnvr::onUnsolicited(const CommandResult& result) {
  if (!result.isSuccess || !result.data) return;
  try {
    handleHeartInfo(nvrReplyText(*result.data, NvrReplyDecoding::utf8));
  } catch (const std::exception& error) {
    KQLog::file(std::string("_handleHeartInfo unhandled error:") + error.what(), kP2pLogTag);
  }
}

bool WakeupCommandnvr::handleHeartInfo(const std::string& text) {
  HeartReading reading = readHeartReply(text);
  if (!reading.ignored.empty()) KQLog::file(reading.ignored, kP2pLogTag);
  if (!reading.heart) return false;
  if (reading.zoneCode) nvrTz = reading.zoneCode;
  uiEventBus().fire(EventRefreshNvr{session().id, core::json::dump(*reading.heart)});
  return true;
}

QCoro::Task<bool> WakeupCommandnvr::sendHeartbeat(std::chrono::seconds wait) {
  auto self = core::guard(&session());
  NvrExchange exchange{heartbeatRequest(), "heart", wait, wait, NvrReplyDecoding::utf8};
  auto asking = exchangeNvrJson(session(), std::move(exchange));
  const auto reply = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self, false);
  if (!reply) co_return false;
  co_return handleHeartInfo(reply->text);
}

void WakeupCommandnvr::keepAliveBynvr(int time) {
  cancelKeepAliveBynvr();
  installHeartHandler();
  const std::chrono::seconds wait{time / 2};
  core::launch(sendHeartbeat(wait), "nvr heartbeat");  // a tick never waits for the one before
  keepAliveTimerBynvr =
      core::Clock::instance().repeating(kHeartbeatPeriod, &session(), [this, wait] { core::launch(sendHeartbeat(wait), "nvr heartbeat"); });
}

void WakeupCommandnvr::cancelKeepAliveBynvr() { keepAliveTimerBynvr.cancel(); }

QCoro::Task<void> WakeupCommandnvr::tearDown() {
  cancelKeepAliveBynvr();
  co_return;
}

QCoro::Task<OrderedJson> WakeupCommandnvr::getNVRListInfo() {
  auto self = core::guard(&session());
  auto asking = exchangeNvrJson(session(), exchangeOf(request::kList, "list", kLongWrite, NvrReplyDecoding::utf8));
  const auto reply = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self, OrderedJson::object());
  if (!reply || !readChannelList(reply->object.at("list"))) co_return OrderedJson::object();
  OrderedJson channels = *chnInfoListMap;  // a copy: co_return would move the kept list out
  co_return channels;
}

QCoro::Task<bool> WakeupCommandnvr::wakeupNVRChn(int channel) {
  return holdsData(exchangeOf(request::wakeup(channel), "wakeup", 5s));
}

QCoro::Task<std::string> WakeupCommandnvr::get_nvr_binding(int userId) {
  auto asking = exchangeNvrJson(session(), exchangeOf(request::bindingQuery(userId), "bind_res", 5s));
  const auto reply = co_await std::move(asking);
  if (!reply) co_return "-1";
  co_return nvrBindingVerdict(reply->object.at("bind_res"));
}

QCoro::Task<bool> WakeupCommandnvr::ipc_ptz(int channel, int command, int param) {
  return holdsData(exchangeOf(request::ipcPtz(channel, command, param), "ipc_ptz", 5s));
}

QCoro::Task<bool> WakeupCommandnvr::get_nvr_storage() {
  auto self = core::guard(&session());
  auto asking = exchangeNvrJson(session(), exchangeOf(request::kDiskInfo, "disk_info", 5s));
  const auto reply = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self, false);
  co_return reply && readStorage(reply->object.at("disk_info"));
}

QCoro::Task<bool> WakeupCommandnvr::updateIpcName(int channel, std::string name) {
  return answersResZero(exchangeOf(request::osdName(channel, name), "ipc_osdname", kLongWrite));
}

QCoro::Task<bool> WakeupCommandnvr::rebootBynvr() { return holdsKey(exchangeOf(request::kReboot, "reboot", kLongWrite)); }

QCoro::Task<bool> WakeupCommandnvr::timeSetBynvr(int zoneCode, std::optional<int64_t> secondsSinceEpoch) {
  if (!isNvrSupportTimeSet) co_return false;
  auto self = core::guard(&session());
  auto asking = exchangeNvrJson(
      session(), exchangeOf(request::timeSet(zoneCode, secondsSinceEpoch), "time_set", kLongWrite, NvrReplyDecoding::utf8));
  const auto reply = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self, false);
  if (!reply) co_return false;
  const bool accepted = nvrResIsZeroOrText(reply->object.at("time_set"));
  if (accepted) nvrTz = zoneCode;
  co_return accepted;
}

QCoro::Task<bool> WakeupCommandnvr::upgradeBynvr(std::string server, std::string filePath, std::string md5,
                                                 std::string version) {
  return answersResZero(exchangeOf(request::upgrade(server, filePath, std::nullopt, md5, version), "upgrade", kLongWrite));
}

QCoro::Task<bool> WakeupCommandnvr::upgradeByChn(std::string server, std::string filePath, int channel,
                                                 std::string md5, std::string version) {
  return answersResZero(exchangeOf(request::upgrade(server, filePath, channel, md5, version), "upgrade", kLongWrite));
}

QCoro::Task<bool> WakeupCommandnvr::upgradeProgressBynvr(std::optional<int> chn) {
  auto self = core::guard(&session());
  auto asking = exchangeNvrJson(session(), exchangeOf(request::upgradeProgress(chn), "upgrade_progress", kLongWrite));
  const auto reply = co_await std::move(asking);
  CORE_GUARD_OR_RETURN(self, false);
  if (!reply) co_return false;
  readUpgradeProgress(reply->object.at("upgrade_progress"));
  co_return true;
}

}  // namespace device
