/*
 * Hands out the two things a new window needs from a shared space of 256 positions, an id and a
 * 64-wide block, and makes and compares its connection token.
 */
#include "live_extension/service/window_ranges.h"

#include <array>
#include <cstdint>

#include "core/secure_random.h"
#include "pages/app_video_preview/live_extension_contexts.h"

namespace live_extension {

std::optional<int> takeAvailableWindowId(const std::set<int>& inUse, int primaryCellCount) {
  // With 64 primary cells this gives (256 - 64) / 64 = 3 ids; with 100 it gives 2, as integer
  // division drops the partial block.
  const int most = (kConfiguredMaxCells - primaryCellCount) / kWindowCapacity;
  for (int id = 1; id <= most; ++id)
    if (!inUse.count(id)) return id;
  return std::nullopt;
}

std::optional<int> nextAvailableBasePosition(const std::vector<const pages::LiveExtensionWindowContext*>& others,
                                             int primaryCellCount) {
  // From 100 the bases tried are 100 and 164; 228 would end at 292, past 256.
  for (int base = primaryCellCount; base + kWindowCapacity <= kConfiguredMaxCells; base += kWindowCapacity)
    if (pages::LiveExtensionContexts::isSafeExtensionRange(base, others, primaryCellCount)) return base;
  return std::nullopt;
}

std::string createToken() {
  std::array<uint8_t, 24> bytes{};
  if (!core::fillSecureRandom(bytes.data(), bytes.size())) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  token.reserve(bytes.size() * 2);
  for (const uint8_t byte : bytes) {
    token.push_back(kDigits[byte >> 4]);
    token.push_back(kDigits[byte & 0x0F]);
  }
  return token;
}

bool tokensEqual(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  // Differing bits pile up through OR, so a mismatch is remembered without leaving the loop.
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace live_extension
