/*
 * Turns what the list knows of one device into what its card shows, and those facts into the three
 * items of its menu. The facts come first, because the menu reads their enabled flag. Neither
 * function keeps any state, so equal inputs give equal answers.
 */
#include "pages/app_cloud_play/cloud_device_list/cloud_device_row_rules.h"

#include "model/view_model/device_enums.h"
#include "translations/tr.h"
#include "widgets/services/video_cell_maps.h"

namespace pages::cloud_play {

using model::DeviceConnectState;
using model::DeviceOnLineState;

CloudRowFacts cloudRowFacts(const CloudRowInputs& in) {
  CloudRowFacts facts;
  facts.connected = in.connect == DeviceConnectState::connected;
  facts.online = facts.connected || in.online == DeviceOnLineState::online;
  facts.connecting = in.connect == DeviceConnectState::connecting || in.connect == DeviceConnectState::logging;
  facts.hasRecordings = in.status == 2 || in.status == 3 || in.status == 4;
  facts.queryAfterTick = !in.selected && in.status == 1 && in.requestsMessageTimeline && in.hasUnverifiedMessageSummary;
  facts.loading = in.selected && (in.queryPending || in.loadingState);
  // A selected card stays enabled whatever its status, so it can be unticked again; an NVR card
  // never is. Unselected with status 1 and both message flags set, queryAfterTick alone enables
  // it.
  facts.enabled = (in.selected || facts.hasRecordings || facts.queryAfterTick) && !in.isNvr;
  if (facts.loading) {
    facts.statusText = shell::trKey("加载中...");
  } else if (facts.queryAfterTick) {
    facts.statusText = shell::trKey("勾选后查询");
  } else {
    facts.statusText = widgets::VideoCellMaps::cloudRecordStatusLabel(in.status);
  }
  // Recordings win over loading here but not in the text: a selected card with status 2 that is
  // loading reads as loading yet stays green.
  facts.tone = facts.hasRecordings                      ? CloudRowTone::green
               : facts.queryAfterTick || facts.loading ? CloudRowTone::faintGreen
                                                       : CloudRowTone::grey;
  // An offline device has its menu even while connecting; an online one has it only once
  // connected.
  facts.showsMenu = (facts.connected && !facts.connecting) || !facts.online;
  return facts;
}

std::array<CloudRowMenuItem, 3> cloudRowMenu(const CloudRowFacts& facts, bool selected, bool isNvr) {
  const bool mine = facts.enabled && selected;
  return {{{"文件列表", "showFileList", !isNvr, mine},
           {"停止播放", "stopPlayRecord", true, mine},
           {"刷新录像列表", "refresh", true, true}}};
}

}  // namespace pages::cloud_play
