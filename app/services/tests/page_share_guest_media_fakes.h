// A scripted WebRTC facility and sound devices for the receiver's media service: every
// call is written down, descriptions complete at once unless held, and the test plays
// the library's threads by calling the observer itself.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rtc/audio_devices.h"
#include "rtc/peer.h"

namespace media_test {

// Sinks are kept as weak pointers, so a test has to lock one before it delivers to it. The remove
// calls leave both vectors as they are: they list each sink that was added, not those still
// attached.
class FakeTrack final : public rtc::MediaTrack {
 public:
  FakeTrack(std::string kind, std::string id) : kind_(std::move(kind)), id_(std::move(id)) {}
  std::string kind() const override { return kind_; }
  std::string id() const override { return id_; }
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override { enabled_ = enabled; }
  void addAudioSink(std::weak_ptr<rtc::AudioSink> sink) override { audioSinks.push_back(std::move(sink)); }
  void removeAudioSink(const rtc::AudioSink*) override {}
  void addVideoSink(std::weak_ptr<rtc::VideoSink> sink) override { videoSinks.push_back(std::move(sink)); }
  void removeVideoSink(const rtc::VideoSink*) override {}
  std::vector<std::weak_ptr<rtc::AudioSink>> audioSinks;
  std::vector<std::weak_ptr<rtc::VideoSink>> videoSinks;

 private:
  std::string kind_;
  std::string id_;
  bool enabled_ = true;
};

// Writes into a log it only refers to. The vector lives in FakeFactory, which therefore has to
// outlive the senders.
class FakeSender final : public rtc::RtpSender {
 public:
  FakeSender(std::shared_ptr<rtc::MediaTrack> track, std::vector<std::string>& log)
      : track_(std::move(track)), log_(log) {}
  std::shared_ptr<rtc::MediaTrack> track() const override { return track_; }
  bool replaceTrack(std::shared_ptr<rtc::MediaTrack> track) override {
    // The id is read before the move below; afterwards the parameter would be null and each swap
    // would be logged as "replaceTrack none". That text is kept for a null track.
    log_.push_back("replaceTrack " + (track ? track->id() : std::string("none")));
    track_ = std::move(track);
    return true;
  }

 private:
  std::shared_ptr<rtc::MediaTrack> track_;
  std::vector<std::string>& log_;
};

class FakeTransceiver final : public rtc::RtpTransceiver {
 public:
  FakeTransceiver(rtc::MediaKind kind, std::vector<std::string>& log) : kind_(kind), log_(log) {}
  rtc::MediaKind kind() const override { return kind_; }
  // Fixed by kind, so the mid stays the same although transceivers() builds new objects on each
  // call.
  std::string mid() const override { return kind_ == rtc::MediaKind::video ? "video0" : "audio1"; }
  bool setCodecPreferences(const std::vector<rtc::RtpCodecCapability>& codecs) override {
    std::string names;
    // The comma goes before every name but the first: the default capabilities give "codecs
    // video/VP8,video/H264". An empty list logs "codecs " with nothing after it.
    for (const auto& c : codecs) names += (names.empty() ? "" : ",") + c.mimeType;
    log_.push_back("codecs " + names);
    return true;
  }

