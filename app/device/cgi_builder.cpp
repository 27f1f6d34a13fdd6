#include "device/cgi_builder.h"

#include <algorithm>

namespace device {
namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string encodeFormComponent(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (isUnreserved(c)) {
      out.push_back(ch);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

bool isPlainCgiWord(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
  });
}

CgiBuilder::CgiBuilder(std::string_view cgi) {
  valid_ = isPlainCgiWord(cgi);
  text_.append(cgi).push_back('?');
}

bool CgiBuilder::appendName(std::string_view name) {
  if (!isPlainCgiWord(name)) {
    valid_ = false;
    return false;
  }
  text_.append(name).push_back('=');
  return true;
}

CgiBuilder& CgiBuilder::add(std::string_view name, std::string_view text) {
  if (appendName(name)) text_.append(encodeFormComponent(text)).push_back('&');
  return *this;
}

bool isVerbatimSafe(std::string_view text) {
  return text.find_first_of(std::string_view("&#\r\n\0", 5)) == std::string_view::npos;
}

CgiBuilder& CgiBuilder::verbatim(std::string_view name, std::string_view text) {
  if (!isVerbatimSafe(text)) valid_ = false;
  if (appendName(name)) text_.append(text).push_back('&');
  return *this;
}

CgiBuilder& CgiBuilder::add(std::string_view name, int64_t number) {
  if (appendName(name)) text_.append(std::to_string(number)).push_back('&');
  return *this;
}

CgiBuilder& CgiBuilder::channel(std::optional<int> channel) {
  if (channel && *channel < -1) valid_ = false;
  channel_ = (channel && *channel >= 0) ? channel : std::nullopt;
  return *this;
}

std::optional<std::string> CgiBuilder::build() const {
  if (!valid_) return std::nullopt;
  if (!channel_) return text_;
  return text_ + "#" + std::to_string(*channel_);
}

}  // namespace device
