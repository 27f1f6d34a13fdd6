/*
 * Runs a SourceUnit on its own thread and buffers what it delivers for readers. ReadLoop pulls
 * records and AppendLocked puts them into the store; Read hands them out through separate cursors
 * for video, audio and single tracks, which the seek methods move. threadMutex_ guards starting
 * and stopping, mutex_ the buffer and its state, unitMutex_ the control calls to the unit. Where
 * the last two are nested, mutex_ is taken first. Methods ending in Locked expect mutex_ to be
 * held.
 */
#include "p2p/source_core.h"

#include <algorithm>
#include <chrono>

#include "media/media_log.h"

namespace media {

namespace {

std::atomic<long long> g_nextSourceId{1};

uint64_t WallClockMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

constexpr auto kVoiceWait = std::chrono::milliseconds(10);

}  // namespace

SourceCore::SourceCore(int type, std::string name, std::unique_ptr<SourceUnit> unit,
                       std::unique_ptr<RecordStore> store)
    : type_(type),
      name_(std::move(name)),
      id_(g_nextSourceId++),
      unit_(std::move(unit)),
      store_(std::move(store)),
      clock_(WallClockMs) {}

SourceCore::~SourceCore() {
  // A std::thread destroyed while joinable terminates the process, and a thread cannot join
  // itself.
  if (thread_.joinable()) thread_.detach();  // only when destroyed from its own thread
  if (recordFile_ != nullptr) std::fclose(recordFile_);
}

void SourceCore::Start() {
  std::lock_guard<std::mutex> thread_lock(threadMutex_);
  if (destroyRequested_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (destroyed_) return;
  }
  if (thread_.joinable()) {
    if (!stopRequested_) return;  // already running
    thread_.join();
  }
  SOURCE_LOG(info, "source:%lld", id_);
  // Cleared before the thread exists, or the new loop could return at its first check.
  stopRequested_ = false;
  unit_->ClearStop();
  // The thread's own reference keeps this object alive until the loop returns.
  thread_ = std::thread([self = shared_from_this()] { self->ReadLoop(); });
}

void SourceCore::Stop() {
  std::lock_guard<std::mutex> thread_lock(threadMutex_);
  // Set before the unit is told, so that a read ended by RequestStop finds the flag when the loop
  // checks it.
  stopRequested_ = true;
  if (unit_) unit_->RequestStop();
  arrived_.notify_all();
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) return;  // the loop ends by itself
  thread_.join();
}

void SourceCore::Abort() {
  std::lock_guard<std::mutex> thread_lock(threadMutex_);
  if (unit_) unit_->Abort();
}

void SourceCore::Destroy() {
  // Set before threadMutex_ is taken, so a Start that slips in between Stop and the lock below
  // does nothing.
  destroyRequested_ = true;
  Abort();
  Stop();
  std::lock_guard<std::mutex> thread_lock(threadMutex_);
  const bool on_own_thread = thread_.joinable() && thread_.get_id() == std::this_thread::get_id();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (destroyed_) return;
    destroyed_ = true;
    store_.reset();
    index_.clear();
    index_.shrink_to_fit();
    if (recordFile_ != nullptr) {
      std::fclose(recordFile_);
      recordFile_ = nullptr;
    }
  }
  arrived_.notify_all();
  // On the loop's own thread unit_->Read may still be running further up the stack, so the unit is
  // left to go with this object.
  if (!on_own_thread) {
    std::lock_guard<std::mutex> unit_lock(unitMutex_);
    unit_.reset();  // closes the unit and gives its client handle back
  }
}

