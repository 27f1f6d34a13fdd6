#include "logging/log_mask.h"

#include <string_view>

namespace {

// Characters that end the authority part of a URL.
bool endsAuthority(char c) {
  return c == '/' || c == '?' || c == '#' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\'' ||
         c == '<' || c == '>';
}

}  // namespace

std::string maskUrlCredentials(std::string text) {
  constexpr std::string_view kSchemeEnd = "://";
  constexpr std::string_view kMask = "***";
  size_t pos = 0;
  while ((pos = text.find(kSchemeEnd, pos)) != std::string::npos) {
    const size_t start = pos + kSchemeEnd.size();
    size_t end = start;
    while (end < text.size() && !endsAuthority(text[end])) ++end;
    const size_t at = text.rfind('@', end == 0 ? 0 : end - 1);
    if (at != std::string::npos && at >= start && at < end) {
      text.replace(start, at - start, kMask);
      end = start + kMask.size() + (end - at);
    }
    pos = end;
  }
  return text;
}
