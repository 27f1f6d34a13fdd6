// Fuzz target: bytes as they arrive on the render pipe, in pieces, through the packet
// reader of each side (its caps by type), fragments joined, and every message read as
// the consumer and the producer read it: shared-frame descriptors ("PSTX"), pixel
// frames ("PFRM", copied into a session's picture by their stride) and consumer texts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "ipc/fragment_assembler.h"
#include "ipc/ipc_packet.h"
#include "ipc/ipc_session.h"
#include "ipc/packet_reader.h"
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

// Bytes read as one side reads them, in pieces of `step` bytes: every packet handed on
// keeps to its head's length and to what its type may carry there.
void ReadAs(const ipc::PacketCaps& caps, const uint8_t* data, size_t size, size_t step,
            ipc::unix_domain::UnixSession& session) {
  ipc::PacketReader reader(caps);
  ipc::FragmentAssembler assembler(caps.message);
  std::vector<ipc::UniqueFd> fds;
  const ipc::PacketReader::Deliver deliver = [&](ipc::Packet& packet) {
    if (packet.payload.size() != packet.length || packet.length > caps.forType(packet.type)) std::abort();
    const auto header = ipc::EncodeHeader(packet, packet.length);
    ipc::Packet again;
    if (!ipc::DecodeHeader(header.data(), &again) || again.type != packet.type || again.flags != packet.flags) {
      std::abort();
    }
    if (ipc::FragmentAssembler::IsFragment(packet)) {
      if (auto whole = assembler.Add(packet)) {
        if (whole->payload.size() > caps.message || whole->flags != 0) std::abort();
        ReadMessage(*whole, session);
        assembler.Recycle(std::move(*whole));
      }
      return;
    }
    ReadMessage(packet, session);
  };
  for (size_t at = 0; at < size; at += step) {
    if (!reader.Feed(std::span<const uint8_t>(data + at, std::min(step, size - at)), fds, deliver)) return;
    if (reader.buffered() > std::max(caps.bytes, caps.other)) std::abort();
  }
}

}  // namespace

int render_pipe_fuzz_input(const uint8_t* data, size_t size) {
  // A session without a socket, for its picture only (one for every input: its end logs).
  static ipc::unix_domain::UnixSession session(ipc::UniqueFd(), 1, ipc::unix_domain::UnixSession::Side::client);
  if (size == 0) return 0;
  // The last byte picks the pieces the bytes arrive in.
  const size_t step = 1 + data[size - 1] % 97;
  ReadAs(ipc::kConsumerCaps, data, size, step, session);
  ReadAs(ipc::kProducerCaps, data, size, size, session);
  return 0;
}

FuzzSmokePlan renderPipeSmokePlan();
CORVANE_FUZZ_TARGET(render_pipe_fuzz, renderPipeSmokePlan())
