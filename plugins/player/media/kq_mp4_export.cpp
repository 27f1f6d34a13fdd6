/*
 * Exports selected tracks of a recording to MP4, copying the compressed video and either copying
 * AAC sound or re-encoding other sound to AAC. Export::Run reads the source twice: Survey finds
 * each track's codec and first key frame and the sound's type, OpenOutput builds the streams from
 * them and writes the header, and the second pass hands each record to Write. The header needs
 * picture sizes and codec setup before the first packet, hence two passes. The trailer and the
 * close come last, and the C entry point removes the target if Run fails.
 */
#include "media/kq_mp4_export.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/aac_coder.h"
#include "media/byte_source.h"
#include "media/media_log.h"
#include "media/record_reader.h"
#include "media/voice_coder.h"

namespace media {
namespace kq_mp4_export {

constexpr int kMaxTracks = 8;
constexpr int kAacFrameSamples = 1024;

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Every record of the recording with its payload, in order, from the first key frame.
template <typename Visit>
bool forEachRecord(const std::string& path, Visit visit) {
  // Declared before the source and reader that use it, so it is closed after them.
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  StdioByteSource bytes(file.get());
  RecordReader reader(bytes, RecordReader::Check::kFollowingStart);
  app_source_frame frame;
  bool started = false;
  // When the reader stops, for whatever reason, the walk counts as complete. False means that the
  // file did not open or that the visitor stopped it.
  while (reader.Next(frame)) {
    // A key frame of any track starts the walk, selected or not, so Write still has to wait for
    // each track's own.
    started = started || IsKeyFrameType(frame.head.type);
    if (started && !visit(frame.head, frame.payload)) return false;
  }
  return true;
}

// Annex B NAL units of an access unit: [start, end) of each unit after its start code.
std::vector<std::pair<size_t, size_t>> nalUnits(const std::vector<uint8_t>& data) {
  std::vector<std::pair<size_t, size_t>> units;
  size_t start = std::string::npos;
  for (size_t i = 0; i + 2 < data.size(); ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
      if (start != std::string::npos) {
        // Zeros before a start code are trimmed: they are padding or the first byte of a four-byte
        // start code, not part of the unit. A unit can end up empty when two start codes touch.
        size_t end = i;
        while (end > start && data[end - 1] == 0) --end;
        units.emplace_back(start, end);
      }
      start = i + 3;
      i += 2;
    }
  }
  if (start != std::string::npos && start < data.size()) units.emplace_back(start, data.size());
  return units;
}

// The parameter sets of a key frame, in Annex B form (H.264 SPS/PPS, H.265 VPS/SPS/PPS).
std::vector<uint8_t> parameterSets(const std::vector<uint8_t>& frame, bool hevc) {
  std::vector<uint8_t> sets;
  for (const auto& [start, end] : nalUnits(frame)) {
    // H.265 keeps the unit type in bits 1 to 6 of the first byte, H.264 in the low five: 0x40
    // gives 32 (VPS), 0x67 gives 7 (SPS).
    const int type = hevc ? (frame[start] >> 1) & 0x3f : frame[start] & 0x1f;
    const bool wanted = hevc ? (type >= 32 && type <= 34) : (type == 7 || type == 8);
    if (!wanted) continue;
    sets.insert(sets.end(), {0, 0, 0, 1});
    sets.insert(sets.end(), frame.begin() + static_cast<long>(start), frame.begin() + static_cast<long>(end));
  }
  return sets;
}

// The picture size, from decoding the first key frame.
bool pictureSize(AVCodecID codecId, const std::vector<uint8_t>& frame, int* width, int* height) {
  const AVCodec* codec = avcodec_find_decoder(codecId);
  if (codec == nullptr) return false;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  AVPacket* packet = av_packet_alloc();
  AVFrame* picture = av_frame_alloc();
  bool found = false;
  if (context != nullptr && packet != nullptr && picture != nullptr && avcodec_open2(context, codec, nullptr) == 0 &&
      av_new_packet(packet, static_cast<int>(frame.size())) == 0) {
    std::copy(frame.begin(), frame.end(), packet->data);
    if (avcodec_send_packet(context, packet) == 0) {
      // The null packet starts draining; without it the decoder may hold its only picture back,
      // waiting for more input.
      avcodec_send_packet(context, nullptr);
      found = avcodec_receive_frame(context, picture) == 0;
    }
    if (found) {
      *width = picture->width;
      *height = picture->height;
    }
  }
  // The free functions accept null, so this one exit also serves the case where an allocation
  // failed.
  av_frame_free(&picture);
  av_packet_free(&packet);
  avcodec_free_context(&context);
  return found && *width > 0 && *height > 0;
}

// ADTS frames: the raw AAC payloads and the stream's AudioSpecificConfig.
struct AdtsFrame {
  size_t start;
  size_t size;
};
// Walks the frames back to back and stops at the first bytes that are not a complete frame,
// returning those before. With several frames, `config` ends up describing the last.
std::vector<AdtsFrame> adtsFrames(const std::vector<uint8_t>& data, std::array<uint8_t, 2>* config) {
  std::vector<AdtsFrame> frames;
  size_t at = 0;
  // The mask checks the sync bits and the zero layer, ignoring the MPEG version and CRC bits, so
  // both 0xF1 and 0xF9 pass.
  while (at + 7 <= data.size() && data[at] == 0xFF && (data[at + 1] & 0xF6) == 0xF0) {
    // A cleared low bit means that a two-byte CRC follows the head.
    const size_t head = (data[at + 1] & 0x01) ? 7 : 9;
    const size_t length = ((data[at + 3] & 0x03) << 11) | (data[at + 4] << 3) | (data[at + 5] >> 5);
    // Besides catching damage, the lower bound ensures progress: a length of 0 would keep the loop
    // in place.
    if (length < head || at + length > data.size()) break;
    if (config != nullptr) {
      // The config packs 5 bits of object type, 4 of rate index and 4 of channels. AAC-LC (2) at
      // 16000 Hz (index 8) in mono gives 0x14 0x08.
      const int profile = (data[at + 2] >> 6) + 1;
      const int rateIndex = (data[at + 2] >> 2) & 0x0F;
      const int channels = ((data[at + 2] & 0x01) << 2) | (data[at + 3] >> 6);
      (*config)[0] = static_cast<uint8_t>((profile << 3) | (rateIndex >> 1));
      (*config)[1] = static_cast<uint8_t>(((rateIndex & 1) << 7) | (channels << 3));
    }
    frames.push_back({at + head, length - head});
    at += length;
  }
  return frames;
}

// The stream belongs to the output context. A lastPts of -1 means that no picture has been written
// yet.
struct VideoTrack {
  AVCodecID codec = AV_CODEC_ID_NONE;
  std::vector<uint8_t> firstKey;
  AVStream* stream = nullptr;
  int64_t lastPts = -1;
};

// A type of 0 means no sound, which is unambiguous because audio types start at 6. `samples` is
// the time of the next AAC frame, counted in samples.
struct Sound {
  uint8_t type = 0;
  int rate = 0;
  bool copy = false;  // AAC
  AVStream* stream = nullptr;
  std::unique_ptr<app_voice_coder, decltype(&app_voice_coder_destroy)> decoder{nullptr, &app_voice_coder_destroy};
  std::unique_ptr<AacEncoder> encoder;
  int64_t samples = 0;
  std::array<uint8_t, 2> config{};
};

AVCodecID videoCodecOf(uint8_t type) {
  if (type == kFrameH264Key || type == kFrameH264) return AV_CODEC_ID_H264;
  if (type == kFrameH265Key || type == kFrameH265) return AV_CODEC_ID_HEVC;
  if (type == kFrameJpeg) return AV_CODEC_ID_MJPEG;
  return AV_CODEC_ID_NONE;
}

bool isAac(uint8_t type) { return type == kFrameAac || type == kFrameAac2 || type == kFrameAac16k; }

class Export {
 public:
  Export(std::string source, std::string target, int32_t streams)
      : source_(std::move(source)), target_(std::move(target)), streams_(streams) {}
  // Cleans up after a failure at any stage. avio_closep nulls the pointer, so a file that Run
  // already closed is not closed again.
  ~Export() {
    if (output_ != nullptr) {
      if (output_->pb != nullptr) avio_closep(&output_->pb);
      avformat_free_context(output_);
    }
  }

