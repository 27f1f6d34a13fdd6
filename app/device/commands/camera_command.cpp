#include "device/commands/camera_command.h"

#include <QCoroTask>
#include <QDateTime>

#include "core/clock.h"
#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/cgi_builder.h"
#include "device/commands/command_request.h"
#include "device/commands/control/video_command.h"
#include "device/commands/light_commands.h"
#include "device/commands/status_command.h"
#include "device/device_cgi_manager.h"
#include "device/records/record_values.h"
#include "device/records/status_result.h"
#include "logging/kq_log.h"

namespace device {
namespace {

constexpr int kRebootReplyId = 0x6027;
constexpr int kAliasReplyId = 0x600F;
constexpr int kUsersReplyId = 0x600E;
constexpr int kDateTimeReplyId = 0x6013;
constexpr int kAuthenticationReplyId = 0x7108;
constexpr int kBindingReplyIds[] = {0x600E, 0x7105, 0x710A};
constexpr int kParamsReply = 0x6002;
constexpr int kLensReplyId = 0x7205;
constexpr int kClockTolerance = 7;  // seconds
constexpr std::chrono::seconds kLongWait{10};

std::string& timeServerSetting() {
  static std::string host = "ntp.corvane-cloud.invalid";
  return host;
}

}  // namespace

CameraCommand::CameraCommand(CameraDevice& session) : DeviceLayer(session) {}
CameraCommand::~CameraCommand() = default;

void CameraCommand::setTimeServer(std::string host) { timeServerSetting() = std::move(host); }
const std::string& CameraCommand::timeServer() { return timeServerSetting(); }

LightCommand* CameraCommand::lightCommand() const {
  return static_cast<LightCommand*>(slot(FeatureSlot::lightCommand));
}
RedBlueLightCommand* CameraCommand::redBlueLightCommand() const {
  return static_cast<RedBlueLightCommand*>(slot(FeatureSlot::redBlueLightCommand));
}
SirenCommand* CameraCommand::sirenCommand() const {
  return static_cast<SirenCommand*>(slot(FeatureSlot::sirenCommand));
}
LedCommand* CameraCommand::ledCommand() const { return static_cast<LedCommand*>(slot(FeatureSlot::ledCommand)); }

QCoro::Task<std::shared_ptr<StatusResult>> CameraCommand::getStatus(bool useCache, std::optional<int> currentChns,
                                                                    std::chrono::seconds timeInterval) {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto query = device.layer<StatusCommand>()->getStatus(useCache, currentChns, timeInterval);
  std::shared_ptr<StatusResult> record = co_await std::move(query);
  CORE_GUARD_OR_RETURN(self, std::shared_ptr<StatusResult>());
  if (!record) co_return record;
  cameraCommand(*record);
  SirenCommand* siren = sirenCommand();
  if (siren && record->sys_ver && record->sys_ver->starts_with("63.")) {
    const bool read = co_await siren->getLightSirenMode();
    CORE_GUARD_OR_RETURN(self, record);
    if (read && siren->sirenMode) {
      co_await siren->controlSirenMode(false);
      CORE_GUARD_OR_RETURN(self, record);
    }
  }
  co_return record;
}

QCoro::Task<bool> CameraCommand::reboot() {
  auto pending = requestMap(session(), "reboot.cgi?", replyIdIs(kRebootReplyId));
  const auto map = co_await std::move(pending);
  co_return map.has_value();
}

QCoro::Task<bool> CameraCommand::restoreFactory() {
  auto pending = requestMap(session(), "restore_factory.cgi&", anyReply());
  const auto map = co_await std::move(pending);
  co_return map.has_value();
}

QCoro::Task<bool> CameraCommand::setDeviceName(std::string name) {
  auto text = CgiBuilder("set_alias.cgi").verbatim("alias", name).build();
  auto pending = requestMap(session(), std::move(text), replyIdIs(kAliasReplyId));
  const auto map = co_await std::move(pending);
  co_return resultIsZero(map);
}

QCoro::Task<bool> CameraCommand::updateAdminPassword(std::string password, int userId) {
  auto text = CgiBuilder("set_users.cgi")
                  .add("pwd_change_realtime", 1)
                  .verbatim("user3", "admin")
                  .verbatim("pwd3", password)
                  .add("app_id", userId)
                  .build();
  auto pending = requestMap(session(), std::move(text), replyIdIs(kUsersReplyId),
                                             {.writeTimeout = kLongWait, .replyWait = kLongWait, .needLogin = false});
  const auto map = co_await std::move(pending);
  co_return resultIsZero(map);
}

QCoro::Task<bool> CameraCommand::updateDateTime(std::optional<std::string> timeZone, std::optional<std::string> clock) {
  const QDateTime now = core::Clock::instance().now();
  const int64_t offset = now.offsetFromUtc();
  const int64_t seconds = core::Clock::instance().nowMsSinceEpoch() / 1000;
  if (timeZone && clock) {
    const auto zone = parseWholeNumber(*timeZone);
    const auto cameraClock = parseWholeNumber(*clock);
    if (!zone || !cameraClock) {
      // Values that cannot be read: nothing is written.
      logBadValue("updateDateTime", zone ? "now" : "tz", zone ? *clock : *timeZone);
      co_return false;
    }
    const int64_t difference = *cameraClock - seconds;
    if (difference > -kClockTolerance && difference < kClockTolerance && *zone + offset == 0) co_return true;
  }
  CgiBuilder builder("set_datetime.cgi");
  builder.add("tz", -offset).add("ntp_enable", 1).verbatim("ntp_svr", timeServer()).add("now", seconds);
  const auto region = DeviceCgiManager::getInstance().getRegionByCode("");
  if (region && !region->empty()) builder.verbatim("dev_area", *region);
  auto pending = requestMap(session(), builder.build(), replyIdIs(kDateTimeReplyId));
  const auto map = co_await std::move(pending);
  co_return resultIsZero(map);
}

QCoro::Task<bool> CameraCommand::authentication(int64_t accountId, std::string token) {
  auto text = CgiBuilder("tam9_authentication.cgi").add("loginAccount", accountId).verbatim("loginToken", token).build();
  auto pending = requestMap(session(), std::move(text), replyIdIs(kAuthenticationReplyId),
                                             {.needLogin = false});
  const auto map = co_await std::move(pending);
  co_return resultIsZero(map);
}

QCoro::Task<bool> CameraCommand::set_ipc_bindSuc(std::string area, std::string userId) {
  auto text = CgiBuilder("trans_cmd_string.cgi")
                  .add("cmd", 9000)
                  .add("command", 0)
                  .verbatim("userid", userId)
                  .verbatim("area", area)
                  .build();
  auto pending = requestMap(session(), std::move(text), transCmdFilter("cmd=9000;", "command=0;"),
                                             {.writeTimeout = kLongWait, .replyWait = kLongWait, .needLogin = false});
  const auto map = co_await std::move(pending);
  co_return resultIsZero(map);
}

QCoro::Task<bool> CameraCommand::set_ipc_binding(std::string bindingBody) {
  auto text = CgiBuilder("set_ipc_binding_info.cgi").verbatim("binding_body", bindingBody).build();
  ReplyFilter filter = [](int id, const std::vector<uint8_t>&) {
    return std::find(std::begin(kBindingReplyIds), std::end(kBindingReplyIds), id) != std::end(kBindingReplyIds);
  };
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto pending = requestMap(device, std::move(text), std::move(filter), {.needLogin = false});
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!resultIsZero(map)) co_return false;
  if (const std::string* psw = map->find("psw")) device.password = *psw;
  co_return true;
}

