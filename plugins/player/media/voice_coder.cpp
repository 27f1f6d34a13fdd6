#include "media/voice_coder.h"

#include <cstring>
#include <memory>
#include <vector>

#include "media/aac_coder.h"
#include "media/g711.h"
#include "media/ima_adpcm.h"

struct app_voice_coder {
  int type = 0;
  int sampleRate = 8000;
  media::ImaAdpcmState adpcm;
  std::unique_ptr<media::AacEncoder> aacEncoder;
  std::unique_ptr<media::AacDecoder> aacDecoder;
  std::vector<int16_t> scratch;
  std::vector<uint8_t> bytes;
};

namespace {

int16_t SampleAt(const uint8_t* in, int i) {
  return static_cast<int16_t>(in[2 * i] | (in[2 * i + 1] << 8));
}

void PutSample(int16_t v, uint8_t* out) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}

int EncodeG711(const uint8_t* in, int length, uint8_t* out, int capacity, uint8_t (*encode)(int16_t)) {
  const int samples = length / 2;
  if (samples > capacity) return -1;
  for (int i = 0; i < samples; ++i) out[i] = encode(SampleAt(in, i));
  return samples;
}

int DecodeG711(const uint8_t* in, int length, uint8_t* out, int capacity, int16_t (*decode)(uint8_t)) {
  if (static_cast<int64_t>(length) * 2 > capacity) return -1;
  for (int i = 0; i < length; ++i) PutSample(decode(in[i]), out + 2 * i);
  return length * 2;
}

int EncodeAdpcm(app_voice_coder& c, app_source_frame* frame, const uint8_t* in, int length, uint8_t* out,
                int capacity) {
  const int samples = length / 2;
  const int bytes = (samples + 1) / 2;
  if (bytes > capacity) return -1;
  const media::ImaAdpcmState start = c.adpcm;
  c.scratch.resize(static_cast<size_t>(samples));
  for (int i = 0; i < samples; ++i) c.scratch[static_cast<size_t>(i)] = SampleAt(in, i);
  media::ImaAdpcmEncode(c.adpcm, c.scratch.data(), c.scratch.size(), out);
  if (frame != nullptr) {
    // The head carries the state the block starts from: what a decoder needs to
    // pick the stream up at this block.
    frame->head.setPredictor(start.predictor);
    frame->head.stepIndex = start.stepIndex;
  }
  return bytes;
}

int DecodeAdpcm(app_voice_coder& c, const app_source_frame* frame, const uint8_t* in, int length, uint8_t* out,
                int capacity) {
  if (static_cast<int64_t>(length) * 4 > capacity) return -1;
  if (frame != nullptr &&
      (frame->head.predictor() != c.adpcm.predictor || frame->head.stepIndex != c.adpcm.stepIndex)) {
    c.adpcm = media::ClampedImaState(frame->head.predictor(), frame->head.stepIndex);
  }
  c.scratch.resize(static_cast<size_t>(length) * 2);
  media::ImaAdpcmDecode(c.adpcm, in, static_cast<size_t>(length), c.scratch.data());
  for (size_t i = 0; i < c.scratch.size(); ++i) PutSample(c.scratch[i], out + 2 * i);
  return length * 4;
}

int EncodeAac(app_voice_coder& c, const uint8_t* in, int length, uint8_t* out, int capacity) {
  const int samples = length / 2;
  c.scratch.resize(static_cast<size_t>(samples));
  for (int i = 0; i < samples; ++i) c.scratch[static_cast<size_t>(i)] = SampleAt(in, i);
  c.bytes.clear();
  if (!c.aacEncoder->Encode(c.scratch.data(), c.scratch.size(), c.bytes)) return -1;
  if (c.bytes.size() > static_cast<size_t>(capacity)) return -1;
  if (!c.bytes.empty()) std::memcpy(out, c.bytes.data(), c.bytes.size());
  return static_cast<int>(c.bytes.size());
}

int DecodeAac(app_voice_coder& c, const uint8_t* in, int length, uint8_t* out, int capacity) {
  c.scratch.clear();
  if (!c.aacDecoder->Decode(in, static_cast<size_t>(length), c.scratch)) return 0;
  if (c.scratch.size() * 2 > static_cast<size_t>(capacity)) return -1;
  for (size_t i = 0; i < c.scratch.size(); ++i) PutSample(c.scratch[i], out + 2 * i);
  return static_cast<int>(c.scratch.size() * 2);
}

// Frame type -> coder family and usual rate.
struct FrameCodec {
  int frameType;
  int encoder;
  int decoder;
  int rate;
};

