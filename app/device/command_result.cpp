#include "device/command_result.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "device/reply_log.h"
#include "device/reply_text.h"
#include "device/utf8_check.h"

namespace device {
namespace {

// Names whose values hold JSON with quotes inside: only the outer quotes go.
constexpr std::array<std::string_view, 3> kJsonValueNames = {"AiCfg", "lampPlans", "situationalModes"};

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kSpace);
  return text.substr(first, last - first + 1);
}

std::string removeAll(std::string_view text, std::string_view part) {
  std::string out;
  size_t at = 0;
  while (true) {
    const size_t found = text.find(part, at);
    out.append(text.substr(at, found - at));
    if (found == std::string_view::npos) break;
    at = found + part.size();
  }
  return out;
}

// A JSON-holding value: the first double quote removed, cut before the last one.
// None when no closing quote remains.
std::optional<std::string> unquoteJsonValue(std::string_view raw) {
  std::string value(trim(raw));
  const size_t first = value.find('"');
  if (first == std::string::npos) return std::nullopt;
  value.erase(first, 1);
  const size_t last = value.rfind('"');
  if (last == std::string::npos) return std::nullopt;
  value.resize(last);
  return std::string(trim(value));
}

// Name and value of one decoded statement; none when it is not a usable statement.
std::optional<std::pair<std::string, std::string>> readStatement(std::string_view text) {
  const size_t firstEquals = text.find('=');
  if (firstEquals == std::string_view::npos) return std::nullopt;
  std::string name(trim(removeAll(trim(text.substr(0, firstEquals)), "var ")));
  if (name.empty()) return std::nullopt;
  std::string_view rest = text.substr(firstEquals + 1);
  const std::string_view second = rest.substr(0, rest.find('='));
  if (std::find(kJsonValueNames.begin(), kJsonValueNames.end(), name) != kJsonValueNames.end()) {
    auto value = unquoteJsonValue(second);
    if (!value) return std::nullopt;
    return std::make_pair(std::move(name), std::move(*value));
  }
  return std::make_pair(std::move(name), removeAll(trim(second), "\""));
}

}  // namespace

std::string CommandResult::getString2(std::span<const uint8_t> bytes) const {
  if (UTF8Check::instance().isUtf8Format(bytes)) return decodeUtf8Lenient(bytes);
  if (auto text = decodeGbk(bytes)) return std::move(*text);
  logReplyDecodeFallback(cmd);
  return decodeLatin1(bytes);
}

ReplyMap CommandResult::getMap() const {
  ReplyMap map;
  if (!data || data->empty()) return map;
  std::vector<uint8_t> bytes;
  bytes.reserve(data->size());
  std::copy_if(data->begin(), data->end(), std::back_inserter(bytes), [](uint8_t b) { return b != '\r' && b != '\n'; });

  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != ';') continue;
    const std::span<const uint8_t> statement(bytes.data() + start, i - start);
    start = i + 1;
    if (statement.empty()) continue;
    if (auto entry = readStatement(getString2(statement))) map.insert(std::move(entry->first), std::move(entry->second));
  }
  return map;
}

}  // namespace device
