// A page share's capture of one scene renderer: the renderer's tick hands it a
// picture when one is due at the share's frame rate (IsFrameDue, SubmitFrame), and a
// worker thread of its own scales it (page_share_encoder.h) and gives it out as
// packed I420 frames or as H.264 packets in Annex B form. Hand-over is one slot: the
// tick never waits for the worker, and a picture not taken yet is replaced by the
// newer one. The callbacks run on the worker.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "scene/page_share_encoder.h"

namespace player {

// (session id, Annex B bytes, timestamp µs, key frame, width, height).
using PageSharePacketSink =
    std::function<void(const std::string&, std::vector<uint8_t>, int64_t, bool, int32_t, int32_t)>;
// (session id, packed I420 bytes, timestamp µs, width, height).
using PageShareFrameSink = std::function<void(const std::string&, std::vector<uint8_t>, int64_t, int32_t, int32_t)>;

struct PageShareCaptureSettings {
  std::string sessionId;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t framesPerSecond = 0;
  uint32_t bitrate = 0;                // 0 for an I420 capture
  PageSharePacketSink packetCallback;  // set for an H.264 capture
  PageShareFrameSink frameCallback;    // set for an I420 capture
};

// The steady clock in nanoseconds (tests give their own).
using SteadyClockNs = std::function<int64_t()>;
int64_t SteadyNowNs();

class PageShareCapture {
 public:
  // Starts the worker.
  explicit PageShareCapture(PageShareCaptureSettings settings, SteadyClockNs now = SteadyNowNs);
  // Ends the worker: a picture being encoded is finished and its callback runs first.
  ~PageShareCapture();
  PageShareCapture(const PageShareCapture&) = delete;
  PageShareCapture& operator=(const PageShareCapture&) = delete;

  const std::string& sessionId() const { return settings_.sessionId; }
  // Whether the caller runs on the capture's worker (inside one of its callbacks).
  bool OnWorker() const { return std::this_thread::get_id() == worker_.get_id(); }
  uint32_t width() const { return settings_.width; }
  uint32_t height() const { return settings_.height; }

  // Due from three quarters of 1/fps after the last picture's slot; the slots are 1/fps
  // apart, so the pictures queued keep to the rate on average. Never once the worker
  // ended.
  bool IsFrameDue(int64_t now_ns);
  // Copies the picture (RGBA rows, `stride` bytes apart) into the slot.
  void SubmitFrame(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t stride, int64_t timestamp_us);

 private:
  int64_t IntervalNs() const;
  void Run();
  void Handle(PageShareEncoder& encoder, const PageShareRgbaFrame& frame);

  const PageShareCaptureSettings settings_;
  const SteadyClockNs now_;
  std::mutex lock_;
  std::condition_variable wakeUp_;
  // Guarded by `lock_`.
  PageShareRgbaFrame pendingFrame_;
  int64_t lastQueuedAtNs_ = 0;  // the last queued picture's slot
  bool hasFrame_ = false;
  bool stopping_ = false;
  // The worker only.
  std::optional<PageShareEncoder> encoder_;
  std::thread worker_;
};

// Ends a capture taken out of its renderer: at once, or, when called from inside one
// of its own callbacks (a publisher whose last reference went there), on a thread of
// its own once that callback has returned, since a worker cannot wait for itself.
void EndPageShareCapture(std::unique_ptr<PageShareCapture> capture);

}  // namespace player
