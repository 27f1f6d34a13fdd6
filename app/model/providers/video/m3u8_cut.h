// Cutting one segment out of a unified-cloud HLS playlist into a playlist of its own,
// which the player opens as a local file. The server's playlist is outside input: every
// address that reaches the cut (segment, map and key URIs) is resolved against the
// playlist's own address and must be https (http only when allowed for tests);
// anything else (file:, concat:, data:, ...) gives the empty playlist.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace model::m3u8 {

inline constexpr std::string_view kEmptyPlaylist = "#EXTM3U\n#EXT-X-ENDLIST\n";
// The duration taken when a segment has no readable "#EXTINF:" line.
inline constexpr double kDefaultSegmentSeconds = 12;

struct CutSource {
  std::string playlistUrl;  // the address the playlist was fetched from
  bool allowHttp = false;
};

// Removes every backslash directly followed by a line feed, with that line feed.
std::string removeLineContinuations(std::string_view body);

// The seconds of a "#EXTINF:" line: the decimal before the first comma; 12 without a
// line, for another line, or for a value that does not read as a finite duration.
double parseExtInfDuration(std::optional<std::string_view> line);

// The single-segment playlist of the segment whose address holds both times (else the
// first segment), or kEmptyPlaylist without an address or with a refused one.
std::string buildSingleSegmentM3u8(std::string_view playlist, int64_t startMs, int64_t endMs,
                                   const CutSource& source);

}  // namespace model::m3u8