QCoro::Task<bool> CameraCommand::updatePushUser() {
  auto pending = requestMap(session(), "set_update_push_user.cgi?", anyReply());
  const auto map = co_await std::move(pending);
  co_return map.has_value();
}

QCoro::Task<std::optional<bool>> CameraCommand::updateFirmware(std::string server, std::string file) {
  auto text = CgiBuilder("auto_download_file.cgi")
                  .verbatim("server", server)
                  .verbatim("file", file)
                  .add("type", 0)
                  .verbatim("resevered1", "")
                  .verbatim("resevered2", "")
                  .verbatim("resevered3", "")
                  .verbatim("resevered4", "")
                  .build();
  auto pending = requestMap(session(), std::move(text), replyIdIs(kParamsReply));
  const auto map = co_await std::move(pending);
  if (!map) co_return std::nullopt;
  co_return resultIsZero(map);
}

QCoro::Task<bool> CameraCommand::read12HourMode(std::string text, std::string command) {
  auto self = core::guard(&session());
  auto pending = requestMap(session(), std::move(text), transCmdFilter("cmd=4109;", std::move(command)));
  const auto map = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!map) co_return false;
  if (const std::string* mode = map->find("osd_12h_mode")) osd12HourMode = parseInt(*mode).value_or(0);
  co_return resultIsZero(map);
}

QCoro::Task<bool> CameraCommand::get12HourMode() {
  return read12HourMode("trans_cmd_string.cgi?cmd=4109&command=0&", "command=0;");
}

QCoro::Task<bool> CameraCommand::set12HourMode(int mode) {
  return read12HourMode("trans_cmd_string.cgi?cmd=4109&command=1&osd_12h_mode=" + std::to_string(mode) + "&",
                        "command=1;");
}

QCoro::Task<bool> CameraCommand::changeDateTimeType(int value) {
  auto text = CgiBuilder("camera_control.cgi").add("param", 34).add("value", value).build();
  auto pending = requestMap(session(), std::move(text), replyIdIs(kCameraControlReplyId));
  const auto map = co_await std::move(pending);
  co_return map.has_value();
}

QCoro::Task<bool> CameraCommand::changeCameraLensManualZoom(std::string ctrl) {
  std::optional<std::string> text;
  if (isVerbatimSafe(ctrl)) text = "mutil_sensor_mipi.cgi?&ctrl=" + ctrl + "&";
  auto pending = requestMap(session(), std::move(text), replyIdIs(kLensReplyId));
  const auto map = co_await std::move(pending);
  co_return resultIsZero(map);
}

QCoro::Task<bool> CameraCommand::setAppVersionOemId(std::string oemCode, std::string appVersion) {
  auto text = CgiBuilder("set_users.cgi")
                  .verbatim("app_oemid", oemCode)
                  .verbatim("app_version", appVersion)
                  .add("aac_support", 1)
                  .build();
  auto pending = requestMap(session(), std::move(text), replyIdIs(kParamsReply));
  const auto map = co_await std::move(pending);
  co_return resultIsZero(map);
}

}  // namespace device
