/*
 * Opens a media file through FFmpeg with a protocol whitelist set for that one call. A name ending
 * in .m3u8 first gets a context with segment routing attached; the caller owns the input it
 * receives.
 */
#include "scene/local_media.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "scene/playlist_segments.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace player {

namespace local_media {

bool IsPlaylist(const std::string& path) {
  constexpr std::string_view kExtension = ".m3u8";
  // The comparison is strict, so a name that is only ".m3u8" is no playlist, while "a.M3U8" is
  // one.
  return path.size() > kExtension.size() &&
         std::equal(kExtension.begin(), kExtension.end(), path.end() - static_cast<long>(kExtension.size()),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace local_media

AVFormatContext* OpenLocalMedia(const std::string& path, bool with_streams) {
  if (path.empty()) return nullptr;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  AVFormatContext* input = nullptr;
  if (local_media::IsPlaylist(path)) {
    // avformat_open_input would allocate the context itself, but the routing has to be attached
    // before the open.
    input = avformat_alloc_context();
    if (input == nullptr) {
      av_dict_free(&options);
      return nullptr;
    }
    RouteFetchedPlaylistSegments(input, &options);
  }
  const std::string url = "file:" + path;
  const int opened = avformat_open_input(&input, url.c_str(), nullptr, &options);
  // The open leaves unused entries in the dictionary, so it is freed either way. A failed open has
  // already freed the context.
  av_dict_free(&options);
  if (opened < 0) return nullptr;
  if (with_streams && avformat_find_stream_info(input, nullptr) < 0) {
    avformat_close_input(&input);
    return nullptr;
  }
  return input;
}

}  // namespace player
