/*
 * Turns load policies into their text names and back by scanning one table, so both directions use
 * the same spelling.
 */
#include "widgets/file_panel/replay_timeline_load_policy.h"

#include <array>
#include <utility>

namespace widgets {

namespace {
constexpr std::array<std::pair<ReplayTimelineLoadPolicy, std::string_view>, 4> kNames{{
    {ReplayTimelineLoadPolicy::automatic, "auto"},
    {ReplayTimelineLoadPolicy::query, "query"},
    {ReplayTimelineLoadPolicy::refresh, "refresh"},
    {ReplayTimelineLoadPolicy::cacheOnly, "cacheOnly"},
}};
}  // namespace

std::string_view replayTimelineLoadPolicyName(ReplayTimelineLoadPolicy policy) {
  for (const auto& [value, name] : kNames) {
    if (value == policy) return name;
  }
  // Reached only by a value outside the table, which then reads as automatic.
  return "auto";
}

std::optional<ReplayTimelineLoadPolicy> replayTimelineLoadPolicyNamed(std::string_view name) {
  for (const auto& [value, text] : kNames) {
    if (text == name) return value;
  }
  // Matching is exact: "query" gives its policy, "Query" gives nothing.
  return std::nullopt;
}

}  // namespace widgets
