// Fuzz target: bytes as they arrive on the render pipe. They are cut into packets by
// their 32-byte heads, fragments are joined, and every message is read as the
// consumer and the producer read it: shared-frame descriptors ("PSTX"), pixel
// frames ("PFRM", copied into a session's picture by their stride) and consumer
// texts. Encoding a decoded head must give the same bytes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_target.h"
#include "ipc/fragment_assembler.h"
#include "ipc/ipc_packet.h"
#include "ipc/ipc_session.h"
#include "ipc/render_pipe_messages.h"
#include "ipc/shared_frames.h"

namespace {

void ReadMessage(const ipc::Packet& packet, ipc::unix_domain::UnixSession& session) {
  const std::span<const uint8_t> payload(packet.payload);
  if (const auto descriptor = ipc::DecodeDescriptor(payload)) {
    const auto bytes = ipc::EncodeDescriptor(*descriptor);
    if (std::memcmp(bytes.data(), payload.data(), bytes.size()) != 0) std::abort();
    if (ipc::IsValidDescriptor(*descriptor)) (void)ipc::SharedFrameSetBytes(descriptor->width, descriptor->height);
  }
  if (const auto head = ipc::DecodePixelHead(payload)) {
    const auto bytes = ipc::EncodePixelHead(*head);
    if (std::memcmp(bytes.data(), payload.data(), bytes.size()) != 0) std::abort();
    if (ipc::IsValidPixelFrame(*head, payload.size())) {
      session.set_frame(head->width, head->height, payload.data() + ipc::kPictureHeadBytes, head->stride);
      const ipc::SessionInfo info = session.info();
      if (info.frame == nullptr || info.frame->size() != static_cast<size_t>(head->width) * 4 * head->height) {
        std::abort();
      }
    }
  }
  const ipc::ConsumerText text = ipc::ReadConsumerText(std::string(payload.begin(), payload.end()));
  if (text.consumerStage.size() > payload.size()) std::abort();
}

}  // namespace

int render_pipe_fuzz_input(const uint8_t* data, size_t size) {
  // A session without a socket, for its picture only (one for every input: its end logs).
  static ipc::unix_domain::UnixSession session(ipc::UniqueFd(), 1, ipc::unix_domain::UnixSession::Side::client);
  ipc::FragmentAssembler assembler;
  size_t at = 0;
  while (size - at >= ipc::kHeaderSize) {
    ipc::Packet packet;
    const bool valid = ipc::DecodeHeader(data + at, &packet);
    const auto header = ipc::EncodeHeader(packet, packet.length);
    if (valid && std::memcmp(header.data(), data + at, ipc::kHeaderSize) != 0) std::abort();
    at += ipc::kHeaderSize;
    if (!valid) continue;  // a reader stops here; the rest is read as the next head
    const size_t take = std::min<size_t>(packet.length, size - at);
    packet.payload.assign(data + at, data + at + take);
    at += take;
    if (ipc::FragmentAssembler::IsFragment(packet)) {
      if (auto whole = assembler.Add(packet)) {
        if (whole->payload.size() > ipc::kMaxPayload || whole->flags != 0) std::abort();
        ReadMessage(*whole, session);
        assembler.Recycle(std::move(*whole));
      }
      continue;
    }
    ReadMessage(packet, session);
  }
  return 0;
}

FuzzSmokePlan renderPipeSmokePlan();
CORVANE_FUZZ_TARGET(render_pipe_fuzz, renderPipeSmokePlan())
