#include "device/lan_search/data_format.h"

#include "device/reply_text.h"

namespace device {

std::string DataFormat::dataFormatString(std::span<const uint8_t> field) {
  std::string kept;
  kept.reserve(field.size());
  for (const uint8_t byte : field)
    if (byte != 0) kept.push_back(static_cast<char>(byte));
  // Valid UTF-8 comes back from the lenient decoder unchanged; anything it had to
  // replace was not valid.
  const auto* bytes = reinterpret_cast<const uint8_t*>(kept.data());
  if (decodeUtf8Lenient(std::span<const uint8_t>(bytes, kept.size())) != kept) return {};
  return kept;
}

}  // namespace device
