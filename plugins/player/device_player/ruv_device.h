// The device player of one P2P client handle: live play and its loop, the cells
// (render targets) of every mode, snapshots, the frame push of replays, the
// device description and the playback controls. Modes: 0 live, 1 record, 2 cloud;
// channels 0..15. Record, file, cloud, cache and microphone sessions join with
// their own parts; until then their operations answer "nothing could be made".
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <future>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "device_player/audio_output_queue.h"
#include "device_player/cache_task.h"
#include "device_player/capture_ticks.h"
#include "device_player/record_audio_processor.h"
#include "device_player/record_channel_drain.h"
#include "device_player/replay_local_file.h"
#include "device_player/device_description.h"
#include "device_player/record_file_writer.h"
#include "device_player/render_target.h"
#include "device_player/session_tables.h"
#include "device_player/sound_system.h"
#include "p2p/app_source.h"
#include "plugin/player_services.h"

typedef struct obs_source obs_source_t;
typedef struct gs_texture_render gs_texrender_t;
typedef struct gs_stage_surface gs_stagesurf_t;

namespace device_player {

inline constexpr int kModes = 3;
inline constexpr int kChannels = 16;
inline constexpr int kNvrSlots = 8;
inline constexpr uint64_t kAllSlotsFree = ~uint64_t{0};
// Pool priorities of the device's tasks: live play, replay loops.
inline constexpr int kLivePriority = 4;
inline constexpr int kReplayPriority = 3;

// Slot n (0..7) of a word of eight packed bytes. Out of range: logged ("Index must
// be between 0 and 7"), 0xFF answered and nothing changed.
uint8_t GetSlotByte(uint64_t word, int32_t slot);
void SetSlotByte(std::atomic<uint64_t>& word, int32_t slot, uint8_t value);
// The codec id of a pushed frame type ("decode_id"): 27 H.264, 173 H.265, 7 JPEG, 0 none.
int32_t CodecIdOfFrameType(uint8_t type);
// Flags of a pushed frame: decode, and the key bit for types 0 and 16.
uint32_t PushFlagsOfFrameType(uint8_t type);

// A snapshot request waiting behind the one pending (RUVDevice::queuedSnapshots).
struct QueuedSnapshot {
  int32_t mode = 0;
  int32_t channel = 0;
  std::string path;
  double scale = 1.0;
  bool original = false;  // at the stream's own size (SnapshotOriginal)
};

// Lock order: playMutex, then recordCallbackMutex or one of recordMutex / nvrMutex /
// cloudMutex; a cell's mutex, then the compositor's graphics context (or the scene
// lock), then snapshotMutex; `SnapshotOriginal` enters the graphics context before
// snapshotMutex. recordCallbackMutex is held only to copy a callback; callbacks run
// without it. The masks, speeds, volumes, flags and `liveChannelMask` are atomics the
// loops read without locks; the live source is read through a counted reference.
class RUVDevice final : public player::DevicePlayer, private TickCaptures {
 public:
  explicit RUVDevice(int64_t client_handle);
  ~RUVDevice() override;
  RUVDevice(const RUVDevice&) = delete;
  RUVDevice& operator=(const RUVDevice&) = delete;