  bool Run() {
    if (!Survey()) return false;
    if (!OpenOutput()) return false;
    const bool copied = forEachRecord(source_, [this](const DeviceFrameHead& head, const std::vector<uint8_t>& payload) {
      return Write(head, payload);
    });
    if (!copied) return Failed("cannot read " + source_);
    // Must come before the trailer, after which no packet can be added.
    if (sound_.encoder) FlushSound();
    if (av_write_trailer(output_) < 0) return Failed("cannot finish " + target_);
    // The last buffered bytes go out at the close: a full disk may refuse them.
    if (avio_closep(&output_->pb) < 0) return Failed("cannot finish " + target_);
    return true;
  }
  const std::string& error() const { return error_; }

 private:
  bool Failed(std::string error) {
    error_ = std::move(error);
    return false;
  }

  // Bit n selects track n, so 5 means tracks 0 and 2, while 255 selects all. The bound of 31 keeps
  // the shift within the integer's width.
  bool Selected(int track) const { return streams_ == 255 || (track < 31 && (streams_ >> track) & 1); }

  // The tracks, their codecs and first key frames, the sound's type and rate.
  bool Survey() {
    const bool read = forEachRecord(source_, [this](const DeviceFrameHead& head, const std::vector<uint8_t>& payload) {
      // The first record sets time zero for all streams, even if its track is not exported, so
      // picture and sound share one origin.
      if (!baseMs_) baseMs_ = head.time;
      if (IsVideoType(head.type)) {
        const int track = TrackOfHead(head, false);
        // Returning true passes over the record; false would end the whole walk.
        if (track < 0 || track >= kMaxTracks || !Selected(track)) return true;
        VideoTrack& video = video_[track];
        if (video.codec == AV_CODEC_ID_NONE && IsKeyFrameType(head.type)) {
          video.codec = videoCodecOf(head.type);
          video.firstKey = payload;
        }
      } else if (IsAudioType(head.type) && head.type != kFrameTalk && sound_.type == 0) {
        // The first audio type other than talk decides the sound; Write later drops records of
        // other types.
        sound_.type = head.type;
        sound_.copy = isAac(head.type);
        if (sound_.copy) {
          adtsFrames(payload, &sound_.config);
          // The rate index straddles the two config bytes: 0x14 0x08 gives (4 << 1) | 0 = 8, which
          // is 16000 Hz.
          const int index = ((sound_.config[0] & 0x07) << 1) | (sound_.config[1] >> 7);
          sound_.rate = AdtsRate(index);
        } else {
          sound_.decoder.reset(app_voice_coder_create_for_frame(head.type, 1));
          sound_.rate = sound_.decoder ? app_voice_coder_sample_rate(sound_.decoder.get()) : 0;
        }
      }
      return true;
    });
    if (!read) return Failed("cannot read " + source_);
    // The lookup above also creates entries for tracks that have shown no key frame; they have no
    // codec and are removed here.
    for (auto it = video_.begin(); it != video_.end();)
      it = it->second.codec == AV_CODEC_ID_NONE ? video_.erase(it) : std::next(it);
    if (video_.empty()) return Failed("no video of the selected tracks");
    if (sound_.type != 0 && sound_.rate <= 0) sound_.type = 0;  // sound we cannot take: left out
    return true;
  }

