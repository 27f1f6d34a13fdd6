/*
 * Sends pictures to the consumers of a render pipe, each through a lane with its own thread, so
 * that a slow socket holds up only its own consumer. For each tick FrameDue picks the lanes to
 * serve, and Deliver then posts the picture to them; both use due_ without a lock, so they belong
 * on one thread, in that order. A lane holds a single waiting frame and sends it either as a
 * descriptor of a shared buffer or as the pixels themselves. Lanes of departed sessions are
 * retired under the feed's lock and joined later outside it. Where both locks are held, the feed's
 * is taken before the lane's.
 */
#include "ipc/pipe_feed.h"

#include <unistd.h>

#include <cstring>
#include <limits>

#include "ipc/ipc_log.h"
#include "ipc/pipe_clock.h"
#include "ipc/render_pipe_messages.h"
#include "ipc/shared_frames.h"

namespace ipc {

namespace {

int64_t Nanoseconds(std::chrono::nanoseconds value) { return value.count(); }

// Handles of the process's buffer sets: never 0 nor all ones, never reused soon.
uint32_t NextSetHandle() {
  static std::atomic<uint32_t> next{1};
  uint32_t handle = next.fetch_add(1);
  while (handle == 0 || handle == 0xFFFFFFFFu) handle = next.fetch_add(1);
  return handle;
}

bool IsConnected(const IpcSession& session) { return session.state() == Connected; }

}  // namespace

PipeFeed::PipeFeed(const std::atomic<int64_t>& texture_id) : textureId_(texture_id) {}

PipeFeed::~PipeFeed() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    for (auto& [id, lane] : lanes_) Retire(std::move(lane));
    lanes_.clear();
  }
  // Lane threads use this object, so all of them must end before its members go. JoinRetired takes
  // the feed's lock itself, hence the block above.
  JoinRetired(true);
}

bool PipeFeed::AddPipeConsumer(std::shared_ptr<IpcSession> session, bool shared) {
  const uint64_t id = session->info().sessionId;
  std::lock_guard<std::mutex> guard(mutex_);
  // A session id already listed passes even at the limit, because it replaces its entry instead of
  // adding one.
  if (consumers_.count(id) == 0 && consumers_.size() >= kMaxConsumers) {
    IPC_LOG(warn, "[LiveExtensionD3D11][Producer] refused consumer sid=%llu: %zu consumers, textureId=%lld",
            static_cast<unsigned long long>(id), consumers_.size(), static_cast<long long>(textureId_.load()));
    return false;
  }
  std::shared_ptr<Lane>& lane = lanes_[id];
  if (!lane) lane = std::make_shared<Lane>();
  lane->session = session;
  consumers_[id] = std::move(session);
  if (shared) {
    sharedConsumers_.insert(id);
  } else {
    sharedConsumers_.erase(id);
    lane->fallback = false;
  }
  return true;
}

// Does not wait for the lane's thread: a later FrameDue, or the destructor, joins it. An unknown
// id changes nothing.
void PipeFeed::RemoveSession(uint64_t session_id) {
  std::lock_guard<std::mutex> guard(mutex_);
  consumers_.erase(session_id);
  sharedConsumers_.erase(session_id);
  if (const auto it = lanes_.find(session_id); it != lanes_.end()) {
    Retire(std::move(it->second));
    lanes_.erase(it);
  }
}

// The caller holds mutex_, which guards retired_. A frame still waiting is discarded without
// counting as dropped.
void PipeFeed::Retire(std::shared_ptr<Lane> lane) {
  {
    std::lock_guard<std::mutex> guard(lane->mutex);
    // Set under the lane's lock, so the thread cannot miss it between testing its condition and
    // going to sleep.
    lane->stopping = true;
    lane->waiting.reset();
  }
  lane->wake.notify_all();
  retired_.push_back(std::move(lane));
}

