// The other end of a page share in tests: a peer that answers an offer taking only
// VP8 for pictures, decodes what it receives, and may send a tone of its own.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "rtc/peer.h"

namespace rtc_test {

struct DecodedPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> luma;  // width × height
};

// The strength of the tone of `hz` in 16-bit sound at `rate` (Goertzel, 0..1).
double toneLevel(const std::vector<int16_t>& sound, double hz, double rate);

class TestViewer final : public rtc::PeerObserver,
                         public rtc::VideoSink,
                         public rtc::AudioSink,
                         public std::enable_shared_from_this<TestViewer> {
 public:
  // With `sendsAudio` the viewer also sends sound (its microphone) on the audio m-line.
  static std::shared_ptr<TestViewer> create(rtc::PeerFactory& factory, bool sendsAudio);
  ~TestViewer() override;

  // Adds a microphone after a negotiation (the next offer carries it); false when
  // refused or when the viewer has one.
  bool addMicrophone(rtc::PeerFactory& factory);
  // Applies the offer and gives the answer once it is the local description.
  std::optional<std::string> answer(const std::string& offer, std::chrono::milliseconds timeout);
  // Applies an answer to an offer of the viewer's own.
  bool applyAnswer(const std::string& answer, std::chrono::milliseconds timeout);
  // A new offer of the viewer (renegotiation).
  std::optional<std::string> offer(std::chrono::milliseconds timeout);
  [[nodiscard]] bool addCandidate(const rtc::IceCandidate& candidate);
  std::vector<rtc::IceCandidate> takeCandidates();
  bool waitConnected(std::chrono::milliseconds timeout);
  bool waitFrames(uint64_t count, std::chrono::milliseconds timeout);
  bool waitAudioSamples(uint64_t count, std::chrono::milliseconds timeout);
  uint64_t frames();
  DecodedPicture lastPicture();
  // The strength of the tone of `hz` in the sound received so far (Goertzel, 0..1).
  double toneLevel(double hz);
  // Pushes `ms` milliseconds of a sine tone at 48 kHz mono in 10 ms blocks.
  void sendTone(double hz, std::chrono::milliseconds ms);
  rtc::PeerConnection& peer() { return *peer_; }
  void close();

  void onConnectionState(rtc::PeerConnectionState state) override;
  void onIceConnectionState(rtc::IceConnectionState) override {}
  void onIceCandidate(const rtc::IceCandidate& candidate) override;
  void onTrack(std::shared_ptr<rtc::MediaTrack> track) override;
  void onTrackRemoved(std::shared_ptr<rtc::MediaTrack>) override {}
  void onFrame(const rtc::I420Frame& frame) override;
  void onAudioData(const int16_t* pcm, int32_t bits, int32_t rate, size_t channels, size_t frames) override;

 private:
  TestViewer() = default;
  template <class Predicate>
  bool waitFor(std::chrono::milliseconds timeout, Predicate predicate);
  bool describe(bool local, const std::string& sdp, const std::string& type, std::chrono::milliseconds timeout);
  std::optional<std::string> make(bool offer, std::chrono::milliseconds timeout);

  std::shared_ptr<rtc::PeerConnection> peer_;
  std::shared_ptr<rtc::AudioSource> microphone_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<rtc::IceCandidate> candidates_;
  std::vector<std::shared_ptr<rtc::MediaTrack>> tracks_;
  bool connected_ = false;
  uint64_t frames_ = 0;
  DecodedPicture last_;
  std::vector<int16_t> sound_;
  uint64_t toneSample_ = 0;
};

}  // namespace rtc_test
