/*
 * Brings file names into one normal form, used both for comparing names and for building export
 * paths, with the splitting and suffix rules left to record_cache.
 */
#include "widgets/file_panel/file_panel_names.h"

#include <algorithm>

#include "widgets/device_list/record_cache_scan.h"

namespace widgets {

std::string normalizeCacheFileName(const std::string& name) {
  if (name.empty()) return {};
  return record_cache::withoutKq(record_cache::lastComponent(name));
}

bool isPlainPanelFileName(const std::string& normalizedName) {
  if (!record_cache::isPlainName(normalizedName)) return false;
  // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would compare as
  // negative and be rejected as control characters.
  return std::none_of(normalizedName.begin(), normalizedName.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

std::string exportTargetPath(const std::string& folder, const std::string& fileName) {
  // Both kinds of separator are stripped, but one character is kept: "/rec//" becomes "/rec",
  // while "/" is not emptied.
  std::string base = folder;
  while (base.size() > 1 && (base.back() == '/' || base.back() == '\\')) base.pop_back();
  return base + "/" + normalizeCacheFileName(fileName);
}

}  // namespace widgets
