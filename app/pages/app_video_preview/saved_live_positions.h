// Where users saved their devices' live cells: the snapshot of every device's saved
// positions (global, 0 to 255) read from the settings box, who saved each position,
// the saved cells granted to devices for the current play-all batch, and the tests the
// placement makes with them (own saved position, reserved by another owner, blocked
// for routing). Refreshes of the snapshot run one after the other. UI thread only.
#pragma once

#include <QCoroTask>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/kv_store.h"
#include "pages/app_video_preview/serial_chain.h"

namespace pages {

// An entry of the device list, as the saved positions need it.
struct SavedPositionDevice {
  std::string deviceId;
  bool isNvr = false;
};

// What the saved positions read of the device list, the signed-in user and the
// settings box; the live page's controller implements it.
class SavedPositionSource {
 public:
  virtual ~SavedPositionSource() = default;
  virtual std::optional<int64_t> signedInUserId() const = 0;
  virtual core::KvStore* settingsBox() const = 0;
  // The device list's entries, in list order.
  virtual std::vector<SavedPositionDevice> desktopDevices() const = 0;
  // Completes an NVR's channel list before its saved positions are read.
  virtual QCoro::Task<void> hydrateNvrChannels(std::string deviceId) = 0;
  // Whether the NVR's channel cannot be shown now (no channel there counts as not
  // unavailable).
  virtual bool isNvrChannelUnavailable(const std::string& deviceId, int channel) const = 0;
  // A play-all batch granted channel `channel` of an NVR its saved `position`: a
  // channel that waits for its wake-up or connection gets its waiting cell there.
  virtual void holdSavedNvrChannel(const std::string& deviceId, int channel, int position) = 0;
};

class SavedLivePositions {
 public:
  explicit SavedLivePositions(SavedPositionSource& source) : source_(source) {}
  SavedLivePositions(const SavedLivePositions&) = delete;
  SavedLivePositions& operator=(const SavedLivePositions&) = delete;

  // ---- state ----
  // Each device's saved positions by channel (-1 where a channel has none or cannot be
  // used); only devices with at least one saved position.
  std::map<std::string, std::vector<int>> byDevice;
  // Saved position (0 to 255) -> device -> channels that saved it.
  std::map<int, std::map<std::string, std::set<int>>> owners;
  // Saved cells granted to one device each for the play-all batch in force.
  std::map<int, std::string> playAllReservations;
  int playAllBatchId = 0;
  int playAllReservationBatchId = -1;

  // A stored value as a saved list: each number its integer value, anything else -1;
  // none unless it is a list holding at least one position of 0 or more.
  static std::optional<std::vector<int>> savedListFromStored(const core::KvValue& value);

  bool reservationsInForce() const;
  // The device a position is reserved for while reservations are in force.
  std::optional<std::string> reservationAt(int position) const;
  std::optional<int> savedPositionOf(const std::string& deviceId, int channel) const;

  bool isOwnSavedChannelPosition(const std::string& deviceId, int channel, int position) const;
  bool isSavedPositionReservedByAnotherOwner(int position, const std::string& deviceId, int channel) const;
  // The saved positions an extension window must not give the device.
  std::set<int> blockedSavedPositionsForDevice(const std::string& deviceId,
                                               const std::optional<std::set<int>>& allowedOwnChannels = std::nullopt) const;

  // Rereads the snapshot after the refreshes already asked for. Unforced, it only
  // waits for them while play-all reservations are in force.
  QCoro::Task<void> refreshSnapshot(bool force = false);
  // Grants saved cells to the entries of a play-all batch (the first entry that saved a
  // cell keeps it) and answers the entries' order: those with saved positions first,
  // then the others, each in the given order; empty when the batch was overtaken.
  QCoro::Task<std::vector<size_t>> preparePlayAllReservations(std::vector<SavedPositionDevice> entries, int batch);

 private:
  QCoro::Task<void> rereadSnapshot(std::weak_ptr<int> life);

  SavedPositionSource& source_;
  SerialChain refreshChain_{"saved live position refresh"};
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace pages
