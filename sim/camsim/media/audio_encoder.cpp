/*
 * Produces the device's sound: toneBlock makes the samples of one block and AudioEncoder codes
 * them. create prepares an FFmpeg encoder with a reusable frame and packet for A-law, while ADPCM
 * needs only the two integers of its state. That state runs on from one encode call to the next,
 * so blocks must be encoded in playing order, one encoder per stream.
 */
#include "audio_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

namespace camsim::media {

namespace {

// Indexed by the whole nibble; the second half repeats the first because the sign bit does not
// affect the step. Small magnitudes (0 to 3) shrink it, larger ones grow it.
constexpr int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kStepTable[89] = {
    7,    8,    9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,    31,
    34,   37,   41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,   130,   143,
    157,  173,  190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,   544,   598,   658,
    724,  796,  876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,
    3327, 3660, 4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487, 12635, 13899,
    15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

}  // namespace

struct AudioEncoder::Impl {
  // ADPCM state
  int predictor = 0;
  int stepIndex = 0;
  // G.711 through FFmpeg
  AVCodecContext* context = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // The FFmpeg free functions accept null pointers, so this also serves ADPCM and a create that
  // failed halfway.
  ~Impl() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
  }

  // Codes the difference from the predictor as a sign bit and three magnitude bits. From a fresh
  // state (step 7), sample 100 passes the tests at 7, 3 and 1: nibble 7, delta 0+7+3+1 = 11, so
  // the predictor becomes 11 and the step index 8.
  int adpcmNibble(int sample) {
    int step = kStepTable[stepIndex];
    int diff = sample - predictor;
    int nibble = 0;
    if (diff < 0) {
      nibble = 8;
      diff = -diff;
    }
    int delta = step >> 3;
    if (diff >= step) {
      nibble |= 4;
      diff -= step;
      delta += step;
    }
    step >>= 1;
    if (diff >= step) {
      nibble |= 2;
      diff -= step;
      delta += step;
    }
    step >>= 1;
    if (diff >= step) {
      nibble |= 1;
      delta += step;
    }
    // Follows the value a decoder will rebuild, not the true sample, so coding errors do not pile
    // up. The clamp below keeps the index inside the 89 steps.
    predictor = std::clamp(nibble & 8 ? predictor - delta : predictor + delta, -32768, 32767);
    stepIndex = std::clamp(stepIndex + kIndexTable[nibble], 0, 88);
    return nibble;
  }
};

AudioEncoder::AudioEncoder(AudioCodec codec, std::unique_ptr<Impl> impl) : codec_(codec), impl_(std::move(impl)) {}
AudioEncoder::~AudioEncoder() = default;

int audioRateOf(AudioCodec codec) { return codec == AudioCodec::Alaw16k ? 16000 : kAudioRate; }

std::unique_ptr<AudioEncoder> AudioEncoder::create(AudioCodec codec) {
  auto impl = std::make_unique<Impl>();
  const int rate = audioRateOf(codec);
  if (codec != AudioCodec::Adpcm) {
    const AVCodec* alaw = avcodec_find_encoder(AV_CODEC_ID_PCM_ALAW);
    if (alaw == nullptr) return nullptr;
    impl->context = avcodec_alloc_context3(alaw);
    impl->context->sample_rate = rate;
    impl->context->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&impl->context->ch_layout, 1);
    if (avcodec_open2(impl->context, alaw, nullptr) < 0) return nullptr;
    impl->frame = av_frame_alloc();
    impl->packet = av_packet_alloc();
    impl->frame->format = AV_SAMPLE_FMT_S16;
    impl->frame->sample_rate = rate;
    // 320 samples at 8 kHz, 640 at 16 kHz. Format, count and channel layout must be set before
    // av_frame_get_buffer, which sizes the buffer from them.
    impl->frame->nb_samples = rate * kBlockSamples / kAudioRate;
    av_channel_layout_default(&impl->frame->ch_layout, 1);
    if (av_frame_get_buffer(impl->frame, 0) < 0) return nullptr;
  }
  return std::unique_ptr<AudioEncoder>(new AudioEncoder(codec, std::move(impl)));
}

AudioBlock AudioEncoder::encode(const std::vector<int16_t>& samples) {
  AudioBlock block;
  Impl& m = *impl_;
  if (codec_ == AudioCodec::Adpcm) {
    // Saved before the first nibble changes the state, since a decoder starts the block from these
    // values.
    block.predictor = static_cast<int16_t>(m.predictor);
    block.stepIndex = static_cast<int16_t>(m.stepIndex);
    block.data.resize((samples.size() + 1) / 2);
    for (size_t i = 0; i < samples.size(); i += 2) {
      const int low = m.adpcmNibble(samples[i]);
      // An odd last sample leaves the high nibble 0 without advancing the state: 3 samples give 2
      // bytes.
      const int high = i + 1 < samples.size() ? m.adpcmNibble(samples[i + 1]) : 0;
      block.data[i / 2] = static_cast<uint8_t>(low | (high << 4));
    }
    return block;
  }
  // The encoder may still hold a reference to the previous data, so this can swap the buffer and
  // must precede the copy. The samples must fit the block size set in create. A failure returns a
  // block with no data.
  if (av_frame_make_writable(m.frame) < 0) return block;
  m.frame->nb_samples = static_cast<int>(samples.size());
  std::memcpy(m.frame->data[0], samples.data(), samples.size() * 2);
  if (avcodec_send_frame(m.context, m.frame) < 0) return block;
  while (avcodec_receive_packet(m.context, m.packet) == 0) {
    block.data.insert(block.data.end(), m.packet->data, m.packet->data + m.packet->size);
    av_packet_unref(m.packet);
  }
  return block;
}

std::vector<int16_t> toneBlock(int64_t blockIndex, int hz, int rate) {
  const int count = rate * kBlockSamples / kAudioRate;
  std::vector<int16_t> samples(count);
  // Counting samples from the start of the stream keeps the sine's phase continuous across blocks.
  const int64_t first = blockIndex * count;
  for (int i = 0; i < count; ++i) {
    const int64_t n = first + i;
    // At 8 kHz the tone lasts 4000 samples, or 12.5 blocks, so block 12 is half tone and half
    // silence.
    const bool on = (n % rate) < rate / 2;
    samples[i] = on ? static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * static_cast<double>(n) / rate)) : 0;
  }
  return samples;
}

}  // namespace camsim::media
