// What the render pipe's smoke test feeds its fuzz target: packet streams of every
// kind the pipe carries, mutations of them and random bytes.
#include <string>

#include "fuzz_smoke.h"
#include "ipc/ipc_packet.h"
#include "ipc/render_pipe_messages.h"

namespace {

// Appends a head and its payload with no gap, so the reader finds the next packet by the length
// alone. That length is passed to EncodeHeader separately, as the packet's own payload stays
// empty.
void AppendPacket(FuzzBytes& out, uint16_t type, uint32_t flags, const FuzzBytes& payload) {
  ipc::Packet packet;
  packet.type = type;
  packet.flags = flags;
  packet.sessionId = 1;
  const auto header = ipc::EncodeHeader(packet, static_cast<uint32_t>(payload.size()));
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), payload.begin(), payload.end());
}

FuzzBytes Bytes(const std::string& text) { return FuzzBytes(text.begin(), text.end()); }

}  // namespace

FuzzSmokePlan renderPipeSmokePlan() {
  FuzzSmokePlan plan;
  ipc::SharedFrameDescriptor descriptor;
  descriptor.width = 16;
  descriptor.height = 9;
  descriptor.handle = 3;
  descriptor.frameId = 30;
  const auto d = ipc::EncodeDescriptor(descriptor);
  ipc::PixelFrameHead head;
  head.width = 3;
  head.height = 2;
  // A row of 3 pixels takes 12 bytes, so a stride of 16 leaves 4 bytes of padding that the copy
  // must skip; two rows make the 32 bytes of byteCount.
  head.stride = 16;
  head.byteCount = 32;
  const auto h = ipc::EncodePixelHead(head);
  FuzzBytes pixels(h.begin(), h.end());
  // The fuzz target takes its piece size from an input's last byte: 0x7F gives 1 + 127 % 97 = 31,
  // so packets arrive cut across several reads.
  pixels.resize(pixels.size() + 32, 0x7F);

  FuzzBytes stream;
  AppendPacket(stream, ipc::SessionHello, 0, {1, 0, 0, 0, 0, 0, 0, 0});
  AppendPacket(stream, ipc::TextUtf8, 0, Bytes(ipc::GreetingText()));
  // 4294967296 is 2^32, the first value that no longer fits in 32 bits.
  AppendPacket(stream, ipc::ClientText, 0, Bytes(ipc::ReadyText(4294967296)));
  AppendPacket(stream, ipc::Bytes, 0, FuzzBytes(d.begin(), d.end()));
  AppendPacket(stream, ipc::Bytes, 0, pixels);
  plan.seeds.push_back(stream);

  FuzzBytes fragments;
  // The halves join to the same pixel frame that the first seed sends whole.
  const FuzzBytes firstHalf(pixels.begin(), pixels.begin() + 30);
  const FuzzBytes secondHalf(pixels.begin() + 30, pixels.end());
  AppendPacket(fragments, ipc::Bytes, ipc::Fragmented | ipc::FragmentFirst, firstHalf);
  AppendPacket(fragments, ipc::Bytes, ipc::Fragmented | ipc::FragmentLast, secondHalf);
  AppendPacket(fragments, ipc::Bytes, ipc::Fragmented | ipc::FragmentLast, secondHalf);  // a stray one
  plan.seeds.push_back(fragments);

  FuzzBytes stages;
  AppendPacket(stages, ipc::ClientText, 0,
               Bytes(ipc::StageText({4294967296, "descriptorTimeoutCpuFallback", 31, 5000, true})));
  // Well-formed JSON with awkward values: a flag given as a string, a negative id and a fractional
  // one.
  AppendPacket(stages, ipc::ClientText, 0, Bytes(R"({"ready":"true","frameId":-1,"fromSceneTextureId":1.5})"));
  plan.seeds.push_back(stages);

  plan.inputs = 20000;
  plan.randomSizeBound = 400;
  // A packet head or a picture magic in the middle of something.
  plan.markEdit = [](FuzzBytes& bytes, std::size_t at, std::mt19937& rng) {
    // These are inserted rather than written over, so the bytes after them shift and the lengths
    // in earlier heads no longer match. Four 0xFF bytes make the largest 32-bit value where they
    // land on a length field.
    static const FuzzBytes marks[] = {{'1', 'C', 'I', 'P', 1, 0}, {'P', 'S', 'T', 'X', 1, 0, 1, 0},
                                      {'P', 'F', 'R', 'M', 1, 0, 1, 0}, {0xFF, 0xFF, 0xFF, 0xFF}};
    const FuzzBytes& mark = marks[rng() % 4];
    bytes.insert(bytes.begin() + static_cast<long>(at), mark.begin(), mark.end());
  };
  return plan;
}
