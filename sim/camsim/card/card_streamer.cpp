#include "card_streamer.h"

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "p2p/device_server.h"

namespace camsim::card {
namespace {

constexpr size_t kPiece = 16 * 1024;
constexpr uint32_t kQueueLimit = 1024 * 1024;
constexpr auto kQueueWait = std::chrono::milliseconds(5);

struct StreamerRegistry {
  std::mutex mutex;
  std::map<uint64_t, std::weak_ptr<CardStreamer>> streamers;
  std::vector<std::shared_ptr<CardStreamer>> held;  // kept while their session is open
};

StreamerRegistry& streamerRegistry() {
  static StreamerRegistry* instance = new StreamerRegistry;
  return *instance;
}

// `bytesPerSecond` above 0 spaces the pieces out to that rate (a device's upload limit).
void send(std::shared_ptr<p2p::DeviceSession> session, int channel, std::vector<uint8_t> bytes,
          std::shared_ptr<std::atomic<bool>> running, int64_t bytesPerSecond = 0) {
  size_t sent = 0;
  const auto begun = std::chrono::steady_clock::now();
  while (sent < bytes.size() && *running && session->isOpen()) {
    if (bytesPerSecond > 0) {
      std::this_thread::sleep_until(begun + std::chrono::microseconds(static_cast<int64_t>(sent) * 1000000 /
                                                                      bytesPerSecond));
    }
    uint32_t queued = 0;
    session->checkBuffer(channel, &queued, nullptr);
    if (queued > kQueueLimit) {
      std::this_thread::sleep_for(kQueueWait);
      continue;
    }
    const size_t piece = std::min(kPiece, bytes.size() - sent);
    if (session->write(channel, bytes.data() + sent, static_cast<int>(piece)) != static_cast<int>(piece)) break;
    sent += piece;
  }
}

void sendCut(std::shared_ptr<p2p::DeviceSession> session, int channel, std::vector<uint8_t> bytes,
             std::shared_ptr<std::atomic<bool>> running, int64_t bytesPerSecond) {
  bytes.resize(bytes.size() / 2);
  send(session, channel, std::move(bytes), running, bytesPerSecond);
  // Whatever was queued leaves first, as on a link that drops after it.
  for (uint32_t queued = 1; queued > 0 && *running && session->isOpen();) {
    session->checkBuffer(channel, &queued, nullptr);
    if (queued > 0) std::this_thread::sleep_for(kQueueWait);
  }
  if (*running) session->close();
}

void sendPaced(std::shared_ptr<p2p::DeviceSession> session, int channel, std::vector<std::vector<uint8_t>> records,
               int per_second, std::shared_ptr<std::atomic<bool>> running) {
  const auto step = std::chrono::microseconds(1000000 / std::max(1, per_second));
  auto next = std::chrono::steady_clock::now();
  for (const auto& record : records) {
    if (!*running || !session->isOpen()) return;
    send(session, channel, record, running, 0);
    next += step;
    std::this_thread::sleep_until(next);
  }
}

}  // namespace

std::shared_ptr<CardStreamer> CardStreamer::of(const std::shared_ptr<p2p::DeviceSession>& session) {
  StreamerRegistry& r = streamerRegistry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.held, [](const auto& streamer) { return !streamer->session_->isOpen(); });
  if (auto existing = r.streamers[session->id()].lock()) return existing;
  auto streamer = std::make_shared<CardStreamer>(session);
  r.streamers[session->id()] = streamer;
  r.held.push_back(streamer);
  return streamer;
}

void CardStreamer::start(int channel, std::vector<uint8_t> bytes, int64_t bytesPerSecond) {
  stop();
  running_ = std::make_shared<std::atomic<bool>>(true);
  std::thread(send, session_, channel, std::move(bytes), running_, bytesPerSecond).detach();
}

void CardStreamer::startCut(int channel, std::vector<uint8_t> bytes, int64_t bytesPerSecond) {
  stop();
  running_ = std::make_shared<std::atomic<bool>>(true);
  std::thread(sendCut, session_, channel, std::move(bytes), running_, bytesPerSecond).detach();
}

void CardStreamer::startPaced(int channel, std::vector<std::vector<uint8_t>> records, int per_second) {
  stop();
  running_ = std::make_shared<std::atomic<bool>>(true);
  std::thread(sendPaced, session_, channel, std::move(records), per_second, running_).detach();
}

void CardStreamer::stop() {
  if (running_) *running_ = false;
}

}  // namespace camsim::card
