// The live stream of a device: records on the live channel of a client handle,
// read while the unit holds a counted reference to the handle.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "p2p/p2p_channel_reader.h"
#include "media/record_reader.h"
#include "p2p/source_unit.h"

namespace media {

// Live sources keep this much payload for their readers; older records go first.
inline constexpr size_t kLiveBufferBytes = 8u * 1024u * 1024u;
// Talk packets are not sent while this many bytes wait in the channel's queue.
inline constexpr uint32_t kMaxQueuedTalkBytes = 0x3FFFF;

class LiveUnit : public SourceUnit {
 public:
  // Null when the handle cannot be acquired.
  static std::unique_ptr<LiveUnit> Create(int64_t handle);
  ~LiveUnit() override;

  Status Read(UnitRecord& out) override;
  std::unique_ptr<RecordStore> MakeStore(std::string* error) override;
  int Write(int channel, const app_source_frame& frame) override;
  int QueuedToSend(int channel, uint32_t* queued) override;

 private:
  explicit LiveUnit(int64_t handle);
  [[nodiscard]] bool Accept(const DeviceFrameHead& head);

  int64_t handle_;
  P2pChannelReader bytes_;
  RecordReader reader_;
  // Pictures of each track (an NVR's channels, a camera's lenses) come interleaved on
  // the one live stream, each with its own variant and frame numbers.
  struct Track {
    bool waitKey = true;
    int lastVariant = -1;
    uint32_t lastVideoNumber = 0;
    bool haveVideoNumber = false;
  };
  std::array<Track, 256> tracks_{};
  bool pictureRuns_ = false;  // some track passed its key frame: sound joins
  uint64_t gaps_ = 0;
  uint64_t lastPosition_ = 0;
};

}  // namespace media
