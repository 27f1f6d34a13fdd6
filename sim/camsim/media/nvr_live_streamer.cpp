/*
 * Streams test pictures and a tone for several channel cameras over one session, from a single
 * detached thread. Callers go through of(), which finds or makes the session's streamer; start()
 * and stop() only swap the wanted set and raise a change counter under the mutex. The thread
 * notices the counter, rebuilds its encoders, then sleeps until the earliest picture or sound
 * block is due and writes it as a tagged record. The registry holds weak pointers; it is the
 * thread that keeps the streamer alive until the session closes.
 */
#include "nvr_live_streamer.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "audio_encoder.h"
#include "sim/common/frame_head.h"
#include "media_stall.h"
#include "p2p/device_server.h"
#include "test_pattern.h"
#include "video_encoder.h"

namespace camsim::media {

namespace nvr_live {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kTypeH264Key = 0;
constexpr uint8_t kTypeH264 = 1;
constexpr uint8_t kTypeAlaw = 7;
// Multiplied before dividing, because in integers a block shorter than a second would otherwise
// come out as 0.
constexpr auto kBlockInterval = std::chrono::milliseconds(1000 * kBlockSamples / kAudioRate);
constexpr uint8_t kChannelTag = 144;
constexpr int kLiveChannel = 1;
constexpr auto kIdleWait = std::chrono::milliseconds(20);

struct Registry {
  std::mutex mutex;
  std::map<uint64_t, std::weak_ptr<NvrLiveStreamer>> streamers;
};

Registry& registry() {
  static Registry* instance = new Registry;  // kept for threads still ending at exit
  return *instance;
}

// One channel camera's encoder and clock while it streams.
struct ChannelState {
  std::unique_ptr<VideoEncoder> encoder;
  YuvPicture picture;
  std::chrono::microseconds interval{};
  Clock::time_point next;
  int64_t pictures = 0;
  uint32_t number = 0;
  // The camera's sound (its tone, G.711 A-law) beside its video.
  std::unique_ptr<AudioEncoder> sound;
  Clock::time_point nextSound;
  int64_t blocks = 0;
  uint32_t soundNumber = 0;
};

// Sets length, tag and channel itself; the other head fields go out as the caller left them.
void sendTagged(p2p::DeviceSession& session, sim::MediaHead head, int chn, const std::vector<uint8_t>& payload) {
  head.length = static_cast<uint32_t>(payload.size());
  head.tag = kChannelTag;
  head.channel = static_cast<uint8_t>(chn);
  std::vector<uint8_t> record(sim::kHeadSize + payload.size());
  const auto bytes = sim::encodeHead(head);
  std::copy(bytes.begin(), bytes.end(), record.begin());
  std::copy(payload.begin(), payload.end(), record.begin() + sim::kHeadSize);
  session.write(kLiveChannel, record.data(), static_cast<int>(record.size()));
}

}  // namespace nvr_live

NvrLiveStreamer::NvrLiveStreamer(std::shared_ptr<p2p::DeviceSession> session) : session_(std::move(session)) {}

std::shared_ptr<NvrLiveStreamer> NvrLiveStreamer::of(const std::shared_ptr<p2p::DeviceSession>& session) {
  nvr_live::Registry& r = nvr_live::registry();
  std::lock_guard lock(r.mutex);
  for (auto it = r.streamers.begin(); it != r.streamers.end();) {
    it = it->second.expired() ? r.streamers.erase(it) : std::next(it);
  }
  // For a new id operator[] adds an empty weak pointer, whose lock() gives null; the entry is then
  // filled below.
  if (auto existing = r.streamers[session->id()].lock()) return existing;
  auto streamer = std::make_shared<NvrLiveStreamer>(session);
  r.streamers[session->id()] = streamer;
  std::thread([streamer] { streamer->streamLoop(); }).detach();
  return streamer;
}

// The counter rises even if the new set equals the old one, so every channel gets a new encoder
// and its frame numbers start again at 0.
void NvrLiveStreamer::start(std::map<int, NvrChannelStream> channels) {
  std::lock_guard lock(mutex_);
  channels_ = std::move(channels);
  ++changes_;
  changed_.notify_all();
}

// Only the set is emptied: the thread idles on, so a later start needs no new one.
void NvrLiveStreamer::stop() { start({}); }

bool NvrLiveStreamer::streams(int chn) {
  std::lock_guard lock(mutex_);
  return channels_.count(chn) != 0;
}

void NvrLiveStreamer::streamLoop() {
  std::map<int, nvr_live::ChannelState> running;
  std::map<int, NvrChannelStream> wanted;
  // Differs from the counter's initial 0, so the first pass takes over the set even if start() has
  // not been called.
  uint64_t seen = ~uint64_t{0};
  while (session_->isOpen()) {
    {
      // The lock also covers the building of the encoders, so start() and streams() wait while
      // that lasts. The sending further down works on the thread's own copies without it.
      std::unique_lock lock(mutex_);
      if (seen != changes_) {
        seen = changes_;
        wanted = channels_;
        running.clear();
        for (const auto& [chn, stream] : wanted) {
          std::string error;
          nvr_live::ChannelState state;
          const MediaSettings& s = stream.settings;
          state.encoder = VideoEncoder::create(s.width, s.height, s.fps, s.bitrate, &error);
          // A channel without an encoder stays out of running and is not tried again until the
          // next start or stop.
          if (!state.encoder) {
            std::fprintf(stderr, "camsim: channel %d: %s\n", chn, error.c_str());
            continue;
          }
          state.picture = makePicture(s.width, s.height);
          // At 15 fps this is 66666 microseconds, the fraction being cut off.
          state.interval = std::chrono::microseconds(1000000 / s.fps);
          state.next = nvr_live::Clock::now();
          state.sound = AudioEncoder::create(AudioCodec::Alaw);
          state.nextSound = state.next;
          running.emplace(chn, std::move(state));
        }
      }
      // With nothing due the wait still ends after 20 ms, so that a closed session is noticed.
      nvr_live::Clock::time_point due = nvr_live::Clock::now() + nvr_live::kIdleWait;
      for (const auto& [chn, state] : running) due = std::min({due, state.next, state.nextSound});
      changed_.wait_until(lock, due, [&] { return seen != changes_; });
    }
    const auto now = nvr_live::Clock::now();
    for (auto& [chn, state] : running) {
      // The keys of running are a subset of those of wanted, and both change together, so at()
      // finds the channel.
      const NvrChannelStream& stream = wanted.at(chn);
      if (isMediaStalled(stream.nvrId) || isMediaStalled(stream.cameraId)) {
        // Held back: nothing leaves, and nothing is made up afterwards.
        state.next = std::max(state.next, now + state.interval);
        state.nextSound = std::max(state.nextSound, now + nvr_live::kBlockInterval);
        continue;
      }
      if (state.sound && now >= state.nextSound) {
        const AudioBlock block = state.sound->encode(toneBlock(state.blocks++, stream.settings.toneHz));
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        sim::MediaHead head;
        head.type = nvr_live::kTypeAlaw;
        head.seconds = static_cast<uint32_t>(ms / 1000);
        head.milliseconds = static_cast<uint16_t>(ms % 1000);
        head.frameNumber = state.soundNumber++;
        nvr_live::sendTagged(*session_, head, chn, block.data);
        // Counting on from the planned time, not from now, keeps small delays from adding up. More
        // than a second behind, the missed blocks are given up.
        state.nextSound += nvr_live::kBlockInterval;
        if (now - state.nextSound > std::chrono::seconds(1)) state.nextSound = now;
      }
      if (now < state.next) continue;
      drawTestPattern(state.picture, state.pictures++, stream.cameraId, "");
      // encode() returns a list, so numbers are given out per frame, not per picture.
      for (const EncodedFrame& frame : state.encoder->encode(state.picture)) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        sim::MediaHead head;
        head.type = frame.key ? nvr_live::kTypeH264Key : nvr_live::kTypeH264;
        head.seconds = static_cast<uint32_t>(ms / 1000);
        head.milliseconds = static_cast<uint16_t>(ms % 1000);
        head.frameNumber = state.number++;
        head.length = static_cast<uint32_t>(frame.data.size());
        head.tag = nvr_live::kChannelTag;
        head.variant = stream.mainStream ? 0 : 1;
        head.channel = static_cast<uint8_t>(chn);
        head.rate = static_cast<uint16_t>(stream.settings.fps);
        std::vector<uint8_t> record(sim::kHeadSize + frame.data.size());
        const auto bytes = sim::encodeHead(head);
        std::copy(bytes.begin(), bytes.end(), record.begin());
        std::copy(frame.data.begin(), frame.data.end(), record.begin() + sim::kHeadSize);
        session_->write(nvr_live::kLiveChannel, record.data(), static_cast<int>(record.size()));
      }
      state.next += state.interval;
      if (now - state.next > std::chrono::seconds(1)) state.next = now;  // fell far behind: no burst
    }
  }
}

}  // namespace camsim::media
