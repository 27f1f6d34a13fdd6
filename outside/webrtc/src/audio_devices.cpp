/*
 * Starts GStreamer once, checks that the needed elements exist, and hands out objects that list,
 * play and capture sound. Device listing, outputs and microphones go through one shared JACK
 * lookout. Each output created is remembered weakly, so a microphone started later can be given
 * the echo probe name of the newest one still alive. The output to be cancelled must therefore
 * exist before its microphone starts.
 */
#include "rtc/audio_devices.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "audio_endpoints.h"
#include "audio_playback.h"
#include "gst_common.h"
#include "microphone_capture.h"

namespace rtc {

namespace {

using detail::GstAudioOutput;
using detail::GstMicrophoneCapture;

constexpr const char* kSoundElements[] = {"appsrc",          "appsink",   "audioconvert", "audioresample",
                                           "capsfilter",      "volume",    "webrtcdsp",    "webrtcechoprobe"};

void setError(std::string* out, const std::string& error) {
  if (out != nullptr) *out = error;
}

class GstAudioDevices final : public AudioDevices {
 public:
  std::vector<MediaDeviceInfo> listDevices() override {
    std::vector<MediaDeviceInfo> devices;
    for (auto& endpoint : detail::listAudioEndpoints(*jack_)) devices.push_back(std::move(endpoint.info));
    return devices;
  }

  std::shared_ptr<AudioOutput> createOutput(const std::string& deviceId, std::string* error) override {
    std::string failure;
    // Each output's probe has a name of its own in the process; a microphone takes
    // the newest's.
    static std::atomic<uint64_t> outputCount{0};
    // The counter is raised before use, so the first name ends in 1; a failed creation uses up its
    // number too.
    auto output =
        GstAudioOutput::create(jack_, deviceId, "corvane-echo-probe-" + std::to_string(++outputCount), &failure);
    if (output == nullptr) {
      setError(error, failure);
      return nullptr;
    }
    // Locked only after the device is open, so a slow opening does not hold up newestProbe().
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(outputs_, [](const std::weak_ptr<GstAudioOutput>& o) { return o.expired(); });
    outputs_.push_back(output);
    return output;
  }

  std::unique_ptr<MicrophoneCapture> startMicrophone(const MicrophoneConstraints& constraints,
                                                    std::shared_ptr<AudioSource> source,
                                                    std::string* error) override {
    std::string failure;
    // The probe name is read once, here; outputs created later do not change it.
    auto capture = GstMicrophoneCapture::start(*jack_, constraints, newestProbe(), std::move(source), &failure);
    if (capture == nullptr) setError(error, failure);
    return capture;
  }

 private:
  std::string newestProbe() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Newest last, hence backwards: with outputs 1, 2 and 3 created and 3 released, this gives the
    // name ending in 2.
    for (auto it = outputs_.rbegin(); it != outputs_.rend(); ++it) {
      if (const auto output = it->lock()) return output->probeName();
    }
    return {};
  }

  const std::shared_ptr<detail::JackLookout> jack_ = detail::makeJackLookout();
  std::mutex mutex_;
  std::vector<std::weak_ptr<GstAudioOutput>> outputs_;
};

bool startSoundFramework() {
  GError* error = nullptr;
  if (!gst_init_check(nullptr, nullptr, &error)) {
    g_clear_error(&error);
    return false;
  }
  for (const char* name : kSoundElements) {
    detail::GstRef<GstElementFactory> factory(gst_element_factory_find(name));
    if (!factory) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<AudioDevices> makeAudioDevices() {
  static std::once_flag once;
  static bool started = false;
  // A failed start is remembered too: later calls return null until the process restarts.
  std::call_once(once, [] { started = startSoundFramework(); });
  if (!started) return nullptr;
  return std::make_shared<GstAudioDevices>();
}

}  // namespace rtc
