/*
 * Turns a `make` object into the bytes of a recording and keeps them under the object's dumped
 * text. parse checks the object into a Spec; madeRecording looks in the process's map, then in the
 * cache folder, and only then encodes, through make for an MP4 or makeKq for a kq recording. Both
 * take their packets from encodePattern, which guarantees one packet per frame, so they can pick
 * packets by frame number. The mutex covers the map but not the encoding, so several threads may
 * encode at the same time.
 */
#include "recording_media.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/common/frame_head.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace cloudsim {
namespace recording_media {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kSoundRate = 16000;
constexpr int kNoise = 16;  // side of the noisy corner
// At 60 fps this allows 36000 frames per pattern, and all their packets are held in memory until
// they are written.
constexpr int kMaxSeconds = 600;
// A ".kq" recording's first frame is at this time (2026-01-01 00:00 UTC, in ms).
constexpr uint64_t kKqFirstMs = 1767225600000ull;
constexpr uint8_t kKqTypeH264Key = 0;
constexpr uint8_t kKqTypeH264 = 1;
// The tag of track 0. With at most 8 tracks, the tags run from 131 to 138.
constexpr uint8_t kKqFirstTrackTag = 131;

// YUV (BT.601, limited range) of red, lime, blue, yellow, magenta, cyan, white, grey.
constexpr std::array<std::array<uint8_t, 3>, 8> kPatterns{{{81, 90, 240},
                                                          {145, 54, 34},
                                                          {41, 240, 110},
                                                          {210, 16, 146},
                                                          {106, 202, 222},
                                                          {170, 166, 16},
                                                          {235, 128, 128},
                                                          {126, 128, 128}}};

// FFmpeg's free functions take the address of a pointer and set it to null; here that is the
// deleter's own copy, which unique_ptr does not look at again.
struct CodecDeleter {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

struct Spec {
  bool kq = false;               // a legacy ".kq" recording instead of an MP4
  std::vector<int> tracks;       // a pattern per stream
  std::vector<int> interleave;   // empty or two patterns sharing one stream
  bool sound = false;
  int seconds = 2;
  int fps = 15;
  bool faststart = true;
};

// Fills `spec` and checks it. The patterns are appended, so the caller must pass a fresh Spec, and
// one that failed may be partly filled.
bool parse(const Json& make, Spec& spec, std::string* error) {
  auto patterns = [&](const char* key, std::vector<int>& out) {
    // A missing key is fine and leaves the list empty; whether the lists make sense together is
    // checked further down.
    if (!make.contains(key)) return true;
    if (!make[key].is_array()) return false;
    for (const Json& p : make[key]) {
      if (!p.is_number_integer() || p.get<int>() < 0 || p.get<int>() > 7) return false;
      out.push_back(p.get<int>());
    }
    return true;
  };
  if (!make.is_object() || !patterns("tracks", spec.tracks) || !patterns("interleave", spec.interleave)) {
    *error = "make: tracks/interleave are lists of patterns 0..7";
    return false;
  }
  spec.sound = make.value("sound", false);
  spec.seconds = make.value("seconds", 2);
  spec.fps = make.value("fps", 15);
  spec.faststart = make.value("faststart", true);
  // Taken as Json, so that a kind that is not a string reaches the message below instead of
  // throwing on conversion.
  const Json kind = make.value("kind", Json("mp4"));
  if (!kind.is_string() || (kind != "mp4" && kind != "kq")) {
    *error = "make: kind is \"mp4\" or \"kq\"";
    return false;
  }
  spec.kq = kind == "kq";
  if (spec.kq && (!spec.interleave.empty() || spec.sound)) {
    *error = "make: a kq recording has tracks only (no interleave, no sound)";
    return false;
  }
  // An interleave counts as one stream: 7 tracks with an interleave make 8 and pass, 8 tracks with
  // one make 9 and fail. Without tracks, the interleave must be there.
  if ((spec.tracks.empty() && spec.interleave.size() != 2) || (!spec.interleave.empty() && spec.interleave.size() != 2) ||
      spec.tracks.size() + (spec.interleave.empty() ? 0 : 1) > 8 || spec.seconds < 1 || spec.seconds > kMaxSeconds ||
      spec.fps < 1 || spec.fps > 60) {
    *error = "make: 1 to 8 streams (an interleave is two patterns), 1..600 seconds, 1..60 fps";
    return false;
  }
  return true;
}

// `globalHeader` decides where the H.264 parameter sets go: into the context's extradata, where
// the MP4 muxer takes them from, or into the packets themselves, as a kq recording needs them.
// Null when libx264 is absent or does not open.
CodecPtr openVideoEncoder(int fps, bool globalHeader) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (codec == nullptr) return nullptr;
  CodecPtr context(avcodec_alloc_context3(codec));
  context->width = kWidth;
  context->height = kHeight;
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->time_base = AVRational{1, fps};
  context->framerate = AVRational{fps, 1};
  // At most one second passes between key frames, whatever the frame rate.
  context->gop_size = fps;
  // Without B-frames the packets come out in display order. make depends on this when it gives
  // each packet the same pts and dts.
  context->max_b_frames = 0;
  context->bit_rate = 200000;
  if (globalHeader) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(context->priv_data, "preset", "ultrafast", 0);
  av_opt_set(context->priv_data, "tune", "zerolatency", 0);
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
  return context;
}

// Every packet of `seconds` of a pattern, in order.
bool encodePattern(AVCodecContext* encoder, int pattern, int frames, std::vector<PacketPtr>& out) {
  // One frame is reused for all pictures; only its contents and its pts change.
  FramePtr frame(av_frame_alloc());
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = kWidth;
  frame->height = kHeight;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
  const auto& yuv = kPatterns[static_cast<size_t>(pattern)];
  // Takes packets until the encoder has none ready. Wanting more input and being finished both end
  // the loop; a real failure shows up later in the packet count.
  auto drain = [&]() {
    for (;;) {
      PacketPtr packet(av_packet_alloc());
      if (avcodec_receive_packet(encoder, packet.get()) < 0) return;
      out.push_back(std::move(packet));
    }
  };
  for (int i = 0; i < frames; ++i) {
    // The encoder may still hold a reference to the previous picture. This gives the frame a
    // buffer of its own in that case, so that painting does not alter a picture still in use.
    if (av_frame_make_writable(frame.get()) < 0) return false;
    for (int plane = 0; plane < 3; ++plane) {
      // In 4:2:0 the two colour planes have half the size each way: 80x60 for a 160x120 picture.
      // Rows are linesize bytes apart, which may be more than their width.
      const int h = plane == 0 ? kHeight : kHeight / 2;
      const int w = plane == 0 ? kWidth : kWidth / 2;
      for (int y = 0; y < h; ++y) std::fill_n(frame->data[plane] + y * frame->linesize[plane], w, yuv[static_cast<size_t>(plane)]);
    }
    // A corner of noise gives every picture some weight, the colour stays the pattern's.
    uint32_t seed = static_cast<uint32_t>(i * 2654435761u + static_cast<uint32_t>(pattern));
    // The seed comes from the frame number and the pattern alone, so the same recording always
    // gets the same noise. The top byte is used because the low bits of such a generator repeat
    // quickly. Only the brightness plane is touched.
    for (int y = 0; y < kNoise; ++y) {
      for (int x = 0; x < kNoise; ++x) {
        seed = seed * 1103515245u + 12345u;
        frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(seed >> 24);
      }
    }
    frame->pts = i;
    if (avcodec_send_frame(encoder, frame.get()) < 0) return false;
    drain();
  }
  // A null frame tells the encoder that the input has ended, so the drain after it gets whatever
  // was held back.
  avcodec_send_frame(encoder, nullptr);
  drain();
  // Both callers index the packets by frame number, so a missing or extra one must fail here.
  return static_cast<int>(out.size()) == frames;
}

CodecPtr openSoundEncoder() {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (codec == nullptr) return nullptr;
  CodecPtr context(avcodec_alloc_context3(codec));
  context->sample_rate = kSoundRate;
  context->sample_fmt = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_default(&context->ch_layout, 1);
  context->bit_rate = 32000;
  context->time_base = AVRational{1, kSoundRate};
  context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
  return context;
}

// Encodes a 440 Hz mono tone. The length is rounded up to whole encoder frames: with 1024 samples
// per frame, 2 seconds are 32000 samples and take 32 frames, or 32768 samples.
bool encodeTone(AVCodecContext* encoder, int seconds, std::vector<PacketPtr>& out) {
  FramePtr frame(av_frame_alloc());
  frame->format = AV_SAMPLE_FMT_FLTP;
  // Known only once the encoder is open; the AAC encoder expects frames of exactly this many
  // samples.
  frame->nb_samples = encoder->frame_size;
  frame->sample_rate = kSoundRate;
  av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
  if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
  auto drain = [&]() {
    for (;;) {
      PacketPtr packet(av_packet_alloc());
      if (avcodec_receive_packet(encoder, packet.get()) < 0) return;
      out.push_back(std::move(packet));
    }
  };
  const int64_t total = static_cast<int64_t>(seconds) * kSoundRate;
  for (int64_t at = 0; at < total; at += frame->nb_samples) {
    if (av_frame_make_writable(frame.get()) < 0) return false;
    auto* samples = reinterpret_cast<float*>(frame->data[0]);
    // The phase follows the absolute sample number `at + i`, so the wave runs on across frames
    // without clicks.
    for (int i = 0; i < frame->nb_samples; ++i)
      samples[i] = 0.3f * static_cast<float>(std::sin(2 * M_PI * 440 * static_cast<double>(at + i) / kSoundRate));
    frame->pts = at;
    if (avcodec_send_frame(encoder, frame.get()) < 0) return false;
    drain();
  }
  avcodec_send_frame(encoder, nullptr);
  drain();
  return !out.empty();
}

// A stream with its finished packets. `stream` belongs to the format context, and `from` is the
// time base in which the packets' times are counted.
struct OutputStream {
  AVStream* stream = nullptr;
  AVRational from{1, 1};
  std::vector<PacketPtr> packets;
};

// Encodes all streams first and opens the file only afterwards, so a failing encoder leaves no
// file behind. Streams are numbered in the order of the tracks, then the interleave, then the
// sound.
bool make(const Spec& spec, const std::string& path, std::string* error) {
  AVFormatContext* format = nullptr;
  if (avformat_alloc_output_context2(&format, nullptr, "mp4", path.c_str()) < 0) {
    *error = "no MP4 muxer";
    return false;
  }
  // Closes the file and frees the context on every way out. The file is therefore complete only
  // once this function has returned.
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> owner(format, [](AVFormatContext* f) {
    if (f->pb != nullptr) avio_closep(&f->pb);
    avformat_free_context(f);
  });
  std::vector<OutputStream> outputs;
  const int frames = spec.seconds * spec.fps;
  auto addVideo = [&](const std::vector<int>& lenses) {
    // Two lenses: identical encoders, frames alternated on a doubled rate.
    std::vector<std::vector<PacketPtr>> encoded(lenses.size());
    CodecPtr first;
    for (size_t l = 0; l < lenses.size(); ++l) {
      CodecPtr encoder = openVideoEncoder(spec.fps, true);
      if (!encoder || !encodePattern(encoder.get(), lenses[l], frames, encoded[l])) return false;
      // One encoder outlives the loop because the stream's parameters, with the parameter sets,
      // are copied from it. They fit the second lens too, as both encoders have identical
      // settings.
      if (!first) first = std::move(encoder);
    }
    OutputStream out;
    out.stream = avformat_new_stream(format, nullptr);
    if (out.stream == nullptr || avcodec_parameters_from_context(out.stream->codecpar, first.get()) < 0) return false;
    const int lensCount = static_cast<int>(lenses.size());
    // For two lenses at 15 fps the time base is 1/30 s. Frame 3 of lens 1 then gets time 3 * 2 + 1
    // = 7, between frame 3 of lens 0 at 6 and frame 4 of lens 0 at 8. With one lens the time is
    // simply the frame number.
    out.from = AVRational{1, spec.fps * lensCount};
    out.stream->time_base = out.from;
    out.stream->avg_frame_rate = AVRational{spec.fps * lensCount, 1};
    for (int i = 0; i < frames; ++i) {
      for (int l = 0; l < lensCount; ++l) {
        PacketPtr packet = std::move(encoded[static_cast<size_t>(l)][static_cast<size_t>(i)]);
        packet->pts = packet->dts = static_cast<int64_t>(i) * lensCount + l;
        packet->duration = 1;
        out.packets.push_back(std::move(packet));
      }
    }
    outputs.push_back(std::move(out));
    return true;
  };
  for (int pattern : spec.tracks) {
    if (!addVideo({pattern})) {
      *error = "libx264 failed";
      return false;
    }
  }
  if (!spec.interleave.empty() && !addVideo(spec.interleave)) {
    *error = "libx264 failed";
    return false;
  }
  if (spec.sound) {
    CodecPtr encoder = openSoundEncoder();
    OutputStream out;
    if (!encoder || !encodeTone(encoder.get(), spec.seconds, out.packets)) {
      *error = "AAC encoder failed";
      return false;
    }
    out.stream = avformat_new_stream(format, nullptr);
    if (out.stream == nullptr || avcodec_parameters_from_context(out.stream->codecpar, encoder.get()) < 0) return false;
    out.from = encoder->time_base;
    out.stream->time_base = out.from;
    outputs.push_back(std::move(out));
  }
  if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
    *error = "cannot write " + path;
    return false;
  }
  AVDictionary* options = nullptr;
  if (spec.faststart) av_dict_set(&options, "movflags", "+faststart", 0);
  const int header = avformat_write_header(format, &options);
  av_dict_free(&options);
  if (header < 0) {
    *error = "MP4 header failed";
    return false;
  }
  for (size_t s = 0; s < outputs.size(); ++s) {
    for (PacketPtr& packet : outputs[s].packets) {
      packet->stream_index = static_cast<int>(s);
      // The muxer may have replaced the stream's time base while writing the header, so the times
      // are converted from the remembered one rather than used as they are.
      av_packet_rescale_ts(packet.get(), outputs[s].from, outputs[s].stream->time_base);
      // The call takes over the packet's data and leaves the packet blank, also on failure, so the
      // PacketPtr afterwards frees only an empty shell.
      if (av_interleaved_write_frame(format, packet.get()) < 0) {
        *error = "MP4 write failed";
        return false;
      }
    }
  }
  // Writes the index without which the MP4 cannot be played; with faststart it also moves that
  // index to the front of the file.
  if (av_write_trailer(format) < 0) {
    *error = "MP4 trailer failed";
    return false;
  }
  return true;
}

