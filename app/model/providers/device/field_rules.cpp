/*
 * Splits version texts at their dots and recognises a fixed set of version heads.
 */
#include "model/providers/device/field_rules.h"

namespace model::field_rules {

// The result is never empty, so callers may use back(): "1..2" gives "1", "" and "2".
std::vector<std::string> dottedParts(const std::string& version) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t dot = version.find('.'); dot != std::string::npos; dot = version.find('.', start)) {
    parts.push_back(version.substr(start, dot - start));
    start = dot + 1;
  }
  parts.push_back(version.substr(start));
  return parts;
}

bool videoCallVersion(const std::string& version) {
  const std::vector<std::string> parts = dottedParts(version);
  if (parts.size() < 4) return false;
  const std::string head = parts[0] + "." + parts[1] + "." + parts[2];
  return head == "29.44.506" || head == "29.45.506" || head == "29.46.506" || head == "29.47.506";
}

}  // namespace model::field_rules
