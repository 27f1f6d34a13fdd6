// Fuzz target: any bytes as a secure envelope given to a channel with fixed keys, and as a
// public-key text. Nothing throws or crashes; a refused envelope leaves the counter alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_target.h"
#include "page_share/page_share_lan_crypto.h"

namespace {

using page_share::PageShareLanSecureChannel;

PageShareLanSecureChannel::Key key(uint8_t fill) {
  PageShareLanSecureChannel::Key value{};
  value.fill(fill);
  return value;
}

}  // namespace

int page_share_envelope_fuzz_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  PageShareLanSecureChannel receiver(key(0x11), key(0x22));
  const auto opened = receiver.decryptJson(text);
  if (opened.ok() != (receiver.receiveSequence() == 1)) std::abort();
  if (opened.ok() && !opened.value->is_object()) std::abort();
  const auto point = page_share::lan_crypto_steps::_decodePublicKey(text);
  if (point.ok() && point.value->encoded().size() != 65) std::abort();
  (void)page_share::fingerprintPublicKey(text);
  return 0;
}

std::vector<std::string> page_share_envelope_fuzz_seeds() {
  // Envelopes sealed for the receiver above (its receive key is 0x22...), and public keys.
  PageShareLanSecureChannel sender(key(0x22), key(0x11));
  std::vector<std::string> seeds;
  seeds.push_back(*sender.encryptJson(page_share::OrderedJson{{"type", "list"}, {"id", "abc"}}).value);
  PageShareLanSecureChannel again(key(0x22), key(0x11));
  seeds.push_back(*again.encryptJson(page_share::OrderedJson::object()).value);
  seeds.push_back(R"({"v":1,"type":"secure","seq":0,"nonce":"AAAAAAAAAAAAAAAA","data":"AAAAAAAAAAAAAAAAAAAAAA"})");
  const auto handshake = page_share::PageShareLanClientHandshake::create();
  seeds.push_back(handshake.value->clientPublicKey());
  seeds.push_back(std::string(161, 'A'));
  return seeds;
}

FuzzSmokePlan pageShareSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(page_share_envelope_fuzz, pageShareSmokePlan(page_share_envelope_fuzz_seeds()))
