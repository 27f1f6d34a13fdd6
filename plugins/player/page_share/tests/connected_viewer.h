// Brings a publisher and a test viewer to "connected": the viewer answers the offer,
// and the candidates of both go across until the publisher reports the state.
#pragma once

#include <chrono>
#include <thread>

#include "page_share/page_share_native_webrtc_publisher.h"
#include "page_share_fakes.h"
#include "test_viewer.h"

namespace page_share_test {

// Hands each side the other's new candidates.
inline void PumpCandidates(app_player_desktop::PageShareNativeWebRtcPublisher& publisher, EventLog& events,
                           rtc_test::TestViewer& viewer) {
  for (const auto& c : events.takeCandidates()) (void)viewer.addCandidate({c.candidate, c.sdpMid, c.sdpMLineIndex});
  for (const auto& c : viewer.takeCandidates())
    (void)publisher.AddRemoteCandidate(c.candidate, c.sdpMid, c.sdpMLineIndex);
}

// Pumps candidates until the publisher reports "connected" or the time is up.
inline bool WaitConnected(app_player_desktop::PageShareNativeWebRtcPublisher& publisher, EventLog& events,
                          rtc_test::TestViewer& viewer, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!events.wait("connectionState", std::chrono::milliseconds(0), "connected")) {
    if (std::chrono::steady_clock::now() >= until) return false;
    PumpCandidates(publisher, events, viewer);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The viewer answers `offer`, the publisher applies the answer, and both connect.
inline bool ConnectViewer(app_player_desktop::PageShareNativeWebRtcPublisher& publisher, EventLog& events,
                          rtc_test::TestViewer& viewer, const std::string& offer, std::chrono::milliseconds timeout) {
  const auto answer = viewer.answer(offer, timeout);
  return answer && publisher.SetRemoteAnswer(*answer) && WaitConnected(publisher, events, viewer, timeout);
}

}  // namespace page_share_test
