// The main window's 64 live cells: what each shows (texture ids: -1 empty, 2 or more
// a live texture, a negated id a broken or timed-out cell that keeps its place), the
// waiting, timed-out and broken-down records, each device's positions by channel, and
// the questions every placement decision asks of them: is a cell free, is it retained
// for a device channel, which texture does a device show, where is a texture.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/rx.h"
#include "pages/app_video_preview/live_cell_records.h"
#include "pages/app_video_preview/live_placement_sources.h"
#include "pages/app_video_preview/packed_int32_dynamic.h"

namespace player_binding {
class AppPlayerDesktop;
}

namespace pages {

class MainLiveCells {
 public:
  explicit MainLiveCells(const LivePlacementSources& sources) : sources_(sources) {}
  MainLiveCells(const MainLiveCells&) = delete;
  MainLiveCells& operator=(const MainLiveCells&) = delete;

  // ---- state ----
  core::Rx<std::vector<int>> textureIds{std::vector<int>(kMainCellCount, -1)};
  core::Rx<std::map<int, LivePreviewWaitingSlot>> waitingSlots;
  core::Rx<std::map<int, LivePreviewTimedOutSlot>> timedOutSlots;
  std::map<int, DisconnectedMainLiveSlot> disconnectedSlots;
  // The broken-down cells of devices being connected again (the reconnect part keeps it).
  core::Rx<std::map<int, LiveReconnectingSlot>> reconnectingSlots;
  std::map<std::string, PackedInt32Dynamic> previewPos;

  // ---- lookups ----
  int textureAt(int position) const;
  // The device channel shown by a cell value: looked up by its absolute value when
  // that is 2 or more; none otherwise.
  std::optional<LiveCellStream> streamShownBy(int textureValue) const;
  // The device's position list, empty when it has none.
  PackedInt32Dynamic positionsOf(const std::string& deviceId) const;

  // A free cell: in range, -1, and neither waiting nor timed out.
  bool isLivePreviewSlotAvailable(int position) const;
  int availableLivePreviewSlots() const;
  // Whether the cell at `position` keeps its place for (device, channel).
  bool isRetainedMainPreviewPosition(const std::string& deviceId, int channel, int position) const;
  bool hasRetainedMainPreviewPosition(const std::string& deviceId) const;
  // A channel's live texture, or (no or a negative channel) the device's first one.
  std::optional<int> findLiveTextureId(const std::string& deviceId, std::optional<int> channel = std::nullopt) const;
  // A live texture at a global position (main cells, then the extension windows).
  bool hasLiveTextureAtPosition(int position) const;
  // The lowest main position holding the texture (or its negation, or a timed-out
  // record of it); -1 when none or for an id of 0 or less.
  int findTextureSlotIndex(int textureId) const;
  // Whether the device plays fully: any live texture for a camera; every channel of
  // `nvrLiveMask` with a texture for an NVR (false for an empty mask).
  bool hasActiveLiveTexture(const std::string& deviceId, bool isNvr, uint64_t nvrLiveMask) const;
  std::map<int, LivePreviewTimedOutSlot> timedOutEntriesForDevice(const std::string& deviceId) const;

  // ---- updates ----
  // The positions the native player gets for the device's start, by channel: its
  // position list completed with its timed-out cells and the cells of its live
  // textures; the device's position list becomes that list.
  std::vector<int> buildLivePreviewPositions(const std::string& deviceId);
  void clearDisconnectedMainSlotsForDevice(const std::string& deviceId);

 private:
  int cellOfTexture(int textureId) const;

  const LivePlacementSources& sources_;
};

// Returns each listed main position to the native player's placeholder (live mode),
// one after the other, skipping negative values and repeats; sends nothing while the
// native player is not initialised.
QCoro::Task<void> resetLivePreviewPositions(player_binding::AppPlayerDesktop& player, std::vector<int> positions);

}  // namespace pages
