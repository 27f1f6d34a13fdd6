/*
 * Plays one session's live video and sound from a paced thread and, if asked to, takes in its talk
 * packets on a second one. The start and stop methods only record what is wanted, raise a change
 * counter and wake the pacing thread, which alone owns the encoders and brings them in line. Both
 * threads hold the streamer by shared pointer while the registry holds it weakly, so it lives
 * until they end. Both also ask for the device's stall mark on each pass and hold back while it is
 * set.
 */
#include "session_streamer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <thread>
#include <vector>

#include "sim/common/frame_head.h"
#include "media_log.h"
#include "media_stall.h"
#include "talk_packet_reader.h"
#include "p2p/device_server.h"
#include "test_pattern.h"
#include "video_encoder.h"

namespace camsim::media {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kTypeH264Key = 0;
constexpr uint8_t kTypeH264 = 1;
constexpr uint8_t kTypeAdpcm = 6;
constexpr uint8_t kTypeAlaw = 7;
constexpr uint8_t kTypeAlaw16k = 12;

// Without a default label, compilers that check switches over enums can point out a codec added
// later; until it has a case it would go out as A-law.
uint8_t soundTypeOf(AudioCodec codec) {
  switch (codec) {
    case AudioCodec::Adpcm:
      return kTypeAdpcm;
    case AudioCodec::Alaw16k:
      return kTypeAlaw16k;
    case AudioCodec::Alaw:
      break;
  }
  return kTypeAlaw;
}
constexpr int kLiveChannel = 1;
constexpr int kTalkChannel = 3;
constexpr auto kIdleWait = std::chrono::milliseconds(20);

// Sessions that have a streamer; never destroyed, so that threads still ending at
// process exit find it.
struct Registry {
  std::mutex mutex;
  std::map<uint64_t, std::weak_ptr<SessionStreamer>> streamers;
};

Registry& registry() {
  static Registry* instance = new Registry;
  return *instance;
}

struct DeviceTime {
  uint32_t seconds;
  uint16_t milliseconds;
};

// Wall clock time for the heads, whereas pacing uses the steady clock, which doesn't jump when the
// system time is set. 1700000000123 ms is split into 1700000000 s and 123 ms.
DeviceTime deviceNow() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return DeviceTime{static_cast<uint32_t>(ms / 1000), static_cast<uint16_t>(ms % 1000)};
}

std::string clockText() {
  const std::time_t now = std::time(nullptr);
  // localtime_r fills this local struct, so streamer threads that draw at the same moment don't
  // share a result.
  std::tm local{};
  localtime_r(&now, &local);
  // Room for the worst case: six ints of at most 11 characters, 5 separators and the final null
  // make 72.
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// Head and payload in one write, so that a record is never split between writers.
bool sendRecord(p2p::DeviceSession& session, const sim::MediaHead& head, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> record(sim::kHeadSize + payload.size());
  const auto bytes = sim::encodeHead(head);
  std::copy(bytes.begin(), bytes.end(), record.begin());
  std::copy(payload.begin(), payload.end(), record.begin() + sim::kHeadSize);
  // True only if the whole record was taken; a short count or an error code gives false.
  return session.write(kLiveChannel, record.data(), static_cast<int>(record.size())) ==
         static_cast<int>(record.size());
}

}  // namespace

SessionStreamer::SessionStreamer(std::shared_ptr<p2p::DeviceSession> session, std::string deviceName,
                                 MediaSettings settings)
    : session_(std::move(session)), deviceName_(std::move(deviceName)), settings_(std::move(settings)) {}

// The name, settings and readsTalk count only when the streamer is made: a later call for the same
// session gets the existing one unchanged. Entries of ended streamers are cleared out on the way.
// The registry lock is held throughout, so two callers can't both make a streamer for one session.
std::shared_ptr<SessionStreamer> SessionStreamer::of(const std::shared_ptr<p2p::DeviceSession>& session,
                                                     const std::string& deviceName, const MediaSettings& settings,
                                                     bool readsTalk) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  for (auto it = r.streamers.begin(); it != r.streamers.end();) {
    it = it->second.expired() ? r.streamers.erase(it) : std::next(it);
  }
  if (auto existing = r.streamers[session->id()].lock()) return existing;
  auto streamer = std::make_shared<SessionStreamer>(session, deviceName, settings);
  r.streamers[session->id()] = streamer;
  std::thread([streamer] { streamer->streamLoop(); }).detach();
  if (readsTalk) std::thread([streamer] { streamer->talkLoop(); }).detach();
  return streamer;
}

