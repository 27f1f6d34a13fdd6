// The records of routing a live preview to a live extension window: who owns a cell
// of a window, what a routing request asks for and what it answered.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace pages {

// The device channel a cell of an extension window belongs to (channel: the lens index
// of a camera, the channel number of an NVR).
struct LiveExtensionStreamOwner {
  std::string deviceId;
  int channel = 0;
  bool isNvr = false;
  // Device and channel; the kind is not compared.
  bool matches(const std::string& device, int ch) const { return deviceId == device && channel == ch; }
  bool operator==(const LiveExtensionStreamOwner&) const = default;
};

struct LiveExtensionPreviewRequest {
  std::string deviceId;
  std::optional<uint64_t> nvrChannelMask;        // none for a camera; bit n = channel n
  std::optional<uint64_t> nvrResolutionMask;     // bit n = channel n plays the main stream
  int normalRequiredSlots = 1;                   // cells a camera still needs (1 on NVR requests)
  bool automaticReconnect = false;               // an automatic restart, not a user action
  std::optional<int> targetLocalIndex;           // the cell a drop aims at; none = first free
  std::set<int> blockedGlobalPositions;          // saved for other owners
  std::set<int> allowedSavedConflictPositions;   // blocked ones the user allowed anyway
};

struct LiveExtensionPreviewResult {
  bool success = false;
  int freeSlots = 0;  // the window's free cells when the result was made
  std::optional<std::string> error;
};

}  // namespace pages
