#include "stores/key_parts.h"

namespace stores {

namespace {

constexpr size_t kMaxDeviceTypeLength = 32;

bool isAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string join(std::initializer_list<std::string_view> parts) {
  std::string key;
  size_t size = 0;
  for (auto part : parts) size += part.size();
  key.reserve(size);
  for (auto part : parts) key.append(part);
  return key;
}

}  // namespace

bool isValidKeyPart(std::string_view part) {
  if (part.empty() || part.size() > kMaxKeyPartLength || part == "." || part == "..") return false;
  for (const char c : part) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\') return false;
  }
  return true;
}

bool isValidDeviceType(std::string_view type) {
  if (type.empty() || type.size() > kMaxDeviceTypeLength) return false;
  for (const char c : type) {
    if (!isAsciiAlnum(c)) return false;
  }
  for (const auto& spec : allKeySpecs()) {
    if (spec.form == Form::Fixed && spec.text == type) return false;
    if (spec.form == Form::Prefix && !spec.text.empty() && type.starts_with(spec.text)) return false;
  }
  return true;
}

std::optional<std::string> composeKey(const KeySpec& spec, std::string_view a, std::string_view b) {
  switch (spec.form) {
    case Form::Fixed:
      return std::string(spec.text);
    case Form::Prefix:
      if (spec.text.empty() ? !isValidDeviceType(a) : !isValidKeyPart(a)) return std::nullopt;
      return join({spec.text, a});
    case Form::User:
    case Form::Device:
      if (!isValidKeyPart(a)) return std::nullopt;
      return join({a, spec.text});
    case Form::UserNamed:
      if (!isValidKeyPart(a) || !isValidKeyPart(b)) return std::nullopt;
      return join({a, "_", b});
    case Form::UserDevice:
    case Form::DevicePart:
      if (!isValidKeyPart(a) || !isValidKeyPart(b)) return std::nullopt;
      return join({a, "_", b, spec.text});
    case Form::DeviceSuffixPart:
      if (!isValidKeyPart(a) || !isValidKeyPart(b)) return std::nullopt;
      return join({a, spec.text, b});
  }
  return std::nullopt;
}

}  // namespace stores
