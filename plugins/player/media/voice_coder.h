// The voice coder: G.711 A-law and µ-law, IMA ADPCM and AAC encoders and decoders
// behind one opaque handle. PCM is 16-bit signed, little-endian, mono (AAC decoders
// give the stream's channels interleaved).
#pragma once

#include <cstdint>

#include "media/device_frame_head.h"

struct app_voice_coder;

// Coder types of app_voice_coder_create.
enum app_voice_coder_type {
  APP_VOICE_ALAW_ENCODER = 0,
  APP_VOICE_ALAW_DECODER = 1,
  APP_VOICE_ADPCM_ENCODER = 2,
  APP_VOICE_ADPCM_DECODER = 3,
  APP_VOICE_MULAW_ENCODER = 4,
  APP_VOICE_MULAW_DECODER = 5,
  APP_VOICE_AAC_ENCODER = 6,
  APP_VOICE_AAC_DECODER = 7,
};

// Null for an unknown type (or when FFmpeg cannot open an AAC coder).
app_voice_coder* app_voice_coder_create(int type, int sample_rate);
// A coder for a device audio frame type at its usual rate; direction 1 decodes.
app_voice_coder* app_voice_coder_create_for_frame(int frame_type, int direction);
// A decoder (decode != 0) or encoder for a device audio frame type. The rate is used
// by the AAC types only (type 9: 8000 when 0 or less; types 10 and 13: 16000).
app_voice_coder* app_voice_coder_create_for_frame_rate(int frame_type, int sample_rate, int decode);
// Encodes or decodes one block into `out` (at most `out_capacity` bytes). Returns
// the bytes written; 0 or less on failure (or, for the AAC encoder, while fewer
// than a frame's samples are buffered). An ADPCM decoder takes the predictor and
// step index from the frame head when they differ from its state; an ADPCM encoder
// writes into the head the state the block starts from. `frame` may be null.
int app_voice_coder_process(app_voice_coder* coder, app_source_frame* frame, const uint8_t* in, int in_length,
                            uint8_t* out, int out_capacity);
int app_voice_coder_sample_rate(const app_voice_coder* coder);
void app_voice_coder_destroy(app_voice_coder* coder);
