#include "scene/page_share_capture.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "scene/scene_log.h"

namespace player {

int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

PageShareCapture::PageShareCapture(PageShareCaptureSettings settings, SteadyClockNs now)
    : settings_(std::move(settings)), now_(std::move(now)), worker_([this] { Run(); }) {}

PageShareCapture::~PageShareCapture() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
    hasFrame_ = false;
  }
  wakeUp_.notify_all();
  if (worker_.joinable()) worker_.join();
}

int64_t PageShareCapture::IntervalNs() const {
  return static_cast<int64_t>(1000000 / settings_.framesPerSecond) * 1000;
}

// A quarter of an interval early still counts: the renderer's ticks come a little
// early or late, and a frame queued at the tick's end (after the pass and the read-
// back) made the next tick one interval later miss it, so a 30 Hz canvas gave a share
// of 15 frames a second only 10. Each frame keeps to the slots of the interval (see
// SubmitFrame), so early frames never raise the rate.
bool PageShareCapture::IsFrameDue(int64_t now_ns) {
  std::lock_guard<std::mutex> hold(lock_);
  if (stopping_) return false;
  if (lastQueuedAtNs_ == 0) return true;
  const int64_t interval_ns = IntervalNs();
  return now_ns - lastQueuedAtNs_ >= interval_ns - interval_ns / 4;
}

void PageShareCapture::SubmitFrame(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t stride,
                                   int64_t timestamp_us) {
  if (pixels == nullptr || width == 0 || height == 0 || stride < width * 4) return;
  PageShareRgbaFrame frame;
  const size_t row = static_cast<size_t>(width) * 4;
  frame.pixels.resize(row * height);
  for (uint32_t y = 0; y < height; ++y) {
    std::memcpy(frame.pixels.data() + y * row, pixels + static_cast<size_t>(y) * stride, row);
  }
  frame.width = width;
  frame.height = height;
  frame.stride = width * 4;
  frame.timestampUs = timestamp_us;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (stopping_) return;
    pendingFrame_ = std::move(frame);  // only the newest picture waits
    hasFrame_ = true;
    // The frame takes the slot one interval after the last one's (never more than a
    // quarter of an interval ahead of now, for a caller that did not ask whether it is
    // due); a frame later than the slot after that (a stall, a renderer slower than the
    // rate) starts the slots again from now, with no burst to catch up.
    const int64_t now = now_();
    const int64_t interval_ns = IntervalNs();
    lastQueuedAtNs_ = lastQueuedAtNs_ != 0 && now - lastQueuedAtNs_ < 2 * interval_ns
                          ? std::min(lastQueuedAtNs_ + interval_ns, now + interval_ns / 4)
                          : now;
  }
  wakeUp_.notify_one();
}

void PageShareCapture::Run() {
  for (;;) {
    PageShareRgbaFrame frame;
    {
      std::unique_lock<std::mutex> hold(lock_);
      wakeUp_.wait(hold, [this] { return stopping_ || hasFrame_; });
      if (stopping_) break;
      frame = std::move(pendingFrame_);
      pendingFrame_ = PageShareRgbaFrame{};
      hasFrame_ = false;
    }
    if (!encoder_) {
      encoder_.emplace();
      if (!encoder_->Open(static_cast<int32_t>(frame.width), static_cast<int32_t>(frame.height), settings_.width,
                          settings_.height, settings_.framesPerSecond, settings_.bitrate,
                          settings_.packetCallback != nullptr)) {
        SCENE_LOG(error, "[PageShare] encoder initialization failed for session %s", settings_.sessionId.c_str());
        break;
      }
    }
    Handle(*encoder_, frame);
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
    hasFrame_ = false;
  }
  encoder_.reset();
}

void EndPageShareCapture(std::unique_ptr<PageShareCapture> capture) {
  if (capture == nullptr) return;
  if (!capture->OnWorker()) {
    capture.reset();
    return;
  }
  std::thread([ending = std::move(capture)]() mutable { ending.reset(); }).detach();
}

void PageShareCapture::Handle(PageShareEncoder& encoder, const PageShareRgbaFrame& frame) {
  std::vector<uint8_t> i420 = encoder.ConvertToI420(frame);
  if (i420.empty()) return;
  if (settings_.frameCallback) {
    settings_.frameCallback(settings_.sessionId, std::move(i420), frame.timestampUs, encoder.outputWidth(),
                            encoder.outputHeight());
    return;
  }
  PageShareEncodedPicture encoded = encoder.EncodeConverted();
  std::vector<uint8_t> annex_b = PageShareEncoder::ToAnnexB(std::move(encoded.bytes));
  if (annex_b.empty() || !settings_.packetCallback) return;
  settings_.packetCallback(settings_.sessionId, std::move(annex_b), frame.timestampUs, encoded.keyFrame,
                           encoder.outputWidth(), encoder.outputHeight());
}

}  // namespace player
