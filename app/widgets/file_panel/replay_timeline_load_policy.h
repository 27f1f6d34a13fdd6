// How a playback page's play-at operation (the outside agent's replay commands) loads
// the day's timeline before it plays: `auto` when it is not loaded, empty or lacks the
// time; `query` always; `refresh` reloads it; `cacheOnly` uses only a loaded one.
#pragma once

#include <optional>
#include <string_view>

namespace widgets {

enum class ReplayTimelineLoadPolicy { automatic, query, refresh, cacheOnly };

// "auto", "query", "refresh", "cacheOnly".
std::string_view replayTimelineLoadPolicyName(ReplayTimelineLoadPolicy policy);
std::optional<ReplayTimelineLoadPolicy> replayTimelineLoadPolicyNamed(std::string_view name);

}  // namespace widgets
