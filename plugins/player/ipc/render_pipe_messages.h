// What travels on the render pipe above the transport: the producer's picture
// messages (the shared form's 40-byte descriptor "PSTX" and the pixel frame
// "PFRM" with its 40-byte head), the JSON texts of both sides, and the texts both
// sides hand to the app logic. Numbers little-endian; texts compact JSON in UTF-8.
//
// The shared form here: the producer keeps the pictures of each consumer in a
// shared-memory buffer set (shared_frames.h) whose descriptor travels once, with
// the first descriptor that names it; "handle" names the set, "buffer index" the
// buffer of the set that holds the frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ipc {

inline constexpr size_t kPictureHeadBytes = 40;
inline constexpr std::array<uint8_t, 4> kSharedMagic{'P', 'S', 'T', 'X'};
inline constexpr std::array<uint8_t, 4> kPixelMagic{'P', 'F', 'R', 'M'};
// The transport value the consumer reports for each form.
inline constexpr const char* kTransportShared = "memfd-shared";
inline constexpr const char* kTransportPixelCopy = "pixel-copy";
// Pictures larger than this side (in pixels) are not taken.
inline constexpr uint32_t kMaxPictureSide = 16384;

struct SharedFrameDescriptor {
  uint16_t version = 1;
  uint16_t kind = 1;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t handle = 0;
  uint32_t bufferIndex = 0;
  uint64_t frameId = 0;
  uint64_t timeMs = 0;
};

struct PixelFrameHead {
  uint16_t version = 1;
  uint16_t kind = 1;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t stride = 0;
  uint64_t frameId = 0;
  uint64_t timeMs = 0;
  uint32_t byteCount = 0;
};

std::array<uint8_t, kPictureHeadBytes> EncodeDescriptor(const SharedFrameDescriptor& descriptor);
// Exactly 40 bytes beginning "PSTX"; none otherwise.
std::optional<SharedFrameDescriptor> DecodeDescriptor(std::span<const uint8_t> payload);
// Version and kind 1, a size, a handle neither 0 nor all ones.
bool IsValidDescriptor(const SharedFrameDescriptor& descriptor);

std::array<uint8_t, kPictureHeadBytes> EncodePixelHead(const PixelFrameHead& head);
// At least 40 bytes beginning "PFRM"; none otherwise.
std::optional<PixelFrameHead> DecodePixelHead(std::span<const uint8_t> payload);
// Version and kind 1; a pixel byte count that is not 0 and is the rest of the
// payload; a stride of at least width × 4; and rows that, `stride` apart, all lie
// inside the pixels (so a wider stride is read row by row, never past the end).
bool IsValidPixelFrame(const PixelFrameHead& head, size_t payload_bytes);

// Whether the payload begins with `magic`.
bool HasMagic(std::span<const uint8_t> payload, const std::array<uint8_t, 4>& magic);

// ---- texts on the pipe ----
std::string GreetingText();  // {"type":"init"}
std::string ReadyText(int64_t scene_texture_id);
struct StageReport {
  int64_t sceneTextureId = -1;
  std::string stage;
  uint64_t frameId = 0;
  int64_t textureId = -1;  // written only when 0 or more
  bool fallback = false;   // also "ready" true and "supportsDxgiSharedTexture" false
};
std::string StageText(const StageReport& report);

// Consumer texts are a few keys; longer ones are not read (their keys all default).
inline constexpr size_t kMaxConsumerTextBytes = 64 * 1024;
// A consumer's text as the producer reads it: each key with its default when it is
// missing or of another type (and all of them for a text that is not JSON).
struct ConsumerText {
  int64_t fromSceneTextureId = -1;
  bool ready = false;
  bool supportsSharedFrames = false;  // "supportsDxgiSharedTexture"
  std::string consumerStage;
  uint64_t frameId = 0;
  int64_t fluxorTextureId = -1;
};
ConsumerText ReadConsumerText(const std::string& text);

// ---- texts handed to the app logic ----
std::string MessageText(const std::string& message);  // {"message": …}
std::string ErrorText(const std::string& error);      // {"error": …}
std::string TextureOkText(int64_t texture_id, const char* transport);
std::string TextureChangedText(int64_t texture_id);

}  // namespace ipc
