#include "services/page_share_guest/page_share_guest_media_platform.h"

#include <mutex>
#include <utility>

namespace services {
namespace {

// One object made by `make` at the first use; threads may ask at once.
template <typename T>
class OnFirstUse {
 public:
  explicit OnFirstUse(std::shared_ptr<T> (*make)()) : make_(make) {}
  T* get() {
    // `call_once` makes other threads wait until the attempt is over. A null result counts as done
    // and isn't tried again; if `make_` throws, the flag stays open and the next call tries once
    // more.
    std::call_once(once_, [this] { made_ = make_(); });
    return made_.get();
  }

 private:
  std::shared_ptr<T> (*make_)();
  std::once_flag once_;
  std::shared_ptr<T> made_;
};

class LazyPeerFactory final : public rtc::PeerFactory {
 public:
  std::shared_ptr<rtc::PeerConnection> createPeerConnection(const rtc::PeerConfig& config) override {
    auto* factory = real_.get();
    return factory ? factory->createPeerConnection(config) : nullptr;
  }
  std::shared_ptr<rtc::VideoSource> createVideoSource(const std::string& label) override {
    auto* factory = real_.get();
    return factory ? factory->createVideoSource(label) : nullptr;
  }
  std::shared_ptr<rtc::MediaTrack> createVideoTrack(std::shared_ptr<rtc::VideoSource> source,
                                                    const std::string& trackId) override {
    auto* factory = real_.get();
    return factory ? factory->createVideoTrack(std::move(source), trackId) : nullptr;
  }
  std::shared_ptr<rtc::AudioSource> createAudioSource(const std::string& label) override {
    auto* factory = real_.get();
    return factory ? factory->createAudioSource(label) : nullptr;
  }
  std::shared_ptr<rtc::MediaTrack> createAudioTrack(std::shared_ptr<rtc::AudioSource> source,
                                                    const std::string& trackId) override {
    auto* factory = real_.get();
    return factory ? factory->createAudioTrack(std::move(source), trackId) : nullptr;
  }
  std::vector<rtc::RtpCodecCapability> receiverCapabilities(rtc::MediaKind kind) override {
    auto* factory = real_.get();
    return factory ? factory->receiverCapabilities(kind) : std::vector<rtc::RtpCodecCapability>{};
  }

 private:
  // Holds just the function's address until a method asks for the factory.
  OnFirstUse<rtc::PeerFactory> real_{rtc::makePeerFactory};
};

class LazyAudioDevices final : public rtc::AudioDevices {
 public:
  std::vector<rtc::MediaDeviceInfo> listDevices() override {
    auto* devices = real_.get();
    return devices ? devices->listDevices() : std::vector<rtc::MediaDeviceInfo>{};
  }
  std::shared_ptr<rtc::AudioOutput> createOutput(const std::string& deviceId, std::string* error) override {
    if (auto* devices = real_.get()) return devices->createOutput(deviceId, error);
    // `error` may be null. It is filled here only when there are no devices; otherwise the real
    // object gets the same pointer to report through.
    if (error) *error = "sound devices unavailable";
    return nullptr;
  }
  std::unique_ptr<rtc::MicrophoneCapture> startMicrophone(const rtc::MicrophoneConstraints& constraints,
                                                          std::shared_ptr<rtc::AudioSource> source,
                                                          std::string* error) override {
    if (auto* devices = real_.get()) return devices->startMicrophone(constraints, std::move(source), error);
    if (error) *error = "sound devices unavailable";
    return nullptr;
  }

 private:
  OnFirstUse<rtc::AudioDevices> real_{rtc::makeAudioDevices};
};

}  // namespace

std::shared_ptr<rtc::PeerFactory> pageShareGuestPeerFactory() { return std::make_shared<LazyPeerFactory>(); }

std::shared_ptr<rtc::AudioDevices> pageShareGuestAudioDevices() { return std::make_shared<LazyAudioDevices>(); }

}  // namespace services