  bool OpenOutput() {
    if (avformat_alloc_output_context2(&output_, nullptr, "mp4", target_.c_str()) < 0 || output_ == nullptr)
      return Failed("cannot make an MP4 writer");
    for (auto& [track, video] : video_) {
      int width = 0;
      int height = 0;
      if (!pictureSize(video.codec, video.firstKey, &width, &height))
        return Failed("cannot decode the first picture of track " + std::to_string(track));
      video.stream = avformat_new_stream(output_, nullptr);
      if (video.stream == nullptr) return Failed("out of memory");
      AVCodecParameters* codec = video.stream->codecpar;
      codec->codec_type = AVMEDIA_TYPE_VIDEO;
      codec->codec_id = video.codec;
      codec->width = width;
      codec->height = height;
      // JPEG pictures are self-contained. H.264 and H.265 need their parameter sets in the header;
      // the MP4 muxer accepts them in Annex B form and converts them, and the packets, to its own
      // layout.
      if (video.codec != AV_CODEC_ID_MJPEG) {
        const auto sets = parameterSets(video.firstKey, video.codec == AV_CODEC_ID_HEVC);
        if (sets.empty()) return Failed("no parameter sets in track " + std::to_string(track));
        if (!SetExtradata(codec, sets.data(), sets.size())) return Failed("out of memory");
      }
      // hvc1 declares that the parameter sets are in the file header; some players refuse hev1,
      // the muxer's default tag.
      if (video.codec == AV_CODEC_ID_HEVC) codec->codec_tag = MKTAG('h', 'v', 'c', '1');
      video.stream->time_base = AVRational{1, 1000};
    }
    if (sound_.type != 0) {
      if (!sound_.copy) {
        sound_.encoder = AacEncoder::Create(sound_.rate);
        if (!sound_.encoder) return Failed("cannot open the AAC encoder");
        // Describes what AacEncoder produces, AAC-LC in mono: 8000 Hz (index 11) gives 0x15 0x88.
        sound_.config[0] = static_cast<uint8_t>((2 << 3) | (RateIndex(sound_.rate) >> 1));
        sound_.config[1] = static_cast<uint8_t>(((RateIndex(sound_.rate) & 1) << 7) | (1 << 3));
      }
      sound_.stream = avformat_new_stream(output_, nullptr);
      if (sound_.stream == nullptr) return Failed("out of memory");
      AVCodecParameters* codec = sound_.stream->codecpar;
      codec->codec_type = AVMEDIA_TYPE_AUDIO;
      codec->codec_id = AV_CODEC_ID_AAC;
      codec->sample_rate = sound_.rate;
      const int channels = (sound_.config[1] >> 3) & 0x0F;
      av_channel_layout_default(&codec->ch_layout, channels > 0 ? channels : 1);
      codec->frame_size = kAacFrameSamples;
      if (!SetExtradata(codec, sound_.config.data(), sound_.config.size())) return Failed("out of memory");
      sound_.stream->time_base = AVRational{1, sound_.rate};
    }
    // The file is opened after each stream has been described, since writing the header fixes the
    // set of streams.
    if (avio_open(&output_->pb, target_.c_str(), AVIO_FLAG_WRITE) < 0) return Failed("cannot write " + target_);
    if (avformat_write_header(output_, nullptr) < 0) return Failed("cannot start " + target_);
    return true;
  }

