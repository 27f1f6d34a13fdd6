/*
 * Reads the talk packets of an NVR session on a detached thread and logs those that come in while
 * a channel is open. Callers get the session's reader from of(); open() and close() only change
 * the current channel under the mutex, and the thread looks it up for each packet. The thread owns
 * a shared pointer and the registry a weak one, so the object outlives its callers until reading
 * ends.
 */
#include "nvr_talk.h"

#include <algorithm>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "media_log.h"
#include "p2p/device_server.h"
#include "talk_packet_reader.h"

namespace camsim::media {

namespace {

constexpr int kNvrTalkChannel = 3;
constexpr int kReadWaitMs = 200;

struct TalkRegistry {
  std::mutex mutex;
  std::map<uint64_t, std::weak_ptr<NvrTalk>> talks;
};

TalkRegistry& talkRegistry() {
  static TalkRegistry* instance = new TalkRegistry;  // kept for threads still ending at exit
  return *instance;
}

}  // namespace

NvrTalk::NvrTalk(std::shared_ptr<p2p::DeviceSession> session, std::string nvrId)
    : session_(std::move(session)), nvrId_(std::move(nvrId)) {}

std::shared_ptr<NvrTalk> NvrTalk::of(const std::shared_ptr<p2p::DeviceSession>& session, const std::string& nvrId) {
  TalkRegistry& r = talkRegistry();
  std::lock_guard lock(r.mutex);
  for (auto it = r.talks.begin(); it != r.talks.end();) {
    it = it->second.expired() ? r.talks.erase(it) : std::next(it);
  }
  // Session ids start again with each server: an entry of an ended server's session is
  // not this one.
  if (auto existing = r.talks[session->id()].lock(); existing && existing->session_ == session) return existing;
  auto talk = std::make_shared<NvrTalk>(session, nvrId);
  r.talks[session->id()] = talk;
  std::thread([talk] { talk->readLoop(); }).detach();
  return talk;
}

// Opening a second channel replaces the first, as only one is held.
void NvrTalk::open(int chn) {
  std::lock_guard lock(mutex_);
  channel_ = chn;
}

// Reads and clears under one lock, so two closes can't both report the same channel.
std::optional<int> NvrTalk::close() {
  std::lock_guard lock(mutex_);
  return std::exchange(channel_, std::nullopt);
}

std::optional<int> NvrTalk::channel() {
  std::lock_guard lock(mutex_);
  return channel_;
}

void NvrTalk::readLoop() {
  std::vector<uint8_t> buffer(4096);
  TalkPacketReader reader;
  const auto keep = [&](const TalkPacket& packet) {
    const std::optional<int> chn = channel();
    if (!chn) return;
    logMediaEvent(nlohmann::ordered_json{{"event", "talk"},
                                         {"device", nvrId_},
                                         {"session", session_->id()},
                                         {"chn", *chn},
                                         {"type", packet.type},
                                         {"codec", packet.codec},
                                         {"length", packet.payloadLength}});
  };
  while (session_->isOpen()) {
    // size goes in as the room offered and comes back as the bytes read, so it is set anew on each
    // pass.
    int size = static_cast<int>(std::min(buffer.size(), reader.wanted()));
    const int answer = session_->read(kNvrTalkChannel, buffer.data(), &size, kReadWaitMs);
    // Fed before the answer is judged, so bytes that came with a timeout or a final error still
    // count.
    if (size > 0) reader.feed(buffer.data(), static_cast<size_t>(size), keep);
    if (answer != P2P_OK && answer != P2P_ERR_TIMEOUT) break;
  }
}

}  // namespace camsim::media
