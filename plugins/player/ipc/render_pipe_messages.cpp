/*
 * Turns the pipe's picture heads and texts into bytes and back, keeping no state between calls.
 * Reading a picture head takes two steps: the decoder checks only length and magic and copies the
 * fields out, then the matching IsValid function judges the values, so a receiver needs both
 * before it relies on a size. Outgoing texts all pass through one dump helper. Incoming consumer
 * texts are read leniently, and what cannot be used leaves a default behind instead of an error.
 */
#include "ipc/render_pipe_messages.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "ipc/byte_order.h"

namespace ipc {

namespace {

using ordered_json = nlohmann::ordered_json;

// The -1 gives compact output on one line. Bytes that are not UTF-8 become the replacement
// character; the library's strict mode would throw, and the producer's OnText sends a client's raw
// text through here inside MessageText.
std::string Dump(const ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

bool HasMagic(std::span<const uint8_t> payload, const std::array<uint8_t, 4>& magic) {
  // The size test has to come first, since std::equal reads magic.size() bytes of the payload; an
  // empty payload gives false.
  return payload.size() >= magic.size() && std::equal(magic.begin(), magic.end(), payload.begin());
}

// Each field is written at a fixed offset, so struct padding and the machine's byte order stay off
// the wire. The last field starts at 32 and takes 8 bytes, which fills the 40 exactly. An offset
// changed here must change in DecodeDescriptor too.
std::array<uint8_t, kPictureHeadBytes> EncodeDescriptor(const SharedFrameDescriptor& d) {
  std::array<uint8_t, kPictureHeadBytes> bytes{};
  std::copy(kSharedMagic.begin(), kSharedMagic.end(), bytes.begin());
  PutLittleEndian<uint16_t>(&bytes[4], d.version);
  PutLittleEndian<uint16_t>(&bytes[6], d.kind);
  PutLittleEndian<uint32_t>(&bytes[8], d.width);
  PutLittleEndian<uint32_t>(&bytes[12], d.height);
  PutLittleEndian<uint32_t>(&bytes[16], d.handle);
  PutLittleEndian<uint32_t>(&bytes[20], d.bufferIndex);
  PutLittleEndian<uint64_t>(&bytes[24], d.frameId);
  PutLittleEndian<uint64_t>(&bytes[32], d.timeMs);
  return bytes;
}

std::optional<SharedFrameDescriptor> DecodeDescriptor(std::span<const uint8_t> p) {
  if (p.size() != kPictureHeadBytes || !HasMagic(p, kSharedMagic)) return std::nullopt;
  SharedFrameDescriptor d;
  d.version = GetLittleEndian<uint16_t>(&p[4]);
  d.kind = GetLittleEndian<uint16_t>(&p[6]);
  d.width = GetLittleEndian<uint32_t>(&p[8]);
  d.height = GetLittleEndian<uint32_t>(&p[12]);
  d.handle = GetLittleEndian<uint32_t>(&p[16]);
  d.bufferIndex = GetLittleEndian<uint32_t>(&p[20]);
  d.frameId = GetLittleEndian<uint64_t>(&p[24]);
  d.timeMs = GetLittleEndian<uint64_t>(&p[32]);
  return d;
}

// Sets no upper limit on the size and does not look at bufferIndex: SharedFrameView::Open refuses
// a side above kMaxPictureSide, and Pin an index past the last buffer.
bool IsValidDescriptor(const SharedFrameDescriptor& d) {
  return d.version == 1 && d.kind == 1 && d.width != 0 && d.height != 0 && d.handle != 0 && d.handle != 0xFFFFFFFFu;
}

std::array<uint8_t, kPictureHeadBytes> EncodePixelHead(const PixelFrameHead& h) {
  std::array<uint8_t, kPictureHeadBytes> bytes{};
  std::copy(kPixelMagic.begin(), kPixelMagic.end(), bytes.begin());
  PutLittleEndian<uint16_t>(&bytes[4], h.version);
  PutLittleEndian<uint16_t>(&bytes[6], h.kind);
  PutLittleEndian<uint32_t>(&bytes[8], h.width);
  PutLittleEndian<uint32_t>(&bytes[12], h.height);
  PutLittleEndian<uint32_t>(&bytes[16], h.stride);
  // The 4-byte stride before it puts frameId at 20, where the descriptor has it at 24; the two
  // heads are not interchangeable past the height.
  PutLittleEndian<uint64_t>(&bytes[20], h.frameId);
  PutLittleEndian<uint64_t>(&bytes[28], h.timeMs);
  PutLittleEndian<uint32_t>(&bytes[36], h.byteCount);
  return bytes;
}

std::optional<PixelFrameHead> DecodePixelHead(std::span<const uint8_t> p) {
  // The pixels follow the head in the same payload, so a longer payload is normal here, unlike in
  // DecodeDescriptor.
  if (p.size() < kPictureHeadBytes || !HasMagic(p, kPixelMagic)) return std::nullopt;
  PixelFrameHead h;
  h.version = GetLittleEndian<uint16_t>(&p[4]);
  h.kind = GetLittleEndian<uint16_t>(&p[6]);
  h.width = GetLittleEndian<uint32_t>(&p[8]);
  h.height = GetLittleEndian<uint32_t>(&p[12]);
  h.stride = GetLittleEndian<uint32_t>(&p[16]);
  h.frameId = GetLittleEndian<uint64_t>(&p[20]);
  h.timeMs = GetLittleEndian<uint64_t>(&p[28]);
  h.byteCount = GetLittleEndian<uint32_t>(&p[36]);
  return h;
}

bool IsValidPixelFrame(const PixelFrameHead& h, size_t payload_bytes) {
  if (h.version != 1 || h.kind != 1 || h.byteCount == 0 || payload_bytes < kPictureHeadBytes) return false;
  // The subtraction cannot wrap, because the line above has already refused payloads shorter than
  // the head.
  if (h.byteCount != payload_bytes - kPictureHeadBytes) return false;
  if (h.width == 0 || h.height == 0 || h.width > kMaxPictureSide || h.height > kMaxPictureSide) return false;
  // Computed in 64 bits, since stride times height can exceed 32 bits.
  const uint64_t row = static_cast<uint64_t>(h.width) * 4;
  if (h.stride < row) return false;
  if (h.byteCount < row * h.height) return false;
  // The last row needs only its pixels, not a full stride. With width 100, height 50 and stride
  // 512, the rows need 512 × 49 + 400 = 25488 bytes.
  return static_cast<uint64_t>(h.stride) * (h.height - 1) + row <= h.byteCount;
}

std::string GreetingText() { return Dump(ordered_json{{"type", "init"}}); }

std::string ReadyText(int64_t scene_texture_id) {
  return Dump(ordered_json{
      {"fromSceneTextureId", scene_texture_id}, {"ready", true}, {"supportsDxgiSharedTexture", true}});
}

std::string StageText(const StageReport& report) {
  ordered_json text{{"fromSceneTextureId", report.sceneTextureId},
                    {"consumerStage", report.stage},
                    {"frameId", report.frameId}};
  if (report.textureId >= 0) text["fluxorTextureId"] = report.textureId;
  // These two keys make the stage text a new "ready" as well: OnText reads it and adds the session
  // again with shared = false, which asks for pixel frames.
  if (report.fallback) {
    text["ready"] = true;
    text["supportsDxgiSharedTexture"] = false;
  }
  return Dump(text);
}

ConsumerText ReadConsumerText(const std::string& text) {
  ConsumerText read;
  if (text.size() > kMaxConsumerTextBytes) return read;
  // With exceptions off, bad JSON gives a discarded value, which is not an object and so ends at
  // the next line with all defaults.
  const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (!value.is_object()) return read;
  const auto field = [&](const char* key) -> const nlohmann::json* {
    const auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
  };
  // A wrong type counts as missing: 2027.0 is no integer and leaves the id at -1.
  if (const auto* v = field("fromSceneTextureId"); v && v->is_number_integer()) read.fromSceneTextureId = v->get<int64_t>();
  if (const auto* v = field("ready"); v && v->is_boolean()) read.ready = v->get<bool>();
  if (const auto* v = field("supportsDxgiSharedTexture"); v && v->is_boolean()) read.supportsSharedFrames = v->get<bool>();
  if (const auto* v = field("consumerStage"); v && v->is_string()) read.consumerStage = v->get<std::string>();
  // The parser stores integers without a minus sign as unsigned, so -5 leaves the frame id at 0.
  if (const auto* v = field("frameId"); v && v->is_number_unsigned()) read.frameId = v->get<uint64_t>();
  if (const auto* v = field("fluxorTextureId"); v && v->is_number_integer()) read.fluxorTextureId = v->get<int64_t>();
  return read;
}

std::string MessageText(const std::string& message) { return Dump(ordered_json{{"message", message}}); }

std::string ErrorText(const std::string& error) { return Dump(ordered_json{{"error", error}}); }

std::string TextureOkText(int64_t texture_id, const char* transport) {
  return Dump(ordered_json{{"message", "VideoTextureOK"}, {"texture_id", texture_id}, {"transport", transport}});
}

std::string TextureChangedText(int64_t texture_id) {
  return Dump(ordered_json{{"message", "VideoTextureChanged"}, {"texture_id", texture_id}});
}

}  // namespace ipc
