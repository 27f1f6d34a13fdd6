#include "device/p2p_device/command_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "core/json_util.h"
#include "device/reply_text.h"
#include "device/utf8_check.h"

namespace device {
namespace {

constexpr std::string_view kMask = "****";
// Parameter names that hold secrets contain one of these (compared in lower case).
// "binding" covers "binding_body" as a whole: its value is masked up to the next "&".
constexpr std::array<std::string_view, 10> kSecretNameParts = {"pwd",    "pas",      "psk",     "psw",    "key",
                                                               "token",  "auth",     "secret",  "binding", "security"};

bool isSecretName(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::any_of(kSecretNameParts.begin(), kSecretNameParts.end(),
                     [&](std::string_view part) { return lower.find(part) != std::string::npos; });
}

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'; }

size_t skipSpaces(std::string_view text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

// After a JSON member name that ends at `at` ("name" or, inside a JSON string, \"name\"):
// where its string value starts and where the text after the value's closing quote
// starts. None when no string value follows.
std::optional<std::pair<size_t, size_t>> jsonStringValueAfterName(std::string_view text, size_t at) {
  const bool escaped = text.substr(at, 2) == "\\\"";
  const std::string_view quote = escaped ? "\\\"" : "\"";
  if (text.substr(at, quote.size()) != quote) return std::nullopt;
  size_t j = skipSpaces(text, at + quote.size());
  if (j >= text.size() || text[j] != ':') return std::nullopt;
  j = skipSpaces(text, j + 1);
  if (text.substr(j, quote.size()) != quote) return std::nullopt;
  const size_t start = j + quote.size();
  size_t k = start;
  while (k < text.size()) {
    if (escaped ? text.substr(k, 2) == "\\\"" : text[k] == '"') break;
    k += text[k] == '\\' && !escaped ? 2 : 1;
  }
  return std::pair{start, std::min(k, text.size())};
}

}  // namespace

std::optional<ChannelMarker> splitChannelMarker(std::string_view text) {
  const size_t hash = text.rfind('#');
  if (hash == std::string_view::npos) return ChannelMarker{std::string(text), std::nullopt};
  const std::string_view digits = text.substr(hash + 1);
  const bool isNumber = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
  if (!isNumber) return ChannelMarker{std::string(text), std::nullopt};
  int channel = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), channel);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return ChannelMarker{std::string(text.substr(0, hash)), channel};
}

std::string wrapForChannel(std::string_view command, int channel) {
  core::json::OrderedJson inner;
  inner["chn"] = channel;
  inner["data"] = std::string(command);
  core::json::OrderedJson envelope;
  envelope["ipc_trans"] = std::move(inner);
  return core::json::dump(envelope);
}

ChannelReply unwrapChannelReply(int cmd, const std::vector<uint8_t>& data) {
  ChannelReply reply{cmd, data, -1};
  if (cmd != 0 || data.empty()) return reply;
  const std::string text = UTF8Check::instance().isUtf8Format(data) ? decodeUtf8Lenient(data) : decodeLatin1(data);
  const auto json = core::json::parse(text);
  if (!json || !json->is_object()) return reply;
  const auto* trans = core::json::member(*json, "ipc_trans");
  if (!trans || !trans->is_object()) return reply;
  const auto* id = core::json::member(*trans, "cmd");
  if (!id || !id->is_number_integer() || *id < INT32_MIN || *id > INT32_MAX) return reply;
  reply.cmd = id->get<int>();
  const auto* channel = core::json::member(*trans, "chn");
  if (!channel || !channel->is_number_integer() || *channel < INT32_MIN || *channel > INT32_MAX) return reply;
  reply.channel = channel->get<int>();
  const auto* inner = core::json::member(*trans, "data");
  if (!inner || !inner->is_string()) return reply;
  const auto& innerText = inner->get_ref<const std::string&>();
  reply.data.assign(innerText.begin(), innerText.end());
  return reply;
}

std::string redactForLog(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // A name: a run of name characters, possibly inside quotes.
    if (!isNameChar(text[i])) {
      out.push_back(text[i++]);
      continue;
    }
    const size_t start = i;
    while (i < text.size() && isNameChar(text[i])) ++i;
    const std::string_view name = text.substr(start, i - start);
    out.append(name);
    if (!isSecretName(name)) continue;
    if (i < text.size() && text[i] == '=') {  // name=value up to "&", "#" or the end
      out.push_back('=');
      ++i;
      while (i < text.size() && text[i] != '&' && text[i] != '#') ++i;
      out.append(kMask);
    } else if (const auto value = jsonStringValueAfterName(text, i)) {  // "name":"value", also escaped
      out.append(text.substr(i, value->first - i)).append(kMask);
      i = value->second;
    }
  }
  return out;
}

}  // namespace device
