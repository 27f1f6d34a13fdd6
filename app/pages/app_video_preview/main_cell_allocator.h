// Which main-window cells a camera's live channels take, and whether a start stays in
// the main window: the cells a device still needs, whether a cell may be given to a
// channel, the two-pass allocation (claims first: fixed cells, held cells, its cells
// and its saved cells; then the first acceptable cells after the previous channel,
// wrapping from 63 to 0), the positions held for a device while its start runs, and
// the capacity decision (local, routed to an extension window, rejected).
#pragma once

#include <QCoroTask>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pages/app_video_preview/live_cell_records.h"

namespace pages {

class LivePlacementSources;
class MainLiveCells;
class SavedLivePositions;

enum class LivePreviewCapacityDecision { local, routed, rejected };

struct LivePreviewCapacityResult {
  LivePreviewCapacityDecision decision = LivePreviewCapacityDecision::rejected;
  // The check holds pending positions: the start releases them once when it ends.
  bool reservedMainPositions = false;
  bool operator==(const LivePreviewCapacityResult&) const = default;
};

// Channel -> main position, each position at most once.
using ChannelPositions = std::map<int, int>;

class MainCellAllocator {
 public:
  MainCellAllocator(MainLiveCells& cells, const SavedLivePositions& saved, LivePlacementSources& sources)
      : cells_(cells), saved_(saved), sources_(sources) {}
  MainCellAllocator(const MainCellAllocator&) = delete;
  MainCellAllocator& operator=(const MainCellAllocator&) = delete;

  // ---- state ----
  // Position -> the channel it is held for, in the order the holds were made.
  std::vector<std::pair<int, PendingMainLivePositionOwner>> pendingOwners;
  // Device -> granted capacity checks not yet released.
  std::map<std::string, int> reservationCounts;

  const PendingMainLivePositionOwner* pendingOwnerAt(int position) const;

  // Cells the device still needs: 0 when it plays (here or in an extension window)
  // without a retained cell; else its channels minus its retained cells.
  int normalLiveRequiredSlots(const std::string& deviceId) const;
  bool canAssignMainPreviewPosition(int position, const std::string& deviceId, int channel,
                                    bool allowOwnSavedPosition = false, bool allowSavedConflict = false) const;
  // None when a fixed (or preferred-start) cell is refused or no cell is left for a
  // channel. `allowedSavedConflicts`: saved cells of others that may be taken anyway.
  std::optional<ChannelPositions> allocateMainPreviewChannelPositions(const std::string& deviceId,
                                                                     std::vector<int> channels,
                                                                     const std::set<int>& allowedSavedConflicts,
                                                                     std::optional<int> preferredStart,
                                                                     bool useSavedPositions,
                                                                     const ChannelPositions& fixedPositions = {}) const;
  // Allocates channels 0..count-1 (fixed list: entry i fixes channel i when 0 or more,
  // entry 0 is the preferred start; a given list, even empty, forbids saved cells) and
  // writes the device's position list. False, changing nothing, when it fails.
  bool prepareNormalMainPreviewPositions(const std::string& deviceId, int channelCount,
                                         const std::set<int>& allowedSavedConflicts,
                                         const std::optional<std::vector<int>>& fixedChannelPositions);
  // Holds the positions for the device unless one is held for another channel.
  bool reservePendingMainLivePositions(const std::string& deviceId, const ChannelPositions& positions);
  // Ends one granted check; the last one drops all the device's holds.
  void releasePendingMainLivePositions(const std::string& deviceId);
  // Whether the device's start plays in the main window, was taken by an extension
  // window, or has no room.
  QCoro::Task<LivePreviewCapacityResult> resolveNormalLiveCapacity(std::string deviceId, bool allowExtensionWindow,
                                                                   std::set<int> allowedSavedConflicts,
                                                                   bool automaticReconnect,
                                                                   std::optional<std::vector<int>> fixedChannelPositions);

 private:
  struct FixedPlan {
    ChannelPositions fixed;
    std::optional<int> preferredStart;
    bool useSaved = true;
  };
  static FixedPlan planOf(const std::optional<std::vector<int>>& fixedChannelPositions);
  bool showsChannel(int position, const std::string& deviceId, int channel) const;

  MainLiveCells& cells_;
  const SavedLivePositions& saved_;
  LivePlacementSources& sources_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace pages