void SourceCore::ReadLoop() {
  for (;;) {
    if (stopRequested_) return;
    // Taken before the read and compared under mutex_: if a seek raises it from 3 to 4 while the
    // read waits, the record is from before the restart and is dropped.
    const uint64_t generation = generation_.load();
    UnitRecord record;
    // No lock is held here, so readers and seeks can go on while the unit waits for data.
    const SourceUnit::Status status = unit_->Read(record);
    // A record that came while the stop was asked for is kept: the unit has moved past
    // it, and a start after the stop reads on from there. Anything else a stopped
    // read reports is the stop's doing.
    if (stopRequested_ && status != SourceUnit::Status::kRecord) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (destroyed_) return;
    if (generation != generation_.load()) continue;  // restarted meanwhile: an old record
    switch (status) {
      case SourceUnit::Status::kRecord:
        AppendLocked(record);
        break;
      case SourceUnit::Status::kIdle:
        continue;
      case SourceUnit::Status::kComplete:
        loading_ = APP_SOURCE_COMPLETE;
        break;
      case SourceUnit::Status::kEndMarker:
        loading_ = APP_SOURCE_END_MARKER;
        break;
      case SourceUnit::Status::kBroken:
        loading_ = APP_SOURCE_BROKEN;
        break;
    }
    arrived_.notify_all();
    if (status == SourceUnit::Status::kComplete || status == SourceUnit::Status::kBroken) return;
  }
}

void SourceCore::AppendLocked(UnitRecord& record) {
  app_source_frame& frame = record.frame;
  if (!record.payloadOffset) frame.head.length = static_cast<uint32_t>(frame.payload.size());
  const bool video = IsVideoType(frame.head.type);
  if (video) frameRate_ = VideoFrameRate(frame.head);
  clock_.Normalise(frame);
  const uint64_t sequence = store_->end();
  // Written before the store takes the payload away by move. A failure is logged and buffering
  // goes on.
  if (recordFile_ != nullptr && !record.payloadOffset) {
    if (!WriteRecord(recordFile_, frame.head, frame.timeMs, frame.payload.data(), frame.payload.size())) {
      SOURCE_LOG(error, "source:%lld cannot write its record file", id_);
    }
  }
  const DeviceFrameHead head = frame.head;
  const bool stored = record.payloadOffset ? store_->AppendInPlace(head, frame.timeMs, *record.payloadOffset)
                                           : store_->Append(std::move(frame));
  if (!stored) {
    SOURCE_LOG(error, "source:%lld cannot buffer a record", id_);
    loading_ = APP_SOURCE_BROKEN;
    return;
  }
  received_ += record.wireBytes;
  if (!firstRecordLogged_) {
    firstRecordLogged_ = true;
    SOURCE_LOG(debug, "source:%lld first record buffered type:%u", id_, static_cast<unsigned>(head.type));
  }
  durationMs_ = std::max<uint64_t>(durationMs_, head.time);
  if (!live() && IsKeyFrameType(head.type)) {
    index_.push_back(SeekEntry{head.time / 1000, sequence, static_cast<uint8_t>(TrackOfHead(head, true))});
  }
}

void SourceCore::ResetLocked() {
  ++generation_;
  firstRecordLogged_ = false;
  firstPictureReadLogged_ = false;
  if (store_) store_->Clear();
  index_.clear();
  clock_.Reset();
  // Clear keeps the numbering, so the emptied store's end is where the next record lands and where
  // the cursors have to wait.
  const uint64_t end = store_ ? store_->end() : 0;
  videoCursor_ = end;
  audioCursor_ = end;
  trackCursors_.fill(end);
  loading_ = APP_SOURCE_LOADING;
  durationMs_ = 0;
  trackTimes_.fill(0);
}

bool SourceCore::Info(app_source_description& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (destroyed_) return false;
  out.cacheDuration = static_cast<int32_t>(std::min<uint64_t>(durationMs_ / 1000, INT32_MAX));
  {
    std::lock_guard<std::mutex> unit_lock(unitMutex_);
    out.cacheProgress = unit_ ? unit_->Progress() : 0;
  }
  out.loadingStatus = loading_;
  // Bytes since the previous Info call: 5000 received with 3000 reported gives 2000.
  out.receivedBytes = static_cast<int32_t>(std::min<uint64_t>(received_ - receivedReported_, INT32_MAX));
  receivedReported_ = received_;
  // 15 stands in until a video frame gives a rate; higher rates are capped to fit the byte.
  out.frameRate = static_cast<uint8_t>(frameRate_ > 0 ? std::min(frameRate_, 255) : 15);
  out.trackTimes = trackTimes_;
  return true;
}

