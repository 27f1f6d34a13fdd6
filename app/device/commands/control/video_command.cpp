/*
 * Starts and stops the live stream and changes picture, sound and night vision settings, keeping
 * the last known values in members. Most changes go through control(), and a member takes the new
 * value only after the device accepts it. Resolution and direction pass through their setters,
 * which tell the listeners when the value really changes. Reads of the camera's parameters are
 * spaced in time and never overlap. Code that touches the device or a member after an await first
 * checks a guard on the session.
 */
#include "device/commands/control/video_command.h"

#include <QCoroTask>

#include "core/coro.h"
#include "device/cgi_builder.h"
#include "device/commands/control/control_request.h"
#include "device/p2p_device/p2p_command.h"
#include "device/records/record_values.h"
#include "logging/kq_log.h"

namespace device {
namespace {

constexpr TransCmdId kDhtEnable{4114, 0};
constexpr TransCmdId kDecodingMode{2105, 1};
constexpr const char* kRecord = "VideoCommand";

// Returns the open builder, not the finished text, so that the full-colour requests can append
// their own fields.
CgiBuilder controlText(int param, int value) {
  CgiBuilder text("camera_control.cgi");
  text.add("param", param).add("value", value);
  return text;
}

}  // namespace

std::string toString(VideoResolution resolution) {
  // Indexed by the enumerator's value, so names and enum must keep the same order.
  constexpr const char* kNames[] = {"none", "high", "general", "unknown", "low", "superHD"};
  return std::string("VideoResolution.") + kNames[static_cast<int>(resolution)];
}

std::string toString(VideoDirection direction) {
  constexpr const char* kNames[] = {"none", "mirror", "flip", "mirrorAndFlip"};
  return std::string("VideoDirection.") + kNames[static_cast<int>(direction)];
}

int valueSent(VideoResolution resolution) {
  // superHD is the one resolution whose wire value differs from its enum value.
  return resolution == VideoResolution::superHD ? 100 : static_cast<int>(resolution);
}

void VideoCommand::notifyChange() {
  P2PBasisDevice& device = session();
  // Copied to locals so that every listener in this round gets the same pair, even if one of them
  // changes a setting while being called.
  const VideoResolution resolution = _resolution;
  const VideoDirection direction = _direction;
  device.notifyListeners<P2PBasisDevice&, VideoResolution, VideoDirection>(
      [&device, resolution, direction](const VideoChangeListener& listener) {
        listener(device, resolution, direction);
      });
}

void VideoCommand::setResolution(VideoResolution resolution) {
  if (resolution == _resolution) return;
  // Stored before the listeners run, so one that reads the value back sees the new one;
  // setDirection keeps the same order.
  _resolution = resolution;
  notifyChange();
}

void VideoCommand::setDirection(VideoDirection direction) {
  if (direction == _direction) return;
  _direction = direction;
  notifyChange();
}

QCoro::Task<bool> VideoCommand::startStream(VideoResolution resolution) {
  // Recorded and announced before the write and not taken back if it fails, unlike
  // changeResolution, which waits for the device's consent.
  setResolution(resolution);
  CameraDevice& device = session();
  const int sent = valueSent(resolution);
  KQLog::file("startStream " + device.id + " substream=" + std::to_string(sent), "PLAY");
  auto text = CgiBuilder("livestream.cgi").add("streamid", 10).add("substream", sent).build();
  auto self = core::guard(&device);
  auto writing = device.writeCgi(*text);
  const bool ok = co_await std::move(writing);
  // The log line below needs the device's id, so a vanished device skips it, but the write's
  // outcome is still returned.
  CORE_GUARD_OR_RETURN(self, ok);
  KQLog::file("startStream " + device.id + " write " + (ok ? "ok" : "failed"), "PLAY");
  co_return ok;
}

QCoro::Task<bool> VideoCommand::stopStream(bool isNVR) {
  CameraDevice& device = session();
  // A recorder takes a JSON stop request over the P2P channel; other devices take the same CGI as
  // startStream, with streamid 16 in place of 10.
  if (isNVR) {
    auto writing = device.p2pCommand().writeCgiNVR(R"({"live_stop":{}})");
    const bool ok = co_await std::move(writing);
    co_return ok;
  }
  auto writing = device.writeCgi("livestream.cgi?streamid=16&substream=0&");
  const bool ok = co_await std::move(writing);
  co_return ok;
}

// The shared path of the camera_control.cgi changes: waits for the reply with that id and answers
// true only when its result is "0". It changes no member; that is left to the caller.
QCoro::Task<bool> VideoCommand::control(std::optional<std::string> text) {
  auto pending = requestMap(session(), std::move(text), replyIdIs(kCameraControlReplyId));
  const auto map = co_await std::move(pending);
  co_return resultIsZero(map);
}

QCoro::Task<bool> VideoCommand::changeResolution(VideoResolution resolution) {
  // Already the current value, so it counts as success and nothing is sent.
  if (resolution == _resolution) co_return true;
  auto self = core::guard(&session());
  auto pending = control(controlText(16, valueSent(resolution)).build());
  const bool ok = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  // Only after the guard check, since this writes a member and calls the listeners. For superHD
  // the device was sent 100, but the enum value is what is stored.
  if (ok) setResolution(resolution);
  co_return ok;
}

QCoro::Task<bool> VideoCommand::changeDirection(VideoDirection direction) {
  if (direction == _direction) co_return true;
  auto self = core::guard(&session());
  auto pending = control(controlText(5, static_cast<int>(direction)).build());
  const bool ok = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (ok) setDirection(direction);
  co_return ok;
}

QCoro::Task<bool> VideoCommand::changeBrightness(int value) {
  auto self = core::guard(&session());
  auto pending = control(controlText(1, value).build());
  const bool ok = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  // A refused or unanswered change keeps the old value, so the member shows what the device last
  // accepted.
  if (ok) brightness = value;
  co_return ok;
}

QCoro::Task<bool> VideoCommand::changeContrast(int value) {
  auto self = core::guard(&session());
  auto pending = control(controlText(2, value).build());
  const bool ok = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (ok) contrast = value;
  co_return ok;
}

QCoro::Task<bool> VideoCommand::changeLightMode(int value) {
  auto self = core::guard(&session());
  auto pending = control(controlText(3, value).build());
  const bool ok = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (ok) lightMode = value;
  co_return ok;
}

QCoro::Task<bool> VideoCommand::changeVolume(int param, int value) {
  auto self = core::guard(&session());
  auto pending = control(controlText(param, value).build());
  const bool ok = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  // The parameter number decides which volume is remembered: 24 or 25. Any other number is sent
  // all the same, but no member records it.
  if (ok && param == 24) involume = value;
  if (ok && param == 25) outvolume = value;
  co_return ok;
}

QCoro::Task<bool> VideoCommand::changeNightVision(std::optional<int> value) {
  // Without a value nothing is sent and the answer is false.
  if (!value) co_return false;
  auto self = core::guard(&session());
  auto pending = control(controlText(14, *value).build());
  const bool ok = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (ok) ircut = *value;
  co_return ok;
}

QCoro::Task<bool> VideoCommand::fullColorChangeNightVision(int value) {
  auto self = core::guard(&session());
  auto pending = control(controlText(33, value).build());
  const bool ok = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  // Shares ircut with changeNightVision although the parameter is 33 instead of 14, so the member
  // holds whichever change was accepted last.
  if (ok) ircut = value;
  co_return ok;
}

QCoro::Task<bool> VideoCommand::fullColorChangeNightVisionChild(int mode) {
  // The value field is a fixed 0 here; the choice travels in "fullcolormode". ircut is not
  // updated.
  return control(controlText(37, 0).add("fullcolormode", mode).build());
}

// Mode 2 with the default switched off, so the start and stop values are sent along;
// fullColorTimingDefault sends the same mode with the default on and no times.
QCoro::Task<bool> VideoCommand::fullColorTiming(int start, int stop) {
  auto text = controlText(37, 0)
                  .add("fullcolormode", 2)
                  .add("fullcolordefault", 0)
                  .add("fullcolorstart", start)
                  .add("fullcolorstop", stop)
                  .build();
  if (text && text->ends_with('&')) text->pop_back();  // the device takes this one without the last "&"
  return control(std::move(text));
}

QCoro::Task<bool> VideoCommand::fullColorTimingDefault() {
  return control(controlText(37, 0).add("fullcolormode", 2).add("fullcolordefault", 1).build());
}

QCoro::Task<bool> VideoCommand::changeShowTime(int value) {
  // Accepts any reply as confirmation, so true means the device answered, not that it agreed.
  auto pending = requestMap(session(), CgiBuilder("set_misc.cgi").add("osdenable", value).build(), anyReply());
  const auto map = co_await std::move(pending);
  co_return map.has_value();
}

QCoro::Task<bool> VideoCommand::getCameraParams(std::chrono::seconds minAge) {
  const int64_t now = epochMs();
  // A time of 0 means no read has completed yet and lets the call through. With a minAge of 10 s,
  // a last read at 5000 ms and now at 12000 ms, 7000 is below 10000, so the call answers false
  // without sending. False therefore does not always mean a failure.
  if (_cameraParamsTime != 0 && now - _cameraParamsTime < std::chrono::milliseconds(minAge).count()) co_return false;
  if (_isCameraParamsLoading) co_return false;
  // Set before the await, so a second call made while this one is suspended turns back at the
  // check above.
  _isCameraParamsLoading = true;
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto pending = writeAndWait(device, "get_camera_params.cgi?", replyIdIs(kCameraParamsReplyId));
  const WrittenReply answer = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  // Cleared before the exits below, so neither a refused write nor a missing reply can block later
  // reads.
  _isCameraParamsLoading = false;
  if (!answer.wrote) co_return false;
  const CommandResult& reply = answer.reply;
  // The direction from the reply goes through the setter, so listeners hear of a change made
  // elsewhere.
  if (reply.isSuccess) setDirection(readCameraParams(reply.getMap()));
  // Holds the time the request began, not when the reply came. It is also set when no reply came,
  // so silence delays the next read as well; a refused write returned earlier and can be retried
  // at once.
  _cameraParamsTime = now;
  co_return reply.isSuccess;
}

QCoro::Task<bool> VideoCommand::getDHTEnable() {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto pending = device.p2pCommand().writeCgiAndWait(*transCmdText(kDhtEnable).build(), transCmdReply(kDhtEnable));
  const CommandResult reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!reply.isSuccess) co_return false;
  const ReplyMap map = reply.getMap();
  // The value is taken only from a reply that names this command, yet the method answers true for
  // any successful reply.
  if (parseInt(map.value("cmd")) == 4114) dhtEnable = valueOr(map, "dht_enable", 0);
  co_return true;
}

QCoro::Task<bool> VideoCommand::getVideoDecodingMode() {
  CameraDevice& device = session();
  auto self = core::guard(&device);
  auto text = transCmdText(kDecodingMode).add("mark", "112233445566_1234").build();
  auto pending = device.p2pCommand().writeCgiAndWait(*text, transCmdReply(kDecodingMode));
  const CommandResult reply = co_await std::move(pending);
  CORE_GUARD_OR_RETURN(self, false);
  if (!reply.isSuccess) co_return false;
  const ReplyMap map = reply.getMap();
  // As with dhtEnable, a reply naming another command leaves videoFormat as it was and still
  // answers true.
  if (parseInt(map.value("cmd")) == 2105) videoFormat = valueOr(map, "videoFormat", 0);
  co_return true;
}

}  // namespace device
