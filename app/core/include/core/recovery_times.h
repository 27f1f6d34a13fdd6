// Every time limit and back-off by which a device link and the pages that show it come
// back from a stalled or dropped network, by name, in one table: how long one attempt
// may wait for a device before it counts as failed, and how long the pages wait between
// their attempts. The values are the process's; a start-up (or a test) may set shorter
// ones, so that a rule is exercised as the same rule with its times scaled down.
// Times on core::Clock, UI thread.
#pragma once

#include <chrono>

namespace core {

struct RecoveryTimes {
  using Duration = std::chrono::milliseconds;

  // ---- the P2P link of a session (device/p2p_device/p2p_connect.cpp) ----
  // One attempt to bring the link up.
  Duration linkAttempt{20000};
  // A running attempt to end before a disconnect, the plugin's report of the lost
  // link, and the service's answer about the device's last contact.
  Duration linkWait{10000};
  // The second wake-up request after the first (device/commands/wakeup_command.cpp).
  Duration wakeupRepeat{3000};
  // A session that dropped with the remote close, or whose login found the factory
  // password, connects again after this (device/camera_device/camera_connect.cpp).
  Duration reconnectDelay{1000};
  // A connected session must answer the liveness question (a keep-alive, an NVR's
  // heart) within this, else its link counts as dead and is taken down.
  Duration livenessAnswer{5000};

  // ---- the live page's reconnects (pages/app_video_preview/parts/live_reconnect_logic.cpp) ----
  // Back-off between attempts of a device that does not come back: the first wait,
  // doubled after each failed attempt up to the longest.
  Duration reconnectFirstWait{1000};
  Duration reconnectLongestWait{8000};
  // A restart lets the old cells go: it looks this often, this many times.
  Duration restartReleaseCheck{100};
  int restartReleaseChecks = 20;
  // And waits this long before it starts.
  Duration restartSettle{200};

  // ---- NVR channels waiting for their device (parts/live_nvr_waiting_slots.cpp) ----
  Duration nvrWaitingCheck{1000};
  Duration nvrWaitingRetry{3000};

  // The process's table.
  static RecoveryTimes& current();
};

}  // namespace core
