// The talk queue (four packets, the oldest dropped when full) and the sender thread
// that writes the packets to the device on P2P channel 3 at the pace of their sound and
// watches that the device takes them (talk_delivery.h).
#include <cstring>

#include "device_player/ruv_device.h"
#include "device_player/sound_clock.h"
#include "device_player/talk_delivery.h"
#include "plugin/player_log.h"

namespace device_player {

namespace {

constexpr int kTalkChannel = 3;
constexpr int32_t kDefaultPacketMs = 20;
constexpr int64_t kFallBehindPackets = 3;
constexpr int64_t kTalkStalledCode = -3;

}  // namespace

// Copies the payload from talkPcmBuffer, not from the frame, so the caller must keep that buffer
// unchanged during the call.
void RUVDevice::QueueTalkFrame(const app_source_frame& frame) {
  const size_t length = frame.head.length;
  if (talk.talkSendRun == 0 || talk.talkStalled != 0 || talk.talkPcmBuffer.empty() || length < 1 ||
      length > kTalkPayloadBytes) {
    return;
  }
  {
    std::lock_guard<std::mutex> guard(talk.talkQueueMutex);
    // Asked again under the lock: StopTalkSender clears the flag before it empties the queue, so
    // no packet can slip in after that.
    if (talk.talkSendRun == 0) return;
    // When full, head and tail meet. With both at 2, the tail moves to 3 and the new packet takes
    // slot 2, where the oldest was.
    if (talk.talkQueueCount == kTalkQueueSlots) {
      talk.talkQueueTail = (talk.talkQueueTail + 1) % kTalkQueueSlots;
      talk.talkQueueCount = kTalkQueueSlots - 1;
    }
    TalkPacket& slot = talk.talkQueue[talk.talkQueueHead];
    media::WriteFrameHead(frame.head, slot.head.data());
    std::memcpy(slot.payload.data(), talk.talkPcmBuffer.data(), length);
    slot.payloadBytes = static_cast<uint32_t>(length);
    // The time comes from the PCM chunk, not the encoded length: 1024 bytes at 16 kHz last 32 ms
    // however small the payload is.
    slot.durationMs = TalkPacketDurationMs(talk.talkChunkBytes, talk.talkSampleRate);
    talk.talkQueueHead = (talk.talkQueueHead + 1) % kTalkQueueSlots;
    ++talk.talkQueueCount;
  }
  talk.talkQueueCv.notify_one();
}

void RUVDevice::talkSendLoop() {
  SoundClock& clock = CurrentSoundClock();
  bool first = true;
  int64_t next = 0;
  TalkPacket packet;
  app_source_frame frame;
  frame.payload.reserve(kTalkPayloadBytes);
  TalkDelivery delivery(clock.NowMs());  // one talk: the thread ends with it
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(talk.talkQueueMutex);
      talk.talkQueueCv.wait(lock, [&] { return talk.talkSendRun == 0 || talk.talkQueueCount > 0; });
      // The wait ends with an empty queue only when the run flag is 0, so this is the loop's way
      // out.
      if (talk.talkQueueCount == 0) return;
      // Copied out so that the sleep and the network write below run without the queue lock.
      packet = talk.talkQueue[talk.talkQueueTail];
      talk.talkQueueTail = (talk.talkQueueTail + 1) % kTalkQueueSlots;
      --talk.talkQueueCount;
    }
    const int64_t d = packet.durationMs > 0 ? packet.durationMs : kDefaultPacketMs;
    int64_t now = clock.NowMs();
    if (first || now > next + kFallBehindPackets * d) {
      next = now;
      first = false;
    } else {
      // The clock is read again after each sleep, so one that ends early does not send the packet
      // early.
      while (now < next) {
        clock.SleepMs(next - now);
        now = clock.NowMs();
      }
    }
    // A counted reference for the write: a live quit may take the source out meanwhile.
    // A packet the channel's full queue refuses is dropped; the delivery watch sees it.
    std::optional<uint32_t> queued;
    // Without a live source the packet is still used up and paced, and queued stays empty, which
    // the delivery watch counts as quiet.
    if (const app_source_ptr source = LiveSourceRef()) {
      frame.head = media::ParseFrameHead(packet.head.data());
      frame.payload.assign(packet.payload.begin(), packet.payload.begin() + packet.payloadBytes);
      (void)app_source_write(source.get(), kTalkChannel, &frame);
      uint32_t waiting = 0;
      if (app_source_queued_to_send(source.get(), kTalkChannel, &waiting) == 0) queued = waiting;
    }
    // Counting from the later time prevents a burst after a gap. With 80 ms packets, one due at
    // 1080 but sent at 1100 puts the next at 1180, not 1160.
    next = std::max(next, now) + d;
    ++talk.talkPacketsPaced;
    if (const auto quiet = delivery.Pass(queued, now); quiet && talk.talkStalled == 0) OnTalkStalled(*quiet);
  }
}

