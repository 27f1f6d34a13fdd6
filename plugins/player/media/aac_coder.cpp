/*
 * Converts mono 16-bit PCM to AAC in ADTS frames and ADTS data back to 16-bit PCM, with libavcodec
 * doing the coding. Both classes are built through Create, which returns an instance once the
 * codec is open and the frame and packet that later calls reuse are allocated. Encode cuts its
 * input into codec-sized frames, keeps the remainder for the next call and puts a head from
 * MakeAdtsHead before each packet; Decode sends one packet and drains the frames it yields. Codec
 * state carries over between calls, so an instance serves one continuous stream, fed in order.
 */
#include "media/aac_coder.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

namespace media {

namespace {

// The position in this table is the index stored in ADTS heads, so the order is fixed: 44100 is
// index 4, 8000 is index 11.
constexpr int kAdtsRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                22050, 16000, 12000, 11025, 8000,  7350};

}  // namespace

int AdtsRateIndex(int rate) {
  for (int i = 0; i < 13; ++i) {
    if (kAdtsRates[i] == rate) return i;
  }
  return -1;
}

int AdtsRate(int index) { return index >= 0 && index < 13 ? kAdtsRates[index] : 0; }

namespace {

// FFmpeg's free functions take the address of a pointer in order to null it; here that is just the
// deleter's own copy.
struct CodecContextDeleter {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using ContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

int16_t FloatToS16(float v) { return static_cast<int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

}  // namespace

bool MakeAdtsHead(int sample_rate, int channels, size_t payload_size, uint8_t out[7]) {
  const int index = AdtsRateIndex(sample_rate);
  const size_t frame_length = payload_size + 7;
  // The length field has 13 bits and counts the head too, so the largest payload is 8191 - 7 =
  // 8184 bytes. The channel field has 3 bits.
  if (index < 0 || channels < 1 || channels > 7 || frame_length > 0x1FFF) return false;
  const int profile = 1;  // AAC-LC (object type 2) minus one
  out[0] = 0xFF;
  out[1] = 0xF1;  // MPEG-4, layer 0, no CRC
  // Fields straddle byte borders. For 16000 Hz (index 8), mono and a 200-byte payload the length
  // is 207: out[2] = 0x60, out[3] = 0x40, out[4] = 25 and out[5] = 0xFF, with the low three length
  // bits on top.
  out[2] = static_cast<uint8_t>((profile << 6) | (index << 2) | ((channels >> 2) & 1));
  out[3] = static_cast<uint8_t>(((channels & 3) << 6) | (frame_length >> 11));
  out[4] = static_cast<uint8_t>((frame_length >> 3) & 0xFF);
  out[5] = static_cast<uint8_t>(((frame_length & 7) << 5) | 0x1F);
  out[6] = 0xFC;
  return true;
}

// After a successful Encode, pending holds less than one codec frame. pts counts samples, matching
// the context's time base of 1 / sample_rate.
struct AacEncoder::Impl {
  ContextPtr context;
  FramePtr frame;
  PacketPtr packet;
  std::vector<int16_t> pending;
  int64_t pts = 0;
};

AacEncoder::AacEncoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AacEncoder::~AacEncoder() = default;

std::unique_ptr<AacEncoder> AacEncoder::Create(int sample_rate) {
  // Each packet later needs an ADTS head, so a rate without an index is refused here instead of
  // failing in Encode.
  if (AdtsRateIndex(sample_rate) < 0) return nullptr;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  if (codec == nullptr) return nullptr;
  // This level is global to the process, so it also applies to other FFmpeg users in it.
  av_log_set_level(AV_LOG_ERROR);
  auto impl = std::make_unique<Impl>();
  impl->context.reset(avcodec_alloc_context3(codec));
  if (!impl->context) return nullptr;
  AVCodecContext* c = impl->context.get();
  c->sample_fmt = AV_SAMPLE_FMT_FLTP;
  c->sample_rate = sample_rate;
  av_channel_layout_default(&c->ch_layout, 1);
  c->bit_rate = sample_rate <= 8000 ? 24000 : 32000;
  c->time_base = AVRational{1, sample_rate};
  if (avcodec_open2(c, codec, nullptr) < 0) return nullptr;
  impl->frame.reset(av_frame_alloc());
  impl->packet.reset(av_packet_alloc());
  if (!impl->frame || !impl->packet) return nullptr;
  // frame_size is known only after avcodec_open2, and av_frame_get_buffer sizes its allocation
  // from these fields, so this order matters.
  impl->frame->nb_samples = c->frame_size;
  impl->frame->format = c->sample_fmt;
  impl->frame->sample_rate = sample_rate;
  if (av_channel_layout_copy(&impl->frame->ch_layout, &c->ch_layout) < 0) return nullptr;
  if (av_frame_get_buffer(impl->frame.get(), 0) < 0) return nullptr;
  return std::unique_ptr<AacEncoder>(new AacEncoder(std::move(impl)));
}

int AacEncoder::sampleRate() const { return impl_->context->sample_rate; }

// Appends to `adts`. With a codec frame of 1024 samples, a call with 1500 leaves 476 pending; 600
// more make 1076, which sends another frame and leaves 52.
bool AacEncoder::Encode(const int16_t* samples, size_t count, std::vector<uint8_t>& adts) {
  Impl& m = *impl_;
  m.pending.insert(m.pending.end(), samples, samples + count);
  const size_t frame_size = static_cast<size_t>(m.context->frame_size);
  size_t used = 0;
  while (m.pending.size() - used >= frame_size) {
    // The encoder may still hold a reference to the buffer sent last time; this gives the frame a
    // buffer of its own before it is overwritten.
    if (av_frame_make_writable(m.frame.get()) < 0) return false;
    auto* plane = reinterpret_cast<float*>(m.frame->data[0]);
    for (size_t i = 0; i < frame_size; ++i) plane[i] = static_cast<float>(m.pending[used + i]) / 32768.0f;
    used += frame_size;
    m.frame->pts = m.pts;
    m.pts += static_cast<int64_t>(frame_size);
    if (avcodec_send_frame(m.context.get(), m.frame.get()) < 0) return false;
    // One frame in can give no packet or several, so the encoder is drained after each send, which
    // also makes room for the next one.
    while (avcodec_receive_packet(m.context.get(), m.packet.get()) == 0) {
      uint8_t head[7];
      const bool ok = MakeAdtsHead(m.context->sample_rate, 1, static_cast<size_t>(m.packet->size), head);
      if (ok) {
        adts.insert(adts.end(), head, head + 7);
        adts.insert(adts.end(), m.packet->data, m.packet->data + m.packet->size);
      }
      // The packet is released before the failure return, so both outcomes leave it blank for
      // reuse.
      av_packet_unref(m.packet.get());
      if (!ok) return false;
    }
  }
  // Consumed samples are removed once at the end, so the remainder is not shifted for each frame.
  m.pending.erase(m.pending.begin(), m.pending.begin() + static_cast<long>(used));
  return true;
}

// sampleRate and channels start as the values given to Create and mono, then follow the latest
// decoded frame.
struct AacDecoder::Impl {
  ContextPtr context;
  FramePtr frame;
  PacketPtr packet;
  int sampleRate = 0;
  int channels = 1;
};

AacDecoder::AacDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AacDecoder::~AacDecoder() = default;

std::unique_ptr<AacDecoder> AacDecoder::Create(int sample_rate) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
  if (codec == nullptr) return nullptr;
  av_log_set_level(AV_LOG_ERROR);
  auto impl = std::make_unique<Impl>();
  impl->context.reset(avcodec_alloc_context3(codec));
  if (!impl->context) return nullptr;
  impl->context->sample_rate = sample_rate;
  av_channel_layout_default(&impl->context->ch_layout, 1);
  // This is only a request: the decoder picks the format, which is why Decode looks at each
  // frame's own.
  impl->context->request_sample_fmt = AV_SAMPLE_FMT_FLTP;
  if (avcodec_open2(impl->context.get(), codec, nullptr) < 0) return nullptr;
  impl->frame.reset(av_frame_alloc());
  impl->packet.reset(av_packet_alloc());
  if (!impl->frame || !impl->packet) return nullptr;
  impl->sampleRate = sample_rate;
  return std::unique_ptr<AacDecoder>(new AacDecoder(std::move(impl)));
}

int AacDecoder::sampleRate() const { return impl_->sampleRate; }
int AacDecoder::channels() const { return impl_->channels; }

// True means that at least one frame was decoded. False covers refused input as well as accepted
// input that gave no frame.
bool AacDecoder::Decode(const uint8_t* data, size_t size, std::vector<int16_t>& pcm) {
  Impl& m = *impl_;
  if (size == 0 || size > static_cast<size_t>(INT32_MAX) - AV_INPUT_BUFFER_PADDING_SIZE) return false;
  // The copy gets the zeroed padding that FFmpeg's bit readers may run into past the end, which
  // the caller's buffer need not have.
  if (av_new_packet(m.packet.get(), static_cast<int>(size)) < 0) return false;
  std::copy(data, data + size, m.packet->data);
  const int sent = avcodec_send_packet(m.context.get(), m.packet.get());
  av_packet_unref(m.packet.get());
  if (sent < 0) return false;
  bool any = false;
  while (avcodec_receive_frame(m.context.get(), m.frame.get()) == 0) {
    const AVFrame* f = m.frame.get();
    const int channels = f->ch_layout.nb_channels;
    if (channels >= 1) {
      m.channels = channels;
      m.sampleRate = f->sample_rate;
      // Planar audio has one array per channel, packed audio a single one. Sample 3 of the second
      // of two channels is plane 1, item 3, or plane 0, item 3 * 2 + 1 = 7.
      const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(f->format));
      for (int i = 0; i < f->nb_samples; ++i) {
        for (int ch = 0; ch < channels; ++ch) {
          if (f->format == AV_SAMPLE_FMT_FLTP || f->format == AV_SAMPLE_FMT_FLT) {
            const auto* plane = reinterpret_cast<const float*>(f->data[planar ? ch : 0]);
            pcm.push_back(FloatToS16(plane[planar ? i : i * channels + ch]));
          } else if (f->format == AV_SAMPLE_FMT_S16P || f->format == AV_SAMPLE_FMT_S16) {
            const auto* plane = reinterpret_cast<const int16_t*>(f->data[planar ? ch : 0]);
            pcm.push_back(plane[planar ? i : i * channels + ch]);
          }
        }
      }
      any = true;
    }
    av_frame_unref(m.frame.get());
  }
  return any;
}

}  // namespace media
