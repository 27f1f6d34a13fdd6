/*
 * Walks the recordings one at a time: Next opens the current entry when none is open, pulls
 * records from it and moves to the next entry when it runs out. Each record's time is shifted by
 * startMs_, the line end reached before its recording was opened. The first kEnd or kBroken is
 * stored in finished_ and returned from then on.
 */
#include "p2p/recording_list_reader.h"

#include <algorithm>
#include <limits>

namespace media {

RecordingListReader::RecordingListReader(size_t count, ListOpener opener, std::function<uint64_t()> wall_ms,
                                         std::function<bool()> stopped)
    : count_(count), opener_(std::move(opener)), stopped_(std::move(stopped)), clock_(std::move(wall_ms)) {}

RecordingListReader::~RecordingListReader() { CloseCurrent(); }

void RecordingListReader::CloseCurrent() {
  reader_.reset();  // before the bytes it reads
  entry_.reset();
}

bool RecordingListReader::OpenCurrent() {
  entry_ = opener_(index_);
  if (!entry_) return false;
  // A payload longer than the whole recording is damage: no need to read up to 16 MiB to see it.
  const std::optional<uint64_t> size = entry_->size();
  const auto max_payload = static_cast<uint32_t>(std::min<uint64_t>(kMaxRecordPayload, size.value_or(kMaxRecordPayload)));
  reader_ = std::make_unique<RecordReader>(entry_->bytes(), RecordReader::Check::kFollowingStart, max_payload);
  reader_->SetStopCheck(stopped_);
  // The clock and the key frame search start afresh for each recording, while lineEndMs_ carries
  // on.
  clock_.Reset();
  keySeen_ = false;
  startMs_ = lineEndMs_;
  return true;
}

void RecordingListReader::UpdateProgress() {
  uint64_t part = 0;
  if (entry_) {
    const std::optional<uint64_t> size = entry_->size();
    if (size && *size > 0) part = std::min<uint64_t>(100, entry_->bytes().Position() * 100 / *size);
  }
  // With four recordings and the second one half read, this gives (1 * 100 + 50) / 4 = 37.
  const uint64_t whole = count_ > 0 ? (index_ * 100 + part) / count_ : 100;
  progress_ = static_cast<int32_t>(std::min<uint64_t>(100, whole));
}

RecordingListReader::Result RecordingListReader::Finish(Result result) {
  CloseCurrent();
  finished_ = result;
  if (result == Result::kEnd) progress_ = 100;
  return result;
}

RecordingListReader::Result RecordingListReader::Next(UnitRecord& out) {
  for (;;) {
    if (finished_) return *finished_;
    if (stopped_ && stopped_()) return Finish(Result::kBroken);
    if (!entry_) {
      if (index_ >= count_) return Finish(Result::kEnd);
      if (!OpenCurrent()) return Finish(Result::kBroken);
    }
    app_source_frame frame;
    const uint64_t before = reader_->Position();
    if (!reader_->Next(frame)) {
      // The end of this recording (a record cut by it is dropped), or of its transfer.
      if (entry_->failed()) return Finish(Result::kBroken);
      // failed() had to be asked before this, which frees the entry.
      CloseCurrent();
      ++index_;
      UpdateProgress();
      continue;
    }
    UpdateProgress();
    if (!keySeen_) {
      if (!IsKeyFrameType(frame.head.type)) continue;
      keySeen_ = true;
    }
    frame.head.length = static_cast<uint32_t>(frame.payload.size());
    clock_.Normalise(frame);
    // The line stays within the head's 32-bit time field.
    constexpr uint64_t kLineLimit = std::numeric_limits<uint32_t>::max();
    // In a recording starting at 10000, a frame at 500 lasting 40 ms lands on 10500 and moves the
    // line end to 10540, where the next recording begins.
    const uint64_t line = std::min<uint64_t>(startMs_ + frame.head.time, kLineLimit);
    frame.head.time = static_cast<uint32_t>(line);
    // The larger value wins, so a frame ending earlier does not pull the line back.
    lineEndMs_ = std::min(std::max(lineEndMs_, line + frame.head.milliseconds), kLineLimit);
    out.frame = std::move(frame);
    // The caller may pass the same record again, and here the payload is in the frame.
    out.payloadOffset.reset();
    out.wireBytes = reader_->Position() - before;
    return Result::kRecord;
  }
}

}  // namespace media
