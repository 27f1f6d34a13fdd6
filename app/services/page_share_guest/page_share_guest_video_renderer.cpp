/*
 * Converts decoded pictures to QImages on the library's threads and passes the newest to the UI
 * thread, which keeps it for display and emits frameReady. FrameSink is the meeting point:
 * onFrame() stores a picture and posts at most one pending call, and takeFrame() collects it
 * through take(). Its mutex guards the waiting picture and the posted flag, while the counters are
 * atomic. Sinks are attached by bind() and detached by unbind(), which works from the list of
 * tracks bound last.
 */
#include "services/page_share_guest/page_share_guest_video_renderer.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <mutex>

namespace services {

namespace {

uint8_t clampByte(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

QImage pageShareImageOfI420(const rtc::I420Frame& frame) {
  // Checked before the image is allocated or a plane is read; 8192 itself still passes.
  if (frame.width <= 0 || frame.height <= 0 || frame.width > 8192 || frame.height > 8192 || frame.y == nullptr ||
      frame.u == nullptr || frame.v == nullptr) {
    return {};
  }
  QImage image(frame.width, frame.height, QImage::Format_RGB32);
  for (int32_t row = 0; row < frame.height; ++row) {
    const uint8_t* y = frame.y + static_cast<ptrdiff_t>(row) * frame.strideY;
    // Chroma has half the resolution both ways: rows 0 and 1 share chroma row 0. With an odd width
    // of 5, column 4 reads index 2, so a chroma row must hold 3 samples.
    const uint8_t* u = frame.u + static_cast<ptrdiff_t>(row / 2) * frame.strideU;
    const uint8_t* v = frame.v + static_cast<ptrdiff_t>(row / 2) * frame.strideV;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
    for (int32_t col = 0; col < frame.width; ++col) {
      // Fixed-point factors scaled by 256; adding 128 rounds before the shift. For y 81, u 90, v
      // 240: c is 19370, d is -38, e is 112, which gives red 255, green 0 and blue -1. That last
      // value is why each channel is clamped.
      const int c = 298 * (y[col] - 16);
      const int d = u[col / 2] - 128;
      const int e = v[col / 2] - 128;
      out[col] = qRgb(clampByte((c + 409 * e + 128) >> 8), clampByte((c - 100 * d - 208 * e + 128) >> 8),
                      clampByte((c + 516 * d + 128) >> 8));
    }
  }
  return image;
}

// Takes pictures on the library's threads; the newest waits for the UI thread.
class PageShareGuestVideoRenderer::FrameSink final : public rtc::VideoSink {
 public:
  explicit FrameSink(PageShareGuestVideoRenderer* renderer) : renderer_(renderer) {}
  void onFrame(const rtc::I420Frame& frame) override {
    QImage image = pageShareImageOfI420(frame);
    if (image.isNull()) return;
    ++arrived;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      latest_ = std::move(image);
      // A call is already on its way and will take this newer picture instead. Three pictures
      // before the UI thread runs make one call, with arrived up by 3 and skipped by 2.
      if (posted_) {
        ++skipped;
        return;
      }
      posted_ = true;
    }
    // Queued, so takeFrame() runs on the renderer's thread and the decoder does not wait for it;
    // the lock is already released here.
    QMetaObject::invokeMethod(
        renderer_,
        [renderer = renderer_] {
          if (renderer) renderer->takeFrame();
        },
        Qt::QueuedConnection);
  }
  QImage take() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared under the same lock that hands over the picture. Otherwise a picture stored in
    // between would see the flag still set and wait without a call to fetch it.
    posted_ = false;
    return std::exchange(latest_, QImage());
  }
  std::atomic<uint64_t> arrived{0};
  std::atomic<uint64_t> skipped{0};

 private:
  QPointer<PageShareGuestVideoRenderer> renderer_;
  std::mutex mutex_;
  QImage latest_;
  bool posted_ = false;
};

PageShareGuestVideoRenderer::PageShareGuestVideoRenderer(std::shared_ptr<rtc::AudioDevices> devices, QObject* parent)
    : QObject(parent), devices_(std::move(devices)), sink_(std::make_shared<FrameSink>(this)) {}

PageShareGuestVideoRenderer::~PageShareGuestVideoRenderer() { unbind(); }

void PageShareGuestVideoRenderer::initialize() { initialized_ = true; }

void PageShareGuestVideoRenderer::setSourceStream(std::shared_ptr<PageShareGuestMediaStream> stream) {
  unbind();
  source_ = std::move(stream);
  bind();
}

void PageShareGuestVideoRenderer::setVolume(double volume) {
  // Remembered even without an output; selectAudioOutput() applies it when it creates one.
  volume_ = std::clamp(volume, 0.0, 1.5);
  if (output_) output_->setVolume(volume_);
}

bool PageShareGuestVideoRenderer::selectAudioOutput(const std::string& deviceId) {
  // An existing output changes its device in place, so the audio tracks stay bound to it.
  if (output_) return output_->setDevice(deviceId);
  if (devices_ == nullptr) return false;
  std::string error;
  output_ = devices_->createOutput(deviceId, &error);
  if (output_ == nullptr) return false;
  output_->setVolume(volume_);
  // The stream may have been bound while there was no output, which leaves its audio tracks
  // without a sink; binding again attaches them.
  unbind();
  bind();
  return true;
}

void PageShareGuestVideoRenderer::dispose() {
  // Must come before the output is released, because unbind() needs it to detach the audio sinks.
  unbind();
  source_.reset();
  output_.reset();
  initialized_ = false;
  frame_ = QImage();
}

void PageShareGuestVideoRenderer::bind() {
  if (source_ == nullptr) return;
  for (const auto& track : source_->tracks()) {
    if (track->kind() == "video") {
      track->addVideoSink(sink_);
    } else if (output_) {
      track->addAudioSink(output_);
    }
    // Recorded even when no sink was attached, as for an audio track without an output.
    bound_.push_back(track);
  }
}

void PageShareGuestVideoRenderer::unbind() {
  for (const auto& track : bound_) {
    track->removeVideoSink(sink_.get());
    if (output_) track->removeAudioSink(output_.get());
  }
  bound_.clear();
}

uint64_t PageShareGuestVideoRenderer::framesArrived() const { return sink_->arrived.load(); }

uint64_t PageShareGuestVideoRenderer::framesSkipped() const { return sink_->skipped.load(); }

void PageShareGuestVideoRenderer::takeFrame() {
  QImage image = sink_->take();
  if (image.isNull()) return;
  frame_ = std::move(image);
  ++framesRendered_;
  emit frameReady();
}

}  // namespace services
