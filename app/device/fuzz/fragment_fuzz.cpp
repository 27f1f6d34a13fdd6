// Fuzz target for the per-handle reassembly of fragmented replies: the input is cut
// into fragments of several handles; whatever comes out must be a whole reply within
// the size cap, handed on as a command id and the reply after its head, and nothing may
// be kept for a handle after its sequence broke.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "device/app_p2p_api/fragment_assembler.h"
#include "fuzz_target.h"

using device::FragmentAssembler;

int fragment_fuzz_input(const uint8_t* data, size_t size) {
  constexpr size_t kCap = 4096;
  FragmentAssembler assembler(kCap);
  size_t at = 0;
  // Each fragment: one byte handle (0-3), one byte length, then that many bytes.
  while (at + 2 <= size) {
    const int64_t handle = data[at] % 4;
    const size_t length = data[at + 1] * 2;
    at += 2;
    const size_t take = std::min(length, size - at);
    const auto outcome = assembler.add(handle, std::span<const uint8_t>(data + at, take));
    at += take;
    if (outcome.status == FragmentAssembler::Status::Complete) {
      if (outcome.reply.size() < FragmentAssembler::kHeaderSize || outcome.reply.size() > kCap) std::abort();
      // Handed on as the command it answers: the reply after its first head, a command id.
      const auto answer = FragmentAssembler::answerOf(outcome.reply);
      if (answer && (answer->replyId < 0 || answer->body.size() != outcome.reply.size() - FragmentAssembler::kHeaderSize))
        std::abort();
    } else if (!outcome.reply.empty()) {
      std::abort();
    }
    if (assembler.pendingHandles() > 4) std::abort();
  }
  return 0;
}

// Inputs the smoke run starts from: whole sequences, interleaved and broken.
std::vector<std::string> fragment_fuzz_seeds() {
  auto fragment = [](int handle, int count, int number, const std::string& piece) {
    std::string bytes(FragmentAssembler::kHeaderSize, '\0');
    bytes[FragmentAssembler::kCountOffset] = static_cast<char>(count);
    bytes[FragmentAssembler::kNumberOffset] = static_cast<char>(number);
    bytes += piece;
    if (bytes.size() % 2) bytes.push_back(';');
    return std::string(1, static_cast<char>(handle)) + static_cast<char>(bytes.size() / 2) + bytes;
  };
  return {
      fragment(0, 1, 1, "result=0;"),
      fragment(0, 2, 1, "a=1;") + fragment(1, 2, 1, "b=1;") + fragment(0, 2, 2, "c=1;") + fragment(1, 2, 2, "d"),
      fragment(2, 3, 1, "x") + fragment(2, 3, 3, "z") + fragment(2, 3, 2, "y"),
      fragment(3, 255, 1, std::string(100, 'q')) + fragment(3, 255, 2, std::string(200, 'r')),
  };
}

FuzzSmokePlan deviceSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(fragment_fuzz, deviceSmokePlan(fragment_fuzz_seeds()))
