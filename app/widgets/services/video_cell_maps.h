// Which device plays in which video cell, per play mode, and what recordings each
// device has. The live, device-recording and cloud pages write these maps as they
// open and close cells; the device lists and snapshots read them.
//
// Cell lists are indexed by the device's stream slot (an NVR's channel, a camera's
// lens); a value above 0 is the texture id of the cell showing that slot, 0 or -1 an
// empty place, a negative id a broken stream.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "core/rx.h"

namespace widgets {

// Record-presence codes of deviceHasRecordFile and deviceHasCloudRecordFile; a device
// without an entry reads as none.
inline constexpr int kRecordPresenceOffline = 0;
inline constexpr int kRecordPresenceNone = 1;
inline constexpr int kRecordPresenceRecordings = 2;
inline constexpr int kRecordPresenceLocalOnly = 3;
inline constexpr int kRecordPresencePicturesOnly = 4;  // cloud map only

struct VideoCellMaps {
  using CellsByDevice = core::RxMap<std::string, std::vector<int64_t>>;

  // Texture id of a replay cell → the device id playing in it (both replay kinds).
  core::RxMap<int64_t, std::string> videoToDeviceMap;
  CellsByDevice deviceIdToVideoMapLivePlay;
  // Keyed by the channel's id for an NVR channel.
  CellsByDevice deviceIdToVideoMapRplay;
  CellsByDevice deviceIdToVideoMapCloudRplay;
  // Device id → record-presence code (memory card and NVR; cloud).
  core::RxMap<std::string, int> deviceHasRecordFile;
  core::RxMap<std::string, int> deviceHasCloudRecordFile;

  // The code of a device, none when it has no entry.
  static int recordPresenceOf(const core::RxMap<std::string, int>& map, const std::string& deviceId) {
    const int* code = map.find(deviceId);
    return code ? *code : kRecordPresenceNone;
  }
  // The translated label of a record-presence code; "无录像" for every code without one
  // of its own.
  static QString cloudRecordStatusLabel(int code);

  // The device → cells map of a replay page (play type 1 or 2); null for other types.
  CellsByDevice* replayCellsOf(int type);
};

}  // namespace widgets