  // ---- DevicePlayer ----
  void UpdateDeviceInfo(const player::StringMap& info) override;
  std::string GetDeviceInfoValue(const std::string& key, const std::string& fallback) override;
  int32_t LivePlay(const std::vector<int32_t>& positions, player::LiveEventCallback callback,
                   int64_t live_mask) override;
  void QuitLivePlay(int32_t channel, int32_t reason) override;
  std::vector<int32_t> GetLivePositions() override;
  void SwitchRecordLive(int64_t bits, int32_t limit_seconds) override;
  // Card, cached and local replays (record_play.cpp): types 0 card file, 1 card time
  // line, 2 cached card file; 3 and 4 NVR replay (nvr_replay.cpp).
  int32_t RecordPlay(int32_t type, int64_t size, int32_t param, int32_t key, const std::string& file_name,
                     player::LiveEventCallback callback) override;
  void QuitRecordPlay(int64_t selector) override;
  int32_t PlayFileByPath(const std::string& path, int32_t audio_on, int32_t seek_seconds,
                         player::LiveEventCallback callback) override;
  // Cloud replay (cloud_replay.cpp, cloud_replay_loop.cpp): format 1 standard media
  // files (one per track), other formats legacy recordings read in order.
  int32_t CloudReplay(int32_t format, int32_t request_offset, const std::string& name,
                      const std::vector<std::string>& files, const std::string& local_path,
                      player::LiveEventCallback callback) override;
  void QuitCloudReplay() override;
  // Caching and export (cache_record_source.cpp, cache_record_task.cpp): scope 0 card,
  // time-line and NVR recordings, scope 1 cloud recordings.
  bool CacheRecordSource(int32_t type, int64_t size, int32_t param, const std::string& name, bool is_cloud,
                         const std::string& export_name, player::CacheEventCallback callback) override;
  bool CancelCacheRecordSource(bool is_cloud) override;
  void SetPause(int32_t mode, bool paused, int32_t index) override;
  void SetReplaySpeed(int32_t mode, double speed) override;
  void SetAudioVolume(int32_t mode, int32_t percent, int32_t channel) override;
  void SetAudioInputVolume(int32_t percent) override;
  void SwitchAudio(int32_t mode, bool on, int32_t channel) override;
  bool SwitchInputAudio(bool on, player::MicrophoneEventCallback reply) override;
  bool DigitalZoom(int32_t mode, int32_t channel, int32_t level) override;
  void Snapshot(int32_t mode, int32_t channel, const std::string& path, double scale) override;
  void SnapshotOriginal(int32_t mode, int32_t channel, const std::string& path, double scale) override;
  void SetModeFrameHook(int32_t mode, bool enabled) override;
  bool AddAudioListener(const std::string& id, int32_t channel, player::AudioSamplesCallback callback) override;
  // Returns once no call of the listener runs (unless called from inside it).
  void RemoveAudioListener(const std::string& id) override;
  bool AcquireTalk(const std::string& owner_id, player::TalkPreemptedCallback on_preempted) override;
  // Returns once the owner's preemption callback no longer runs (unless called from it).
  void ReleaseTalk(const std::string& owner_id) override;
  void PushTalkPcm(const std::string& owner_id, const int16_t* samples, int32_t bits_per_sample, int32_t sample_rate,
                   uint64_t channels, uint64_t frames) override;

  // ---- sound and talk ----
  // Hands decoded live sound of stream `channel` to the matching listeners.
  void DispatchLiveAudio(int32_t channel, const int16_t* pcm, size_t samples, int32_t sample_rate);
  [[nodiscard]] bool HasAudioListenerFor(bool nvr, int32_t channel);
  // The talk path: encoder, ring, sender (the rate picks 16000 or 8000).
  [[nodiscard]] bool OpenTalkEncoder(int32_t rate);
  void CloseTalkEncoder();
  void CloseMicrophone();
  void QueueTalkFrame(const app_source_frame& frame);
  void StartTalkSender();
  void StopTalkSender();
  // Empties the talk queue (under its mutex).
  void ClearTalkQueue();
  static int MicrophoneCallback(const void* input, void* output, unsigned long frames, void* device);

  // ---- cells and replay frames ----
  // 0 already bound, 1 bound now, 2 failed.
  int32_t initialRcordPlayRender(int32_t channel, int64_t codec_id, int32_t mode);
  [[nodiscard]] bool PushRecordFrame(const app_source_frame* frame, uint32_t channel, uint32_t mode);
  // Asks for the cell's capture (its picture into the pixel buffer, a pending
  // snapshot): the compositor's next tick takes it (capture_ticks.h).
  void CaptureRenderTarget(int32_t mode, int32_t channel);
  void ReleaseLiveTexture(int32_t channel);
  player::LiveEventCallback GetModeCallback(int32_t mode);
  void SetRecordCallback(player::LiveEventCallback callback);
  void InvokeRecordCallback(const std::string& event, int64_t a, int64_t b, int32_t c, int32_t d);
  // Record cells of `channel` (-1 all) back to a placeholder, through the NVR callback.
  void ReleaseNvrRenderTargets(const app_source* source, bool loading, const std::string& event, int32_t channel);
  // Starts the record replay task ("RecordPlay-<handle>") paced by the frame rate.
  void playRecordFileSource(int32_t frame_rate);
  // ---- record cache (record_play.cpp) ----
  // The cache folder of `name` (record or cloud kind, channel -1 none) made and kept
  // in recordDir / cloudDir; false for names that cannot make a folder.
  [[nodiscard]] bool checkUsrCacheDir(const std::string& name, bool cloud, int32_t channel);
  // The same folder, made, without keeping it in recordDir / cloudDir.
  [[nodiscard]] std::optional<std::string> UsrCacheFolder(const std::string& name, bool cloud, int32_t channel) const;
  // A usable cached file `name` exists (one shorter than `expected_size` is deleted).
  [[nodiscard]] bool CleanRecordFile(const std::string& name, int32_t mode, int64_t expected_size);
  void SaveSourceToFile(app_source* source, const std::string& name, uint32_t duration, bool cloud,
                        const std::string& suffix);
  std::string recordDirValue() const { return record.recordDir; }
  void playCloudRecordFileSource(int32_t ignored);
  // A cache task of `scope` with `task_id` should end.
  [[nodiscard]] bool CacheTaskShouldStop(int32_t scope, uint64_t task_id, const std::atomic<bool>& stop) const;

