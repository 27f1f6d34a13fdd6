// Record streams the device sends on request: a memory-card recording (a known
// number of bytes) and a time-line download (until the device's end marker).
// Their records are spooled so that they can be replayed, seeked and saved.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "media/record_reader.h"
#include "p2p/p2p_channel_reader.h"
#include "p2p/source_unit.h"

namespace media {

// Cache progress of a time-line download that ended.
inline constexpr int32_t kTimelineFinished = 0x0FFFFFFF;

class CardUnit : public SourceUnit {
 public:
  // `size`: bytes of the recording; `head_flag` as the record list gives it.
  static std::unique_ptr<CardUnit> Create(int64_t handle, int64_t size, int32_t head_flag);
  ~CardUnit() override;

  Status Read(UnitRecord& out) override;
  int32_t Progress() const override;
  std::unique_ptr<RecordStore> MakeStore(std::string* error) override;
  // Kept as the record list gives it; the stream is read the same way either way.
  int32_t headFlag() const { return headFlag_; }

 private:
  CardUnit(int64_t handle, int64_t size, int32_t head_flag);

  int64_t handle_;
  int64_t size_;
  int32_t headFlag_;
  P2pChannelReader bytes_;
  BoundedByteSource recording_;  // the recording's bytes, so that its end is known
  RecordReader reader_;
  std::atomic<uint64_t> received_{0};
};

class TimelineUnit : public SourceUnit {
 public:
  // `nvr`: the NVR form, whose progress is the current device time stamp.
  static std::unique_ptr<TimelineUnit> Create(int64_t handle, bool nvr);
  ~TimelineUnit() override;

  Status Read(UnitRecord& out) override;
  int32_t Progress() const override;
  std::unique_ptr<RecordStore> MakeStore(std::string* error) override;
  [[nodiscard]] bool Restart(int channel, int key) override;
  [[nodiscard]] bool SetChannel(int channel, int key) override;
  [[nodiscard]] bool SetTime(int value) override;

  int key() const { return key_; }
  int timeValue() const { return timeValue_; }

 private:
  TimelineUnit(int64_t handle, bool nvr);
  // A reader of the channel that stops with the unit and at a restart.
  std::unique_ptr<RecordReader> NewReader();

  int64_t handle_;
  bool nvr_;
  std::atomic<bool> restart_{false};
  std::atomic<int> channel_{2};
  std::atomic<int> key_{0};
  std::atomic<int> timeValue_{0};
  std::atomic<int32_t> progress_{0};
  std::atomic<bool> ended_{false};
  P2pChannelReader bytes_;
  std::unique_ptr<RecordReader> reader_;
};

}  // namespace media
