#include "p2p/live_unit.h"

#include "media/device_frame_head.h"
#include "media/media_log.h"
#include "p2p/p2p_client.h"

namespace media {

namespace {

constexpr uint8_t kDroppedStreamId = 4;

}  // namespace

std::unique_ptr<LiveUnit> LiveUnit::Create(int64_t handle) {
  if (p2p_client_acquire(handle) != P2P_OK) {
    SOURCE_LOG(error, "live source: client %lld cannot be acquired", static_cast<long long>(handle));
    return nullptr;
  }
  return std::unique_ptr<LiveUnit>(new LiveUnit(handle));
}

LiveUnit::LiveUnit(int64_t handle)
    : handle_(handle), bytes_(handle, P2P_CHANNEL_LIVE, [this] { return cancelled(); }), reader_(bytes_) {
  reader_.SetStopCheck([this] { return cancelled(); });
}

LiveUnit::~LiveUnit() { p2p_client_release(handle_); }

std::unique_ptr<RecordStore> LiveUnit::MakeStore(std::string*) { return RecordStore::InMemory(kLiveBufferBytes); }

bool LiveUnit::Accept(const DeviceFrameHead& head) {
  if (head.streamId == kDroppedStreamId) return false;
  if (!IsVideoType(head.type)) return pictureRuns_;  // sound joins once the picture runs
  const int index = TrackOfHead(head, false);
  Track& track = tracks_[static_cast<size_t>(index) % tracks_.size()];
  if (track.lastVariant >= 0 && head.streamVariant != track.lastVariant) {
    SOURCE_LOG(warn, "live stream variant %d -> %d on track %d, waiting for a key frame", track.lastVariant,
               head.streamVariant, index);
    track.waitKey = true;
  }
  track.lastVariant = head.streamVariant;
  if (track.haveVideoNumber && head.frameNumber != track.lastVideoNumber + 1) {
    ++gaps_;
    if (gaps_ == 1 || gaps_ % 100 == 0) {
      SOURCE_LOG(warn, "live frame gap on track %d: %u after %u (gaps:%llu)", index, head.frameNumber,
                 track.lastVideoNumber, static_cast<unsigned long long>(gaps_));
    }
  }
  track.lastVideoNumber = head.frameNumber;
  track.haveVideoNumber = true;
  if (track.waitKey) {
    if (!IsKeyFrameType(head.type)) return false;
    track.waitKey = false;
  }
  pictureRuns_ = true;
  return true;
}

SourceUnit::Status LiveUnit::Read(UnitRecord& out) {
  for (;;) {
    if (!reader_.Next(out.frame)) {
      if (aborted()) return Status::kBroken;
      if (bytes_.error() != 0) {
        SOURCE_LOG(error, "live read on client %lld ended: %s", static_cast<long long>(handle_),
                   p2p_error_name(bytes_.error()));
        return Status::kBroken;
      }
      return Status::kIdle;  // stopped
    }
    const uint64_t position = reader_.Position();  // bytes read ahead are not taken yet
    out.wireBytes = position - lastPosition_;
    lastPosition_ = position;
    out.payloadOffset.reset();
    if (Accept(out.frame.head)) return Status::kRecord;
  }
}

int LiveUnit::Write(int channel, const app_source_frame& frame) {
  if (frame.payload.empty() || frame.head.length != frame.payload.size()) return -1;
  uint32_t queued = 0;
  const int checked = p2p_client_check_buffer(handle_, channel, &queued, nullptr);
  if (checked != P2P_OK) return checked;
  if (queued > kMaxQueuedTalkBytes) return 0;
  const auto head = FrameHeadBytes(frame.head);
  const int sent_head = p2p_client_write(handle_, channel, head.data(), static_cast<int>(head.size()));
  if (sent_head != static_cast<int>(head.size())) return sent_head < 0 ? sent_head : -1;
  const int sent = p2p_client_write(handle_, channel, frame.payload.data(), static_cast<int>(frame.payload.size()));
  if (sent < 0) return sent;
  return sent_head + sent;
}

int LiveUnit::QueuedToSend(int channel, uint32_t* queued) {
  const int checked = p2p_client_check_buffer(handle_, channel, queued, nullptr);
  return checked == P2P_OK ? 0 : checked;
}

}  // namespace media