  // ---- read-only views (tests, diagnostics) ----
  int64_t clientHandle() const { return clientPtr; }
  RenderTarget& renderTarget(int32_t mode, int32_t channel) { return renderTargets[mode][channel]; }
  uint64_t livePauseMaskValue() const { return livePauseMask.load(); }
  uint64_t recordPauseMaskValue() const { return recordPauseMask.load(); }
  uint64_t cloudPauseMaskValue() const { return cloudPauseMask.load(); }
  uint64_t nvrSlotPauseValue() const { return nvrSlotPause.load(); }
  int64_t liveChannelMaskValue() const { return liveChannelMask.load(); }
  float audioVolumeOf(int32_t mode) const { return audioVolume[mode].load(); }
  float micGainValue() const { return micGain.load(); }
  bool audioOnOf(int32_t mode) const { return audioOn[mode] != 0; }
  int32_t audioChannelOf(int32_t mode) const { return audioChannel[mode]; }
  bool modeFrameHookOf(int32_t mode) const { return modeFrameHook[mode].load() != 0; }
  double recordSpeedValue() const { return recordSpeed.load(); }
  double cloudSpeedValue() const { return cloudSpeed.load(); }
  bool isNvrDevice() const;
  int32_t deviceAudioRateValue() const;
  int32_t talkSampleRateValue() const { return talk.talkSampleRate; }
  int32_t cloudFpsValue() const { return cloud.cloudFps; }
  int32_t cloudStreamCountValue() const { return cloud.cloudStreamCount; }
  bool cloudActiveValue() const { return cloudActive != 0; }
  uint64_t cacheTaskIdValue(int32_t scope) const { return cacheTaskId[scope].load(); }
  bool cacheTaskRunning(int32_t scope) const { return TaskStillRunning(cache.cacheTask[scope]); }
  bool talkG711Value() const;
  size_t nvrRecordFileCount() const { return nvrRecordFiles.size(); }
  const RecordFileWriter& liveRecordWriter() const { return liveRecordFile; }
  const RecordFileWriter& nvrRecordWriter(size_t c) const { return *nvrRecordFiles[c]; }
  uint32_t nvrRecordMaskValue() const { return nvrRecordMask.load(); }
  bool liveTaskRunning() const;
  void SetRecordTypeForTest(int32_t type) { recordType = type; }
  void SetChannelDrainLimitsForTest(const ChannelDrainLimits& limits) { drainLimits = limits; }
  // Talk and listeners without live play (tests): any source stands for the live one.
  void SetLiveSourceForTest(app_source_ptr source);
  bool appTalkActiveValue() const { return appTalkActive != 0; }
  bool micOpen() const { return micStream != nullptr; }
  uint64_t audioListenerCountValue() const { return audioListenerCount.load(); }
  uint64_t talkPacketsPacedValue() const { return talk.talkPacketsPaced.load(); }
  bool talkStalledValue() const { return talk.talkStalled.load() != 0; }
  size_t talkChunkBytesValue() const { return talk.talkChunkBytes; }
  AudioOutputQueue& liveQueue() { return liveAudioQueue; }
  // Frame numbers of the queued talk packets, oldest first.
  std::vector<uint32_t> QueuedTalkFrameNumbers();

 private:
  friend class LivePlayLoop;

