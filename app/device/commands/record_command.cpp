#include "device/commands/record_command.h"

#include <QCoroTask>
#include <array>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/cgi_builder.h"
#include "device/commands/command_request.h"
#include "device/p2p_device/p2p_command.h"
#include "device/records/record_values.h"
#include "logging/kq_log.h"

namespace device {
namespace {

constexpr int kRecordParamsReplyId = 0x6006;
constexpr int kScheduleReplyId = 0x6029;
constexpr int kFormatReplyId = 0x6028;
constexpr const char* kFormattingState = "4";

constexpr std::array<const char*, 7> kScheduleDays{"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
constexpr int kRecordScheduleSlots = 3;

ReplyFilter resolutionFilter(int command) {
  return transCmdFilter("cmd=2204;", "command=" + std::to_string(command) + ";");
}

}  // namespace

QCoro::Task<bool> RecordCommand::getRecordParam() {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto pending = device.p2pCommand().writeCgiAndWait("get_record.cgi?", replyIdIs(kRecordParamsReplyId));
  const CommandResult reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!reply.isSuccess) co_return false;
  RecordResult record;
  record.form(reply);
  recordResult = std::move(record);
  co_return recordResult.result == "0";
}

QCoro::Task<bool> RecordCommand::setRecordParams(int allDay) {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  if (!recordResult.result || !recordResult.record_timer || !recordResult.record_audio) {
    // The timer and sound settings go back as the device has them: read them first.
    auto reading = getRecordParam();
    const bool read = co_await std::move(reading);
    CORE_GUARD_OR_RETURN(self, false);
    if (!read || !recordResult.record_timer || !recordResult.record_audio) {
      KQLog::warn("setRecordParams: the recording settings could not be read; nothing sent", "RecordCommand");
      co_return false;
    }
  }
  CgiBuilder builder("set_recordsch.cgi");
  builder.add("record_cover", 1)
      .verbatim("record_timer", recordResult.record_timer.value_or(""))
      .add("time_schedule_enable", allDay);
  const int value = allDay == 1 ? -1 : 0;
  for (const char* day : kScheduleDays)
    for (int slot = 0; slot < kRecordScheduleSlots; ++slot)
      builder.add(std::string("schedule_") + day + "_" + std::to_string(slot), value);
  builder.verbatim("record_audio", recordResult.record_audio.value_or(""));
  auto pending = requestMap(device, builder.build(), replyIdIs(kScheduleReplyId));
  const auto reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  co_return resultIsZero(reply);
}

QCoro::Task<bool> RecordCommand::formatSD() {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto pending = requestMap(device, std::string("set_formatsd.cgi?"), replyIdIs(kFormatReplyId));
  const auto reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!resultIsZero(reply)) co_return false;
  recordResult.record_sd_status = kFormattingState;
  co_return true;
}

QCoro::Task<bool> RecordCommand::setSwitch(const char* name, bool on, std::optional<std::string> RecordResult::*field) {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto pending = requestMap(device, CgiBuilder("set_recordsch.cgi").add(name, on ? 1 : 0).build(),
                            replyIdIs(kScheduleReplyId));
  const auto reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!resultIsZero(reply)) co_return false;
  recordResult.*field = on ? "1" : "0";
  co_return true;
}

QCoro::Task<bool> RecordCommand::changedRecordSmartMode(bool on) {
  return setSwitch("record_smart_mode", on, &RecordResult::record_smart_mode);
}

QCoro::Task<bool> RecordCommand::changedRecordVoice(bool on) {
  return setSwitch("record_audio", on, &RecordResult::record_audio);
}

QCoro::Task<bool> RecordResolutionCommand::getRecordResolutionState() {
  CameraDevice& device = _command;
  auto self = core::guard(&device);
  auto pending = requestMap(device, CgiBuilder("trans_cmd_string.cgi").add("cmd", 2204).add("command", 1).build(),
                            resolutionFilter(1));
  const auto reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!resultIsZero(reply)) co_return false;
  if (const std::string* text = reply->find("record_resolution")) {
    const auto value = parseInt(*text);
    if (!value) {
      logBadValue("RecordResolutionCommand", "record_resolution", *text);
      co_return false;
    }
    recordResolut = *value;
  }
  co_return true;
}

QCoro::Task<bool> RecordResolutionCommand::controlRecordResolution(int resolution) {
  CameraDevice& device = _command;
  auto self = core::guard(&device);
  auto pending = requestMap(
      device,
      CgiBuilder("trans_cmd_string.cgi").add("cmd", 2204).add("command", 2).add("record_resolution", resolution).build(),
      resolutionFilter(2));
  const auto reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  co_return resultIsZero(reply);
}

}  // namespace device
