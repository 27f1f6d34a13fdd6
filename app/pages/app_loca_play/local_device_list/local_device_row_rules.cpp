#include "pages/app_loca_play/local_device_list/local_device_row_rules.h"

#include <QDir>

#include "model/view_model/device_enums.h"
#include "pages/app_loca_play/local_record_lists.h"
#include "translations/tr.h"

namespace pages::local_play {

using model::DeviceConnectState;
using model::DeviceOnLineState;

namespace {

bool pickable(int recordingState) { return recordingState >= 2; }
RowTone toneOf(int recordingState) { return recordingState < 2 ? RowTone::grey : RowTone::green; }

}  // namespace

DeviceRowFacts deviceRowFacts(const DeviceRowInputs& in) {
  DeviceRowFacts facts;
  facts.selected = in.selected && !in.isNvrHost;
  const bool connected = in.connect == DeviceConnectState::connected;
  facts.online = connected || in.online == DeviceOnLineState::online;
  facts.connecting = in.connect == DeviceConnectState::connecting || in.connect == DeviceConnectState::logging;
  facts.enabled = pickable(in.recordingState);
  facts.tone = toneOf(in.recordingState);
  facts.showsMenu = (connected && !facts.connecting) || !facts.online;
  return facts;
}

std::array<RowMenuItem, 3> deviceRowMenu(const DeviceRowFacts& facts, bool isNvrHost) {
  return {{{"文件列表", "showFileList", !isNvrHost, facts.enabled},
           {"停止播放", "stopPlayRecord", true, facts.enabled && facts.selected && !isNvrHost},
           {"刷新录像列表", "refresh", true, true}}};
}

ChannelRowFacts channelRowFacts(const ChannelRowInputs& in) {
  ChannelRowFacts facts;
  const char* status = "未添加";
  bool offlineTime = false;
  switch (in.online) {
    case DeviceOnLineState::online: status = in.hostConnected ? "在线" : "离线"; break;
    case DeviceOnLineState::sleep: status = "睡眠"; break;
    case DeviceOnLineState::offline:
      status = "离线";
      offlineTime = !in.offlineTime.empty();
      break;
    default: break;
  }
  const bool added = std::string_view(status) != "未添加";
  facts.offline = std::string_view(status) == "离线";
  facts.statusText = offlineTime ? shell::trKey("离线时间") + QStringLiteral("：") + QString::fromStdString(in.offlineTime)
                                 : shell::trKey(status);
  const std::string id = in.channelId.substr(0, in.channelId.find('_'));
  const bool hiddenProtocol = in.protocol && (*in.protocol == 1 || *in.protocol == 2);
  if (added && !hiddenProtocol && id != in.hostId) facts.idText = QString::fromStdString(id);
  facts.pickable = pickable(in.recordingState);
  facts.playing = in.playing;
  facts.playTooltip = in.selected ? shell::trKey(in.playing ? "停止" : "播放") : QString();
  facts.tone = toneOf(in.recordingState);
  return facts;
}

int channelIndexOf(const std::string& nvrId) {
  const auto cut = nvrId.find('_');
  if (cut == std::string::npos) return 0;
  bool ok = false;
  const int index = QString::fromStdString(nvrId.substr(cut + 1)).toInt(&ok);
  return ok && index >= 0 ? index : 0;
}

std::optional<QString> localRowCoverFile(const std::optional<std::string>& coverFolder, const std::string& deviceId) {
  if (!coverFolder || coverFolder->empty()) return std::nullopt;
  const auto name = localReplayCoverFileName(deviceId, false, 0);
  if (!name) return std::nullopt;
  return QDir(QString::fromStdString(*coverFolder)).filePath(*name);
}

}  // namespace pages::local_play