  app_source_ptr LiveSourceRef() const;
  app_source_ptr TakeLiveSource();
  void livePlayLoop();
  // The cell's pending-snapshot write, with the target's mutex held.
  void WritePendingSnapshot(int32_t mode, int32_t channel, RenderTarget& target);
  [[nodiscard]] bool RenderSourceInto(gs_texrender_t* texrender, gs_stagesurf_t* surface, obs_source_t* source,
                                      obs_sceneitem_t* item, bool scale_to_fit, uint32_t width, uint32_t height,
                                      uint8_t* out);
  // Arms the snapshot of a live cell whose source was shown beforehand (the end of
  // live play), then waits for the tick that captures it.
  void CaptureShownCell(int32_t channel, const std::string& path, obs_source_t* source);
  // With snapshotMutex held: true when `request` was queued behind a pending one (or
  // dropped, the queue being full); false when it may be armed now (nothing pending,
  // or the pending one was given up as stale).
  bool QueueBehindPendingSnapshot(QueuedSnapshot request);
  // With snapshotMutex held: gives the pending request up when it is stale, or at once
  // for `otherMode`; true when it did.
  bool GiveUpStaleSnapshot(bool otherMode);
  // After a write: arms the next queued request that can be armed, and asks for its pass.
  void ArmNextQueuedSnapshot();
  // On the compositor's tick: the captures asked for since the last one.
  void RunWantedCaptures() override;
  void CaptureRenderTargetNow(int32_t mode, int32_t channel);
  // A replay cell showing `source` draws its first picture at once (any thread but
  // the render thread; never enters the graphics context).
  bool ShowFirstPicture(obs_source_t* source) override;
  // After a seek: the next picture of each cell of `mode` is shown at once.
  void ShowNextPicturesAtOnce(int32_t mode);
  // The tick capture of a cell drawn on the CPU, with the cell's mutex held.
  void ComposeCapture(int32_t mode, int32_t channel, RenderTarget& target, bool stretched);
  void talkSendLoop();
  // The device took none of the talk for the stall time: its frames are dropped
  // and an open microphone is told ("AudioInputErr.talk.stalled"), which the app closes.
  void OnTalkStalled(int64_t quiet_ms);
  // Record replay: the download task and the replay task (record_play.cpp,
  // record_play_loop.cpp).
  void recordDownloadLoop(int32_t type, int64_t value);
  void recordPlayLoop(int32_t frame_rate);
  // Reports a replay whose source went quiet while loading, or whose load ended broken,
  // and stops its download.
  void EndBrokenRecordReplay(int64_t quiet_ms, const char* why);
  void EndStalledCloudReplay(int64_t quiet_ms, int32_t progress);
  // NVR replay (nvr_replay.cpp): the interleaved stream of up to 8 slots (type 3) and
  // the per-channel file players (type 4).
  int32_t RecordPlayNvr(int32_t type, int64_t channel_map, int32_t channel, int32_t key, const std::string& file_name,
                        player::LiveEventCallback callback);
  void nvrReplayLoop();
  // A new slot map of type 3: cells of channels that left it are released; false
  // when the map shows no channel at all (everything stops then).
  [[nodiscard]] bool ApplyNvrSlotMap(uint64_t channel_map);
  void StopAllReplays();
  // Cloud replay: the download task and the replay task; the cloud cells released.
  void cloudDownloadLoop(int32_t layout, int32_t start_offset);
  void cloudPlayLoop();
  void ReleaseCloudCells();
  // The name of the cloud recording in play (the replay task empties it at the end).
  std::string CloudPlayingName();
  void InvokeCloudCallback(const std::string& event, int64_t a, int64_t b, int32_t c, int32_t d);
  // Cache tasks: the task of one request and its export step.
  void cacheRecordSourceTask(CacheTaskPlan plan);
  [[nodiscard]] bool exportCacheRecordSource(const CacheTaskPlan& plan, const std::string& cached_path);
  void SendCacheEvent(int32_t scope, const std::string& event, const std::string& text, int32_t value,
                      int32_t param);
  // Ends the cache tasks of both scopes (the device goes).
  void StopCacheTasks();
  // Stops the cloud session's tasks and destroys its source (playMutex held).
  void StopCloudSession();
  void InvokeNvrCallback(const std::string& event, int64_t a, int64_t b, int32_t c, int32_t d);
  void MakeNvrAudio();
  void MuteNvrAudio();
  // The NVR stream's sound, when it plays.
  void SetNvrAudioMuted(bool muted);
  void SetNvrAudioVolume(float volume);
  app_source_ptr TakeRecordSource();
  void StoreRecordSource(app_source_ptr source);
  // The record channels (bit per channel) of a card file or time line transfer that
  // did not finish: its device may still send what it had queued.
  uint32_t UnfinishedTransferChannels();
  // Reads those channels empty (record_channel_drain.h); the ones still sending stay
  // unclean (record.uncleanChannels).
  void DrainRecordChannels(uint32_t channels);
  // Drains the channels on a task of its own ("RecordDrain-"); with one running they
  // are marked unclean.
  void StartChannelDrain(uint32_t channels);
  // A new card transfer reads `channel`: false (and a drain started) while bytes of an
  // earlier one may still come on it.
  bool RecordChannelClean(int32_t channel);
  // A new source replaces the record source: the channels of its unfinished transfer
  // other than the new one's (`channel_bit`) are drained. On the same channel the new
  // start's command already went out behind the old bytes: those cannot be told apart.
  void LeaveTransferFor(uint32_t channel_bit);
  // Every record cell back to the empty picture ("RecordModeTextureSizeChanged").
  void ReleaseRecordCells();
  // Record cell `channel` back to the empty picture, its texture unregistered and
  // uncached (`locked` runs under the cell's mutex first); its texture id, or none
  // when the cell holds no source. The cell is not reset.
  std::optional<int64_t> ReleaseRecordCell(int32_t channel, const std::function<void()>& locked = {});
  std::string DeviceId() const;
  // Talk frame and coder of the device's talk codec, when none exists yet (talkPcmMutex held).
  [[nodiscard]] bool EnsureTalkCoder();
  // Encodes every whole chunk the ring holds and queues it (talkPcmMutex held, or the microphone's thread).
  void EncodeTalkRing();
  void ResetTalkRing();
  // VideoLayoutManager::recordCacheDir.
  std::filesystem::path CacheRoot(bool cloud) const;

