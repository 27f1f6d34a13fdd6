// The channel a replay address names: the channel of a local unite playlist, or the
// path part before "ts" of a cloud address. The addresses come from the cloud.
#pragma once

#include <optional>
#include <string>

namespace pages::cloud_play {

// The channel of a local unite playlist name "…_<channel>_<10..13 digits>[_merged_<n>].m3u8".
std::optional<int> uniteM3u8Channel(const std::string& path);

// The channel of one replay address: a local unite playlist's channel, else the
// number in the path part right before the first part "ts".
std::optional<int> cloudPlaybackUrlChannel(const std::string& url);

}  // namespace pages::cloud_play
