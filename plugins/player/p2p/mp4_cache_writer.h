// The cache a demuxing source writes while it reads: a standard MP4 with one video
// stream per track and the sound, packets copied as they were demuxed. It is
// written under a temporary name (the path + ".part") and renamed to the path only
// when finished whole; a writer dropped before Finish removes its file.
#pragma once

#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/codec_par.h>
#include <libavcodec/packet.h>
#include <libavutil/rational.h>
}

namespace media {

struct CacheStreamSpec {
  const AVCodecParameters* codec = nullptr;
  AVRational timeBase{1, 1000};  // of the packets handed to Write
};

class Mp4CacheWriter {
 public:
  // `video`: one per track (at least one); `audio`: none when codec is null. Null
  // (and `error`) when the file cannot be made or the header not written.
  static std::unique_ptr<Mp4CacheWriter> Create(const std::string& path, const std::vector<CacheStreamSpec>& video,
                                                const CacheStreamSpec& audio, std::string* error);
  ~Mp4CacheWriter();
  Mp4CacheWriter(const Mp4CacheWriter&) = delete;
  Mp4CacheWriter& operator=(const Mp4CacheWriter&) = delete;

  // A packet of video track `track` (or the sound with track -1); the packet is
  // left as it was. False on a write error.
  [[nodiscard]] bool Write(int track, const AVPacket& packet);
  // Writes the index, closes the file and gives it its name; false on failure
  // (the file is then removed).
  [[nodiscard]] bool Finish();
  const std::string& path() const { return path_; }

 private:
  struct Output;
  explicit Mp4CacheWriter(std::string path);
  void Discard();

  std::string path_;
  std::string partPath_;
  std::unique_ptr<Output> output_;
  bool finished_ = false;
};

}  // namespace media