void PipeFeed::JoinRetired(bool all) {
  std::vector<std::shared_ptr<Lane>> ended;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    for (auto it = retired_.begin(); it != retired_.end();) {
      bool finished = all || (*it)->done;
      if (!finished) {
        std::lock_guard<std::mutex> lane((*it)->mutex);
        // A lane that never got a frame has no thread, so `done` would never be set for it.
        finished = !(*it)->thread.joinable();
      }
      if (finished) {
        ended.push_back(std::move(*it));
        it = retired_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Joined outside the feed's lock: a sender may still finish a write (at most its
  // stall limit).
  for (const auto& lane : ended) {
    std::thread thread;
    {
      std::lock_guard<std::mutex> guard(lane->mutex);
      thread = std::move(lane->thread);
    }
    if (!thread.joinable()) continue;
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();  // the sender holds its lane and ends by itself
    } else {
      thread.join();
    }
  }
}

bool PipeFeed::HasConsumers() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return !consumers_.empty();
}

size_t PipeFeed::consumerCount() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return consumers_.size();
}

size_t PipeFeed::sharedConsumerCount() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return sharedConsumers_.size();
}

PipeFeedStats PipeFeed::stats() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return PipeFeedStats{pipeFrameId_,          sharedFrames_,       cpuFrames_,
                       droppedFrames_.load(), sentShared_.load(), sentPixels_.load()};
}

// Also the feed's housekeeping: it joins finished lanes and drops consumers whose session is no
// longer connected, even if nobody calls RemoveSession for them.
bool PipeFeed::FrameDue(int64_t now_ns) {
  JoinRetired(false);
  due_.clear();
  std::lock_guard<std::mutex> guard(mutex_);
  bool fallback = false;
  bool pixels = false;
  for (auto it = consumers_.begin(); it != consumers_.end();) {
    const uint64_t id = it->first;
    const auto lane = lanes_.find(id);
    if (!IsConnected(*it->second) || lane == lanes_.end()) {
      sharedConsumers_.erase(id);
      if (lane != lanes_.end()) {
        Retire(std::move(lane->second));
        lanes_.erase(lane);
      }
      it = consumers_.erase(it);
      continue;
    }
    const bool shared = sharedConsumers_.count(id) != 0;
    pixels = pixels || !shared;
    fallback = fallback || lane->second->fallback;
    due_.emplace_back(lane->second, shared ? Kind::shared : Kind::pixels);
    ++it;
  }
  if (due_.empty()) return false;
  // One consumer that takes pixels, by choice or as a fallback, puts all of them on the pixel
  // interval. The slack lets a tick that comes slightly early still count.
  const auto interval = (!pixels && !fallback ? kSharedInterval : kPixelInterval) - kTickSlack;
  // Zero means no frame was due yet, so the first call with a consumer passes at once.
  if (lastPipeFrameNs_ != 0 && now_ns - lastPipeFrameNs_ < Nanoseconds(interval)) {
    due_.clear();
    return false;
  }
  lastPipeFrameNs_ = now_ns;
  return true;
}

