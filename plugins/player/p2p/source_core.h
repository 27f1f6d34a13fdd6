// The body of a media source: the typed unit, its read thread, the buffered
// records with their seek index, and the readers' cursors. Shared between the
// source handle and its read thread.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "p2p/app_source.h"
#include "p2p/frame_clock.h"
#include "p2p/record_store.h"
#include "p2p/source_unit.h"

namespace media {

class SourceCore : public std::enable_shared_from_this<SourceCore> {
 public:
  SourceCore(int type, std::string name, std::unique_ptr<SourceUnit> unit, std::unique_ptr<RecordStore> store);
  ~SourceCore();

  int type() const { return type_; }
  void Start();
  void Stop();
  void Abort();
  void Destroy();
  [[nodiscard]] bool Info(app_source_description& out);

  enum class Cursor { kVideo, kAudio, kTrack };
  // Reads the next frame of a cursor; see app_source.h for the results.
  int Read(Cursor cursor, int track, app_source_frame& frame);

  int64_t Seek(uint32_t offset_seconds, int channel, int key);
  int64_t SeekChannel(uint32_t seconds, int stream);
  int SetChannel(int channel, int key);
  int SetTime(int value);
  int RecordStart(FILE* file);
  void RecordStop();
  int SaveAs(FILE* file);
  int Write(int channel, const app_source_frame& frame);
  int QueuedToSend(int channel, uint32_t* queued);
  // Media-file sources only (0 and no effect for others).
  int VideoTrackCount();
  void SetTrackCount(int count);

 private:
  struct SeekEntry {
    uint32_t seconds;
    uint64_t sequence;
    uint8_t stream;
  };

  void ReadLoop();
  void AppendLocked(UnitRecord& record);
  void ResetLocked();
  int ReadLocked(Cursor cursor, int track, app_source_frame& frame);
  uint64_t FirstLiveKeyLocked() const;
  bool live() const { return type_ == APP_SOURCE_LIVE; }
  bool timeline() const { return type_ == APP_SOURCE_TIMELINE; }

  const int type_;
  const std::string name_;
  const long long id_;

  std::mutex threadMutex_;  // start, stop and destroy
  std::thread thread_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> destroyRequested_{false};

  std::mutex unitMutex_;  // writes to the device against the unit's release
  std::unique_ptr<SourceUnit> unit_;

  std::mutex mutex_;  // everything below
  std::condition_variable arrived_;
  bool destroyed_ = false;
  std::atomic<uint64_t> generation_{0};
  std::unique_ptr<RecordStore> store_;
  std::vector<SeekEntry> index_;
  FrameClock clock_;
  uint64_t videoCursor_ = 0;
  uint64_t audioCursor_ = 0;
  std::array<uint64_t, kMaxTracks> trackCursors_{};
  int32_t loading_ = APP_SOURCE_LOADING;
  uint64_t received_ = 0;
  // Whether the first buffered record and the first picture handed to the decoder since
  // the last reset were logged (the click-to-picture timing lines).
  bool firstRecordLogged_ = false;
  bool firstPictureReadLogged_ = false;
  uint64_t receivedReported_ = 0;
  uint64_t durationMs_ = 0;
  int frameRate_ = 0;
  std::array<uint64_t, 4> trackTimes_{};
  FILE* recordFile_ = nullptr;
};

}  // namespace media

struct app_source {
  std::shared_ptr<media::SourceCore> core;
  ~app_source();
};
