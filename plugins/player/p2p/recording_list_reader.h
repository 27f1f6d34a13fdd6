// Reads a list of recordings in order as one time line. Each recording is read from
// its first key frame on, checked as recordings are (docs/recording_format.md), its
// frames put on its own play time and moved to where the recording before it ended.
// Where the bytes come from (files, downloads) is the opener's business.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "media/byte_source.h"
#include "media/record_reader.h"
#include "p2p/frame_clock.h"
#include "p2p/source_unit.h"

namespace media {

// One opened recording of a list.
class ListEntry {
 public:
  virtual ~ListEntry() = default;
  virtual ByteSource& bytes() = 0;
  // Total bytes of the recording when known (for the progress).
  virtual std::optional<uint64_t> size() const = 0;
  // The bytes ended by an error (a broken transfer), not by the end of the recording.
  virtual bool failed() const = 0;
};

// Opens the recording at `index`; null when it cannot be opened.
using ListOpener = std::function<std::unique_ptr<ListEntry>(size_t index)>;

class RecordingListReader {
 public:
  enum class Result { kRecord, kEnd, kBroken };

  // `wall_ms` gives the absolute time of frames that carry none; `stopped` (optional)
  // is asked in every loop, and true ends the read (kBroken).
  RecordingListReader(size_t count, ListOpener opener, std::function<uint64_t()> wall_ms,
                      std::function<bool()> stopped = {});
  ~RecordingListReader();

  // The next record, payload in the frame, time on the list's time line (mode 0xFD).
  // kEnd after the last recording; kBroken when a recording could not be opened or
  // its bytes ended by an error (the records before stay valid).
  Result Next(UnitRecord& out);
  // Percent of the list read: whole recordings plus the part read of the current one
  // (by bytes, when its size is known). Any thread.
  int32_t Progress() const { return progress_.load(); }
  // Index of the recording being read; the count once all were read.
  size_t current() const { return index_; }

 private:
  bool OpenCurrent();
  void CloseCurrent();
  void UpdateProgress();
  Result Finish(Result result);

  const size_t count_;
  ListOpener opener_;
  std::function<bool()> stopped_;
  FrameClock clock_;  // the current recording's own play time
  std::unique_ptr<ListEntry> entry_;
  std::unique_ptr<RecordReader> reader_;  // reads entry_'s bytes
  size_t index_ = 0;
  bool keySeen_ = false;
  std::optional<Result> finished_;
  uint64_t startMs_ = 0;    // where the current recording begins on the line
  uint64_t lineEndMs_ = 0;  // end of the last frame handed out
  std::atomic<int32_t> progress_{0};
};

}  // namespace media
