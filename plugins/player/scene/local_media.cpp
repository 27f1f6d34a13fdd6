#include "scene/local_media.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace player {

AVFormatContext* OpenLocalMedia(const std::string& path, bool with_streams) {
  if (path.empty()) return nullptr;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  AVFormatContext* input = nullptr;
  const std::string url = "file:" + path;
  const int opened = avformat_open_input(&input, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return nullptr;
  if (with_streams && avformat_find_stream_info(input, nullptr) < 0) {
    avformat_close_input(&input);
    return nullptr;
  }
  return input;
}

}  // namespace player
