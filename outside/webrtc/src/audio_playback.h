// Received sound played on one output: the PCM a remote track hands over goes through
// a volume and the echo canceller's reference probe to the output's sink. A move to
// another output builds the new playback first and switches only when it opens.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "audio_endpoints.h"
#include "gst_common.h"
#include "pcm_pipeline.h"
#include "rtc/audio_devices.h"

namespace rtc::detail {

// One output's pipeline: appsrc ! convert ! volume ! echo probe ! convert ! sink.
class Playback {
 public:
  // Null with *error when the output cannot be opened.
  static std::unique_ptr<Playback> open(JackLookout& jack, const std::string& deviceId, const std::string& probeName, double volume,
                                        std::string* error);
  ~Playback();
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;
  void push(const int16_t* pcm, int32_t sampleRate, size_t channels, size_t frames);
  void setVolume(double volume);

 private:
  Playback(GstElement* pipeline, GstElement* appsrc, GstElement* volume)
      : pipeline_(pipeline), feed_(appsrc), volume_(volume) {}
  GstElement* pipeline_;  // owned
  PcmFeed feed_;
  GstElement* volume_;
};

class GstAudioOutput final : public AudioOutput {
 public:
  // `probeName` is the echo probe's name; the canceller of a microphone takes it.
  static std::shared_ptr<GstAudioOutput> create(std::shared_ptr<JackLookout> jack, const std::string& deviceId,
                                                std::string probeName, std::string* error);
  void onAudioData(const int16_t* pcm, int32_t bits, int32_t sampleRate, size_t channels, size_t frames) override;
  void setVolume(double volume) override;
  bool setDevice(const std::string& deviceId) override;
  const std::string& probeName() const { return probeName_; }

 private:
  GstAudioOutput(std::shared_ptr<JackLookout> jack, std::shared_ptr<Playback> playback, std::string probeName)
      : jack_(std::move(jack)), probeName_(std::move(probeName)), playback_(std::move(playback)) {}
  std::shared_ptr<Playback> current();

  const std::shared_ptr<JackLookout> jack_;  // for the moves
  const std::string probeName_;
  std::mutex mutex_;  // guards playback_ (the switch); pushes run outside it
  std::shared_ptr<Playback> playback_;
  std::mutex moveMutex_;  // one move at a time
  std::atomic<double> volume_{1.0};
};

inline constexpr double kMaxOutputVolume = 1.5;

}  // namespace rtc::detail
