// One live extension window's cells as the main process keeps them: what each of its
// 64 cells shows (-1 free, 2 or more a live texture, a negated id a broken stream that
// keeps its owner), the cells reserved for streams that are starting, the owner of
// each cell, which device channels play in it, and its selected cells. Positions are
// global (base position + local index) unless called local. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pages/app_video_preview/live_extension_records.h"

namespace pages {

class LiveExtensionWindowContext {
 public:
  static constexpr int kCapacity = 64;

  LiveExtensionWindowContext(int windowId, int basePosition) : windowId_(windowId), basePosition_(basePosition) {
    textureIds_.fill(-1);
  }

  int windowId() const { return windowId_; }
  int basePosition() const { return basePosition_; }
  int capacity() const { return kCapacity; }
  const std::array<int, kCapacity>& textureIds() const { return textureIds_; }
  const std::set<int>& reservedPositions() const { return reservedPositions_; }
  const std::set<int>& selectedLocalIndices() const { return selectedLocalIndices_; }

  // The layout (0..11) and page the window shows, its current range scene, and whether
  // it started to close (set once).
  int layoutType = 11;
  int page = 0;
  int64_t sceneTextureId = -1;  // the range scene's texture (64-bit: a narrowed id names another)
  bool closing = false;

  // position - base inside [base, base + 64), else -1.
  int localIndexForPosition(int position) const;
  // A cell free for a new stream: -1, not reserved, without owner, not blocked.
  bool isFreePosition(int position, const std::set<int>& blocked = {}) const;

  void attachStreamOwner(int position, const std::string& deviceId, int channel, bool isNvr);
  void releaseStreamOwners(const std::vector<int>& positions);
  // Empties every cell of the device's streams of one kind (of one channel when given);
  // answers global position -> the texture id the cell held.
  std::map<int, int> releaseTrackedStreamsForDevice(const std::string& deviceId, bool isNvr,
                                                    std::optional<int> channel = std::nullopt);

  // Reserves up to `count` free cells in ascending order; may answer fewer (those stay
  // reserved until released).
  std::vector<int> reservePositions(int count, const std::set<int>& blocked);
  // Reserves `count` free cells starting at a free local index and wrapping; all or
  // nothing.
  std::vector<int> reservePositionsFromLocalIndex(int localIndex, int count, const std::set<int>& blocked);
  void releaseReservedPositions(const std::vector<int>& positions);
  int availablePositionCount(const std::set<int>& blocked = {}) const;

  // Devices playing here: cameras first, then NVRs, each in id order.
  std::vector<std::string> trackedDeviceIds() const;
  std::vector<LiveExtensionStreamOwner> trackedStreams() const;
  bool ownsStream(const std::string& deviceId, int channel) const;
  std::optional<LiveExtensionStreamOwner> streamOwnerAt(int position) const;
  // The owners in the order they were attached.
  const std::vector<std::pair<int, LiveExtensionStreamOwner>>& streamOwners() const { return streamOwners_; }

  void attachTexture(int position, int textureId, int channel, const std::optional<std::string>& deviceId, bool isNvr);
  bool replaceTexture(int oldTextureId, int newTextureId);
  bool containsTexture(int textureId) const;
  void clearSlots();
  void swapLocalPositions(int a, int b);
  // Selects the cells of a device (of one channel with matchChannel); true when the
  // selection changed.
  bool selectStreams(const std::string& deviceId, std::optional<int> channel, bool matchChannel);

 private:
  using Tracked = std::map<std::string, std::set<int>>;
  Tracked& trackedOf(bool isNvr) { return isNvr ? trackedNvrStreams_ : trackedNormalStreams_; }
  std::vector<std::pair<int, LiveExtensionStreamOwner>>::iterator ownerEntry(int position);
  void eraseOwner(int position);
  void removeTrackedStreamIfUnused(const LiveExtensionStreamOwner& owner);

  int windowId_;
  int basePosition_;
  std::array<int, kCapacity> textureIds_{};
  std::set<int> reservedPositions_;
  std::vector<std::pair<int, LiveExtensionStreamOwner>> streamOwners_;  // insertion-ordered, one per position
  Tracked trackedNormalStreams_;
  Tracked trackedNvrStreams_;
  std::set<int> selectedLocalIndices_;
};

}  // namespace pages