  // AacEncoder::Create has already refused rates without an index, so the floor of 0 just keeps a
  // -1 out of the shifts.
  static int RateIndex(int rate) { return std::max(AdtsRateIndex(rate), 0); }

  static bool SetExtradata(AVCodecParameters* codec, const uint8_t* data, size_t size) {
    // FFmpeg frees this block together with the parameters, so it must come from its own
    // allocator, and the padding after the data must be zero.
    codec->extradata = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (codec->extradata == nullptr) return false;
    std::copy(data, data + size, codec->extradata);
    codec->extradata_size = static_cast<int>(size);
    return true;
  }

  // `duration`: the packet's length in `from` units; the file's last picture would be
  // cut by the edit list without one.
  bool WritePacket(AVStream* stream, const uint8_t* data, size_t size, int64_t pts, int64_t duration, bool key,
                   AVRational from) {
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr || av_new_packet(packet, static_cast<int>(size)) != 0) {
      av_packet_free(&packet);
      return Failed("out of memory");
    }
    std::copy(data, data + size, packet->data);
    packet->stream_index = stream->index;
    // Rescaling is needed because avformat_write_header may replace the stream's time base. Equal
    // pts and dts assume that pictures are stored in the order they are shown.
    packet->pts = packet->dts = av_rescale_q(pts, from, stream->time_base);
    packet->duration = av_rescale_q(duration, from, stream->time_base);
    if (key) packet->flags |= AV_PKT_FLAG_KEY;
    // The muxer takes over the packet's data and may hold it to interleave the streams; what is
    // freed next is the empty packet.
    const int written = av_interleaved_write_frame(output_, packet);
    av_packet_free(&packet);
    return written == 0 || Failed("cannot write a frame to " + target_);
  }