// The counter changes under the mutex that the pacing thread waits with, so the wake-up can't slip
// in between its test and its sleep.
void SessionStreamer::startVideo(int substream) {
  std::lock_guard lock(mutex_);
  videoSubstream_ = substream;
  ++changes_;
  changed_.notify_all();
}

void SessionStreamer::stopVideo() {
  std::lock_guard lock(mutex_);
  videoSubstream_.reset();
  ++changes_;
  changed_.notify_all();
}

void SessionStreamer::startAudio(AudioCodec codec) {
  std::lock_guard lock(mutex_);
  audioCodec_ = codec;
  ++changes_;
  changed_.notify_all();
}

void SessionStreamer::stopAudio() {
  std::lock_guard lock(mutex_);
  audioCodec_.reset();
  ++changes_;
  changed_.notify_all();
}

// Each pass takes over changes under the lock, waits for the next due time, then encodes and sends
// without the lock, so that a slow write doesn't block the start and stop methods.
void SessionStreamer::streamLoop() {
  std::unique_ptr<VideoEncoder> video;
  std::unique_ptr<AudioEncoder> audio;
  std::optional<int> videoSubstream;
  std::optional<AudioCodec> audioCodec;
  YuvPicture picture = makePicture(settings_.width, settings_.height);
  const auto frameInterval = std::chrono::microseconds(1000000 / settings_.fps);
  const auto blockInterval = std::chrono::milliseconds(1000 * kBlockSamples / kAudioRate);
  // Not yet set here; each gets its value when its encoder is made, and is not looked at before
  // that.
  Clock::time_point nextVideo, nextAudio;
  int64_t pictures = 0;
  int64_t blocks = 0;
  uint32_t videoNumber = 0;
  uint32_t audioNumber = 0;
  // Differs from the initial 0 of changes_, so the first pass compares the wanted state at once.
  uint64_t seen = ~uint64_t{0};

  while (session_->isOpen()) {
    {
      std::unique_lock lock(mutex_);
      if (seen != changes_) {
        seen = changes_;
        // The values are compared, not just the counter, so a sound change leaves the video
        // encoder running. So does a second start with the same substream, or a stop and start
        // that both fall between two passes.
        if (videoSubstream_ != videoSubstream) {
          videoSubstream = videoSubstream_;
          video.reset();
          if (videoSubstream) {
            std::string error;
            video = VideoEncoder::create(settings_.width, settings_.height, settings_.fps, settings_.bitrate, &error);
            // videoSubstream keeps the wanted value after a failure, so creation is not tried
            // again on every pass, only once the substream has changed.
            if (!video) std::fprintf(stderr, "camsim: %s\n", error.c_str());
            nextVideo = Clock::now();
          }
        }
        if (audioCodec_ != audioCodec) {
          audioCodec = audioCodec_;
          audio = audioCodec ? AudioEncoder::create(*audioCodec) : nullptr;
          nextAudio = Clock::now();
        }
      }
      Clock::time_point due = Clock::now() + kIdleWait;
      if (video) due = std::min(due, nextVideo);
      if (audio) due = std::min(due, nextAudio);
      // Gives up the lock while it sleeps. A change ends the wait early but is applied at the top
      // of the next pass, so what is due in this one still goes out from the old encoder.
      changed_.wait_until(lock, due, [&] { return seen != changes_; });
    }
    const auto now = Clock::now();
    // A stalled device sends nothing; its clocks go on, so nothing is made up afterwards.
    const bool stalled = isMediaStalled(deviceName_);
    // Must come before the two send blocks: moving the due time past now makes their tests fail,
    // so neither frame numbers nor the picture count move on during a stall.
    if (video && now >= nextVideo && stalled) nextVideo = now + frameInterval;
    if (audio && now >= nextAudio && stalled) nextAudio = now + blockInterval;
    if (video && now >= nextVideo) {
      drawTestPattern(picture, pictures++, deviceName_, clockText());
      for (const EncodedFrame& frame : video->encode(picture)) {
        const DeviceTime t = deviceNow();
        sim::MediaHead head;
        head.type = frame.key ? kTypeH264Key : kTypeH264;
        head.seconds = t.seconds;
        head.milliseconds = t.milliseconds;
        head.frameNumber = videoNumber++;
        head.length = static_cast<uint32_t>(frame.data.size());
        // An encoder exists only while videoSubstream has a value, so the dereference is valid.
        head.variant = static_cast<uint8_t>(*videoSubstream);
        head.rate = static_cast<uint16_t>(settings_.fps);
        sendRecord(*session_, head, frame.data);
      }
      // Steps from the planned time, so small delays are caught up: at 15 fps, after a hold-up of
      // half a second, about 7 pictures follow closely on each other.
      nextVideo += frameInterval;
      if (now - nextVideo > std::chrono::seconds(1)) nextVideo = now;  // fell far behind: no burst
    }
    if (audio && now >= nextAudio) {
      const AudioBlock block = audio->encode(toneBlock(blocks++, settings_.toneHz, audioRateOf(audio->codec())));
      const DeviceTime t = deviceNow();
      sim::MediaHead head;
      head.type = soundTypeOf(audio->codec());
      head.seconds = t.seconds;
      head.milliseconds = t.milliseconds;
      head.frameNumber = audioNumber++;
      head.length = static_cast<uint32_t>(block.data.size());
      // For sound the rate field carries the encoder's predictor instead of a frame rate. The cast
      // keeps the low 16 bits, so a predictor of -5 would go out as 65531.
      head.rate = static_cast<uint16_t>(block.predictor);
      head.stepIndex = block.stepIndex;
      sendRecord(*session_, head, block.data);
      nextAudio += blockInterval;
      if (now - nextAudio > std::chrono::seconds(1)) nextAudio = now;
    }
  }
}

