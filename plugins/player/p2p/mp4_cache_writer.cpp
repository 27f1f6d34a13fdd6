/*
 * Copies demuxed packets into an MP4 through FFmpeg's muxer without re-encoding them. Create opens
 * the ".part" file, adds the streams and writes the header; Write then renumbers and rescales
 * packets, and Finish writes the trailer, closes and renames. The finished_ flag tells the
 * destructor that no temporary file is left to remove, and it makes Write and Finish refuse
 * further work.
 */
#include "p2p/mp4_cache_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "media/media_log.h"
#include "p2p/avio_adapter.h"

namespace media {

struct Mp4CacheWriter::Output {
  AVFormatContext* format = nullptr;
  std::unique_ptr<AvioFileWriter> file;
  std::vector<AVRational> inputTimeBases;  // per output stream
  std::vector<int64_t> lastDts;
  int audioStream = -1;
  AVPacket* scratch = av_packet_alloc();

  // This body runs before the members are destroyed, so the format context is freed while file
  // still holds the AVIO context it pointed to.
  ~Output() {
    av_packet_free(&scratch);
    if (format != nullptr) {
      format->pb = nullptr;  // the AvioFileWriter's
      avformat_free_context(format);
    }
  }
};

Mp4CacheWriter::Mp4CacheWriter(std::string path)
    : path_(std::move(path)), partPath_(path_ + ".part"), output_(std::make_unique<Output>()) {}

Mp4CacheWriter::~Mp4CacheWriter() {
  if (!finished_) Discard();
}

void Mp4CacheWriter::Discard() {
  output_.reset();
  std::remove(partPath_.c_str());
  finished_ = true;
}

std::unique_ptr<Mp4CacheWriter> Mp4CacheWriter::Create(const std::string& path,
                                                       const std::vector<CacheStreamSpec>& video,
                                                       const CacheStreamSpec& audio, std::string* error) {
  if (video.empty()) {
    *error = "no video track";
    return nullptr;
  }
  std::unique_ptr<Mp4CacheWriter> writer(new Mp4CacheWriter(path));
  Output& out = *writer->output_;
  const int fd = open(writer->partPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = std::string("cannot write ") + writer->partPath_ + ": " + std::strerror(errno);
    writer->finished_ = true;  // nothing of ours to remove
    return nullptr;
  }
  out.file = std::make_unique<AvioFileWriter>(fd);
  if (out.file->context() == nullptr || out.scratch == nullptr ||
      avformat_alloc_output_context2(&out.format, nullptr, "mp4", nullptr) < 0 || out.format == nullptr) {
    *error = "cannot make the MP4 writer";
    return nullptr;
  }
  out.format->pb = out.file->context();
  auto add = [&](const CacheStreamSpec& spec) {
    AVStream* stream = avformat_new_stream(out.format, nullptr);
    if (stream == nullptr || avcodec_parameters_copy(stream->codecpar, spec.codec) < 0) return false;
    // A tag from the source container may mean nothing in MP4; 0 lets the muxer choose one.
    stream->codecpar->codec_tag = 0;
    // Only a wish: avformat_write_header may pick another time base, which is why the input one is
    // kept for Write to rescale from.
    stream->time_base = spec.timeBase;
    out.inputTimeBases.push_back(spec.timeBase);
    out.lastDts.push_back(AV_NOPTS_VALUE);
    return true;
  };
  for (const CacheStreamSpec& spec : video) {
    if (spec.codec == nullptr || !add(spec)) {
      *error = "cannot add a video stream";
      return nullptr;
    }
  }
  if (audio.codec != nullptr) {
    if (!add(audio)) {
      *error = "cannot add the sound";
      return nullptr;
    }
    // The sound is added after the videos, so track numbers equal stream indexes: with two video
    // tracks they are 0 and 1, and the sound is 2.
    out.audioStream = static_cast<int>(video.size());
  }
  const int written = avformat_write_header(out.format, nullptr);
  if (written < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(written, text, sizeof text);
    *error = std::string("cannot write the MP4 header: ") + text;
    return nullptr;
  }
  return writer;
}

bool Mp4CacheWriter::Write(int track, const AVPacket& packet) {
  if (finished_ || !output_) return false;
  Output& out = *output_;
  // Without sound audioStream is still -1, so the range check turns such a packet away.
  const int index = track < 0 ? out.audioStream : track;
  if (index < 0 || index >= static_cast<int>(out.inputTimeBases.size())) return false;
  if (av_packet_ref(out.scratch, &packet) < 0) return false;
  AVPacket* p = out.scratch;
  p->stream_index = index;
  p->pos = -1;
  av_packet_rescale_ts(p, out.inputTimeBases[static_cast<size_t>(index)],
                       out.format->streams[index]->time_base);
  // The muxer wants rising decode times per stream.
  int64_t& last = out.lastDts[static_cast<size_t>(index)];
  if (p->dts == AV_NOPTS_VALUE) p->dts = p->pts;
  // With a last decode time of 100, a packet with both times at 100 leaves as 101 and 101: the
  // decode time moves past the last one, and the presentation time may not lie before it.
  if (last != AV_NOPTS_VALUE && p->dts != AV_NOPTS_VALUE && p->dts <= last) p->dts = last + 1;
  if (p->pts != AV_NOPTS_VALUE && p->dts != AV_NOPTS_VALUE && p->pts < p->dts) p->pts = p->dts;
  // Kept before the write, which blanks the packet.
  last = p->dts;
  const int result = av_interleaved_write_frame(out.format, p);  // takes the reference
  av_packet_unref(p);
  return result >= 0;
}

bool Mp4CacheWriter::Finish() {
  if (finished_ || !output_) return false;
  Output& out = *output_;
  const bool trailer = av_write_trailer(out.format) >= 0;
  // Closed even when the trailer failed, and before the rename, so that a failed close does not
  // put an incomplete file under the final name.
  const bool closed = out.file->Close();
  if (!trailer || !closed || std::rename(partPath_.c_str(), path_.c_str()) != 0) {
    SOURCE_LOG(error, "demux cache %s could not be finished", path_.c_str());
    Discard();
    return false;
  }
  output_.reset();
  finished_ = true;
  return true;
}

}  // namespace media
