/*
 * Opens one media file with FFmpeg over the caller's byte source and hands out the packets of its
 * playable streams. Open has to succeed before Read, ToAnnexB or PacketMs, because they work on
 * the format context and stream list it fills in. A packet comes from Read, passes through
 * ToAnnexB if it is video, and gets its time from PacketMs. FFmpeg polls the cancel flag given at
 * construction, so that flag must outlive the input.
 */
#include "p2p/demux_input.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include "media/media_log.h"

namespace media {

namespace demux_input {

// Containers of self-contained files; the demuxers that open further resources
// (playlists, concatenation, image sequences) are not among them.
constexpr const char* kFormats = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,flv,mpegts";

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Nested resources are never opened.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// Falls back to r_frame_rate when the average is unusable: 30000/1001 rounds to 30, and 0/0 in
// both fields gives 0.
int RoundedRate(const AVStream& stream) {
  AVRational rate = stream.avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = stream.r_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) return 0;
  return std::clamp(static_cast<int>(std::lround(av_q2d(rate))), 0, 120);
}

// The caller owns the returned context. Null means either a failure or a codec without such a
// filter, so ask only for H.264 and H.265.
AVBSFContext* MakeAnnexBFilter(const AVStream& stream) {
  const char* name = stream.codecpar->codec_id == AV_CODEC_ID_H264   ? "h264_mp4toannexb"
                     : stream.codecpar->codec_id == AV_CODEC_ID_HEVC ? "hevc_mp4toannexb"
                                                                     : nullptr;
  if (name == nullptr) return nullptr;
  const AVBitStreamFilter* filter = av_bsf_get_by_name(name);
  AVBSFContext* context = nullptr;
  if (filter == nullptr || av_bsf_alloc(filter, &context) < 0) return nullptr;
  // The parameters must be in place before av_bsf_init, which reads the codec's extradata from
  // them.
  if (avcodec_parameters_copy(context->par_in, stream.codecpar) < 0 || av_bsf_init(context) < 0) {
    av_bsf_free(&context);
    return nullptr;
  }
  context->time_base_in = stream.time_base;
  return context;
}

}  // namespace demux_input

DemuxInput::DemuxInput(std::string display, std::unique_ptr<MediaBytes> bytes, const std::atomic<bool>* cancelled)
    : display_(std::move(display)), bytes_(std::move(bytes)), cancelled_(cancelled) {}

DemuxInput::~DemuxInput() {
  // Copies of an entry share the raw filter pointer, so it is freed only here. This body runs
  // before avio_ and bytes_ are destroyed, so the demuxer is closed while its reader still exists.
  for (DemuxVideoStream& stream : video_) av_bsf_free(&stream.annexB);
  if (format_ != nullptr) avformat_close_input(&format_);  // the I/O context is the reader's
}

// A return of 1 makes FFmpeg give up a blocking operation; a null flag means the input cannot be
// cancelled.
int DemuxInput::InterruptCallback(void* opaque) {
  const auto* cancelled = static_cast<const std::atomic<bool>*>(opaque);
  return cancelled != nullptr && cancelled->load() ? 1 : 0;
}

