// AAC-LC in ADTS frames through FFmpeg's native encoder and decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace media {

class AacEncoder {
 public:
  // Mono 16-bit PCM at `sample_rate`; null when FFmpeg cannot open the encoder.
  static std::unique_ptr<AacEncoder> Create(int sample_rate);
  ~AacEncoder();
  // Buffers the PCM and returns the ADTS frames completed so far (possibly none).
  [[nodiscard]] bool Encode(const int16_t* samples, size_t count, std::vector<uint8_t>& adts);
  int sampleRate() const;

 private:
  struct Impl;
  explicit AacEncoder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

class AacDecoder {
 public:
  static std::unique_ptr<AacDecoder> Create(int sample_rate);
  ~AacDecoder();
  // Decodes ADTS frames into interleaved 16-bit PCM (appended to `pcm`).
  [[nodiscard]] bool Decode(const uint8_t* data, size_t size, std::vector<int16_t>& pcm);
  int sampleRate() const;
  int channels() const;

 private:
  struct Impl;
  explicit AacDecoder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The sampling-rate index of ADTS heads and AudioSpecificConfig (-1: none), and back
// (0: none).
int AdtsRateIndex(int rate);
int AdtsRate(int index);

// The 7-byte ADTS head (AAC-LC, no CRC) for a raw frame of `payload_size` bytes.
// False when the rate has no ADTS index or the frame is too large.
[[nodiscard]] bool MakeAdtsHead(int sample_rate, int channels, size_t payload_size, uint8_t out[7]);

}  // namespace media