// Records as a camera uploads them: a frame head with the play time in ms and the
// frame's absolute time after it, then the H.264 access unit (Annex B, the parameter
// sets before every key frame). Several tracks carry the stream tags 131.. and their
// channel, frame by frame.
bool makeKq(const Spec& spec, std::string* bytes, std::string* error) {
  const int frames = spec.seconds * spec.fps;
  std::vector<std::vector<PacketPtr>> tracks(spec.tracks.size());
  for (size_t t = 0; t < spec.tracks.size(); ++t) {
    CodecPtr encoder = openVideoEncoder(spec.fps, false);
    if (!encoder || !encodePattern(encoder.get(), spec.tracks[t], frames, tracks[t])) {
      *error = "libx264 failed";
      return false;
    }
  }
  bytes->clear();
  for (int i = 0; i < frames; ++i) {
    // Computed from the frame number each time, so rounding does not add up: at 15 fps frames 1, 2
    // and 3 are at 66, 133 and 200 ms.
    const uint32_t playMs = static_cast<uint32_t>(int64_t{i} * 1000 / spec.fps);
    for (size_t t = 0; t < tracks.size(); ++t) {
      const AVPacket& packet = *tracks[t][static_cast<size_t>(i)];
      sim::MediaHead head;
      head.type = (packet.flags & AV_PKT_FLAG_KEY) != 0 ? kKqTypeH264Key : kKqTypeH264;
      head.seconds = playMs;
      head.timeMode = sim::kTimeModePlayMs;
      head.frameNumber = static_cast<uint32_t>(i);
      // Counts the H.264 data only, not the 8 bytes of absolute time that stand between the head
      // and the data.
      head.length = static_cast<uint32_t>(packet.size);
      head.rate = static_cast<uint16_t>(spec.fps);
      // A single track keeps the tag and channel that MediaHead starts with.
      if (tracks.size() > 1) {
        head.tag = static_cast<uint8_t>(kKqFirstTrackTag + t);
        head.channel = static_cast<uint8_t>(t);
      }
      const auto encoded = sim::encodeHead(head);
      bytes->append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
      const uint64_t at = kKqFirstMs + playMs;
      // The lowest byte goes first, whatever the byte order of the machine.
      for (int b = 0; b < 8; ++b) bytes->push_back(static_cast<char>(at >> (8 * b)));
      bytes->append(reinterpret_cast<const char*>(packet.data), static_cast<size_t>(packet.size));
    }
  }
  return true;
}