constexpr FrameCodec kFrameCodecs[] = {
    {media::kFrameAdpcm, APP_VOICE_ADPCM_ENCODER, APP_VOICE_ADPCM_DECODER, 8000},
    {media::kFrameAlaw8k, APP_VOICE_ALAW_ENCODER, APP_VOICE_ALAW_DECODER, 8000},
    {media::kFrameAac, APP_VOICE_AAC_ENCODER, APP_VOICE_AAC_DECODER, 8000},
    {media::kFrameAac2, APP_VOICE_AAC_ENCODER, APP_VOICE_AAC_DECODER, 16000},
    {media::kFrameAlaw16k, APP_VOICE_ALAW_ENCODER, APP_VOICE_ALAW_DECODER, 16000},
    {media::kFrameAac16k, APP_VOICE_AAC_ENCODER, APP_VOICE_AAC_DECODER, 16000},
    {media::kFrameMulaw8k, APP_VOICE_MULAW_ENCODER, APP_VOICE_MULAW_DECODER, 8000},
    {media::kFrameMulaw16k, APP_VOICE_MULAW_ENCODER, APP_VOICE_MULAW_DECODER, 16000},
};

const FrameCodec* FindFrameCodec(int frame_type) {
  for (const FrameCodec& codec : kFrameCodecs) {
    if (codec.frameType == frame_type) return &codec;
  }
  return nullptr;
}

bool IsAacType(int frame_type) {
  return frame_type == media::kFrameAac || frame_type == media::kFrameAac2 || frame_type == media::kFrameAac16k;
}

}  // namespace

app_voice_coder* app_voice_coder_create(int type, int sample_rate) {
  if (type < APP_VOICE_ALAW_ENCODER || type > APP_VOICE_AAC_DECODER || sample_rate <= 0) return nullptr;
  auto coder = std::make_unique<app_voice_coder>();
  coder->type = type;
  coder->sampleRate = sample_rate;
  if (type == APP_VOICE_AAC_ENCODER) {
    coder->aacEncoder = media::AacEncoder::Create(sample_rate);
    if (!coder->aacEncoder) return nullptr;
  } else if (type == APP_VOICE_AAC_DECODER) {
    coder->aacDecoder = media::AacDecoder::Create(sample_rate);
    if (!coder->aacDecoder) return nullptr;
  }
  return coder.release();
}

app_voice_coder* app_voice_coder_create_for_frame(int frame_type, int direction) {
  const FrameCodec* codec = FindFrameCodec(frame_type);
  if (codec == nullptr) return nullptr;
  return app_voice_coder_create(direction == 1 ? codec->decoder : codec->encoder, codec->rate);
}

app_voice_coder* app_voice_coder_create_for_frame_rate(int frame_type, int sample_rate, int decode) {
  const FrameCodec* codec = FindFrameCodec(frame_type);
  if (codec == nullptr) return nullptr;
  const int rate = IsAacType(frame_type) && sample_rate > 0 ? sample_rate : codec->rate;
  return app_voice_coder_create(decode != 0 ? codec->decoder : codec->encoder, rate);
}

int app_voice_coder_process(app_voice_coder* coder, app_source_frame* frame, const uint8_t* in, int in_length,
                            uint8_t* out, int out_capacity) {
  if (coder == nullptr || in == nullptr || out == nullptr || in_length <= 0 || out_capacity <= 0) return -1;
  switch (coder->type) {
    case APP_VOICE_ALAW_ENCODER:
      return EncodeG711(in, in_length, out, out_capacity, media::LinearToAlaw);
    case APP_VOICE_ALAW_DECODER:
      return DecodeG711(in, in_length, out, out_capacity, media::AlawToLinear);
    case APP_VOICE_MULAW_ENCODER:
      return EncodeG711(in, in_length, out, out_capacity, media::LinearToMulaw);
    case APP_VOICE_MULAW_DECODER:
      return DecodeG711(in, in_length, out, out_capacity, media::MulawToLinear);
    case APP_VOICE_ADPCM_ENCODER:
      return EncodeAdpcm(*coder, frame, in, in_length, out, out_capacity);
    case APP_VOICE_ADPCM_DECODER:
      return DecodeAdpcm(*coder, frame, in, in_length, out, out_capacity);
    case APP_VOICE_AAC_ENCODER:
      return EncodeAac(*coder, in, in_length, out, out_capacity);
    case APP_VOICE_AAC_DECODER:
      return DecodeAac(*coder, in, in_length, out, out_capacity);
    default:
      return -1;
  }
}

int app_voice_coder_sample_rate(const app_voice_coder* coder) { return coder != nullptr ? coder->sampleRate : 0; }

void app_voice_coder_destroy(app_voice_coder* coder) { delete coder; }