 private:
  rtc::MediaKind kind_;
  std::vector<std::string>& log_;
};

// What the peer and the factory answer with. Both read it at the time of each call, so a test may
// change a field after the peer exists and the next call follows it.
struct Script {
  std::vector<rtc::RtpCodecCapability> videoCapabilities{{"video/VP8", 90000, 0}, {"video/H264", 90000, 0}};
  bool videoTransceiver = true;
  bool holdRemoteOffer = false;  // setRemoteDescription("offer") waits for releaseRemote()
  // The VP8 line stands here twice and OPUS is in capitals, so a reader of codec names meets both
  // a repeat and an unusual case.
  std::string answerSdp = "v=0\r\na=rtpmap:96 VP8/90000\r\na=rtpmap:111 OPUS/48000/2\r\na=rtpmap:96 VP8/90000\r\n";
  // Video comes first and audio second, in step with the mids "video0" and "audio1".
  std::string talkOfferSdp = "v=0\r\nm=video 9\r\nm=audio 9\r\n";
  std::vector<rtc::StatsReport> stats;
  // When not empty, getStats() fails with this text and the reports in stats are not delivered.
  std::string statsError;
};

// Completions run inside the call that asks for them, before it returns, so a caller must be ready
// for its next step to start while it is still in the previous one.
class FakePeer final : public rtc::PeerConnection {
 public:
  FakePeer(Script& script, std::vector<std::string>& log) : script_(script), log_(log) {}
  std::shared_ptr<rtc::RtpSender> addTrack(std::shared_ptr<rtc::MediaTrack> track,
                                           const std::vector<std::string>&) override {
    log_.push_back("addTrack " + track->id());
    // The peer keeps no list of senders; the caller holds the only reference to this one.
    return std::make_shared<FakeSender>(track, log_);
  }
  bool removeTrack(const std::shared_ptr<rtc::RtpSender>&) override {
    log_.push_back("removeTrack");
    return true;
  }
  std::vector<std::shared_ptr<rtc::RtpTransceiver>> transceivers() override {
    // New objects on each call, so pointers from two calls never match and preferences leave a
    // trace only in the log. Audio stands first and video may be absent: callers have to search by
    // kind, not by position.
    std::vector<std::shared_ptr<rtc::RtpTransceiver>> all{
        std::make_shared<FakeTransceiver>(rtc::MediaKind::audio, log_)};
    if (script_.videoTransceiver) all.push_back(std::make_shared<FakeTransceiver>(rtc::MediaKind::video, log_));
    return all;
  }
  bool addTransceiver(rtc::MediaKind, rtc::Direction, const std::vector<std::string>&) override { return true; }
  // Held weakly, so the peer does not keep its observer alive. Since deregisterObserver() does
  // nothing, events() still finds a living observer afterwards, and a test can play a late event.
  void registerObserver(std::weak_ptr<rtc::PeerObserver> o) override { observer = std::move(o); }
  void deregisterObserver() override {}
  void createOffer(const rtc::OfferOptions&, rtc::SdpCallback ok, rtc::FailureCallback) override {
    log_.push_back("createOffer");
    ok(script_.talkOfferSdp, "offer");
  }
  void createAnswer(rtc::SdpCallback ok, rtc::FailureCallback) override {
    log_.push_back("createAnswer");
    ok(script_.answerSdp, "answer");
  }
  void setLocalDescription(const std::string&, const std::string& type, rtc::DoneCallback ok,
                           rtc::FailureCallback) override {
    log_.push_back("setLocal " + type);
    ok();
  }
  void setRemoteDescription(const std::string&, const std::string& type, rtc::DoneCallback ok,
                            rtc::FailureCallback) override {
    log_.push_back("setRemote " + type);
    // Only an offer can be held; an answer completes at once even with the flag set. The log entry
    // is already written, so a test can see that the call came before it releases it. There is one
    // slot: a second held offer replaces the first.
    if (type == "offer" && script_.holdRemoteOffer) {
      held_ = std::move(ok);
      return;
    }
    ok();
  }
  void releaseRemote() {
    // The slot is emptied before the callback runs. A callback that sets another held offer keeps
    // its new entry, and a second release does nothing.
    if (held_) std::exchange(held_, nullptr)();
  }
  bool addIceCandidate(const std::string& mid, int32_t index, const std::string& candidate) override {
    log_.push_back("candidate " + candidate + " " + mid + " " + std::to_string(index));
    return true;
  }
  rtc::PeerStats stats() const override { return {}; }
  void getStats(rtc::StatsCallback ok, rtc::FailureCallback fail) override {
    // Counted before the outcome is chosen, so failed reads count too.
    ++statsReads;
    if (!script_.statsError.empty()) return fail(script_.statsError);
    ok(script_.stats);
  }
  rtc::PeerConnectionState connectionState() const override { return rtc::PeerConnectionState::connecting; }
  rtc::IceConnectionState iceConnectionState() const override { return rtc::IceConnectionState::checking; }
  void close() override {
    // Logged for the first close only; repeated calls add nothing.
    if (!closed) log_.push_back("close");
    closed = true;
  }
  // Null when no observer was registered or it is already gone.
  std::shared_ptr<rtc::PeerObserver> events() const { return observer.lock(); }

