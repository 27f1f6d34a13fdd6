// The segments of a local playlist (.m3u8) that live at https addresses: FFmpeg's
// playlist demuxer opens every segment, key and init section through the input's
// io_open, which this routes: the playlist and the local files directly beside it
// through FFmpeg's own file protocol (every such open whitelists "file" alone),
// addresses the HTTPS fetcher takes (only https, plain http where the fetch options
// allow it) through the fetcher, anything else (other local files, concat:, data:,
// crypto+…, …) is refused.
#pragma once

struct AVDictionary;
struct AVFormatContext;

namespace player {

// Installs the routing on an input allocated with avformat_alloc_context, before
// avformat_open_input; `options` gets the playlist demuxer's settings that keep it
// on io_open (one connection per segment).
void RouteFetchedPlaylistSegments(AVFormatContext* input, AVDictionary** options);

}  // namespace player
