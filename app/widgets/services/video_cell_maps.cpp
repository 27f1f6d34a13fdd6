/*
 * Picks the label for a record-presence code and the cell map for a replay type, both with a
 * fallback for codes they do not know.
 */
#include "widgets/services/video_cell_maps.h"

#include <array>
#include <utility>

#include "translations/tr.h"
#include "widgets/services/play_types.h"

namespace widgets {
namespace video_cell_maps {

struct PresenceLabel {
  int code;
  const char* label;
};
const std::array<PresenceLabel, 3> kPresenceLabels{{
    {kRecordPresenceRecordings, shell::trNoop("有录像")},
    {kRecordPresenceLocalOnly, shell::trNoop("仅有本地录像")},
    {kRecordPresencePicturesOnly, shell::trNoop("仅有图文")},
}};

}  // namespace video_cell_maps

// Codes 0 (offline) and 1 (none) have no row, so both end in the fallback label.
QString VideoCellMaps::cloudRecordStatusLabel(int code) {
  for (const auto& row : video_cell_maps::kPresenceLabels) {
    if (row.code == code) return shell::trKey(row.label);
  }
  return shell::trKey("无录像");
}

// The pointer refers into this object and must not outlive it.
VideoCellMaps::CellsByDevice* VideoCellMaps::replayCellsOf(int type) {
  if (type == kRecordPlayType) return &deviceIdToVideoMapRplay;
  if (type == kCloudPlayType) return &deviceIdToVideoMapCloudRplay;
  return nullptr;
}

}  // namespace widgets
