// FFmpeg's input on a local media file. Paths come from the app and from files: the
// input takes "file:" + the path with the protocol whitelist "file", so neither the
// path nor anything inside the file can make FFmpeg open an address or another
// protocol. A local playlist (.m3u8) may also name https segments: those are read
// by the HTTPS fetcher (scene/playlist_segments.h), never by FFmpeg's protocols.
#pragma once

#include <string>

struct AVFormatContext;

namespace player {

// The opened input (close with avformat_close_input), or null. `with_streams`: the
// stream information is read too (null when that fails).
AVFormatContext* OpenLocalMedia(const std::string& path, bool with_streams);

}  // namespace player