void RUVDevice::ClearTalkQueue() {
  std::lock_guard<std::mutex> guard(talk.talkQueueMutex);
  talk.talkQueueHead = 0;
  talk.talkQueueTail = 0;
  talk.talkQueueCount = 0;
}

// Runs on the sender thread. The flag is set before the queue is emptied, so QueueTalkFrame turns
// later frames away. Only the app's microphone gets an event; a page-share owner gets none.
void RUVDevice::OnTalkStalled(int64_t quiet_ms) {
  PLAYER_LOG(warn, "Talk stalled: client=%lld the device took no talk for %lld ms", static_cast<long long>(clientPtr),
             static_cast<long long>(quiet_ms));
  player::MicrophoneEventCallback events;
  {
    std::lock_guard<std::mutex> guard(talk.talkMutex);
    talk.talkStalled = 1;
    if (appTalkActive != 0) events = talk.micEvents;
  }
  ClearTalkQueue();
  // Called on a copy after talkMutex is released, so the callback may use methods that take that
  // mutex.
  if (events) events("AudioInputErr.talk.stalled", kTalkStalledCode);
}

std::vector<uint32_t> RUVDevice::QueuedTalkFrameNumbers() {
  std::lock_guard<std::mutex> guard(talk.talkQueueMutex);
  std::vector<uint32_t> numbers;
  // Walks from the oldest packet across the end of the array: a tail of 3 and a count of 2 read
  // slots 3 and 0.
  for (uint64_t i = 0; i < talk.talkQueueCount; ++i) {
    const TalkPacket& packet = talk.talkQueue[(talk.talkQueueTail + i) % kTalkQueueSlots];
    numbers.push_back(media::ParseFrameHead(packet.head.data()).frameNumber);
  }
  return numbers;
}

void RUVDevice::StartTalkSender() {
  // The old thread must be gone first, because assigning to a joinable std::thread ends the
  // process.
  StopTalkSender();
  ClearTalkQueue();
  // Set before the thread starts; with the flag at 0 and an empty queue, the loop would return at
  // once.
  talk.talkSendRun = 1;
  talk.talkSendThread = std::thread([this] { talkSendLoop(); });
}

void RUVDevice::StopTalkSender() {
  talk.talkSendRun = 0;
  // Taking the queue lock between clearing the flag and notifying matters: the sender either
  // already waits and gets the notice, or tests the flag afterwards. Without it the wakeup could
  // be lost and the join would hang.
  ClearTalkQueue();
  talk.talkQueueCv.notify_all();
  if (!talk.talkSendThread.joinable()) return;
  // A thread cannot join itself, so a stop called on the sender, for instance from the event
  // callback, detaches it.
  if (talk.talkSendThread.get_id() == std::this_thread::get_id()) {
    talk.talkSendThread.detach();
  } else {
    talk.talkSendThread.join();
  }
}

}  // namespace device_player