void SessionStreamer::talkLoop() {
  // Append mode keeps the talk of earlier sessions. With no file named, or if it can't be opened,
  // packets are still logged but not stored.
  FILE* file = settings_.talkFile.empty() ? nullptr : std::fopen(settings_.talkFile.c_str(), "ab");
  std::vector<uint8_t> buffer(4096);
  TalkPacketReader reader;
  const auto keep = [&](const TalkPacket& packet) {
    logMediaEvent(nlohmann::ordered_json{{"event", "talk"},
                                         {"device", deviceName_},
                                         {"session", session_->id()},
                                         {"type", packet.type},
                                         {"codec", packet.codec},
                                         {"length", packet.payloadLength}});
    if (file == nullptr) return;
    std::fwrite(packet.record.data(), 1, packet.record.size(), file);
    // Flushed after each packet, so that another process reading the file sees it without waiting
    // for the session to end.
    std::fflush(file);
  };
  while (session_->isOpen()) {
    // A stalled device reads no talk either: what the app sends waits in the buffers
    // until they are full, and the app's talk queue grows.
    if (isMediaStalled(deviceName_)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    // size is both the room offered and, after the call, the bytes read. It is capped by the
    // buffer's 4096 bytes and by what the packet reader wants next.
    int size = static_cast<int>(std::min(buffer.size(), reader.wanted()));
    const int answer = session_->read(kTalkChannel, buffer.data(), &size, 200);
    if (size > 0) reader.feed(buffer.data(), static_cast<size_t>(size), keep);
    // A timeout is normal: it lets the loop look at the session and the stall mark again, at least
    // about every 200 ms. Other failures end the thread.
    if (answer != P2P_OK && answer != P2P_ERR_TIMEOUT) break;
  }
  if (file != nullptr) std::fclose(file);
}

void SessionStreamer::setSoundTypeOf(const std::string& deviceName, AudioCodec codec) {
  // Collected under the registry lock and changed after it is released, so the two kinds of lock
  // are never held together. The shared pointers keep the streamers alive in between.
  std::vector<std::shared_ptr<SessionStreamer>> streamers;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& [id, weak] : r.streamers)
      if (auto streamer = weak.lock(); streamer && streamer->deviceName_ == deviceName) streamers.push_back(streamer);
  }
  for (const auto& streamer : streamers) {
    std::lock_guard lock(streamer->mutex_);
    if (!streamer->audioCodec_) continue;  // sound off stays off
    // The pacing thread sees a different codec and makes a new sound encoder, while video runs on.
    // Sound frame numbers continue, as their counter lives outside the encoder.
    streamer->audioCodec_ = codec;
    ++streamer->changes_;
    streamer->changed_.notify_all();
  }
}

}  // namespace camsim::media
