// Which rows the memory-card recording tab shows, in order, for the selection: the two
// cards of an NVR channel, or a camera's card status, options, plan area, sound and
// format rows.
#pragma once

#include <vector>

#include "pages/app_device_tf_video/app_device_tf_video_state.h"

namespace pages {

enum class TfRow {
  header,
  nvrRecordMode,
  nvrRecordSound,
  tfStatus,
  resolution,
  recordCell,
  recordPlan,
  motionRecordPlan,
  allDayNote,
  planGap,
  smartMode,
  recordSound,
  tfFormat,
  cardTips,
};

std::vector<TfRow> tfVideoLayout(const AppDeviceTfVideoState& state);

}  // namespace pages
