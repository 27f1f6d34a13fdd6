// Fuzz target for the mixed-encoding decoder of NVR network names: any bytes give
// valid UTF-8, ASCII passes unchanged, and each byte yields at most one character.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/nvr/mixed_encoding.h"
#include "device/utf8_check.h"
#include "fuzz_target.h"

int mixed_encoding_fuzz_input(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const std::string text = device::decodeMixedEncoding(bytes);
  const std::vector<uint8_t> out(text.begin(), text.end());
  if (!device::UTF8Check::instance().isUtf8Format(out) && !out.empty()) std::abort();
  size_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (characters > size) std::abort();
  bool ascii = true;
  for (const uint8_t b : bytes) ascii = ascii && b < 0x80;
  if (ascii && text != std::string(bytes.begin(), bytes.end())) std::abort();
  return 0;
}

std::vector<std::string> mixed_encoding_fuzz_seeds() {
  return {
      "A\xC3\xA9", "\xE9" "AB", "\xE9" "A", "\x80", "\xC0", "\xFF", "\xF0\x9F\x98\x80", "\xED\xA0\x80",
      "\xF4\x90\x80\x80", "\xE0\x80\x80", "plain ascii", "",
  };
}

FuzzSmokePlan deviceSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(mixed_encoding_fuzz, deviceSmokePlan(mixed_encoding_fuzz_seeds()))
