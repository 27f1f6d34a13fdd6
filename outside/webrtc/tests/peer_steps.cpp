/*
 * Turns the library's callbacks into state that a test can poll and calls that it can wait on. The
 * callbacks fill the candidate and track lists under one mutex and raise atomic counters and
 * flags, while the test reads them through take(), remote() and the public members. Each await
 * function starts one asynchronous step and blocks for at most kSignalling, so a caller gets its
 * steps in order by calling them one after another.
 */
#include "peer_steps.h"

#include <future>
#include <utility>

namespace rtc_test {

void Endpoint::onConnectionState(rtc::PeerConnectionState s) {
  // The flag latches: a later state does not clear it, so it tells that the connection was up
  // once.
  if (s == rtc::PeerConnectionState::connected) connected = true;
}

void Endpoint::onIceCandidate(const rtc::IceCandidate& c) {
  std::lock_guard<std::mutex> lock(mutex_);
  candidates_.push_back(c);
}

void Endpoint::onTrack(std::shared_ptr<rtc::MediaTrack> track) {
  if (track->kind() == "audio") {
    track->addAudioSink(pcm);
  } else {
    // shared_from_this() throws unless a shared_ptr owns the endpoint, so create it with
    // make_shared.
    track->addVideoSink(std::static_pointer_cast<rtc::VideoSink>(shared_from_this()));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  tracks_.push_back(std::move(track));
}

std::vector<rtc::IceCandidate> Endpoint::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Leaves the list empty, so a candidate is handed out once.
  return std::exchange(candidates_, {});
}

std::shared_ptr<rtc::MediaTrack> Endpoint::remote(const std::string& kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& track : tracks_) {
    if (track->kind() == kind) return track;
  }
  return nullptr;
}

std::string awaitSdp(rtc::PeerConnection& pc, bool offer, rtc::OfferOptions options) {
  // The callbacks share ownership of the promise, so one that fires after the timeout still finds
  // it alive.
  auto done = std::make_shared<std::promise<std::string>>();
  const auto ok = [done](const std::string& sdp, const std::string&) { done->set_value(sdp); };
  const auto fail = [done](const std::string& m) { done->set_value("failed: " + m); };
  if (offer) {
    pc.createOffer(options, ok, fail);
  } else {
    pc.createAnswer(ok, fail);
  }
  auto future = done->get_future();
  return future.wait_for(kSignalling) == std::future_status::ready ? future.get() : "timeout";
}

bool awaitDescription(rtc::PeerConnection& pc, bool local, const std::string& sdp, const std::string& type) {
  auto done = std::make_shared<std::promise<bool>>();
  const auto ok = [done] { done->set_value(true); };
  const auto fail = [done](const std::string&) { done->set_value(false); };
  if (local) {
    pc.setLocalDescription(sdp, type, ok, fail);
  } else {
    pc.setRemoteDescription(sdp, type, ok, fail);
  }
  auto future = done->get_future();
  return future.wait_for(kSignalling) == std::future_status::ready && future.get();
}

std::vector<rtc::StatsReport> awaitStats(rtc::PeerConnection& pc) {
  auto done = std::make_shared<std::promise<std::vector<rtc::StatsReport>>>();
  pc.getStats([done](const std::vector<rtc::StatsReport>& reports) { done->set_value(reports); },
              [done](const std::string&) { done->set_value({}); });
  auto future = done->get_future();
  return future.wait_for(kSignalling) == std::future_status::ready ? future.get() : std::vector<rtc::StatsReport>{};
}

}  // namespace rtc_test
