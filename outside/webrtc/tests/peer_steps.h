// Steps of a test that plays one end of a connection itself: an observer that keeps
// the candidates, the remote tracks (sound counted, pictures counted), and blocking
// waits for the library's asynchronous steps.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rtc/peer.h"

namespace rtc_test {

// The most any signalling step may take: a loaded machine makes the certificates and
// the offer slowly.
inline constexpr std::chrono::seconds kSignalling{20};

class PcmCounter final : public rtc::AudioSink {
 public:
  void onAudioData(const int16_t*, int32_t bits, int32_t, size_t channels, size_t frames) override {
    if (bits == 16 && channels == 1) samples += frames;
  }
  std::atomic<uint64_t> samples{0};
};

class Endpoint final : public rtc::PeerObserver, public rtc::VideoSink, public std::enable_shared_from_this<Endpoint> {
 public:
  void onConnectionState(rtc::PeerConnectionState s) override;
  void onIceConnectionState(rtc::IceConnectionState) override {}
  void onIceCandidate(const rtc::IceCandidate& c) override;
  // Sound goes to `pcm`, pictures to the frame count.
  void onTrack(std::shared_ptr<rtc::MediaTrack> track) override;
  void onTrackRemoved(std::shared_ptr<rtc::MediaTrack>) override {}
  void onFrame(const rtc::I420Frame&) override { ++frames; }
  std::vector<rtc::IceCandidate> take();
  // The first remote track of the kind, or null.
  std::shared_ptr<rtc::MediaTrack> remote(const std::string& kind);

  std::shared_ptr<PcmCounter> pcm = std::make_shared<PcmCounter>();
  std::atomic<uint64_t> frames{0};
  std::atomic<bool> connected{false};

 private:
  std::mutex mutex_;
  std::vector<rtc::IceCandidate> candidates_;
  std::vector<std::shared_ptr<rtc::MediaTrack>> tracks_;
};

// The SDP made, or "failed: <message>" / "timeout".
std::string awaitSdp(rtc::PeerConnection& pc, bool offer, rtc::OfferOptions options = {true, false});
bool awaitDescription(rtc::PeerConnection& pc, bool local, const std::string& sdp, const std::string& type);
// Empty when the read failed or took too long.
std::vector<rtc::StatsReport> awaitStats(rtc::PeerConnection& pc);

}  // namespace rtc_test
