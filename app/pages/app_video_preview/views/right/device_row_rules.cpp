/*
 * Derives what a row shows from the models' current values and keeps no state, so a caller must
 * ask again after a change. A device row weighs connect state and online state together, then
 * picks its badge. A channel row starts from the channel's own status, lets the NVR's connection
 * overrule it, and blanks the id line last, since that depends on both status and channel number.
 */
#include "pages/app_video_preview/views/right/device_row_rules.h"

#include <charconv>

#include "model/view_model/device_enums.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"

namespace pages {

using model::DeviceConnectState;
using model::DeviceOnLineState;

DeviceRowLook deviceRowLookOf(const model::DeviceModel& device, bool playing, const QString& unreachableText) {
  DeviceRowLook look;
  const DeviceConnectState connect = device.connectState.value();
  look.connected = connect == DeviceConnectState::connected;
  look.reachable = look.connected || device.onLineStatus.value() == DeviceOnLineState::online;
  look.connecting = connect == DeviceConnectState::connecting || connect == DeviceConnectState::logging;
  look.isNvr = device.data && device.data->type() == "NVR";
  // Reachable goes before connecting: a device that is online while still logging in reads "在线",
  // and only its badge tells of the connecting. With neither, kind keeps its default, unreachable.
  if (look.reachable) {
    look.kind = RowStateKind::reachable;
    look.stateText = shell::trKey("在线");
  } else if (look.connecting) {
    look.kind = RowStateKind::connecting;
    look.stateText = shell::trKey("连接中");
  } else {
    look.stateText = unreachableText;
  }
  // Playing hides the connection badges, which otherwise appear only for a device that is online
  // but not connected.
  if (playing) {
    look.badge = RowBadge::watching;
  } else if (!look.connected && look.reachable) {
    look.badge = look.connecting ? RowBadge::p2pConnecting : RowBadge::p2pDisconnected;
  }
  return look;
}

QColor rowStateColour(RowStateKind kind) {
  switch (kind) {
    case RowStateKind::reachable:
      return QColor(0x4C, 0xAF, 0x50);
    case RowStateKind::connecting:
      return QColor(0xFF, 0x98, 0x00);
    case RowStateKind::unreachable:
      break;
  }
  return QColor(0x9E, 0x9E, 0x9E);
}

// Cuts at the first underscore and wants a number filling the whole rest: "a_12" gives 12, while
// "a_12x", "a_1_2", "a_" and a number too large for int give 0.
int nvrChannelNumberOf(const std::string& nvrId) {
  const auto cut = nvrId.find('_');
  if (cut == std::string::npos) return 0;
  const char* begin = nvrId.data() + cut + 1;
  const char* end = nvrId.data() + nvrId.size();
  int n = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, n);
  return ec == std::errc() && ptr == end ? n : 0;
}

ChannelRowLook channelRowLookOf(const model::DeviceModel& channel, const model::DeviceModel& nvr) {
  ChannelRowLook look;
  look.channel = nvrChannelNumberOf(channel.nvrId);
  const char* status = "未添加";
  switch (channel.onLineStatus.value()) {
    case DeviceOnLineState::online:
      status = "在线";
      break;
    case DeviceOnLineState::sleep:
      status = "睡眠";
      break;
    case DeviceOnLineState::offline:
      status = "离线";
      look.offline = true;
      break;
    default:
      break;
  }
  const bool nvrConnected = nvr.connectState.value() == DeviceConnectState::connected;
  // A channel counts as online only through a connected NVR. string_view compares the characters;
  // == on the bare pointers would compare addresses.
  if (std::string_view(status) == "在线" && !nvrConnected) {
    status = "离线";
    look.offline = true;
  }
  look.online = std::string_view(status) == "在线";
  look.statusText = shell::trKey(status);
  // Asks the channel's own state, so one put offline only by its NVR keeps the plain text.
  if (channel.onLineStatus.value() == DeviceOnLineState::offline && !channel.devOfflineTime.value().empty()) {
    look.statusText = shell::trKey("离线时间") + QStringLiteral("：") + QString::fromStdString(channel.devOfflineTime.value());
  }
  const std::string& id = channel.id;
  look.idText = id.substr(0, id.find('_'));
  const auto* info = nvr.nvrListInfoMap.find(std::to_string(look.channel));
  const bool hiddenByProtocol = info && (info->protocol == 1 || info->protocol == 2);
  // With nvr.id "N1", a channel id "N1_3" is cut to "N1", which names the NVR and not the channel,
  // so it is cleared too.
  if (hiddenByProtocol || std::string_view(status) == "未添加" || look.idText == nvr.id) look.idText.clear();
  return look;
}

QString leadingPreviewTooltip(bool layoutNotSingle, bool isNvr, bool playAll, bool playing) {
  if (isNvr) return shell::trKey(playAll ? "停止全部" : "预览全部");
  if (playing) return shell::trKey("停止");
  return shell::trKey(layoutNotSingle ? "点击预览/长按拖动" : "预览");
}

QColor leadingPreviewIconColour(bool isNvr, bool playAll, bool playing) {
  // For an NVR only playAll counts; playing is ignored, as in the tooltip.
  const bool active = isNvr ? playAll : playing;
  return active ? QColor(244, 67, 54, 204) : QColor(255, 255, 255, 204);
}

}  // namespace pages
