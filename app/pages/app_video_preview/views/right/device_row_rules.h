// What a row of the live page's device list shows, as plain rules over the models: the
// state of a device row (colour, icon, text, badges), what a channel row of an NVR
// says, and the preview button's tooltip and colour. The row widgets draw what these
// give.
#pragma once

#include <QColor>
#include <QString>
#include <memory>
#include <string>

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model

namespace pages {

enum class RowStateKind { reachable, connecting, unreachable };
enum class RowBadge { none, watching, p2pConnecting, p2pDisconnected };

struct DeviceRowLook {
  bool connected = false;
  bool reachable = false;
  bool connecting = false;
  bool isNvr = false;
  RowStateKind kind = RowStateKind::unreachable;
  // "在线", "连接中" (translated) or the device's own state text.
  QString stateText;
  RowBadge badge = RowBadge::none;
  bool operator==(const DeviceRowLook&) const = default;
};

// `unreachableText` is the device's state text (the device-list controller's
// getStateStr), used when the device is neither reachable nor connecting.
DeviceRowLook deviceRowLookOf(const model::DeviceModel& device, bool playing, const QString& unreachableText);

QColor rowStateColour(RowStateKind kind);

struct ChannelRowLook {
  int channel = 0;        // the number after "_" in the channel's nvrId; 0 when none
  QString statusText;     // translated
  bool online = false;    // the status text is "在线"
  bool offline = false;
  std::string idText;     // empty: no id line, nothing to copy
};

ChannelRowLook channelRowLookOf(const model::DeviceModel& channel, const model::DeviceModel& nvr);

// The channel number of an NVR channel id or nvrId ("<NVR id>_<n>"); 0 when none parses.
int nvrChannelNumberOf(const std::string& nvrId);

QString leadingPreviewTooltip(bool layoutNotSingle, bool isNvr, bool playAll, bool playing);
QColor leadingPreviewIconColour(bool isNvr, bool playAll, bool playing);

}  // namespace pages
