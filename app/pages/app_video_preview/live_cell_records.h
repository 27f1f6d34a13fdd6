// The records of the main window's live cells that keep their place without a live
// picture (waiting for an NVR channel, timed out, broken down) and of the positions
// held for a device while its start runs. Plain values.
#pragma once

#include <compare>
#include <string>

namespace pages {

// The main window's positions, 0 to 63 over all pages of the layout shown.
inline constexpr int kMainCellCount = 64;
// The native live layout's positions: the main window's, then three blocks of 64 for
// the extension windows.
inline constexpr int kGlobalCellCount = 256;

inline bool isMainPosition(int position) { return position >= 0 && position < kMainCellCount; }
inline bool isGlobalPosition(int position) { return position >= 0 && position < kGlobalCellCount; }

// A main cell whose stream broke down and that stays with its device channel.
struct DisconnectedMainLiveSlot {
  std::string deviceId;
  int channel = 0;
  int textureId = 0;  // the texture the cell showed
  bool matches(const std::string& device, int ch) const { return deviceId == device && channel == ch; }
  bool operator==(const DisconnectedMainLiveSlot&) const = default;
};

enum class LivePreviewWaitingReason { connecting, waking };

// A cell held for an NVR channel that waits for its connection or its wake-up.
struct LivePreviewWaitingSlot {
  std::string deviceId;
  int channel = 0;
  std::string title;
  LivePreviewWaitingReason reason = LivePreviewWaitingReason::connecting;
  bool matches(const std::string& device, int ch) const { return deviceId == device && channel == ch; }
  bool operator==(const LivePreviewWaitingSlot&) const = default;
};

// A broken-down cell whose device the page is connecting again: it shows that it
// waits (waking a battery camera, else connecting) and offers to try again at once.
struct LiveReconnectingSlot {
  std::string deviceId;
  int channel = 0;
  std::string title;
  LivePreviewWaitingReason reason = LivePreviewWaitingReason::connecting;
  bool operator==(const LiveReconnectingSlot&) const = default;
};

// A cell whose preview reached its time limit.
struct LivePreviewTimedOutSlot {
  std::string deviceId;
  int channel = 0;
  int textureId = 0;
  std::string title;
  bool operator==(const LivePreviewTimedOutSlot&) const = default;
};

// A main position held for one channel of a device from a granted capacity check to
// the end of that device's start.
struct PendingMainLivePositionOwner {
  std::string deviceId;
  int channel = 0;
  bool matches(const std::string& device, int ch) const { return deviceId == device && channel == ch; }
};

}  // namespace pages
