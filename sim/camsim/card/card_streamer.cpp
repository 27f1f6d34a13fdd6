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

void send(std::shared_ptr<p2p::DeviceSession> session, int channel, std::vector<uint8_t> bytes,
          std::shared_ptr<std::atomic<bool>> running) {
  size_t sent = 0;
  while (sent < bytes.size() && *running && session->isOpen()) {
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

void sendPaced(std::shared_ptr<p2p::DeviceSession> session, int channel, std::vector<std::vector<uint8_t>> records,
               int per_second, std::shared_ptr<std::atomic<bool>> running) {
  const auto step = std::chrono::microseconds(1000000 / std::max(1, per_second));
  auto next = std::chrono::steady_clock::now();
  for (const auto& record : records) {
    if (!*running || !session->isOpen()) return;
    send(session, channel, record, running);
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

void CardStreamer::start(int channel, std::vector<uint8_t> bytes) {
  stop();
  running_ = std::make_shared<std::atomic<bool>>(true);
  std::thread(send, session_, channel, std::move(bytes), running_).detach();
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
