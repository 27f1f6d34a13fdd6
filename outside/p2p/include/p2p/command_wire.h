// Framing of channel 0 (commands). Every message, in both directions, is a 12-byte
// head (magic, id, payload length; little-endian 32-bit words) and the payload.
// Client to device the id is a request kind; device to client it is the reply id
// (0x6001, 0x60D1, 0 for NVR JSON, 0x711C for a fragment of a long reply, ...).
// Long replies travel as 0x711C fragments, each a 28-byte fragment head and a piece
// of the reply. See docs/p2p_wire.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "p2p/p2p_types.h"

namespace p2p::wire {

inline constexpr uint32_t kCommandMagic = 0x444D4350;  // bytes "PCMD"
inline constexpr std::size_t kCommandHeadSize = 12;
inline constexpr uint32_t kMaxCommandPayload = 4u * 1024u * 1024u;

// Request kinds, client to device.
inline constexpr uint32_t kRequestCgi = 1;      // payload: CGI text, "get_status.cgi?..."
inline constexpr uint32_t kRequestNvrJson = 2;  // payload: JSON text for an NVR (also "ipc_trans")
inline constexpr uint32_t kRequestLogin = 3;    // payload: encodeLogin(user, password)

// Reply ids with a meaning of their own, device to client.
inline constexpr uint32_t kReplyNvrJson = 0;
inline constexpr uint32_t kReplyFragment = 0x711C;

struct CommandMessage {
  uint32_t id = 0;
  std::string payload;  // raw bytes
};

// Head and payload of one message.
P2P_API std::string encodeCommand(uint32_t id, std::string_view payload);

// Cuts a byte stream into messages. feed() what was read, then next() until empty.
// A bad magic or a payload above kMaxCommandPayload makes the reader failed() for good:
// the stream cannot be resynchronised and the session should be closed.
class P2P_API CommandReader {
 public:
  void feed(const void* data, std::size_t size);
  std::optional<CommandMessage> next();
  bool failed() const { return failed_; }
  std::size_t buffered() const { return buffer_.size() - offset_; }

 private:
  std::string buffer_;
  std::size_t offset_ = 0;
  bool failed_ = false;
};

// Login request payload: 16-bit little-endian length and bytes of the user text, then
// the same for the password.
P2P_API std::string encodeLogin(std::string_view user, std::string_view password);
P2P_API bool decodeLogin(std::string_view payload, std::string& user, std::string& password);

// The 28-byte head of a 0x711C fragment: seven little-endian 32-bit words.
inline constexpr std::size_t kFragmentHeadSize = 28;
inline constexpr uint32_t kMaxFragmentCount = 255;  // the count must fit byte 16
struct FragmentHead {
  uint32_t replyId = 0;      // offset 0: reply id of the whole reply (0x6001, ...)
  uint32_t totalLength = 0;  // offset 4: length of the whole reply
  uint32_t messageId = 0;    // offset 8: same for all fragments of one reply
  uint32_t offset = 0;       // offset 12: where this piece starts in the whole reply
  uint32_t count = 0;        // offset 16: number of fragments
  uint32_t number = 0;       // offset 20: this fragment's number, from 1
  uint32_t length = 0;       // offset 24: bytes of this piece after the head
};

// Splits a reply into 0x711C fragment payloads of at most pieceSize bytes after the
// head (pieceSize grows when more than kMaxFragmentCount pieces would be needed).
// An empty reply gives one fragment with an empty piece.
P2P_API std::vector<std::string> splitIntoFragments(uint32_t replyId, std::string_view reply,
                                                    std::size_t pieceSize, uint32_t messageId);
// The head of a fragment payload, or nothing when it is shorter than the head or its
// lengths do not fit.
P2P_API std::optional<FragmentHead> readFragmentHead(std::string_view fragment);

}  // namespace p2p::wire
