// The 32-byte device frame head that starts every record of a recording file and
// every media packet on the wire, and the compressed frame that media sources hand
// out (head, payload, absolute time).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace media {

inline constexpr uint32_t kFrameStartCode = 0xA815AA55;
inline constexpr size_t kFrameHeadSize = 32;
inline constexpr size_t kFrameTimestampSize = 8;

// Time modes (offset 22).
inline constexpr uint8_t kTimeModePlayMs = 0xFD;    // play-time ms, 8-byte timestamp follows
inline constexpr uint8_t kTimeModeConverted = 0xFE; // ms converted from device time
inline constexpr uint8_t kTimeModeDevice = 0xFF;    // device seconds + milliseconds

enum FrameType : uint8_t {
  kFrameH264Key = 0,
  kFrameH264 = 1,
  kFrameJpeg = 3,
  kFrameAdpcm = 6,
  kFrameAlaw8k = 7,
  kFrameTalk = 8,
  kFrameAac = 9,
  kFrameAac2 = 10,
  kFrameAlaw16k = 12,
  kFrameAac16k = 13,
  kFrameMulaw8k = 14,
  kFrameMulaw16k = 15,
  kFrameH265Key = 16,
  kFrameH265 = 17,
};

// Codec byte of talk packets (offset 27).
inline constexpr uint8_t kTalkCodecAlaw = 7;
inline constexpr uint8_t kTalkCodecAdpcm = 0;

struct DeviceFrameHead {
  uint32_t startCode = kFrameStartCode;
  uint8_t type = 0;
  uint8_t streamId = 0;
  uint16_t milliseconds = 0;  // device ms part, or the frame's duration once normalised
  uint32_t time = 0;          // see the time mode
  uint32_t frameNumber = 0;
  uint32_t length = 0;        // payload bytes after the head (and timestamp)
  uint8_t streamTag = 0;
  uint8_t streamVariant = 0;
  uint8_t timeMode = 0;
  std::array<uint8_t, 3> reserved{};
  uint8_t channel = 0;
  uint8_t talkCodec = 0;
  uint16_t rate = 0;          // video fps, AAC sample rate, or ADPCM predictor (signed)
  int16_t stepIndex = 0;      // ADPCM step index

  int16_t predictor() const { return static_cast<int16_t>(rate); }
  void setPredictor(int16_t p) { rate = static_cast<uint16_t>(p); }
  bool hasTimestamp() const { return timeMode == kTimeModePlayMs; }
};

// Little-endian field layout, independent of the host's byte order.
DeviceFrameHead ParseFrameHead(const uint8_t* bytes);  // reads kFrameHeadSize bytes
void WriteFrameHead(const DeviceFrameHead& head, uint8_t* out);  // writes kFrameHeadSize bytes
std::array<uint8_t, kFrameHeadSize> FrameHeadBytes(const DeviceFrameHead& head);

uint32_t ReadLe32(const uint8_t* p);
uint64_t ReadLe64(const uint8_t* p);
void WriteLe64(uint64_t v, uint8_t* out);

bool IsVideoType(uint8_t type);
bool IsAudioType(uint8_t type);
// Types a record stream may start with: H.264 and H.265 key frames and pictures.
bool IsKeyFrameType(uint8_t type);
// Types that count for a recording's duration (H.264 and H.265 frames).
bool IsTimedVideoType(uint8_t type);
// Track of a head by its stream tag (see app_source_frame_stream); `masked` limits
// tag 144 to channels 0..3.
int TrackOfHead(const DeviceFrameHead& head, bool masked);

}  // namespace media

// One compressed frame as media sources hand it out. The payload buffer belongs
// to the record and is reused by later reads into the same record.
struct app_source_frame {
  media::DeviceFrameHead head;
  std::vector<uint8_t> payload;  // head.length bytes after a successful read
  int32_t mark = 0;              // set to 1 by audio players after a read
  uint64_t timeMs = 0;           // absolute time, written after the head in mode 0xFD
};

// Track of a frame: tags 131..138 give tag-131 when that equals the channel (below
// 8); tag 144 gives the channel; anything else 0.
int app_source_frame_stream(const app_source_frame* frame);
// The same with tag 144 limited to channels 0..3.
int app_source_frame_stream_masked(const app_source_frame* frame);
// 0 video, 1 audio, -1 neither (or no frame).
int app_source_frame_kind(const app_source_frame* frame);
