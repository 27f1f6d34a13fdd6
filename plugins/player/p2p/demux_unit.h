// The demuxing source's unit (source type 6): up to 8 media files, local paths or
// https addresses, read with FFmpeg. Every playable video stream is a track (one
// per file in the usual case, at most 8 in all); frames come out with device frame
// heads (H.264 0/1, H.265 16/17, JPEG 3; stream tag 131 + track, channel = track,
// the frame rate in the rate field) and Annex B payloads; AAC sound as ADTS frames
// of type 9 with the sample rate in the rate field.
//
// With a track count N above 1 (SetTrackCount) and a single video stream, the
// stream's frames are dealt to tracks 0..N-1 in turn: frame i to track i mod N.
//
// Local files are opened at creation (an unreadable file makes no unit); addresses
// are checked at creation and fetched by the read thread. With a cache path the
// unit writes what it reads into a standard MP4, one video stream per track plus
// the sound, renamed into place only when everything was read whole.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "p2p/https_fetcher.h"
#include "p2p/source_unit.h"

struct AVPacket;

namespace media {

class DemuxInput;
class Mp4CacheWriter;

inline constexpr int kMaxDemuxInputs = 8;

class DemuxUnit : public SourceUnit {
 public:
  // Null (and a log line) for no inputs, more than 8, an address the fetcher
  // refuses (other schemes than https, FFmpeg's own protocols, `file:`) or an
  // unreadable local file.
  static std::unique_ptr<DemuxUnit> Create(const std::vector<std::string>& inputs, const std::string& cache_path,
                                           const HttpsFetchOptions& fetch);
  ~DemuxUnit() override;

  Status Read(UnitRecord& out) override;
  int32_t Progress() const override;
  std::unique_ptr<RecordStore> MakeStore(std::string* error) override;
  int VideoTrackCount() const override;
  void SetTrackCount(int count) override;

 private:
  explicit DemuxUnit(std::string cache_path);
  void Interrupt() override;
  bool OpenInputs();
  void MapTracks();
  void StartCache();
  Status Fail(const std::string& what);
  Status Finish();
  int TrackOf(size_t input, int stream_index);
  void MakeVideoRecord(DemuxInput& input, int stream_index, int track, const AVPacket& packet, UnitRecord& out,
                       bool& made);
  bool MakeAudioRecord(DemuxInput& input, const AVPacket& packet, UnitRecord& out);
  uint64_t LoadedBytes() const;

  struct TrackBase {
    size_t input;
    int stream;
    int track;  // the first track of the stream
  };

  std::string cachePath_;
  std::vector<std::unique_ptr<DemuxInput>> inputs_;
  std::atomic<bool> interrupted_{false};
  std::atomic<bool> opened_{false};
  bool started_ = false;
  std::vector<TrackBase> tracks_;          // per playable video stream
  std::atomic<int> videoTracks_{0};        // known once the inputs are open
  std::atomic<int> dealCount_{1};
  int dealtWith_ = 1;                      // the count the frames are dealt by
  uint64_t dealt_ = 0;                     // frames of the single stream so far
  std::vector<uint32_t> frameNumbers_;     // per track
  int audioInput_ = -1;
  uint64_t loadedReported_ = 0;
  std::unique_ptr<Mp4CacheWriter> cache_;
  AVPacket* packet_ = nullptr;
  AVPacket* filtered_ = nullptr;
};

// Whether a source argument is an address (has a scheme) rather than a local path.
bool LooksLikeAddress(const std::string& input);

}  // namespace media
