// The parts of a device player's state that its record, NVR, cloud, cache and talk
// sessions use: fixed tables made with the device (their sizes never change), with
// the defaults the sessions start from.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "media/device_frame_head.h"
#include "media/ring_buffer.h"
#include "media/voice_coder.h"
#include "p2p/app_source.h"
#include "plugin/player_callbacks.h"

namespace device_player {

inline constexpr int kCacheScopes = 2;  // 0 local, 1 cloud
inline constexpr int kTalkQueueSlots = 4;
inline constexpr size_t kTalkPayloadBytes = 4096;
inline constexpr size_t kTalkRingBytes = 128000;
inline constexpr size_t kTalkScratchBytes = 5120;

// One encoded talk frame waiting for the sender.
struct TalkPacket {
  std::array<uint8_t, media::kFrameHeadSize> head{};
  std::array<uint8_t, kTalkPayloadBytes> payload{};
  uint32_t payloadBytes = 0;
  int32_t durationMs = 0;
};

// A task handle whose task has not finished yet.
inline bool TaskStillRunning(const std::shared_future<void>& task) {
  return task.valid() && task.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

// A talk packet's play time: PCM bytes × 1000 / (32000 at 16 kHz, else 16000),
// rounded up, kept within 20..120 ms.
int32_t TalkPacketDurationMs(size_t pcm_bytes, int32_t talk_sample_rate);

struct RecordSession {
  std::atomic<uint8_t> nvrActive{0};
  std::atomic<uint8_t> nvrDownloading{0};
  uint8_t timelineFlag = 0;
  std::atomic<uint8_t> nvrPerChannel{0};
  std::mutex nvrMutex;
  app_source_ptr nvrSource;
  std::shared_future<void> recordDownloadTask;
  // Record channels (bit per channel) on which a given-up transfer may still send: a
  // start on one is refused until a drain finds it quiet.
  std::atomic<uint32_t> uncleanChannels{0};
  std::shared_future<void> drainTask;  // a drain beside the replays (a refused start, a switch)
  uint32_t drainingChannels = 0;       // the channels drainTask reads (playMutex)
  uint32_t transferChannels = 0;       // the channels the record source reads (playMutex)
  std::atomic<int32_t> recordFrameRate{15};
  std::shared_future<void> nvrDownloadTask;
  std::string filePlayPath;
  uint8_t filePlayActive = 0;
  std::atomic<uint8_t> recordEnded{0};
  int32_t recordStreamCount = 4;
  int32_t recordAudioChannels = 1;
  std::atomic<int32_t> recordStartPos{-1};
  std::atomic<int32_t> timelineChannel{0};
  int32_t timelineKey = 0;
  std::array<uint8_t, 4> timelineNeedKey{};
  std::atomic<uint8_t> recordResyncClock{1};
  std::string recordDir;
  std::string recordFileName;
  std::string recordPlayingName;
  std::array<std::string, 16> nvrFileNames;
  std::array<int32_t, 16> nvrTimeBase;
  RecordSession() { nvrTimeBase.fill(-1); }
};

struct CloudSession {
  std::shared_future<void> cloudDownloadTask;
  int32_t cloudStreamCount = 4;
  std::atomic<int32_t> cloudRequestOffset{-1};
  std::string cloudDir;
  std::string cloudFileName;
  std::string cloudPlayingName;
  std::map<std::string, std::vector<std::string>> cloudFiles;
  uint8_t cloudFromUrls = 1;
  // The cache file is this replay's: it writes it, or plays it. False while a cloud
  // cache task owns the file and the replay only streams.
  bool cloudOwnsCache = false;
  int32_t cloudFps = 15;
};

struct CacheScopes {
  std::array<std::array<std::string, 4>, kCacheScopes> cacheText;
  std::array<player::CacheEventCallback, kCacheScopes> cacheProgress;
  std::array<std::mutex, kCacheScopes> cacheProgressMutex;  // guards cacheProgress (replaced while a task sends)
  std::array<std::shared_future<void>, kCacheScopes> cacheTask;
  std::array<std::mutex, kCacheScopes> cacheTaskMutex;
  std::array<app_source_ptr, kCacheScopes> cacheSource;
  std::array<std::mutex, kCacheScopes> cacheSourceMutex;
  std::array<std::atomic<uint64_t>, kCacheScopes> cacheSeq{};
};

// A registered listener of the device's sound; `calls` counts the calls running
// outside the listener lock, so a removal can wait for them.
struct AudioListenerEntry {
  int32_t channel = -1;
  player::AudioSamplesCallback callback;
  int32_t calls = 0;
};

struct app_voice_coder_deleter {
  void operator()(app_voice_coder* coder) const;
};

struct TalkState {
  std::array<TalkPacket, kTalkQueueSlots> talkQueue{};
  uint64_t talkQueueHead = 0;
  uint64_t talkQueueTail = 0;
  uint64_t talkQueueCount = 0;
  std::mutex talkQueueMutex;
  std::condition_variable talkQueueCv;
  std::thread talkSendThread;
  std::atomic<uint8_t> talkSendRun{0};
  std::atomic<uint64_t> talkPacketsPaced{0};  // packets the sender has timed (sent when a source was there)
  std::atomic<uint8_t> talkStalled{0};        // the device took none of this talk: its frames are dropped
  player::MicrophoneEventCallback micEvents;  // talkMutex: the open microphone's events
  std::unordered_map<std::string, std::shared_ptr<AudioListenerEntry>> audioListeners;
  std::condition_variable listenerCallsDone;
  std::mutex talkMutex;
  std::string talkOwnerId;
  player::TalkPreemptedCallback talkPreempted;
  uint8_t talkOwned = 0;
  // The owner whose preemption callback runs now (outside talkMutex), and the
  // thread that runs it; ReleaseTalk of that owner waits for it.
  std::string talkPreemptingId;
  std::thread::id talkPreemptingThread;
  std::condition_variable talkPreemptDone;
  std::mutex talkPcmMutex;
  std::vector<uint8_t> talkPcmBuffer;
  std::array<uint8_t, kTalkRingBytes> talkRingStorage{};
  ring_buffer talkRing{};
  uint8_t talkRingReady = 0;
  alignas(int16_t) std::array<uint8_t, kTalkScratchBytes> talkScratch{};  // gained as 16-bit samples in place
  app_source_frame talkFrame;
  size_t talkChunkBytes = 0;  // PCM bytes of one talk packet
  std::unique_ptr<app_voice_coder, app_voice_coder_deleter> talkCoder;
  std::atomic<int32_t> micState{0};
  int32_t talkSampleRate = 8000;
};

}  // namespace device_player
