// Which window id and which block of 64 native positions a new live extension window
// gets, and the one-time token that admits its connection.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pages/app_video_preview/live_extension_window_context.h"

namespace live_extension {

inline constexpr int kConfiguredMaxCells = 256;
inline constexpr int kWindowCapacity = 64;

// The smallest id from 1 to (256 - primary) / 64 not in use.
std::optional<int> takeAvailableWindowId(const std::set<int>& inUse, int primaryCellCount);
// The first base from the primary count on, in steps of 64, whose range is safe beside
// the windows that exist.
std::optional<int> nextAvailableBasePosition(const std::vector<const pages::LiveExtensionWindowContext*>& others,
                                             int primaryCellCount);
// 24 secure random bytes as 48 lower-case hex digits; empty when the generator failed.
std::string createToken();
// Equal texts, compared without an early end (the time says nothing of the content).
bool tokensEqual(const std::string& a, const std::string& b);

}  // namespace live_extension