bool DemuxInput::Open(std::string* error) {
  // The downcast relies on Remote() being true only for FetchedMediaBytes. A remote source has to
  // be connected before the reader asks it for bytes.
  if (bytes_->Remote() && !static_cast<FetchedMediaBytes&>(*bytes_).Open()) {
    const HttpsFetcher& fetcher = static_cast<FetchedMediaBytes&>(*bytes_).fetcher();
    *error = std::string(FetchStateName(fetcher.state())) + " " + fetcher.error();
    return false;
  }
  avio_ = std::make_unique<AvioReader>(*bytes_);
  AVFormatContext* format = avformat_alloc_context();
  if (avio_->context() == nullptr || format == nullptr) {
    avformat_free_context(format);
    *error = "out of memory";
    return false;
  }
  format->pb = avio_->context();
  // With this flag avformat_close_input leaves pb alone, so AvioReader stays its only owner.
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  format->io_open = &demux_input::RefuseNestedOpen;
  format->interrupt_callback = AVIOInterruptCB{&DemuxInput::InterruptCallback, const_cast<std::atomic<bool>*>(cancelled_)};
  AVDictionary* options = nullptr;
  av_dict_set(&options, "format_whitelist", demux_input::kFormats, 0);
  av_dict_set(&options, "protocol_whitelist", "none", 0);
  const int opened = avformat_open_input(&format, "", nullptr, &options);
  // FFmpeg leaves the options it did not use in the dictionary, so it is freed on success and
  // failure alike.
  av_dict_free(&options);
  if (opened < 0) {  // avformat_open_input freed the context
    *error = "not a media file: " + demux_input::ErrorText(opened);
    return false;
  }
  // Stored only after success; from here on the destructor closes it, so the error returns below
  // need no cleanup.
  format_ = format;
  // Containers that describe their streams in the header (MP4) are read at once;
  // others are probed, which reads ahead.
  const bool described = std::all_of(format_->streams, format_->streams + format_->nb_streams, [](const AVStream* s) {
    const AVCodecParameters& c = *s->codecpar;
    return c.codec_type != AVMEDIA_TYPE_VIDEO || (c.codec_id != AV_CODEC_ID_NONE && c.width > 0 && c.height > 0);
  });
  // all_of is true for an empty range, so a file whose header lists no streams needs its own test
  // to be probed.
  if (!described || format_->nb_streams == 0) {
    const int found = avformat_find_stream_info(format_, nullptr);
    if (found < 0) {
      *error = "no stream information: " + demux_input::ErrorText(found);
      return false;
    }
  }
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    const AVStream& stream = *format_->streams[i];
    const AVCodecParameters& codec = *stream.codecpar;
    if (codec.codec_type == AVMEDIA_TYPE_VIDEO) {
      // An attached picture is cover art, often a single MJPEG image, and would otherwise pass as
      // a video stream.
      const bool plays = (codec.codec_id == AV_CODEC_ID_H264 || codec.codec_id == AV_CODEC_ID_HEVC ||
                          codec.codec_id == AV_CODEC_ID_MJPEG) &&
                         codec.width > 0 && codec.height > 0 && (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0;
      if (!plays) {
        SOURCE_LOG(warn, "demux %s: video stream %u (%s) does not play", display_.c_str(), i,
                   avcodec_get_name(codec.codec_id));
        continue;
      }
      DemuxVideoStream entry{static_cast<int>(i), codec.codec_id, demux_input::RoundedRate(stream), nullptr};
      // MJPEG has no Annex B form; its null filter makes ToAnnexB pass packets through unchanged.
      if (codec.codec_id != AV_CODEC_ID_MJPEG) {
        entry.annexB = demux_input::MakeAnnexBFilter(stream);
        if (entry.annexB == nullptr) {
          *error = "no Annex B filter";
          return false;
        }
      }
      video_.push_back(entry);
    } else if (codec.codec_type == AVMEDIA_TYPE_AUDIO && audio_ < 0) {
      // The first suitable stream wins. The limit exists because the rate later goes into a 16-bit
      // head field: 48000 fits, while a 96000 stream is passed over and a later one may still be
      // chosen.
      if (codec.codec_id == AV_CODEC_ID_AAC && codec.sample_rate > 0 && codec.sample_rate <= 65535) {
        audio_ = static_cast<int>(i);
      } else {
        SOURCE_LOG(warn, "demux %s: sound stream %u (%s) does not play", display_.c_str(), i,
                   avcodec_get_name(codec.codec_id));
      }
    }
  }
  return true;
}

bool DemuxInput::Plays(int index) const {
  return index == audio_ ||
         std::any_of(video_.begin(), video_.end(), [&](const DemuxVideoStream& s) { return s.index == index; });
}

DemuxInput::Next DemuxInput::Read(AVPacket* packet) {
  for (;;) {
    const int result = av_read_frame(format_, packet);
    // A broken byte source can also look like the end of the file to the demuxer, so the source
    // itself is asked which it was.
    if (result == AVERROR_EOF) return bytes_->Failed() ? Next::kError : Next::kEnd;
    if (result < 0) return Next::kError;
    if (Plays(packet->stream_index)) return Next::kPacket;
    av_packet_unref(packet);
  }
}

bool DemuxInput::ToAnnexB(const DemuxVideoStream& stream, const AVPacket& in, AVPacket* out) {
  // Takes its own reference, so `in` stays usable by the caller. Sending moves that reference into
  // the filter and leaves `out` blank, which lets the same packet receive the result.
  if (av_packet_ref(out, &in) < 0) return false;
  if (stream.annexB == nullptr) return true;
  if (av_bsf_send_packet(stream.annexB, out) < 0) {
    av_packet_unref(out);
    return false;
  }
  return av_bsf_receive_packet(stream.annexB, out) >= 0;
}

// Uses pts, then dts, then the last known time. With a time base of 1/90000, a stream start of
// 9000 and a pts of 99000, the difference of 90000 becomes 1000 ms; times before the start become
// 0.
int64_t DemuxInput::PacketMs(const AVPacket& packet) const {
  const AVStream& stream = *format_->streams[packet.stream_index];
  int64_t time = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
  if (time == AV_NOPTS_VALUE) return lastMs;
  if (stream.start_time != AV_NOPTS_VALUE) time -= stream.start_time;
  return std::max<int64_t>(0, av_rescale_q(time, stream.time_base, AVRational{1, 1000}));
}

}  // namespace media
