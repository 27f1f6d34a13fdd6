/*
 * Sends prepared bytes or records over a device session from detached threads, so the calls that
 * start a stream return at once. A session has one main stream, replaced by each start, startCut
 * or startPaced, and a set of replay slots that run beside it and can be paused, sped up or
 * stopped singly. Control reaches a thread through shared atomic flags which it polls between
 * pieces or records, along with the session's state and the device's stall. A registry finds the
 * streamer of a session and keeps it while that session is open.
 */
#include "card_streamer.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "../media/media_stall.h"
#include "p2p/device_server.h"

namespace camsim::card {
namespace {

// The flags are checked between pieces, so this is also the most that one write still sends after
// a stop.
constexpr size_t kPiece = 16 * 1024;
constexpr uint32_t kQueueLimit = 1024 * 1024;
constexpr auto kQueueWait = std::chrono::milliseconds(5);

// What one start sends and where: the session, its channel, the device whose stall
// holds it back, and the flag a stop clears.
struct Stream {
  // Each thread owns a copy of this struct, and the shared pointers keep session and flag alive
  // even if the streamer is gone.
  std::shared_ptr<p2p::DeviceSession> session;
  int channel = 0;
  std::string deviceId;
  std::shared_ptr<std::atomic<bool>> running;
  size_t queuedAfterStop = 0;  // bytes that still leave after a stop (the device's send buffer)

