// Puts fragmented device replies (reply id 0x711C) back together, separately for
// every client handle.
//
// A fragment starts with a 28-byte header; its byte 16 is the fragment count and
// byte 20 the fragment's number, counted from 1. A whole reply is fragment 1 as it
// stands (header included) followed by fragments 2..n without their headers.
// Fragments must arrive in order; a fragment that is too short, out of order or of
// another count breaks its sequence, which is dropped, as is a reply that would grow
// beyond the size cap. A whole reply is handed on as the command it answers
// (answerOf): no command waits for the fragment id itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace device {

class FragmentAssembler {
 public:
  static constexpr int kFragmentReplyId = 0x711C;
  static constexpr size_t kHeaderSize = 28;
  static constexpr size_t kCountOffset = 16;
  static constexpr size_t kNumberOffset = 20;
  static constexpr size_t kDefaultMaxReplySize = 8 * 1024 * 1024;

  enum class Status {
    Pending,   // kept; more fragments to come
    Complete,  // `reply` holds the whole reply
    Ignored,   // a number beyond its count; nothing changed
    Broken,    // malformed, out of order or too large: the handle's sequence was dropped
  };

  struct Outcome {
    Status status = Status::Ignored;
    std::vector<uint8_t> reply;
  };

  explicit FragmentAssembler(size_t maxReplySize = kDefaultMaxReplySize) : maxReplySize_(maxReplySize) {}

  Outcome add(int64_t handle, std::span<const uint8_t> fragment);

  // What a whole reassembled reply answers: the reply id its first head names (bytes
  // 0..3, little-endian) and the reply after that head. None when the reply is shorter
  // than a head or names an id beyond the command ids.
  struct Answer {
    int replyId = 0;
    std::vector<uint8_t> body;
  };
  static std::optional<Answer> answerOf(std::vector<uint8_t> reply);
  // Drops what is kept for the handle.
  void forget(int64_t handle) { pending_.erase(handle); }
  size_t pendingHandles() const { return pending_.size(); }

 private:
  struct Sequence {
    int count = 0;
    int next = 0;
    std::vector<uint8_t> bytes;
  };

  Outcome broken(int64_t handle);

  size_t maxReplySize_;
  std::unordered_map<int64_t, Sequence> pending_;
};

}  // namespace device
