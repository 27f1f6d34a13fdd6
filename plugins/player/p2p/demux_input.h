// One media file of a demuxing source: its bytes, FFmpeg's demuxer over them (a
// custom I/O context: no FFmpeg protocol opens anything), the streams that play
// (H.264, H.265 and MJPEG video with a size, AAC sound) and, for H.264 and H.265,
// the filter that turns MP4 bitstreams into Annex B.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

#include "p2p/avio_adapter.h"
#include "p2p/media_bytes.h"

namespace media {

struct DemuxVideoStream {
  int index = -1;
  AVCodecID codec = AV_CODEC_ID_NONE;
  int framesPerSecond = 0;  // rounded, at most 120; 0 when unknown
  AVBSFContext* annexB = nullptr;
};

class DemuxInput {
 public:
  // `display` names the input in log lines (an address without its query).
  DemuxInput(std::string display, std::unique_ptr<MediaBytes> bytes, const std::atomic<bool>* cancelled);
  ~DemuxInput();
  DemuxInput(const DemuxInput&) = delete;
  DemuxInput& operator=(const DemuxInput&) = delete;

  // Connects (addresses) and reads the headers; false (and `error`) otherwise.
  [[nodiscard]] bool Open(std::string* error);
  bool opened() const { return format_ != nullptr; }

  const std::vector<DemuxVideoStream>& videoStreams() const { return video_; }
  int audioStream() const { return audio_; }
  const AVStream* stream(int index) const { return format_->streams[index]; }

  enum class Next { kPacket, kEnd, kError };
  // The next packet of a stream that plays.
  Next Read(AVPacket* packet);
  // The Annex B form of a video packet (H.264, H.265; others copied).
  [[nodiscard]] bool ToAnnexB(const DemuxVideoStream& stream, const AVPacket& in, AVPacket* out);
  // Milliseconds of a packet time on the input's time line (0 at its stream's start).
  int64_t PacketMs(const AVPacket& packet) const;

  MediaBytes& bytes() { return *bytes_; }
  const MediaBytes& bytes() const { return *bytes_; }
  const std::string& display() const { return display_; }

  bool ended = false;
  int64_t lastMs = 0;

 private:
  static int InterruptCallback(void* opaque);
  bool Plays(int index) const;

  std::string display_;
  std::unique_ptr<MediaBytes> bytes_;
  const std::atomic<bool>* cancelled_;
  std::unique_ptr<AvioReader> avio_;
  AVFormatContext* format_ = nullptr;
  std::vector<DemuxVideoStream> video_;
  int audio_ = -1;
};


}  // namespace media