  // Records that do not belong in the output return true; false is kept for failed encoding or
  // writing.
  bool Write(const DeviceFrameHead& head, const std::vector<uint8_t>& payload) {
    // Signed arithmetic lets a record older than the base come out negative: 990 against 1000 is
    // -10, not a huge number.
    const int64_t ms = static_cast<int64_t>(head.time) - static_cast<int64_t>(baseMs_.value_or(head.time));
    if (IsVideoType(head.type)) {
      const auto found = video_.find(TrackOfHead(head, false));
      // A stream has one codec, so pictures are left out if their track switches to another.
      if (found == video_.end() || videoCodecOf(head.type) != found->second.codec) return true;
      VideoTrack& video = found->second;
      // Each track starts with its own key frame, since earlier pictures would refer to ones the
      // file does not hold.
      if (video.lastPts < 0 && !IsKeyFrameType(head.type)) return true;
      // If the last picture was at 40 and the next head also says 40, it is written at 41, because
      // the muxer refuses repeated times.
      const int64_t pts = std::max(ms, video.lastPts + 1);  // strictly rising times
      // A picture lasts as long as the gap before it; the first one a frame at the
      // head's rate (0: 15 fps).
      const int64_t duration = video.lastPts < 0 ? 1000 / (head.rate > 0 ? head.rate : 15) : pts - video.lastPts;
      video.lastPts = pts;
      return WritePacket(video.stream, payload.data(), payload.size(), pts, duration, IsKeyFrameType(head.type),
                         AVRational{1, 1000});
    }
    if (sound_.type == 0 || head.type != sound_.type) return true;
    // Places the start of the sound against the pictures: 500 ms at 8000 Hz is sample 4000. After
    // that WriteAac advances the count.
    if (sound_.samples == 0) sound_.samples = std::max<int64_t>(0, ms) * sound_.rate / 1000;
    if (sound_.copy) {
      for (const AdtsFrame& frame : adtsFrames(payload, nullptr)) {
        if (!WriteAac(payload.data() + frame.start, frame.size)) return false;
      }
      return true;
    }
    // Four bytes of PCM for each input byte is what 4-bit ADPCM expands to: two samples of two
    // bytes.
    std::vector<uint8_t> pcm(payload.size() * 4 + 64);
    app_source_frame frame;
    frame.head = head;
    const int decoded = app_voice_coder_process(sound_.decoder.get(), &frame, payload.data(),
                                                static_cast<int>(payload.size()), pcm.data(), static_cast<int>(pcm.size()));
    if (decoded <= 0) return true;  // a block the decoder refused is left out
    std::vector<uint8_t> adts;
    // The decoder's result counts bytes, the encoder's argument samples.
    if (!sound_.encoder->Encode(reinterpret_cast<const int16_t*>(pcm.data()), static_cast<size_t>(decoded) / 2, adts))
      return Failed("the AAC encoder failed");
    return WriteAdts(adts);
  }

  // MP4 holds bare AAC frames, with their format in the stream's extradata, so the ADTS heads just
  // added by the encoder are taken off again.
  bool WriteAdts(const std::vector<uint8_t>& adts) {
    for (const AdtsFrame& frame : adtsFrames(adts, nullptr)) {
      if (!WriteAac(adts.data() + frame.start, frame.size)) return false;
    }
    return true;
  }

  bool WriteAac(const uint8_t* data, size_t size) {
    const int64_t pts = sound_.samples;
    sound_.samples += kAacFrameSamples;
    // AAC frames are all marked as key frames, so a player may start at any of them. After a start
    // at 4000 the second frame is at 5024.
    return WritePacket(sound_.stream, data, size, pts, kAacFrameSamples, true, AVRational{1, sound_.rate});
  }

  // The encoder's last partial frame: padded with silence to a whole frame.
  void FlushSound() {
    // A whole frame of zeros is enough for any remainder: with 300 samples pending, 724 zeros
    // complete the frame and the other 300 stay unsent.
    std::vector<int16_t> silence(kAacFrameSamples, 0);
    std::vector<uint8_t> adts;
    if (sound_.encoder->Encode(silence.data(), silence.size(), adts)) WriteAdts(adts);
  }

  std::string source_;
  std::string target_;
  int32_t streams_;
  // Optional because 0 is a valid time and cannot stand for "not set".
  std::optional<uint32_t> baseMs_;
  std::map<int, VideoTrack> video_;
  Sound sound_;
  AVFormatContext* output_ = nullptr;
  std::string error_;
};

}  // namespace kq_mp4_export
}  // namespace media

// Returns 0 on success, -1 for bad arguments and -2 for a failed export. The two unnamed
// parameters are ignored.
int32_t app_source_save_mp4(const char* source_path, const char* target_path, int32_t streams, int32_t, int32_t) {
  if (source_path == nullptr || target_path == nullptr || streams <= 0) {
    MEDIA_LOG(error, "SAVE", "app_source_save_mp4: bad arguments");
    return -1;
  }
  bool done = false;
  std::string error;
  {
    // The inner scope destroys the job, and so closes the target, before the file is removed
    // below; the error text is copied out first.
    media::kq_mp4_export::Export job(source_path, target_path, streams);
    done = job.Run();
    error = job.error();
  }
  if (done) return 0;
  MEDIA_LOG(error, "SAVE", "app_source_save_mp4 %s -> %s failed: %s", source_path, target_path, error.c_str());
  std::error_code ignored;
  // With the error_code form a target that was never created raises no exception.
  std::filesystem::remove(target_path, ignored);
  return -2;
}
