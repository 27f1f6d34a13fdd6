/*
 * Turns the enumerations' member lists into name lookups and reads two of the enumerations back
 * from text. The macro stringifies each list, splitNames cuts it up on first use, and a member's
 * value then indexes the result. fromName walks the members through that same lookup, so both
 * directions share one list.
 */
#include "model/view_model/device_enums.h"

#include <vector>

namespace model {

namespace {

// The member names of an enumeration from the stringified member list ("a, b, c").
std::vector<std::string> splitNames(std::string_view list) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view part = list.substr(start, end - start);
    while (!part.empty() && (part.front() == ' ' || part.front() == '\\' || part.front() == '\n'))
      part.remove_prefix(1);
    while (!part.empty() && (part.back() == ' ' || part.back() == '\\' || part.back() == '\n')) part.remove_suffix(1);
    names.emplace_back(part);
    // For "a, b" the parts start at 0 and 2; the second ends at the size, 4, so start becomes 5
    // and the loop stops.
    start = end + 1;
  }
  return names;
}

// The fallback also bounds the walk: each member is compared first, and an unmatched text stops at
// the fallback, before the index leaves the list.
template <typename E>
E fromName(std::string_view text, E fallback) {
  for (int i = 0;; ++i) {
    const auto member = static_cast<E>(i);
    if (enumName(member) == text) return member;
    if (member == fallback) return fallback;  // `none` is the last member of both enumerations
  }
}

}  // namespace

// The names are a function-local static, so the returned views stay valid. A value past the last
// member gives an empty view.
#define MODEL_DEFINE_ENUM(Name, ...)                                                   \
  std::string_view enumName(Name member) {                                             \
    static const std::vector<std::string> names = splitNames(#__VA_ARGS__);            \
    const auto index = static_cast<size_t>(member);                                    \
    return index < names.size() ? std::string_view(names[index]) : std::string_view(); \
  }                                                                                    \
  std::string toString(Name member) { return std::string(#Name ".") + std::string(enumName(member)); }
MODEL_DEVICE_ENUMS(MODEL_DEFINE_ENUM)
#undef MODEL_DEFINE_ENUM

DeviceConnectState deviceConnectStateFromJson(std::string_view text) {
  return fromName(text, DeviceConnectState::none);
}

DeviceOnLineState deviceOnLineStateFromJson(std::string_view text) { return fromName(text, DeviceOnLineState::none); }

}  // namespace model
