// The typed part of a media source: where its records come from. A unit is read
// by the source's read thread only; Abort, RequestStop and the time-line controls
// may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "media/device_frame_head.h"
#include "p2p/record_store.h"

namespace media {

// Tracks a source reads apart (per-track cursors).
inline constexpr int kMaxTracks = 8;

struct UnitRecord {
  app_source_frame frame;                  // the payload is empty when payloadOffset is set
  std::optional<uint64_t> payloadOffset;   // payload left in the unit's file
  uint64_t wireBytes = 0;                  // bytes this record took in the stream
};

class SourceUnit {
 public:
  enum class Status {
    kRecord,     // a record in `out`
    kIdle,       // nothing for now (stopped, restarted, or waiting after the end)
    kComplete,   // everything was read
    kEndMarker,  // a time-line download ended by the device's end marker
    kBroken,     // broken off by an error
  };

  virtual ~SourceUnit() = default;
  // Blocks until a record comes or the unit is stopped, aborted or restarted.
  virtual Status Read(UnitRecord& out) = 0;
  // Makes a blocking read return; the unit reads nothing more.
  void Abort() {
    aborted_ = true;
    Interrupt();
  }
  bool aborted() const { return aborted_; }
  // Makes a blocking read return; reading may go on after ClearStop.
  void RequestStop() {
    stop_ = true;
    Interrupt();
  }
  void ClearStop() { stop_ = false; }

  // The progress field of the source information (percent, or a time stamp).
  virtual int32_t Progress() const { return 0; }
  // Where the source keeps this unit's records.
  virtual std::unique_ptr<RecordStore> MakeStore(std::string* error) = 0;

  // Time-line downloads only; false for other units.
  [[nodiscard]] virtual bool Restart(int /*channel*/, int /*key*/) { return false; }
  [[nodiscard]] virtual bool SetChannel(int /*channel*/, int /*key*/) { return false; }
  [[nodiscard]] virtual bool SetTime(int /*value*/) { return false; }
  // Media-file units only: the number of video tracks (0 for other units), and the
  // number of tracks the frames of a single video stream are dealt to.
  virtual int VideoTrackCount() const { return 0; }
  virtual void SetTrackCount(int /*count*/) {}
  // Live units only: sends one frame to the device; -1 for other units.
  virtual int Write(int /*channel*/, const app_source_frame& /*frame*/) { return -1; }
  virtual int QueuedToSend(int /*channel*/, uint32_t* /*queued*/) { return -1; }

 protected:
  bool cancelled() const { return aborted_ || stop_; }
  // Abort and RequestStop (any thread): units whose reads block elsewhere end them.
  virtual void Interrupt() {}
  std::atomic<bool> aborted_{false};
  std::atomic<bool> stop_{false};
};

}  // namespace media