// CLOUDSIM_RECORDING_CACHE names a folder that keeps each made recording across
// processes (the tests' demos start a cloudsim each): a file per `make`, named by the
// hash of its text, holding that text on its first line and the recording after it, so
// that a hash shared by two makes is never served for the other. Written beside and
// renamed: a cloudsim stopped half-way leaves no broken file.
std::filesystem::path cacheFileOf(const std::string& key) {
  const char* folder = std::getenv("CLOUDSIM_RECORDING_CACHE");
  // An empty path means no cache; readCached and writeCached both check for it.
  if (folder == nullptr || *folder == '\0') return {};
  char name[40];
  std::snprintf(name, sizeof name, "%016zx-%zu.rec", std::hash<std::string>{}(key), key.size());
  return std::filesystem::path(folder) / name;
}

bool readCached(const std::filesystem::path& file, const std::string& key, std::string* bytes) {
  if (file.empty()) return false;
  std::ifstream in(file, std::ios::binary);
  std::string stored;
  // The key is a compact JSON dump, in which line breaks inside strings are escaped, so one
  // getline reads it whole.
  if (!in || !std::getline(in, stored) || stored != key) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file with nothing after its first line counts as a miss, and the recording is made again.
  return !bytes->empty();
}

// Failing to write is not reported: the caller already has the bytes, and a later process just
// encodes them again.
void writeCached(const std::filesystem::path& file, const std::string& key, const std::string& bytes) {
  if (file.empty()) return;
  std::error_code ec;
  // An error here needs no check of its own, as the file then cannot be opened and the flush below
  // fails.
  std::filesystem::create_directories(file.parent_path(), ec);
  // The process id keeps cloudsims that make the same recording at the same time out of each
  // other's unfinished file. The inner block closes the file before it is renamed.
  const std::filesystem::path part = file.string() + "." + std::to_string(getpid()) + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << key << '\n';
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      out.close();
      std::filesystem::remove(part, ec);
      return;
    }
  }
  std::filesystem::rename(part, file, ec);
  if (ec) std::filesystem::remove(part, ec);
}

