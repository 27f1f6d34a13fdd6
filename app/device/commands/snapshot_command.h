// The snapshot layer of a session: a still picture of the camera or of one NVR
// channel, kept unchanged as "<device folder>/images/<id>_snapshot", and the camera's
// latest picture as the session's cache file, announced to the listeners of kind
// void(P2PBasisDevice&, std::optional<std::filesystem::path>). UI thread only.
#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/camera_device/device_layer.h"
#include "device/listener.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace platform {
template <typename T>
class SharedReply;
}

namespace device {

class P2PBasisDevice;

using SnapshotFile = std::optional<std::filesystem::path>;
using SnapshotListener = Listener<P2PBasisDevice&, SnapshotFile>;

inline constexpr int kSnapshotReplyId = 0x6015;

class SnapshotCommand : public DeviceLayer {
 public:
  static constexpr const char* kLayerName = "SnapshotCommand";
  explicit SnapshotCommand(CameraDevice& session) : DeviceLayer(session) {}

  QCoro::Task<SnapshotFile> getSnapshot(bool useCache, std::chrono::seconds timeout = std::chrono::seconds(5));
  // A channel id that cannot be a file name (not 1–64 letters, digits, "_", "-", ".",
  // or "." / "..") gets none and nothing is written. A channel's reply does not name
  // its channel, so the session asks one channel at a time, in the order asked: a
  // channel that never answers cannot hand its wait another channel's picture.
  QCoro::Task<SnapshotFile> getNVRSnapshot(std::string channelId, int channel, bool useCache,
                                           std::chrono::seconds timeout = std::chrono::seconds(5));

  const SnapshotFile& snapshotCacheFile() const { return _snapshotCacheFile; }
  void setSnapshotCacheFile(SnapshotFile file);

  // Deletes the cache file (channel pictures stay).
  QCoro::Task<void> tearDown() override;
  ~SnapshotCommand() override;

 private:
  std::optional<std::filesystem::path> picturePath(const std::string& id) const;
  SnapshotFile findStoredPicture(const std::string& id) const;
  SnapshotFile savePicture(const std::vector<uint8_t>& bytes, const std::string& id) const;

  // The channel-picture turn: taken by the running request, handed on in order.
  using Turn = platform::SharedReply<bool>;
  QCoro::Task<bool> takeChannelTurn();
  void passChannelTurn();

  SnapshotFile _snapshotCacheFile;
  bool channelTurnTaken_ = false;
  std::deque<std::shared_ptr<Turn>> channelTurns_;
  std::shared_ptr<Turn> handedTurn_;  // handed on, its request not yet resumed
};

}  // namespace device
