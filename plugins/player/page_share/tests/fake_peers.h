// A WebRTC layer for the publisher's own rules: every creation can be made to fail,
// descriptions complete at once (or fail), and the calls are written down. The test
// plays the library's threads by calling the observer itself.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rtc/peer.h"

namespace page_share_test {

// Scripts the peer layer from one factory that owns the script and the call log. Each peer it
// makes keeps references to both, so a change to the script takes effect on the peer's next call,
// and a peer must not be used after its factory is gone. Offer and description callbacks run
// inside the call that asked for them, on the caller's thread. The factory also keeps the last
// peer and sources it made, where a test reads what was pushed or finds the observer to call.
constexpr const char* kValidSdp = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n";

// One value at a time, so a test stops the setup at a single step; the last two refuse in the
// peer's addTrack, the others make a factory method return null.
enum class FailAt { nothing, peer, videoSource, videoTrack, audioSource, audioTrack, addVideo, addAudio };

struct PeerScript {
  FailAt failAt = FailAt::nothing;
  bool failOffer = false;
  bool failRemote = false;
  std::string failMessage;  // the library's message; empty: none given
  // Ends in CR LF already, so WithCrLfEnd leaves it as it is; a test of that step sets a text with
  // another ending.
  std::string offerText = kValidSdp;
};

class FakeTrack final : public rtc::MediaTrack {
 public:
  explicit FakeTrack(std::string kind) : kind_(std::move(kind)) {}
  std::string kind() const override { return kind_; }
  std::string id() const override { return kind_; }
  bool enabled() const override { return true; }
  void setEnabled(bool) override {}
  void addAudioSink(std::weak_ptr<rtc::AudioSink> sink) override { sinks.push_back(std::move(sink)); }
  // Counts the calls only: the sink stays in `sinks`, so its size tells how many were ever added,
  // not how many are attached now.
  void removeAudioSink(const rtc::AudioSink*) override { ++removed; }
  void addVideoSink(std::weak_ptr<rtc::VideoSink>) override {}
  void removeVideoSink(const rtc::VideoSink*) override {}
  // Weak, as handed over: a test must lock an entry before it delivers sound, and the entry does
  // not keep the sink alive.
  std::vector<std::weak_ptr<rtc::AudioSink>> sinks;
  int removed = 0;

 private:
  std::string kind_;
};

class FakeVideoSource final : public rtc::VideoSource {
 public:
  bool pushFrame(const rtc::I420Frame& frame) override {
    std::lock_guard<std::mutex> lock(mutex);
    // Only the size is kept, so a pushed frame's planes need not outlive the call.
    sizes.emplace_back(frame.width, frame.height);
    return true;
  }
  std::mutex mutex;
  std::vector<std::pair<int32_t, int32_t>> sizes;
};

class FakeAudioSource final : public rtc::AudioSource {
 public:
  void captureFrame(const int16_t* pcm, int32_t, int32_t rate, size_t, size_t frames) override {
    std::lock_guard<std::mutex> lock(mutex);
    // Copies `frames` samples without regard to the channel count, which is the whole block for
    // mono sound: 160 frames give 160 samples.
    blocks.push_back({rate, std::vector<int16_t>(pcm, pcm + frames)});
  }
  struct Block {
    int32_t rate;
    std::vector<int16_t> samples;
  };
  std::mutex mutex;
  std::vector<Block> blocks;
};

class FakeSender final : public rtc::RtpSender {
 public:
  explicit FakeSender(std::shared_ptr<rtc::MediaTrack> track) : track_(std::move(track)) {}
  std::shared_ptr<rtc::MediaTrack> track() const override { return track_; }
  bool replaceTrack(std::shared_ptr<rtc::MediaTrack> track) override {
    track_ = std::move(track);
    return true;
  }