  // Pause, snapshot request and per-mode sound.
  std::atomic<uint64_t> livePauseMask{0};
  std::atomic<uint64_t> recordPauseMask{0};
  std::atomic<uint64_t> cloudPauseMask{0};
  std::atomic<uint64_t> nvrSlotChannel{kAllSlotsFree};
  std::atomic<uint64_t> nvrSlotPause{kAllSlotsFree};
  std::atomic<int32_t> liveEndFrame{0};
  int32_t snapshotMode = -1;
  int32_t snapshotChannel = 0;
  std::array<int32_t, kModes> audioChannel{-1, -1, -1};
  std::array<std::atomic<float>, kModes> audioVolume;
  uint32_t snapshotWidth = 0;
  uint32_t snapshotHeight = 0;
  std::string snapshotPath;
  double snapshotScale = 1.0;
  std::mutex snapshotMutex;
  std::recursive_mutex playMutex;
  gs_texrender_t* snapshotTexrender = nullptr;
  gs_stagesurf_t* snapshotStagesurface = nullptr;
  std::vector<uint8_t> snapshotPixels;
  uint8_t snapshotOriginal = 0;
  // Wholly black pictures a cell capture skipped: a cell whose source has not been
  // given its picture yet draws black; a later frame brings it (capped, for a scene that
  // really is black).
  int snapshotBlackFrames = 0;
  obs_source_t* snapshotSource = nullptr;
  // A cell on no shown page is drawn by no renderer, and the compositor takes the
  // pictures of shown sources only: a snapshot of such a cell shows its source for a
  // few canvas frames first (one showing reference, guarded by snapshotMutex).
  obs_source_t* snapshotShownSource = nullptr;
  std::chrono::steady_clock::time_point snapshotShownSince;
  // A request that comes while another of its mode is pending waits here
  // (snapshotMutex) and is armed once that one is written, so that each gets its own
  // file. A pending one of another mode gives way at once; one older than
  // kSnapshotPendingLimit gives way to a newcomer or to the queue on the next pass.
  static constexpr std::chrono::milliseconds kSnapshotPendingLimit{3000};
  static constexpr size_t kMaxQueuedSnapshots = 8;
  std::deque<QueuedSnapshot> queuedSnapshots;
  std::chrono::steady_clock::time_point snapshotArmedAt;
  const int64_t clientPtr;