// The recording's bytes, made now: a legacy ".kq" one in memory, an MP4 through a
// temporary file of its own.
bool makeBytes(const Spec& spec, std::string* bytes, std::string* error) {
  if (spec.kq) return makeKq(spec, bytes, error);
  // With the process id this gives each making its own path, also when several threads make
  // recordings at once.
  static std::atomic<int> files{0};
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  const std::string path = (ec ? std::filesystem::path("/tmp") : folder) /
                           ("cloudsim-recording-" + std::to_string(getpid()) + "-" + std::to_string(files++) + ".mp4");
  // make has closed the file when it returns, so the bytes read below are complete. The file is
  // removed after a failure too.
  const bool ok = make(spec, path, error);
  if (ok) {
    std::ifstream in(path, std::ios::binary);
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::remove(path.c_str());
  return ok;
}

}  // namespace recording_media

bool madeRecording(const Json& make, std::string* bytes, std::string* error) {
  // Kept for the process's life: the warm-up thread may still be making one at exit.
  static auto* mutex = new std::mutex;
  static auto* made = new std::map<std::string, std::string>;
  recording_media::Spec spec;
  if (!recording_media::parse(make, spec, error)) return false;
  // The key is the text, not the Spec: {"tracks":[0]} and {"tracks":[0],"fps":15} describe the
  // same recording but are made and kept separately.
  const std::string key = make.dump();
  {
    std::lock_guard<std::mutex> lock(*mutex);
    av_log_set_level(AV_LOG_ERROR);
    if (const auto found = made->find(key); found != made->end()) {
      *bytes = found->second;
      return true;
    }
  }
  // Made outside the lock, so that one recording asked for does not wait for others
  // being made; two makings of the same one give the same bytes.
  const std::filesystem::path cached = recording_media::cacheFileOf(key);
  bool ok = recording_media::readCached(cached, key, bytes);
  if (!ok) {
    ok = recording_media::makeBytes(spec, bytes, error);
    if (ok) recording_media::writeCached(cached, key, *bytes);
  }
  if (ok) {
    std::lock_guard<std::mutex> lock(*mutex);
    // Recordings read from the cache folder are kept here as well. If another thread was faster,
    // its entry stays and this one is dropped.
    made->emplace(key, *bytes);
  }
  return ok;
}

// Only the first call in a process does anything; later ones are ignored, even with other
// recordings.
void prepareMadeRecordings(const Json& recordings) {
  static std::once_flag once;
  std::call_once(once, [recordings] {
    // The thread is detached and may outlive the caller, so it works on its own copy of the
    // recordings. It makes them one after another.
    std::thread([recordings] {
      if (!recordings.is_object()) return;
      for (const auto& [name, entry] : recordings.items()) {
        if (!entry.is_object() || !entry.contains("make")) continue;
        std::string bytes, error;
        (void)madeRecording(entry["make"], &bytes, &error);  // a malformed one is reported when asked for
      }
    }).detach();
  });
}

}  // namespace cloudsim