void PipeFeed::Deliver(const PipePicture& picture, int64_t now_ns) {
  if (picture.pixels == nullptr || picture.width == 0 || picture.height == 0) return;
  uint64_t frame_id = 0;
  const uint64_t time_ms = WallClockMs();
  size_t shared_clients = 0;
  size_t cpu_clients = 0;
  for (const auto& [lane, kind] : due_) (kind == Kind::shared ? shared_clients : cpu_clients) += 1;
  const uint64_t pixel_bytes = static_cast<uint64_t>(picture.width) * 4 * picture.height;
  // The pixel head carries its byte count in 32 bits: 32768 × 32768 pixels make 4294967296 bytes,
  // one more than fits.
  const bool pixels_fit = pixel_bytes <= std::numeric_limits<uint32_t>::max();
  const size_t shared_body = shared_clients != 0 ? kPictureHeadBytes : 0;
  const size_t cpu_body = cpu_clients != 0 && pixels_fit ? kPictureHeadBytes + pixel_bytes : 0;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // One id for all lanes, so a picture carries the same number whichever way it is sent.
    frame_id = ++pipeFrameId_;
    if (shared_body != 0) ++sharedFrames_;
    if (cpu_body != 0) ++cpuFrames_;
  }
  for (const auto& [lane, kind] : due_) {
    if (kind == Kind::pixels && !pixels_fit) continue;
    // Only the PipePicture is copied; the lane threads read its pixels after this returns, so
    // these must stay valid and unchanged until then.
    Post(lane, Pending{kind, picture, frame_id, time_ms});
  }
  due_.clear();
  std::lock_guard<std::mutex> guard(mutex_);
  if (lastStatsLogNs_ == 0 || now_ns - lastStatsLogNs_ >= Nanoseconds(kStatsInterval)) {
    lastStatsLogNs_ = now_ns;
    IPC_LOG(info,
            "[LiveSceneD3D11][Producer] frame=%llu sharedClients=%zu cpuClients=%zu sharedBody=%zu cpuBody=%zu "
            "sharedFrames=%llu cpuFrames=%llu dropped=%llu textureId=%lld",
            static_cast<unsigned long long>(frame_id), shared_clients, cpu_clients, shared_body, cpu_body,
            static_cast<unsigned long long>(sharedFrames_), static_cast<unsigned long long>(cpuFrames_),
            static_cast<unsigned long long>(droppedFrames_.load()), static_cast<long long>(textureId_.load()));
  }
}

void PipeFeed::Post(const std::shared_ptr<Lane>& lane, Pending frame) {
  {
    std::lock_guard<std::mutex> guard(lane->mutex);
    // The lane may have been retired since FrameDue listed it; no thread may be started for it any
    // more.
    if (lane->stopping) return;
    // The newest frame wins: one the thread has not yet taken is replaced and counted as dropped.
    if (lane->waiting) droppedFrames_.fetch_add(1);
    lane->waiting = std::move(frame);
    // Started with the first frame. The thread shares ownership of the lane, which therefore
    // outlives its removal from the feed.
    if (!lane->thread.joinable()) lane->thread = std::thread([this, lane] { LaneLoop(*lane); });
  }
  lane->wake.notify_one();
}

// Sends outside the lane's lock, so Post can replace the waiting frame while a slow write is under
// way.
void PipeFeed::LaneLoop(Lane& lane) {
  for (;;) {
    Pending frame;
    {
      std::unique_lock<std::mutex> guard(lane.mutex);
      lane.wake.wait(guard, [&] { return lane.stopping || lane.waiting.has_value(); });
      if (lane.stopping) break;
      frame = std::move(*lane.waiting);
      // Moving the value out leaves the optional engaged; without the reset the next wait would
      // return at once with an emptied frame.
      lane.waiting.reset();
    }
    if (!IsConnected(*lane.session)) continue;
    if (frame.kind == Kind::shared) {
      SendShared(lane, frame);
    } else {
      SendPixels(lane, frame);
    }
  }
  // The last step, so a join after seeing it waits only for the thread to exit.
  lane.done = true;
}

