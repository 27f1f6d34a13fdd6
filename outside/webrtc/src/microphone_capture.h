// A microphone capture: the input's sound, converted to 16-bit mono at 48 kHz, through
// the echo canceller (with an output's probe as its reference), noise suppression and
// gain control, handed to an audio source in blocks of 10 ms.
#pragma once

#include <memory>
#include <string>

#include "audio_endpoints.h"
#include "gst_common.h"
#include "rtc/audio_devices.h"

namespace rtc::detail {

class GstMicrophoneCapture final : public MicrophoneCapture {
 public:
  // `probeName`: the echo probe of the output whose sound is to be cancelled; empty
  // when nothing plays (the canceller is then left off). Null with *error when the
  // input cannot be opened or reports an error before its first sound.
  static std::unique_ptr<GstMicrophoneCapture> start(JackLookout& jack, const MicrophoneConstraints& constraints,
                                                     const std::string& probeName,
                                                     std::shared_ptr<AudioSource> source, std::string* error);
  ~GstMicrophoneCapture() override;
  GstMicrophoneCapture(const GstMicrophoneCapture&) = delete;
  GstMicrophoneCapture& operator=(const GstMicrophoneCapture&) = delete;

  struct Delivery;

 private:
  GstMicrophoneCapture(GstElement* pipeline, std::shared_ptr<Delivery> delivery)
      : pipeline_(pipeline), delivery_(std::move(delivery)) {}
  GstElement* pipeline_;  // owned
  std::shared_ptr<Delivery> delivery_;
};

inline constexpr int kCaptureRate = 48000;
inline constexpr size_t kCaptureBlockFrames = kCaptureRate / 100;

}  // namespace rtc::detail