  bool going() const { return *running && session->isOpen(); }
  // Waits while the device is stalled; false when the stream ended meanwhile.
  bool waitWhileStalled() const {
    while (going() && camsim::media::isMediaStalled(deviceId)) std::this_thread::sleep_for(kQueueWait);
    return going();
  }
};

struct StreamerRegistry {
  std::mutex mutex;
  // Weak, so this lookup does not keep a streamer alive; `held` does that until CardStreamer::of
  // finds its session closed.
  std::map<uint64_t, std::weak_ptr<CardStreamer>> streamers;
  std::vector<std::shared_ptr<CardStreamer>> held;  // kept while their session is open
};

StreamerRegistry& streamerRegistry() {
  static StreamerRegistry* instance = new StreamerRegistry;
  return *instance;
}

// `bytesPerSecond` above 0 spaces the pieces out to that rate (a device's upload
// limit); time spent stalled does not count towards it.
void send(const Stream& stream, const std::vector<uint8_t>& bytes, int64_t bytesPerSecond = 0) {
  size_t sent = 0;
  // Set once, at the first check after a stop. If 48 KiB are sent by then and queuedAfterStop is
  // 20 KiB, sending ends at 68 KiB, with one full piece and one of 4 KiB. A closed session ends it
  // at once.
  std::optional<size_t> stopAt;
  // After a stop, what the device had queued still leaves, at the same pace.
  auto more = [&] {
    if (stream.going()) return true;
    if (!stream.session->isOpen()) return false;
    if (!stopAt) stopAt = sent + stream.queuedAfterStop;
    return sent < *stopAt;
  };
  auto begun = std::chrono::steady_clock::now();
  while (sent < bytes.size() && more()) {
    if (stream.going() && camsim::media::isMediaStalled(stream.deviceId)) {
      const auto held = std::chrono::steady_clock::now();
      if (!stream.waitWhileStalled()) break;
      // Moves the time base by the length of the stall; otherwise the pieces after it would go out
      // in a burst to catch up.
      begun += std::chrono::steady_clock::now() - held;
    }
    if (bytesPerSecond > 0) {
      // Each piece waits for the moment the bytes before it are due: at 1000000 bytes per second
      // the second piece leaves 16.384 ms after the first. Measuring from `begun` keeps small
      // delays from adding up.
      std::this_thread::sleep_until(begun + std::chrono::microseconds(static_cast<int64_t>(sent) * 1000000 /
                                                                      bytesPerSecond));
    }
    uint32_t queued = 0;
    stream.session->checkBuffer(stream.channel, &queued, nullptr);
    if (queued > kQueueLimit) {
      std::this_thread::sleep_for(kQueueWait);
      // Goes back through more(), so a stop or a closed session is noticed while the queue is
      // full.
      continue;
    }
    const size_t piece = std::min({kPiece, bytes.size() - sent, stopAt ? *stopAt - sent : kPiece});
    // A short or failed write ends the stream; the rest is not tried again.
    if (stream.session->write(stream.channel, bytes.data() + sent, static_cast<int>(piece)) !=
        static_cast<int>(piece))
      break;
    sent += piece;
  }
}

void sendCut(const Stream& stream, std::vector<uint8_t> bytes, int64_t bytesPerSecond) {
  bytes.resize(bytes.size() / 2);
  send(stream, bytes, bytesPerSecond);
  // Whatever was queued leaves first, as on a link that drops after it.
  for (uint32_t queued = 1; queued > 0 && stream.going();) {
    stream.session->checkBuffer(stream.channel, &queued, nullptr);
    if (queued > 0) std::this_thread::sleep_for(kQueueWait);
  }
  // A stopped stream must not take the session down, since the session also carries the slots and
  // later streams.
  if (*stream.running) stream.session->close();
}

// The device's clock stops while it is stalled: the records after it keep their pace.
void sendPaced(const Stream& stream, const std::vector<std::vector<uint8_t>>& records, int per_second) {
  // At 15 records per second a step is 66666 microseconds. The max keeps a rate of 0 from dividing
  // by zero.
  const auto step = std::chrono::microseconds(1000000 / std::max(1, per_second));
  auto next = std::chrono::steady_clock::now();
  for (const auto& record : records) {
    if (camsim::media::isMediaStalled(stream.deviceId)) {
      if (!stream.waitWhileStalled()) return;
      next = std::chrono::steady_clock::now();
    }
    if (!stream.going()) return;
    send(stream, record, 0);
    // Added to the planned time and not to the current one, so the time spent in send does not
    // slow the pace.
    next += step;
    std::this_thread::sleep_until(next);
  }
}

}  // namespace

// Shared by the slot's thread and the calls that control it, hence the atomics. cameraChannel is
// set before the slot is published and does not change afterwards.
struct CardStreamer::Slot {
  int cameraChannel = 0;
  std::atomic<bool> running{true};
  std::atomic<bool> paused{false};
  std::atomic<int> speed{1};
};

namespace {

// A slot's records at its own pace: a pause holds the next record back, a speed change
// applies from the next record on.
void sendSlot(const Stream& stream, const CardStreamer::Slot& slot, const std::vector<std::vector<uint8_t>>& records,
              int per_second, bool fullSpeed) {
  auto next = std::chrono::steady_clock::now();
  for (const auto& record : records) {
    while (stream.going() && (slot.paused || camsim::media::isMediaStalled(stream.deviceId))) {
      std::this_thread::sleep_for(kQueueWait);
      // Keeps the schedule at the present while held, so playing resumes at normal pace without
      // rushing through the missed time.
      next = std::chrono::steady_clock::now();
    }
    if (!stream.going()) return;
    send(stream, record, 0);
    // Full speed skips the pacing only; pause, stall and stop still take effect before each
    // record.
    if (fullSpeed) continue;
    // The speed multiplies the rate: 15 per second at speed 2 gives a step of 33333 microseconds.
    next += std::chrono::microseconds(1000000 / std::max(1, per_second * std::max(1, slot.speed.load())));
    std::this_thread::sleep_until(next);
  }
}

}  // namespace

std::shared_ptr<CardStreamer> CardStreamer::of(const std::shared_ptr<p2p::DeviceSession>& session,
                                               const std::string& deviceId) {
  StreamerRegistry& r = streamerRegistry();
  std::lock_guard lock(r.mutex);
  // Lets go of streamers whose session has closed. It runs on each call, so no separate cleanup is
  // needed when a session ends.
  std::erase_if(r.held, [](const auto& streamer) { return !streamer->session_->isOpen(); });
  if (auto existing = r.streamers[session->id()].lock()) return existing;
  auto streamer = std::make_shared<CardStreamer>(session, deviceId);
  r.streamers[session->id()] = streamer;
  r.held.push_back(streamer);
  return streamer;
}

void CardStreamer::start(int channel, std::vector<uint8_t> bytes, int64_t bytesPerSecond, size_t queuedAfterStop) {
  stop();
  // A new flag for each start: setting the old one to true again would revive the stream that
  // stop() has just ended.
  running_ = std::make_shared<std::atomic<bool>>(true);
  // The stream before sends what it still has queued first, as one send buffer does.
  auto before = std::exchange(sent_, std::make_shared<std::atomic<bool>>(false));
  // The thread captures copies and not `this`, so it may outlive the streamer. It sets its own
  // `done` flag at the end, which the next start() waits for; startCut and startPaced take no part
  // in that chain.
  std::thread([stream = Stream{session_, channel, deviceId_, running_, queuedAfterStop}, bytes = std::move(bytes),
               bytesPerSecond, before, done = sent_] {
    while (before && !*before && stream.going()) std::this_thread::sleep_for(kQueueWait);
    send(stream, bytes, bytesPerSecond);
    *done = true;
  }).detach();
}

void CardStreamer::startCut(int channel, std::vector<uint8_t> bytes, int64_t bytesPerSecond) {
  stop();
  running_ = std::make_shared<std::atomic<bool>>(true);
  // Mutable so that the bytes can be moved into sendCut, which shortens them.
  std::thread([stream = Stream{session_, channel, deviceId_, running_}, bytes = std::move(bytes),
               bytesPerSecond]() mutable { sendCut(stream, std::move(bytes), bytesPerSecond); })
      .detach();
}

void CardStreamer::startPaced(int channel, std::vector<std::vector<uint8_t>> records, int per_second) {
  stop();
  running_ = std::make_shared<std::atomic<bool>>(true);
  std::thread([stream = Stream{session_, channel, deviceId_, running_}, records = std::move(records), per_second] {
    sendPaced(stream, records, per_second);
  }).detach();
}

// Ends the main stream only; replay slots have flags of their own.
void CardStreamer::stop() {
  if (running_) *running_ = false;
}

void CardStreamer::startSlot(int slot, int cameraChannel, int channel, std::vector<std::vector<uint8_t>> records,
                             int per_second, bool fullSpeed) {
  if (slot < 0 || slot >= kReplaySlots) return;
  auto state = std::make_shared<Slot>();
  state->cameraChannel = cameraChannel;
  {
    // The old slot is stopped and replaced in one locked step, so controlSlot cannot reach the
    // outgoing replay in between. Its thread still owns its Slot and ends at its next check.
    std::lock_guard lock(slotsMutex_);
    if (slots_[slot]) slots_[slot]->running = false;
    slots_[slot] = state;
  }
  // The stream's running flag is the slot's own.
  Stream stream{session_, channel, deviceId_, std::shared_ptr<std::atomic<bool>>(state, &state->running)};
  std::thread([stream = std::move(stream), state, records = std::move(records), per_second, fullSpeed] {
    sendSlot(stream, *state, records, per_second, fullSpeed);
  }).detach();
}

// Returns false for a slot out of range, empty or stopped. A replay that has sent its last record
// still counts as running, because sendSlot does not clear the flag.
bool CardStreamer::controlSlot(int slot, bool pause, int speed) {
  if (slot < 0 || slot >= kReplaySlots) return false;
  std::lock_guard lock(slotsMutex_);
  const auto& state = slots_[slot];
  if (!state || !state->running) return false;
  state->paused = pause;
  state->speed = std::max(1, speed);
  return true;
}

// -1 stops every slot. Emptying the entry makes controlSlot refuse it from then on.
void CardStreamer::stopSlot(int slot) {
  std::lock_guard lock(slotsMutex_);
  for (int i = 0; i < kReplaySlots; ++i) {
    if ((slot == -1 || slot == i) && slots_[i]) {
      slots_[i]->running = false;
      slots_[i].reset();
    }
  }
}

std::optional<uint64_t> CardStreamer::replayingSession(const std::string& deviceId, int cameraChannel,
                                                       uint64_t exceptSession) {
  // Collected under the registry lock and searched after it is released, so the registry lock and
  // a slotsMutex_ are not held together here. The shared pointers keep the streamers alive
  // meanwhile.
  std::vector<std::shared_ptr<CardStreamer>> streamers;
  {
    StreamerRegistry& r = streamerRegistry();
    std::lock_guard lock(r.mutex);
    for (const auto& [session, weak] : r.streamers) {
      if (auto streamer = weak.lock(); streamer && session != exceptSession && streamer->deviceId_ == deviceId &&
                                      streamer->session_->isOpen())
        streamers.push_back(std::move(streamer));
    }
  }
  for (const auto& streamer : streamers) {
    std::lock_guard lock(streamer->slotsMutex_);
    for (const auto& slot : streamer->slots_) {
      if (slot && slot->running && slot->cameraChannel == cameraChannel) return streamer->session_->id();
    }
  }
  return std::nullopt;
}

}  // namespace camsim::card