  // Session flags.
  std::atomic<uint8_t> liveActive{1};
  std::atomic<uint8_t> recordPlaying{0};
  std::atomic<uint8_t> recordLoading{0};
  std::atomic<uint8_t> cloudActive{0};
  std::atomic<uint8_t> cloudPlaying{0};
  std::atomic<uint8_t> recordRun{0};
  std::array<std::atomic<uint8_t>, kModes> modeFrameHook{};
  // Cells (bit per channel) whose capture was asked for, by mode.
  std::array<std::atomic<uint32_t>, kModes> captureWanted{};
  // Cells (bit per channel) whose next pushed frame is shown at once (after a seek).
  std::array<std::atomic<uint32_t>, kModes> picturesAtOnce{};
  std::array<std::atomic<uint8_t>, kModes> audioOn{};

  // Sources and callbacks. The live loop reads the live source through a counted
  // reference taken for each pass, so a quit never frees it under a read.
  mutable std::mutex liveSourceMutex;
  app_source_ptr liveSource;
  app_source_ptr recordSource;
  // Counts the record sources put in place (guarded by recordMutex): the replay task
  // tells a new start's source from the one it was reading.
  uint64_t recordSourceGeneration = 0;
  app_source_ptr cloudSource;
  player::LiveEventCallback liveCallback;
  player::LiveEventCallback recordCallback;
  player::LiveEventCallback cloudCallback;
  player::LiveEventCallback nvrCallback;
  std::mutex recordCallbackMutex;
  std::array<std::array<RenderTarget, kChannels>, kModes> renderTargets;

  // Task handles; the loops end when `taskStop` is set.
  std::shared_future<void> liveTask;
  std::shared_future<void> recordPlayTask;
  std::shared_future<void> cloudPlayTask;
  std::atomic<bool> taskStop{false};

  // Cache state per scope (0 local, 1 cloud).
  std::array<std::atomic<uint64_t>, 2> cacheTaskId{};
  std::array<std::atomic<uint8_t>, 2> cacheCancel{};

  // Replay state.
  std::atomic<double> recordSpeed{1.0};
  std::atomic<double> cloudSpeed{1.0};
  std::mutex recordMutex;
  std::mutex cloudMutex;
  RecordFileWriter liveRecordFile;
  std::vector<std::unique_ptr<RecordFileWriter>> nvrRecordFiles;
  std::atomic<uint32_t> nvrRecordMask{0};
  int32_t recordType = 0;
  ChannelDrainLimits drainLimits;  // of the drains after a given-up transfer
  std::array<int32_t, kChannels> nvrChannelSlot{};
  std::unique_ptr<RecordAudioProcessor> nvrAudio;  // made and dropped under nvrAudioMutex
  std::mutex nvrAudioMutex;
  std::array<std::shared_ptr<ReplayLocalFileInfo>, kChannels> nvrChannelFiles;
  std::atomic<int32_t> nvrAudioChannel{-1};  // audioChannel[1] for the NVR sound
  std::atomic<uint8_t> nvrAudioStop{0};

  // Sound.
  std::atomic<float> micGain{1.0f};
  std::atomic<uint8_t> appTalkActive{0};
  std::unique_ptr<SoundStream> micStream;
  AudioOutputQueue liveAudioQueue;
  std::mutex listenerMutex;
  std::atomic<uint64_t> audioListenerCount{0};

  // The sessions that join later: record and NVR, cloud, cache, talk.
  RecordSession record;
  CloudSession cloud;
  CacheScopes cache;
  TalkState talk;

  // Description and live channels.
  DeviceDescription description;
  std::mutex liveChannelsMutex;
  std::vector<int32_t> liveChannels;
  std::atomic<int64_t> liveChannelMask{-1};
  // Held while a channel leaves the mask and its cell is released, and while the live
  // loop checks the mask and binds a cell: a frame read before a channel's quit never
  // makes that channel a new cell.
  std::mutex liveBindMutex;
};

// The "find or create" factory of the plugin's device table.
std::shared_ptr<player::DevicePlayer> MakeDevicePlayer(int64_t client_handle);

}  // namespace device_player
