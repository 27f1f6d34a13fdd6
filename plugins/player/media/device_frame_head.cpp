/*
 * Converts the device frame head between its 32 bytes and a struct, and sorts heads by type and
 * track. Parsing accepts any bytes: neither the start code nor the length is checked, so callers
 * must do that before relying on them. The C functions at the end apply the same rules to a whole
 * frame and accept null.
 */
#include "media/device_frame_head.h"

#include <cstring>

namespace media {

namespace {

uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void WriteLe16(uint16_t v, uint8_t* out) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
}

void WriteLe32(uint32_t v, uint8_t* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// Each byte is widened before the shift, because p[3] << 24 in plain int could run into the sign
// bit.
uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t ReadLe64(const uint8_t* p) {
  return static_cast<uint64_t>(ReadLe32(p)) | (static_cast<uint64_t>(ReadLe32(p + 4)) << 32);
}

void WriteLe64(uint64_t v, uint8_t* out) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

DeviceFrameHead ParseFrameHead(const uint8_t* b) {
  DeviceFrameHead h;
  h.startCode = ReadLe32(b);
  h.type = b[4];
  h.streamId = b[5];
  h.milliseconds = ReadLe16(b + 6);
  h.time = ReadLe32(b + 8);
  h.frameNumber = ReadLe32(b + 12);
  h.length = ReadLe32(b + 16);
  h.streamTag = b[20];
  h.streamVariant = b[21];
  h.timeMode = b[22];
  // The reserved bytes are carried along, so parsing a head and writing it again reproduces all 32
  // bytes.
  std::memcpy(h.reserved.data(), b + 23, 3);
  h.channel = b[26];
  h.talkCodec = b[27];
  h.rate = ReadLe16(b + 28);
  h.stepIndex = static_cast<int16_t>(ReadLe16(b + 30));
  return h;
}

void WriteFrameHead(const DeviceFrameHead& h, uint8_t* b) {
  WriteLe32(h.startCode, b);
  b[4] = h.type;
  b[5] = h.streamId;
  WriteLe16(h.milliseconds, b + 6);
  WriteLe32(h.time, b + 8);
  WriteLe32(h.frameNumber, b + 12);
  WriteLe32(h.length, b + 16);
  b[20] = h.streamTag;
  b[21] = h.streamVariant;
  b[22] = h.timeMode;
  std::memcpy(b + 23, h.reserved.data(), 3);
  b[26] = h.channel;
  b[27] = h.talkCodec;
  WriteLe16(h.rate, b + 28);
  WriteLe16(static_cast<uint16_t>(h.stepIndex), b + 30);
}

std::array<uint8_t, kFrameHeadSize> FrameHeadBytes(const DeviceFrameHead& head) {
  std::array<uint8_t, kFrameHeadSize> bytes{};
  WriteFrameHead(head, bytes.data());
  return bytes;
}

bool IsVideoType(uint8_t t) { return t == 0 || t == 1 || t == 3 || t == 16 || t == 17; }

bool IsAudioType(uint8_t t) { return (t >= 6 && t <= 10) || (t >= 12 && t <= 15); }

// Type 3, a JPEG picture, counts as a key frame because it decodes on its own.
bool IsKeyFrameType(uint8_t t) { return t == 0 || t == 3 || t == 16; }

bool IsTimedVideoType(uint8_t t) { return t == 0 || t == 1 || t == 16 || t == 17; }

// Tag 133 with channel 2 gives track 2, but with channel 1 it gives 0. Tag 144 with channel 6
// gives 6, or 6 & 3 = 2 when masked. Unmasked it can return up to 255, so check the range before
// using it as an index.
int TrackOfHead(const DeviceFrameHead& head, bool masked) {
  const uint8_t tag = head.streamTag;
  const uint8_t channel = head.channel;
  if (tag >= 131 && tag <= 138) {
    const int track = tag - 131;
    return track == channel && channel < 8 ? track : 0;
  }
  if (tag == 144) return masked ? (channel & 3) : channel;
  return 0;
}

}  // namespace media

int app_source_frame_stream(const app_source_frame* frame) {
  return frame != nullptr ? media::TrackOfHead(frame->head, false) : 0;
}

int app_source_frame_stream_masked(const app_source_frame* frame) {
  return frame != nullptr ? media::TrackOfHead(frame->head, true) : 0;
}

// Null gives -1 here but 0 in the two track functions, where 0 is also a real track.
int app_source_frame_kind(const app_source_frame* frame) {
  if (frame == nullptr) return -1;
  if (media::IsVideoType(frame->head.type)) return 0;
  if (media::IsAudioType(frame->head.type)) return 1;
  return -1;
}
