/*
 * Joins the reply into one line, cuts it at semicolons and keeps the parts that hold an equals
 * sign. Key and value are cleaned by the helpers, which return new strings, so the map holds no
 * view of the temporary text.
 */
#include "model/providers/device/local_device_text.h"

namespace model {

namespace local_device_text {

std::string trim(std::string_view value) {
  const auto first = value.find_first_not_of(" \t");
  // A blank value ends here; going on would give substr a start of npos, which throws.
  if (first == std::string_view::npos) return {};
  return std::string(value.substr(first, value.find_last_not_of(" \t") - first + 1));
}

std::string removeAll(std::string value, std::string_view part) {
  std::string out;
  out.reserve(value.size());
  for (size_t at = 0; at < value.size();) {
    if (value.compare(at, part.size(), part) == 0) {
      at += part.size();
    } else {
      out += value[at++];
    }
  }
  return out;
}

}  // namespace local_device_text

TextMap readLocalDeviceText(std::string_view text) {
  using local_device_text::removeAll;
  using local_device_text::trim;
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') clean += c;
  TextMap map;
  size_t start = 0;
  // With "a=1;" the last round starts at 4, the size, reads an empty part and moves start to 5.
  while (start <= clean.size()) {
    size_t end = clean.find(';', start);
    if (end == std::string::npos) end = clean.size();
    const std::string_view part = std::string_view(clean).substr(start, end - start);
    start = end + 1;
    const size_t eq = part.find('=');
    if (eq == std::string_view::npos) continue;
    const size_t eq2 = part.find('=', eq + 1);
    const std::string key = trim(removeAll(trim(part.substr(0, eq)), "var "));
    // For x=1=2 the value is "1".
    const std::string_view raw = eq2 == std::string_view::npos ? part.substr(eq + 1) : part.substr(eq + 1, eq2 - eq - 1);
    map.emplace(key, removeAll(trim(raw), "\""));
  }
  return map;
}

}  // namespace model
