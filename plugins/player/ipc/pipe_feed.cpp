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
    std::lock_guard<std::mutex> guard(deliveryMutex_);
    deliveryStopping_ = true;
    pendingShared_ = Pending{};
    pendingCpu_ = Pending{};
  }
  deliveryWake_.notify_all();
  if (deliveryThread_.joinable()) {
    if (deliveryThread_.get_id() == std::this_thread::get_id()) {
      deliveryThread_.detach();
    } else {
      deliveryThread_.join();
    }
  }
}

void PipeFeed::AddPipeConsumer(std::shared_ptr<IpcSession> session, bool shared) {
  const uint64_t id = session->info().sessionId;
  std::lock_guard<std::mutex> guard(mutex_);
  consumers_[id] = std::move(session);
  if (shared) {
    sharedConsumers_.insert(id);
  } else {
    sharedConsumers_.erase(id);
    fallbacks_.erase(id);
  }
}

void PipeFeed::RemoveSession(uint64_t session_id) {
  std::shared_ptr<Target> target;  // its buffers go outside the lock
  std::lock_guard<std::mutex> guard(mutex_);
  consumers_.erase(session_id);
  sharedConsumers_.erase(session_id);
  fallbacks_.erase(session_id);
  if (const auto it = targets_.find(session_id); it != targets_.end()) {
    target = std::move(it->second);
    targets_.erase(it);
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

bool PipeFeed::FrameDue(int64_t now_ns) {
  dueShared_.clear();
  dueCpu_.clear();
  std::vector<std::shared_ptr<Target>> gone;
  std::lock_guard<std::mutex> guard(mutex_);
  for (auto it = consumers_.begin(); it != consumers_.end();) {
    const uint64_t id = it->first;
    if (!IsConnected(*it->second)) {
      sharedConsumers_.erase(id);
      fallbacks_.erase(id);
      if (const auto target = targets_.find(id); target != targets_.end()) {
        gone.push_back(std::move(target->second));
        targets_.erase(target);
      }
      it = consumers_.erase(it);
      continue;
    }
    (sharedConsumers_.count(id) != 0 ? dueShared_ : dueCpu_).push_back(it->second);
    ++it;
  }
  if (dueShared_.empty() && dueCpu_.empty()) return false;
  const bool allShared = dueCpu_.empty() && fallbacks_.empty();
  const auto interval = (allShared ? kSharedInterval : kPixelInterval) - kTickSlack;
  if (lastPipeFrameNs_ != 0 && now_ns - lastPipeFrameNs_ < Nanoseconds(interval)) return false;
  lastPipeFrameNs_ = now_ns;
  return true;
}

void PipeFeed::Deliver(const PipePicture& picture, int64_t now_ns) {
  if (picture.pixels == nullptr || picture.width == 0 || picture.height == 0) return;
  uint64_t frame_id = 0;
  const uint64_t time_ms = WallClockMs();
  size_t shared_body = 0;
  size_t cpu_body = 0;
  const uint64_t pixel_bytes = static_cast<uint64_t>(picture.width) * 4 * picture.height;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    frame_id = ++pipeFrameId_;
    if (!dueShared_.empty()) {
      ++sharedFrames_;
      shared_body = kPictureHeadBytes;
    }
    if (!dueCpu_.empty() && pixel_bytes <= std::numeric_limits<uint32_t>::max()) {
      ++cpuFrames_;
      cpu_body = kPictureHeadBytes + pixel_bytes;
    }
  }
  const size_t shared_clients = dueShared_.size();
  const size_t cpu_clients = dueCpu_.size();
  if (shared_body != 0) QueueDelivery(Kind::shared, picture, std::move(dueShared_), frame_id, time_ms);
  if (cpu_body != 0) QueueDelivery(Kind::pixels, picture, std::move(dueCpu_), frame_id, time_ms);
  dueShared_.clear();
  dueCpu_.clear();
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

void PipeFeed::QueueDelivery(Kind kind, const PipePicture& picture,
                             std::vector<std::shared_ptr<IpcSession>> sessions, uint64_t frame_id, uint64_t time_ms) {
  {
    std::lock_guard<std::mutex> guard(deliveryMutex_);
    if (deliveryStopping_) return;
    Pending& pending = kind == Kind::shared ? pendingShared_ : pendingCpu_;
    if (pending.waiting) droppedFrames_.fetch_add(1);
    pending = Pending{true, picture, std::move(sessions), frame_id, time_ms};
    if (!deliveryThread_.joinable()) deliveryThread_ = std::thread([this] { DeliveryLoop(); });
  }
  deliveryWake_.notify_one();
}

void PipeFeed::DeliveryLoop() {
  for (;;) {
    Pending shared;
    Pending cpu;
    {
      std::unique_lock<std::mutex> guard(deliveryMutex_);
      deliveryWake_.wait(guard,
                         [&] { return deliveryStopping_ || pendingShared_.waiting || pendingCpu_.waiting; });
      if (deliveryStopping_) return;
      shared = std::exchange(pendingShared_, Pending{});
      cpu = std::exchange(pendingCpu_, Pending{});
    }
    for (const auto& session : shared.sessions) {
      if (IsConnected(*session)) SendShared(*session, shared);
    }
    for (const auto& session : cpu.sessions) {
      if (!IsConnected(*session)) continue;
      const std::shared_ptr<Target> target = TargetOf(session->info().sessionId);
      SendPixels(*session, cpu, *target);
    }
  }
}

std::shared_ptr<PipeFeed::Target> PipeFeed::TargetOf(uint64_t session_id) {
  std::lock_guard<std::mutex> guard(mutex_);
  std::shared_ptr<Target>& target = targets_[session_id];
  if (!target) target = std::make_shared<Target>();
  return target;
}

void PipeFeed::SetFallback(uint64_t session_id, bool on) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (on) {
    fallbacks_.insert(session_id);
  } else {
    fallbacks_.erase(session_id);
  }
}

void PipeFeed::SendShared(IpcSession& session, const Pending& frame) {
  const uint64_t id = session.info().sessionId;
  const std::shared_ptr<Target> target = TargetOf(id);
  const PipePicture& picture = frame.picture;
  const bool fits = target->set && target->set->width() == picture.width && target->set->height() == picture.height;
  if (!fits) {
    target->set.reset();
    const int64_t now = SteadyNs();
    if (target->lastFailureNs != 0 && now - target->lastFailureNs < Nanoseconds(kSharedRetry)) {
      SendPixels(session, frame, *target);
      return;
    }
    target->set = SharedFrameSet::Create(picture.width, picture.height, NextSetHandle());
    target->descriptorDelivered = false;
    target->sharedSerial.reset();
    if (!target->set) {
      target->lastFailureNs = now;
      IPC_LOG(warn, "[LiveExtensionD3D11][Producer] failed to create shared texture, textureId=%lld buffer=%zu size=%ux%u",
              static_cast<long long>(textureId_.load()), size_t{0}, picture.width, picture.height);
      SetFallback(id, true);
      SendPixels(session, frame, *target);
      return;
    }
    target->lastFailureNs = 0;
    SetFallback(id, false);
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
  if (session.transmit_packet(packet)) {
    target->descriptorDelivered = true;
    target->sharedSerial = picture.serial;
    target->pixelSerial.reset();
    sentShared_.fetch_add(1);
  } else if (IsConnected(session)) {
    droppedFrames_.fetch_add(1);  // the socket could not take it in time
  }
}

void PipeFeed::SendPixels(IpcSession& session, const Pending& frame, Target& target) {
  const PipePicture& picture = frame.picture;
  if (target.pixelSerial == picture.serial) return;
  const uint64_t pixel_bytes = static_cast<uint64_t>(picture.width) * 4 * picture.height;
  if (pixel_bytes > std::numeric_limits<uint32_t>::max()) return;
  PixelFrameHead head;
  head.width = picture.width;
  head.height = picture.height;
  head.stride = picture.width * 4;
  head.frameId = frame.frameId;
  head.timeMs = frame.timeMs;
  head.byteCount = static_cast<uint32_t>(pixel_bytes);
  const auto bytes = EncodePixelHead(head);
  const std::span<const uint8_t> parts[] = {std::span<const uint8_t>(bytes),
                                            std::span<const uint8_t>(picture.pixels, pixel_bytes)};
  if (session.transmit_bytes(parts, session.info().sessionId)) {
    target.pixelSerial = picture.serial;
    target.sharedSerial.reset();
    sentPixels_.fetch_add(1);
  } else if (IsConnected(session)) {
    droppedFrames_.fetch_add(1);
  }
}

}  // namespace ipc
