/*
 * Two record sources over the record channel of a P2P client: a recording of known size, and a
 * time line that can be restarted on another channel. Create acquires the client and the
 * destructor releases it, so a unit holds the client for its whole life. Read pulls one record at
 * a time through a RecordReader, whose stop check lets a waiting read return on a cancel. A
 * time-line restart only raises a flag; the next Read does the switch.
 */
#include "p2p/download_units.h"

#include <algorithm>
#include <thread>

#include "media/media_log.h"
#include "p2p/p2p_client.h"

namespace media {

namespace {

// Each success must be matched by one p2p_client_release, which the unit destructors make.
bool AcquireHandle(int64_t handle, const char* kind) {
  if (p2p_client_acquire(handle) == P2P_OK) return true;
  SOURCE_LOG(error, "%s source: client %lld cannot be acquired", kind, static_cast<long long>(handle));
  return false;
}

bool ValidStreamChannel(int channel) { return channel >= 1 && channel < P2P_CHANNEL_COUNT; }

}  // namespace

// --- memory-card recording ---------------------------------------------------------

std::unique_ptr<CardUnit> CardUnit::Create(int64_t handle, int64_t size, int32_t head_flag) {
  // The size is tested first, so a refused size leaves no client to release. A positive size also
  // keeps Progress from dividing by zero.
  if (size <= 0 || !AcquireHandle(handle, "card")) return nullptr;
  return std::unique_ptr<CardUnit>(new CardUnit(handle, size, head_flag));
}

CardUnit::CardUnit(int64_t handle, int64_t size, int32_t head_flag)
    : handle_(handle),
      size_(size),
      headFlag_(head_flag),
      bytes_(handle, P2P_CHANNEL_RECORD, [this] { return cancelled(); }),
      recording_(bytes_, static_cast<uint64_t>(size)),
      reader_(recording_, RecordReader::Check::kFollowingStart) {
  reader_.SetStopCheck([this] { return cancelled(); });
}

CardUnit::~CardUnit() { p2p_client_release(handle_); }

std::unique_ptr<RecordStore> CardUnit::MakeStore(std::string* error) { return RecordStore::Spooled(error); }

int32_t CardUnit::Progress() const {
  return static_cast<int32_t>(std::min<uint64_t>(100, received_.load() * 100 / static_cast<uint64_t>(size_)));
}

SourceUnit::Status CardUnit::Read(UnitRecord& out) {
  // Once everything is received, further calls report completion without touching the channel.
  if (received_.load() >= static_cast<uint64_t>(size_)) return Status::kComplete;
  // The reader's position, not the channel's: bytes read ahead are not taken yet.
  const uint64_t before = reader_.Position();
  if (!reader_.Next(out.frame)) {
    // Updated even without a record, so that progress includes bytes the reader has passed over.
    received_ = reader_.Position();
    // Tested before completeness, so an aborted download is broken even if all its bytes came.
    if (aborted()) return Status::kBroken;
    // Every byte of the file came and no record is left in them: what the reader still
    // holds is no record (one cut by the file's end), so the download is complete.
    if (recording_.Position() >= static_cast<uint64_t>(size_)) {
      // Raised to the full size so that Progress shows 100 and the next Read completes at once.
      received_ = static_cast<uint64_t>(size_);
      return Status::kComplete;
    }
    if (bytes_.error() != 0) {
      SOURCE_LOG(error, "card read on client %lld ended after %llu of %lld bytes: %s",
                 static_cast<long long>(handle_), static_cast<unsigned long long>(bytes_.Position()),
                 static_cast<long long>(size_), p2p_error_name(bytes_.error()));
      return Status::kBroken;
    }
    return Status::kIdle;
  }
  received_ = reader_.Position();
  out.wireBytes = reader_.Position() - before;
  out.payloadOffset.reset();
  return Status::kRecord;
}

// --- time-line download ------------------------------------------------------------

std::unique_ptr<TimelineUnit> TimelineUnit::Create(int64_t handle, bool nvr) {
  if (!AcquireHandle(handle, "timeline")) return nullptr;
  return std::unique_ptr<TimelineUnit>(new TimelineUnit(handle, nvr));
}

TimelineUnit::TimelineUnit(int64_t handle, bool nvr)
    : handle_(handle),
      nvr_(nvr),
      bytes_(handle, P2P_CHANNEL_RECORD, [this] { return cancelled() || restart_; }),
      reader_(NewReader()) {}

// A new reader holds no bytes buffered from the earlier channel. Its stop check includes restart_,
// so a read waiting for data gives way to a restart.
std::unique_ptr<RecordReader> TimelineUnit::NewReader() {
  auto reader = std::make_unique<RecordReader>(bytes_, RecordReader::Check::kFollowingStart);
  reader->SetStopCheck([this] { return cancelled() || restart_; });
  return reader;
}

TimelineUnit::~TimelineUnit() { p2p_client_release(handle_); }

std::unique_ptr<RecordStore> TimelineUnit::MakeStore(std::string* error) { return RecordStore::Spooled(error); }

int32_t TimelineUnit::Progress() const { return progress_.load(); }

bool TimelineUnit::Restart(int channel, int key) {
  if (!ValidStreamChannel(channel)) return false;
  channel_ = channel;
  key_ = key;
  progress_ = 0;
  ended_ = false;
  // Raised last, so a Read that takes the flag finds the new channel already stored.
  restart_ = true;
  return true;
}

bool TimelineUnit::SetChannel(int channel, int key) {
  if (!ValidStreamChannel(channel)) return false;
  SOURCE_LOG(warn, "change ch:%d key:%d", channel, key);
  return Restart(channel, key);
}

bool TimelineUnit::SetTime(int value) {
  timeValue_ = value;
  return true;
}

SourceUnit::Status TimelineUnit::Read(UnitRecord& out) {
  // The exchange tests and clears the flag in one step, so a restart requested after it stays
  // pending for the next call. The reader is replaced here, between records, and never while Next
  // is running.
  if (restart_.exchange(false)) {
    bytes_.SetChannel(channel_);
    reader_ = NewReader();
  }
  if (ended_) {
    // Stay until a restart or a stop: a seek may start the download again.
    std::this_thread::sleep_for(std::chrono::milliseconds(kChannelPollMs));
    return Status::kIdle;
  }
  const uint64_t before = reader_->Position();
  if (!reader_->Next(out.frame)) {
    // Tested before the errors, because a read cut short by a restart is no failure; the next call
    // does the switch.
    if (restart_) return Status::kIdle;
    if (aborted()) return Status::kBroken;
    if (bytes_.error() != 0) {
      SOURCE_LOG(error, "timeline read on client %lld channel %d ended: %s", static_cast<long long>(handle_),
                 bytes_.channel(), p2p_error_name(bytes_.error()));
      return Status::kBroken;
    }
    return Status::kIdle;
  }
  out.wireBytes = reader_->Position() - before;
  out.payloadOffset.reset();
  if (out.frame.head.type == kFrameTimelineEnd) {
    // Stays set until Restart clears it, so later calls only wait and read nothing past the end
    // marker.
    ended_ = true;
    progress_ = kTimelineFinished;
    return Status::kEndMarker;
  }
  // Here progress is the device time of the latest record, not a percentage; without nvr_ it stays
  // 0 until the end marker.
  if (nvr_ && out.frame.head.timeMode == kTimeModeDevice) progress_ = static_cast<int32_t>(out.frame.head.time);
  return Status::kRecord;
}

}  // namespace media
