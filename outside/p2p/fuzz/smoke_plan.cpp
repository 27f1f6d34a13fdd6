// What the command-wire smoke test feeds its fuzz target: framed requests, replies,
// logins and fragmented replies, random bytes and mutated frames.
#include <algorithm>

#include "fuzz_smoke.h"
#include "p2p/command_wire.h"

namespace {

FuzzBytes WithPieceByte(uint8_t piece, const std::string& bytes) {
  FuzzBytes out(bytes.size() + 1);
  out[0] = piece;
  std::copy(bytes.begin(), bytes.end(), out.begin() + 1);
  return out;
}

}  // namespace

FuzzSmokePlan commandWireSmokePlan() {
  namespace wire = p2p::wire;
  FuzzSmokePlan plan;
  std::string stream = wire::encodeCommand(wire::kRequestCgi, "get_status.cgi?") +
                        wire::encodeCommand(0x6001, "var result=0;\r\nvar alias=\"front\";\r\n") +
                        wire::encodeCommand(wire::kRequestLogin, wire::encodeLogin("admin", "secret")) +
                        wire::encodeCommand(wire::kReplyNvrJson, R"({"cmd":"heart","result":0})");
  for (const std::string& fragment : wire::splitIntoFragments(0x6001, std::string(700, 'v'), 256, 7)) {
    stream += wire::encodeCommand(wire::kReplyFragment, fragment);
  }
  for (uint8_t piece : {0, 3, 11, 63}) plan.seeds.push_back(WithPieceByte(piece, stream));
  plan.maxEdits = 4;
  plan.randomSizeBound = 512;
  // Bytes of the magic and of small lengths, which the reader looks for.
  plan.markEdit = [](FuzzBytes& bytes, std::size_t at, std::mt19937& rng) {
    static const uint8_t kMagic[] = {'P', 'C', 'M', 'D'};
    if (rng() % 2 == 0) {
      for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = kMagic[i];
    } else {
      bytes[at] = static_cast<uint8_t>(rng() % 40);
    }
  };
  return plan;
}
