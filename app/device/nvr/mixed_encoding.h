// Text from bytes that mix UTF-8 with a single-byte Western code page (network names
// an NVR reports as it received them).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace device {

// UTF-8 text: each valid UTF-8 sequence as its character, every other byte in its
// ISO 8859-1 form (0xA0-0xFF) or as "?" (0x80-0x9F), and "?" for a sequence cut off by
// the end of the bytes.
std::string decodeMixedEncoding(std::span<const uint8_t> bytes);

}  // namespace device
