// Base64 of page share (RFC 4648): output is always the URL-safe alphabet without "="
// padding; input may leave the padding out (it is restored). Binary values and password
// credentials also accept the standard alphabet's "+" and "/"; invite payloads do not.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace page_share {

using Bytes = std::vector<uint8_t>;

enum class Base64Alphabet { urlSafe, urlSafeOrStandard };

std::string encodeBase64Url(const uint8_t* data, std::size_t size);
std::string encodeBase64Url(const Bytes& bytes);
std::string encodeBase64Url(std::string_view bytes);

// The bytes of `text`; none when it holds a character outside the alphabet, "=" anywhere
// but at the end, padding that does not complete the last group, or a length that no
// bytes encode to (one character over a group). No white space is skipped.
std::optional<Bytes> decodeBase64(std::string_view text, Base64Alphabet alphabet);

}  // namespace page_share