uint64_t SourceCore::FirstLiveKeyLocked() const {
  for (uint64_t seq = store_->begin(); seq < store_->end(); ++seq) {
    if (IsKeyFrameType(store_->At(seq)->head.type)) return seq;
  }
  return store_->end();
}

// Returns the size of head and payload, 0 when nothing is there for this cursor, or -1 on an error
// or an end. The track index is used unchecked here; Read checks it first.
int SourceCore::ReadLocked(Cursor cursor, int track, app_source_frame& frame) {
  if (destroyed_ || !store_) return -1;
  uint64_t& position = cursor == Cursor::kVideo   ? videoCursor_
                       : cursor == Cursor::kAudio ? audioCursor_
                                                  : trackCursors_[static_cast<size_t>(track)];
  if (position < store_->begin()) {
    // Fell behind a live buffer: pictures pick up at a key frame.
    position = cursor == Cursor::kAudio ? store_->begin() : FirstLiveKeyLocked();
  }
  for (uint64_t seq = position; seq < store_->end(); ++seq) {
    const StoredRecord* record = store_->At(seq);
    const uint8_t type = record->head.type;
    const bool wanted = cursor == Cursor::kAudio ? IsAudioType(type)
                        : cursor == Cursor::kVideo
                            ? IsVideoType(type)
                            : IsVideoType(type) && TrackOfHead(record->head, false) == track;
    if (!wanted) continue;
    // Moved before the read, so a record that cannot be read is not tried again.
    position = seq + 1;
    if (!store_->Read(seq, frame)) {
      SOURCE_LOG(error, "source:%lld cannot read a buffered record", id_);
      return -1;
    }
    if (cursor != Cursor::kAudio) {
      if (!firstPictureReadLogged_) {
        firstPictureReadLogged_ = true;
        SOURCE_LOG(debug, "source:%lld first picture read by the decoder", id_);
      }
      const int stream = TrackOfHead(frame.head, false);
      // 0 means "nothing delivered yet": a first frame at play time 0 counts as 1.
      if (stream < 4) trackTimes_[static_cast<size_t>(stream)] = std::max<uint64_t>(frame.head.time, 1);
    }
    return static_cast<int>(kFrameHeadSize + frame.payload.size());
  }
  position = store_->end();
  // A track cursor reports -1 on complete, end marker and broken alike; with the video and audio
  // cursors only broken does.
  if (cursor == Cursor::kTrack) return loading_ == APP_SOURCE_LOADING ? 0 : -1;
  return loading_ == APP_SOURCE_BROKEN ? -1 : 0;
}

int SourceCore::Read(Cursor cursor, int track, app_source_frame& frame) {
  if (cursor == Cursor::kTrack && (track < 0 || track >= kMaxTracks)) return -1;
  std::unique_lock<std::mutex> lock(mutex_);
  const int result = ReadLocked(cursor, track, frame);
  if (result != 0 || cursor != Cursor::kAudio) return result;
  // The wait gives mutex_ up, so the source may be destroyed meanwhile; ReadLocked checks that
  // again.
  arrived_.wait_for(lock, kVoiceWait);
  return ReadLocked(cursor, track, frame);
}

int64_t SourceCore::Seek(uint32_t offset_seconds, int channel, int key) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (destroyed_) return -1;
  // A timeline source restarts its unit and drops the buffer; mutex_ is held across both so that
  // no record is appended in between.
  if (timeline()) {
    std::lock_guard<std::mutex> unit_lock(unitMutex_);
    if (!unit_ || !unit_->Restart(channel, key)) return -1;
    ResetLocked();
    return 0;
  }
  if (offset_seconds > durationMs_ / 1000) return -1;
  // The first key frame at or after the offset: with keys at 0, 4 and 8 seconds, 5 goes to 8 and 9
  // finds none.
  const auto entry = std::find_if(index_.begin(), index_.end(),
                                  [&](const SeekEntry& e) { return e.seconds >= offset_seconds; });
  if (entry == index_.end()) return -1;
  videoCursor_ = audioCursor_ = entry->sequence;
  trackCursors_.fill(entry->sequence);
  return entry->seconds;
}

