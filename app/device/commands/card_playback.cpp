// Card playback and timeline downloads of a camera, and an NVR's recording queries
// and playback slots.
#include <QCoroTask>
#include <nlohmann/json.hpp>

#include "core/coro.h"
#include "core/json_util.h"
#include "device/camera_device/camera_device.h"
#include "device/cgi_builder.h"
#include "device/commands/card_command.h"
#include "device/commands/command_request.h"
#include "device/commands/reply_series.h"
#include "device/p2p_device/p2p_command.h"
#include "device/records/card_log.h"
#include "logging/kq_log.h"

namespace device {
namespace {

using nlohmann::ordered_json;

constexpr int kPlaylistReplyId = 0x6105;
constexpr int kNvrReplyId = 0;
constexpr int kMaxNvrChannelIndex = 63;
constexpr int kPlaybackReplyDepth = 16;

// An NVR JSON reply (id 0) that decodes to an object holding `key`.
ReplyFilter nvrReplyHolding(std::string key) {
  return [key = std::move(key)](int id, const std::vector<uint8_t>& data) {
    if (id != kNvrReplyId || data.empty()) return false;
    const std::string text(data.begin(), data.end());
    const auto json = core::json::parseBounded(text, kPlaybackReplyDepth);
    return json && json->is_object() && json->contains(key);
  };
}

// The numbers of a query text of digits separated by commas ("2026,12"); none for
// any other text.
std::optional<ordered_json> queryTime(const std::string& qtime) {
  ordered_json numbers = ordered_json::array();
  size_t start = 0;
  while (start <= qtime.size()) {
    const size_t comma = std::min(qtime.find(',', start), qtime.size());
    const std::string part = qtime.substr(start, comma - start);
    if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    numbers.push_back(std::stoll(part));
    start = comma + 1;
  }
  return numbers;
}

// {"<name>":{"chns":<mask>,"emask":<events>,"qtime":[...]}}, or none for a channel
// index or query text that cannot be one.
std::optional<std::string> recordQuery(const char* name, int channelIndex, int eventMask, const std::string& qtime) {
  const auto numbers = queryTime(qtime);
  if (channelIndex < 0 || channelIndex > kMaxNvrChannelIndex || !numbers) {
    KQLog::warn(std::string(name) + ": channel " + std::to_string(channelIndex) + " or query \"" +
                    shownDeviceText(qtime) + "\" refused",
                kCardApiTag);
    return std::nullopt;
  }
  ordered_json body;
  body["chns"] = nvrChannelMask(channelIndex);
  body["emask"] = eventMask;
  body["qtime"] = *numbers;
  ordered_json request;
  request[name] = std::move(body);
  return request.dump();
}

QCoro::Task<bool> writeNvr(CameraDevice* device, std::string json) {
  return device->p2pCommand().writeCgiNVR(std::move(json));
}

QCoro::Task<CommandResult> nvrRequest(CameraDevice& device, std::string json, const char* key) {
  CameraDevice* target = &device;
  return device.p2pCommand().sendAndWait([target, json = std::move(json)] { return writeNvr(target, json); },
                                         nvrReplyHolding(key), kDefaultReplyWait);
}

QCoro::Task<bool> writeOnly(CameraDevice& device, std::optional<std::string> text) {
  if (!text) co_return false;
  auto pending = device.writeCgi(std::move(*text));
  co_return co_await std::move(pending);
}

}  // namespace

uint64_t nvrChannelMask(int channelIndex) { return uint64_t{1} << channelIndex; }

QCoro::Task<bool> CardCommand::startRecordFile(std::string fileName) {
  if (!isSafeCardName(fileName)) {
    logCardLine(kTfFileErrorTag, "startRecordFile refused recordName:" + shownDeviceText(fileName));
    co_return false;
  }
  auto text = CgiBuilder("livestream.cgi")
                  .add("streamid", 4)
                  .verbatim("filename", fileName)
                  .add("offset", 0)
                  .add("download", 1)
                  .build();
  auto pending = writeOnly(session(), std::move(text));
  co_return co_await std::move(pending);
}

QCoro::Task<bool> CardCommand::startRecordLineFile(int64_t timestamp, int event, int channel, int frameNo, int key) {
  KQLog::debug("timestamp:" + std::to_string(timestamp) + " event:" + std::to_string(event) +
                   " channel:" + std::to_string(channel) + " frameNo:" + std::to_string(frameNo) +
                   " key:" + std::to_string(key),
               kCardApiTag);
  auto text = CgiBuilder("livestream.cgi")
                  .add("streamid", 5)
                  .add("ntsamp", timestamp)
                  .add("event", event)
                  .add("framenum", frameNo)
                  .add("recch", channel)
                  .add("key", key)
                  .build();
  auto pending = writeOnly(session(), std::move(text));
  co_return co_await std::move(pending);
}

QCoro::Task<bool> CardCommand::stopRecordFile() {
  auto pending = writeOnly(session(), CgiBuilder("livestream.cgi").add("streamid", 17).build());
  co_return co_await std::move(pending);
}

QCoro::Task<bool> CardCommand::startRecordLineFileDown(std::vector<RecordTimeLineDown> list) {
  ordered_json entries = ordered_json::array();
  for (const RecordTimeLineDown& entry : list) {
    if (!isSafeCardName(entry.name)) {
      logCardLine(kTfFileErrorTag, "playlist refused recordName:" + shownDeviceText(entry.name));
      co_return false;
    }
    entries.push_back(entry.getData());
  }
  ordered_json playlist;
  playlist["download"] = std::move(entries);
  auto text = CgiBuilder("record_fastplay.cgi").add("ctrl", 1).verbatim("playlist", playlist.dump()).build();
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto pending = requestMap(device, std::move(text), replyIdIs(kPlaylistReplyId));
  const auto reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  co_return resultIsZero(reply);
}

QCoro::Task<int64_t> CardCommand::getRecordMonthDate(int channelIndex, int eventMask, std::string qtime) {
  auto json = recordQuery("pb_month", channelIndex, eventMask, qtime);
  if (!json) co_return -1;
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto pending = nvrRequest(device, std::move(*json), "pb_month");
  const CommandResult reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, -1);
  if (!reply.isSuccess || !reply.data) co_return -1;
  co_return nvrMonthDays(*reply.data);
}

