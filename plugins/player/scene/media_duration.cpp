// Duration of a media file in whole seconds, read with FFmpeg's format reader.
#include <cmath>
#include <limits>

#include "scene/local_media.h"
#include "scene/video_layout_manager.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace player {

std::optional<int32_t> VideoLayoutManager::GetMediaDurationSeconds(const std::string& path) {
  AVFormatContext* input = OpenLocalMedia(path, true);
  if (input == nullptr) return std::nullopt;
  // The container's duration counts in AV_TIME_BASE units, microseconds: 12600000 is 12.6 seconds
  // and is returned as 13.
  const bool has_duration = input->duration != AV_NOPTS_VALUE;
  double seconds = has_duration ? static_cast<double>(input->duration) / AV_TIME_BASE : 0.0;
  // Without a positive container duration the longest stream decides, each in its own time base:
  // 90000 ticks of 1/30000 are 3 seconds.
  if (!(seconds > 0)) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
      const AVStream* stream = input->streams[i];
      if (stream->duration == AV_NOPTS_VALUE || stream->time_base.den == 0) continue;
      seconds = std::max(seconds, static_cast<double>(stream->duration) * av_q2d(stream->time_base));
    }
  }
  avformat_close_input(&input);
  // Checked before the rounding so that the cast to int32_t cannot overflow.
  if (!std::isfinite(seconds) || seconds <= 0 || seconds > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(std::lround(seconds));
}

}  // namespace player
