#include "device/records/record_values.h"

#include <algorithm>
#include <charconv>
#include <limits>


namespace device {
namespace {

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

std::optional<int64_t> parseWholeNumber(std::string_view text) {
  text = trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> parseInt(std::string_view text) {
  const auto value = parseWholeNumber(text);
  if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*value);
}

int wholeOrZero(const std::optional<std::string>& text) { return text ? parseInt(*text).value_or(0) : 0; }

int countHeldBy(const ReplyMap& map, std::string_view key) {
  const std::string* found = map.find(key);
  const int count = found ? parseInt(*found).value_or(0) : 0;
  return std::clamp(count, 0, static_cast<int>(std::min<size_t>(map.size(), std::numeric_limits<int>::max())));
}

std::string replyMapText(const ReplyMap& map) {
  std::string text = "{";
  bool first = true;
  for (const auto& [name, value] : map.entries()) {
    if (!first) text += ", ";
    first = false;
    text += name + ": " + value;
  }
  return text + "}";
}

std::optional<std::string> textIn(const ReplyMap& map, std::string_view key) {
  const std::string* text = map.find(key);
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<int64_t> numberIn(const ReplyMap& map, std::string_view key, std::string_view record) {
  const std::string* text = map.find(key);
  if (!text) return std::nullopt;
  const auto value = parseWholeNumber(*text);
  if (!value) logBadValue(record, key, *text);
  return value;
}

std::optional<int64_t> numberOr(const ReplyMap& map, std::string_view key, int64_t missing, std::string_view record) {
  if (!map.contains(key)) return missing;
  return numberIn(map, key, record);
}

}  // namespace device