QCoro::Task<std::vector<NvrRecordSegment>> CardCommand::getRecordFileDayDate(int channelIndex, int eventMask,
                                                                             std::string qtime) {
  std::vector<NvrRecordSegment> segments;
  auto json = recordQuery("pb_day", channelIndex, eventMask, qtime);
  if (!json) co_return segments;
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto first = nvrRequest(device, std::move(*json), "pb_day");
  CommandResult reply = co_await std::move(first);
  CORE_GUARD_OR_RETURN(self, {});
  // The NVR sends the day over several replies and ends with one without "seg"; each
  // next wait is registered as the previous one completes. A day that never ends is
  // cut by the series' bound.
  ReplySeries series;
  while (reply.isSuccess) {
    if (reply.data && appendNvrDaySegments(*reply.data, segments)) break;
    if (!series.another()) {
      KQLog::warn("CardCommand: the pb_day replies did not end; kept " + std::to_string(segments.size()) + " segments");
      break;
    }
    auto next = device.p2pCommand().waitCommandResult(nvrReplyHolding("pb_day"), kDefaultReplyWait);
    reply = co_await std::move(next);
    CORE_GUARD_OR_RETURN(self, {});
  }
  co_return segments;
}

QCoro::Task<bool> CardCommand::nvrPlayCtrl(int pause, int speed, int pindex) {
  ordered_json body;
  body["pause"] = pause;
  body["speed"] = speed;
  body["ptime"] = ordered_json::array();
  body["pindex"] = pindex;
  ordered_json request;
  request["pb_ctrl"] = std::move(body);
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto pending = nvrRequest(device, request.dump(), "pb_ctrl");
  const CommandResult reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  co_return reply.isSuccess;  // the filter took only an object holding "pb_ctrl"
}

QCoro::Task<bool> CardCommand::stopDownNVR(int pindex) {
  ordered_json request;
  request["pb_stop"]["pindex"] = pindex;
  auto pending = session().p2pCommand().writeCgiNVR(request.dump());
  co_return co_await std::move(pending);
}

}  // namespace device
