// The device's sound: a tone in 40 ms blocks, coded as G.711 A-law at 8 or 16 kHz (through
// FFmpeg) or IMA ADPCM (first sample of a byte in the low nibble; the head carries
// the predictor and step index the block starts from).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace camsim::media {

inline constexpr int kAudioRate = 8000;
inline constexpr int kBlockSamples = 320;  // 40 ms

enum class AudioCodec { Alaw, Adpcm, Alaw16k };  // device sound types 7, 6 and 12

// 16000 for Alaw16k, else kAudioRate.
int audioRateOf(AudioCodec codec);

struct AudioBlock {
  std::vector<uint8_t> data;
  int16_t predictor = 0;  // ADPCM: state at the block's start
  int16_t stepIndex = 0;
};

class AudioEncoder {
 public:
  static std::unique_ptr<AudioEncoder> create(AudioCodec codec);
  ~AudioEncoder();
  AudioBlock encode(const std::vector<int16_t>& samples);
  AudioCodec codec() const { return codec_; }

 private:
  struct Impl;
  AudioEncoder(AudioCodec codec, std::unique_ptr<Impl> impl);
  AudioCodec codec_;
  std::unique_ptr<Impl> impl_;
};

// The next 40 ms block of the tone at `rate`: on for the first half of every second.
std::vector<int16_t> toneBlock(int64_t blockIndex, int hz, int rate = kAudioRate);

}  // namespace camsim::media