// Copies the picture into a buffer of the lane's shared set and sends its descriptor. The set is
// made anew when the picture's size changes; while none can be made, the frame goes out as pixels.
void PipeFeed::SendShared(Lane& lane, const Pending& frame) {
  IpcSession& session = *lane.session;
  const uint64_t id = session.info().sessionId;
  Target* target = &lane.target;
  const PipePicture& picture = frame.picture;
  const bool fits = target->set && target->set->width() == picture.width && target->set->height() == picture.height;
  if (!fits) {
    target->set.reset();
    const int64_t now = SteadyNs();
    // After a failure, creation is tried again only once kSharedRetry has passed; until then each
    // frame takes the pixel path.
    if (target->lastFailureNs != 0 && now - target->lastFailureNs < Nanoseconds(kSharedRetry)) {
      SendPixels(lane, frame);
      return;
    }
    target->set = SharedFrameSet::Create(picture.width, picture.height, NextSetHandle());
    target->descriptorDelivered = false;
    // The new set holds no picture yet, so even the one sent last must be copied again.
    target->sharedSerial.reset();
    if (!target->set) {
      target->lastFailureNs = now;
      IPC_LOG(warn, "[LiveExtensionD3D11][Producer] failed to create shared texture, textureId=%lld buffer=%zu size=%ux%u",
              static_cast<long long>(textureId_.load()), size_t{0}, picture.width, picture.height);
      lane.fallback = true;
      SendPixels(lane, frame);
      return;
    }
    target->lastFailureNs = 0;
    lane.fallback = false;
    IPC_LOG(info,
            "[LiveExtensionD3D11][Producer] stable shared texture ready, textureId=%lld size=%ux%u handle=0x%08x "
            "format=BGRA8_UNORM",
            static_cast<long long>(textureId_.load()), picture.width, picture.height, target->set->handle());
  }
  if (target->sharedSerial == picture.serial) return;
  const std::optional<uint32_t> index = target->set->Claim();
  if (!index) {
    droppedFrames_.fetch_add(1);  // the consumer reads every other buffer
    return;
  }
  std::memcpy(target->set->Pixels(*index), picture.pixels, static_cast<size_t>(picture.width) * 4 * picture.height);
  // Published after the copy is complete and before the descriptor naming the buffer is sent, so
  // the consumer is not pointed at a half-written picture.
  target->set->Publish(*index, frame.frameId);
  SharedFrameDescriptor descriptor;
  descriptor.width = picture.width;
  descriptor.height = picture.height;
  descriptor.handle = target->set->handle();
  descriptor.bufferIndex = *index;
  descriptor.frameId = frame.frameId;
  descriptor.timeMs = frame.timeMs;
  const auto bytes = EncodeDescriptor(descriptor);
  Packet packet;
  packet.type = Bytes;
  packet.sessionId = id;
  packet.payload.assign(bytes.begin(), bytes.end());
  // The set's descriptor goes with the first frame that names it, until one went.
  if (!target->descriptorDelivered) packet.fds.emplace_back(::dup(target->set->fd()));
  // On failure the serial and descriptorDelivered stay as they were: the next frame tries the same
  // picture again and, if still needed, brings the set's descriptor along.
  if (session.transmit_packet(packet)) {
    target->descriptorDelivered = true;
    target->sharedSerial = picture.serial;
    // Should the lane go back to pixels, the picture sent that way last is not taken for the
    // current one.
    target->pixelSerial.reset();
    sentShared_.fetch_add(1);
  } else if (IsConnected(session)) {
    droppedFrames_.fetch_add(1);  // the socket could not take it in time
  }
}

void PipeFeed::SendPixels(Lane& lane, const Pending& frame) {
  IpcSession& session = *lane.session;
  Target& target = lane.target;
  const PipePicture& picture = frame.picture;
  if (target.pixelSerial == picture.serial) return;
  const uint64_t pixel_bytes = static_cast<uint64_t>(picture.width) * 4 * picture.height;
  // Deliver filters only frames of kind pixels; a shared frame that falls back arrives here
  // unchecked.
  if (pixel_bytes > std::numeric_limits<uint32_t>::max()) return;
  PixelFrameHead head;
  head.width = picture.width;
  head.height = picture.height;
  head.stride = picture.width * 4;
  head.frameId = frame.frameId;
  head.timeMs = frame.timeMs;
  head.byteCount = static_cast<uint32_t>(pixel_bytes);
  const auto bytes = EncodePixelHead(head);
  // Head and pixels form one message without being copied together first. A 1920 × 1080 picture
  // has 8294400 pixel bytes, above 1 MiB, so the session sends it in fragments.
  const std::span<const uint8_t> parts[] = {std::span<const uint8_t>(bytes),
                                            std::span<const uint8_t>(picture.pixels, pixel_bytes)};
  if (session.transmit_bytes(parts, session.info().sessionId)) {
    target.pixelSerial = picture.serial;
    target.sharedSerial.reset();
    sentPixels_.fetch_add(1);
  } else if (IsConnected(session)) {
    // Counts a message refused for its size as well as one the socket did not take, but not a
    // session that closed meanwhile.
    droppedFrames_.fetch_add(1);
  }
}

}  // namespace ipc