 private:
  std::shared_ptr<rtc::MediaTrack> track_;
};

class FakePeer final : public rtc::PeerConnection {
 public:
  explicit FakePeer(const PeerScript& script, std::vector<std::string>& log) : script_(script), log_(log) {}
  std::shared_ptr<rtc::RtpSender> addTrack(std::shared_ptr<rtc::MediaTrack> track,
                                           const std::vector<std::string>&) override {
    const bool video = track->kind() == "video";
    log_.push_back("addTrack " + track->kind());
    // The attempt is logged before the refusal, so with addAudio the log still ends in "addTrack
    // audio".
    if (video ? script_.failAt == FailAt::addVideo : script_.failAt == FailAt::addAudio) return nullptr;
    return std::make_shared<FakeSender>(track);
  }
  bool removeTrack(const std::shared_ptr<rtc::RtpSender>&) override { return true; }
  std::vector<std::shared_ptr<rtc::RtpTransceiver>> transceivers() override { return {}; }
  void getStats(rtc::StatsCallback ok, rtc::FailureCallback) override { ok({}); }
  rtc::PeerConnectionState connectionState() const override { return rtc::PeerConnectionState::initial; }
  rtc::IceConnectionState iceConnectionState() const override { return rtc::IceConnectionState::initial; }
  bool addTransceiver(rtc::MediaKind, rtc::Direction, const std::vector<std::string>&) override { return true; }
  void registerObserver(std::weak_ptr<rtc::PeerObserver> o) override { observer = std::move(o); }
  // Leaves `observer` set, so a test can still deliver a late callback after the publisher has
  // deregistered.
  void deregisterObserver() override { log_.push_back("deregister"); }
  void createOffer(const rtc::OfferOptions& options, rtc::SdpCallback ok, rtc::FailureCallback fail) override {
    log_.push_back(std::string("createOffer audio=") + (options.receiveAudio ? "1" : "0") +
                   " video=" + (options.receiveVideo ? "1" : "0"));
    // Completes before createOffer returns, so a caller holding a non-recursive lock that its
    // callback also takes would deadlock here.
    if (script_.failOffer) return fail(script_.failMessage);
    ok(script_.offerText, "offer");
  }
  void createAnswer(rtc::SdpCallback ok, rtc::FailureCallback) override {
    log_.push_back("createAnswer");
    ok(kValidSdp, "answer");
  }
  void setLocalDescription(const std::string&, const std::string& type, rtc::DoneCallback ok,
                           rtc::FailureCallback) override {
    log_.push_back("setLocal " + type);
    ok();
  }
  void setRemoteDescription(const std::string&, const std::string& type, rtc::DoneCallback ok,
                            rtc::FailureCallback fail) override {
    log_.push_back("setRemote " + type);
    if (script_.failRemote) return fail(script_.failMessage);
    ok();
  }
  bool addIceCandidate(const std::string&, int32_t index, const std::string& candidate) override {
    // The media id is left out: candidate "a" with index 0 is logged as "candidate a 0".
    log_.push_back("candidate " + candidate + " " + std::to_string(index));
    return true;
  }
  rtc::PeerStats stats() const override { return {}; }
  void close() override { log_.push_back("close"); }
  std::weak_ptr<rtc::PeerObserver> observer;

 private:
  // References into the factory, not copies: setting failRemote after the offer still fails the
  // answer that follows.
  const PeerScript& script_;
  std::vector<std::string>& log_;
};

class FakePeerFactory final : public rtc::PeerFactory {
 public:
  std::shared_ptr<rtc::PeerConnection> createPeerConnection(const rtc::PeerConfig&) override {
    if (script.failAt == FailAt::peer) return nullptr;
    peer = std::make_shared<FakePeer>(script, log);
    return peer;
  }
  std::shared_ptr<rtc::VideoSource> createVideoSource(const std::string&) override {
    if (script.failAt == FailAt::videoSource) return nullptr;
    return video = std::make_shared<FakeVideoSource>();
  }
  std::shared_ptr<rtc::MediaTrack> createVideoTrack(std::shared_ptr<rtc::VideoSource>, const std::string&) override {
    return script.failAt == FailAt::videoTrack ? nullptr : std::make_shared<FakeTrack>("video");
  }
  std::shared_ptr<rtc::AudioSource> createAudioSource(const std::string&) override {
    if (script.failAt == FailAt::audioSource) return nullptr;
    return audio = std::make_shared<FakeAudioSource>();
  }
  std::shared_ptr<rtc::MediaTrack> createAudioTrack(std::shared_ptr<rtc::AudioSource>, const std::string&) override {
    return script.failAt == FailAt::audioTrack ? nullptr : std::make_shared<FakeTrack>("audio");
  }
  std::vector<rtc::RtpCodecCapability> receiverCapabilities(rtc::MediaKind) override { return {}; }
  // Null before a peer exists, before an observer is registered and once the observer is
  // destroyed; otherwise the returned pointer keeps it alive while the test calls it.
  std::shared_ptr<rtc::PeerObserver> observer() const { return peer ? peer->observer.lock() : nullptr; }

  PeerScript script;
  std::vector<std::string> log;
  std::shared_ptr<FakePeer> peer;
  std::shared_ptr<FakeVideoSource> video;
  std::shared_ptr<FakeAudioSource> audio;
};

}  // namespace page_share_test
