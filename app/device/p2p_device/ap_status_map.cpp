#include "device/p2p_device/ap_status_map.h"

namespace device {
namespace {

std::string withoutBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\f\v";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

void eraseAll(std::string& text, std::string_view what) {
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

}  // namespace

std::map<std::string, std::string> getMap(std::string_view text) {
  std::string flat;
  flat.reserve(text.size());
  for (const char c : text)
    if (c != '\r' && c != '\n') flat += c;
  std::map<std::string, std::string> map;
  std::string_view rest = flat;
  while (true) {
    const auto end = rest.find(';');
    const std::string_view part = rest.substr(0, end);
    if (const auto equals = part.find('='); equals != std::string_view::npos) {
      std::string name(part.substr(0, equals));
      eraseAll(name, "var ");
      name = withoutBlanks(name);
      const std::string_view afterName = part.substr(equals + 1);
      std::string value(afterName.substr(0, afterName.find('=')));
      eraseAll(value, "\"");
      map.emplace(std::move(name), withoutBlanks(value));
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return map;
}

}  // namespace device