// Takes the nearest key frame of the stream, before or after the wanted second. With keys at 4 and
// 8, asking for 6 keeps 4, since a later entry must be strictly closer.
int64_t SourceCore::SeekChannel(uint32_t seconds, int stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (destroyed_) return -1;
  if (timeline()) return 0;
  if (seconds > durationMs_ / 1000) return -1;
  const SeekEntry* best = nullptr;
  for (const SeekEntry& e : index_) {
    if (e.stream != stream) continue;
    const auto distance = [&](const SeekEntry& x) {
      return x.seconds > seconds ? x.seconds - seconds : seconds - x.seconds;
    };
    if (best == nullptr || distance(e) < distance(*best)) best = &e;
  }
  if (best == nullptr) return -1;
  videoCursor_ = audioCursor_ = best->sequence;
  trackCursors_.fill(best->sequence);
  return best->seconds;
}

int SourceCore::SetChannel(int channel, int key) {
  if (!timeline()) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  if (destroyed_) return -1;
  std::lock_guard<std::mutex> unit_lock(unitMutex_);
  if (!unit_ || !unit_->SetChannel(channel, key)) return -1;
  ResetLocked();
  return 0;
}

int SourceCore::SetTime(int value) {
  if (!timeline()) return -1;
  std::lock_guard<std::mutex> unit_lock(unitMutex_);
  return unit_ && unit_->SetTime(value) ? 0 : -1;
}

// A file that is accepted belongs to the source, which closes it on replacement, RecordStop or
// destruction; on -1 it stays with the caller.
int SourceCore::RecordStart(FILE* file) {
  if (!timeline() || file == nullptr) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  if (destroyed_) return -1;
  if (recordFile_ != nullptr && recordFile_ != file) std::fclose(recordFile_);
  recordFile_ = file;
  return 0;
}

void SourceCore::RecordStop() {
  if (!timeline()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (recordFile_ == nullptr) return;
  std::fflush(recordFile_);
  std::fclose(recordFile_);
  recordFile_ = nullptr;
}

int SourceCore::SaveAs(FILE* file) {
  if (file == nullptr) return -1;
  bool saved = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    saved = !destroyed_ && store_ && store_->SaveAs(file);
  }
  // Closed on success and failure alike, so the caller must not use the file afterwards.
  const bool closed = std::fclose(file) == 0;
  return saved && closed ? 0 : -1;
}

int SourceCore::Write(int channel, const app_source_frame& frame) {
  if (!live()) return -1;
  std::lock_guard<std::mutex> unit_lock(unitMutex_);
  return unit_ ? unit_->Write(channel, frame) : -1;
}

int SourceCore::QueuedToSend(int channel, uint32_t* queued) {
  if (!live()) return -1;
  std::lock_guard<std::mutex> unit_lock(unitMutex_);
  return unit_ ? unit_->QueuedToSend(channel, queued) : -1;
}

int SourceCore::VideoTrackCount() {
  std::lock_guard<std::mutex> unit_lock(unitMutex_);
  return unit_ ? unit_->VideoTrackCount() : 0;
}

// The two locks are taken one after the other: holding unitMutex_ while waiting for mutex_ could
// deadlock with Info or Seek, which nest them the other way.
void SourceCore::SetTrackCount(int count) {
  {
    std::lock_guard<std::mutex> unit_lock(unitMutex_);
    if (!unit_) return;
    unit_->SetTrackCount(count);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  trackTimes_.fill(0);
}

}  // namespace media

// The running loop holds its own reference to the core, so letting go of this one would not stop
// it; Destroy does.
app_source::~app_source() {
  if (core) core->Destroy();
}