  std::weak_ptr<rtc::PeerObserver> observer;
  bool closed = false;
  int statsReads = 0;

 private:
  Script& script_;
  std::vector<std::string>& log_;
  rtc::DoneCallback held_;
};

class FakeAudioSource final : public rtc::AudioSource {
 public:
  void captureFrame(const int16_t*, int32_t, int32_t, size_t, size_t) override {}
};

// Owns the script and the log that its peers, transceivers and senders refer to, so it must
// outlive them and stay in place while they are used.
class FakeFactory final : public rtc::PeerFactory {
 public:
  std::shared_ptr<rtc::PeerConnection> createPeerConnection(const rtc::PeerConfig&) override {
    log.push_back("createPeer");
    // Points to the newest peer only, while all peers share one log. The strong reference lets a
    // test inspect the peer after the service has dropped it.
    peer = std::make_shared<FakePeer>(script, log);
    return peer;
  }
  // Null here and for video tracks: this factory can only feed code that sends sound.
  std::shared_ptr<rtc::VideoSource> createVideoSource(const std::string&) override { return nullptr; }
  std::shared_ptr<rtc::MediaTrack> createVideoTrack(std::shared_ptr<rtc::VideoSource>, const std::string&) override {
    return nullptr;
  }
  std::shared_ptr<rtc::AudioSource> createAudioSource(const std::string&) override {
    return std::make_shared<FakeAudioSource>();
  }
  std::shared_ptr<rtc::MediaTrack> createAudioTrack(std::shared_ptr<rtc::AudioSource>, const std::string& id) override {
    return std::make_shared<FakeTrack>("audio", id);
  }
  std::vector<rtc::RtpCodecCapability> receiverCapabilities(rtc::MediaKind kind) override {
    // Audio has an empty list; only video codecs are scripted.
    return kind == rtc::MediaKind::video ? script.videoCapabilities : std::vector<rtc::RtpCodecCapability>{};
  }

  Script script;
  std::vector<std::string> log;
  std::shared_ptr<FakePeer> peer;
};

class FakeOutput final : public rtc::AudioOutput {
 public:
  void onAudioData(const int16_t*, int32_t, int32_t, size_t, size_t) override {}
  void setVolume(double volume) override { volumes.push_back(volume); }
  bool setDevice(const std::string& id) override {
    devices.push_back(id);
    return true;
  }
  std::vector<double> volumes;
  std::vector<std::string> devices;
};

// Delivers no samples; holding the object is all there is to a running microphone.
class FakeCapture final : public rtc::MicrophoneCapture {};

class FakeDevices final : public rtc::AudioDevices {
 public:
  std::vector<rtc::MediaDeviceInfo> listDevices() override {
    ++lists;
    return devices;
  }
  std::shared_ptr<rtc::AudioOutput> createOutput(const std::string& id, std::string*) override {
    outputIds.push_back(id);
    // Each call replaces the output the test sees, while outputIds keeps the ids of all of them.
    // Creation cannot fail here, and the error text is left alone.
    output = std::make_shared<FakeOutput>();
    return output;
  }
  std::unique_ptr<rtc::MicrophoneCapture> startMicrophone(const rtc::MicrophoneConstraints& constraints,
                                                          std::shared_ptr<rtc::AudioSource>,
                                                          std::string* error) override {
    // Counts attempts, not successes: a start refused through microphoneWorks is counted and its
    // constraints are stored as well.
    ++microphones;
    lastConstraints = constraints;
    if (!microphoneWorks) {
      // The caller may pass null when it does not want the text.
      if (error) *error = "no microphone";
      return nullptr;
    }
    return std::make_unique<FakeCapture>();
  }

  std::vector<rtc::MediaDeviceInfo> devices{{"audioinput", "mic-1", "Microphone"},
                                            {"audiooutput", "out-1", "Speakers"}};
  std::vector<std::string> outputIds;
  std::shared_ptr<FakeOutput> output;
  int lists = 0;
  int microphones = 0;
  bool microphoneWorks = true;
  rtc::MicrophoneConstraints lastConstraints;
};

}  // namespace media_test
