/*
 * Splits a CGI text into a name and decoded parameters, and separately rewrites texts and JSON so
 * that secret values become "****". Both the reader and the text masker walk the query with one
 * splitter, but only the reader decodes; the masker copies ordinary pieces unchanged. Text and
 * JSON masking call each other, because a text can carry a JSON body and a JSON member can carry a
 * CGI text. No state is kept between calls.
 */
#include "cgi_text.h"

#include "sim/common/json_checks.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace camsim {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes in a single pass, so decoded output is never decoded again: "%2541" gives "%41", not
// "A". A "%" without two hex digits after it stays as it is, so "5%" and "%zz" come out unchanged.
std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {  // form encoding: '+' is a space
      out += ' ';
      continue;
    }
    // Both digits must lie inside the text: for "%41" at i = 0 the test is 2 < 3, while "%4" fails
    // it and is copied literally.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hexValue(text[i + 1]);
      const int lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Calls part(start, length) for every "&"-separated piece of the query.
template <typename Fn>
void forEachPart(std::string_view query, Fn part) {
  std::size_t start = 0;
  // The "<=" lets a trailing "&" yield a last empty piece: "a=1&" has size 4, so the second round
  // starts at 4 and calls part(4, 0). An empty query also gives one empty piece.
  while (start <= query.size()) {
    const auto amp = query.find('&', start);
    const auto end = amp == std::string_view::npos ? query.size() : amp;
    part(start, end - start);
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
}

}  // namespace

CgiText parseCgi(std::string_view text) {
  text = text.substr(0, text.find('#'));
  CgiText out;
  const auto question = text.find('?');
  out.name = std::string(text.substr(0, question));
  if (question == std::string_view::npos) return out;
  const auto query = text.substr(question + 1);
  // Pieces are split before decoding, so an encoded "%26" or "%3D" ends up inside a value instead
  // of cutting it. Only the first "=" separates: "a=b=c" gives the value "b=c". Repeated names are
  // all kept, in order.
  forEachPart(query, [&](std::size_t start, std::size_t length) {
    const auto piece = query.substr(start, length);
    if (piece.empty()) return;
    const auto eq = piece.find('=');
    if (eq == std::string_view::npos) out.params.emplace_back(percentDecode(piece), "");
    else out.params.emplace_back(percentDecode(piece.substr(0, eq)), percentDecode(piece.substr(eq + 1)));
  });
  return out;
}

bool isSecretName(std::string_view name) {
  static constexpr std::array<std::string_view, 11> kMarks = {"pwd", "pass", "psw", "psk", "token", "key",
                                                              "secret", "security", "binding_body", "auth", "pas"};
  std::string lower(name);
  // The character goes through unsigned char because std::tolower is undefined for negative values
  // other than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // A mark counts anywhere in the name, so "wifi_PSK2" is secret, and so is a harmless name that
  // happens to contain "key".
  return std::any_of(kMarks.begin(), kMarks.end(),
                     [&](std::string_view mark) { return lower.find(mark) != std::string::npos; });
}

std::string maskCgi(std::string_view text) {
  const auto question = text.find('?');
  if (question == std::string_view::npos) return std::string(text);
  std::string out(text.substr(0, question + 1));
  const auto query = text.substr(question + 1);
  bool first = true;
  forEachPart(query, [&](std::size_t start, std::size_t length) {
    if (!first) out += '&';
    first = false;
    const auto piece = query.substr(start, length);
    const auto eq = piece.find('=');
    // This test must come before isSecretName, whose marks include "binding_body" and would hide
    // the whole body.
    if (eq != std::string_view::npos && piece.substr(0, eq) == "binding_body") {
      // A binding body shows its members, its secrets masked.
      const auto value = piece.substr(eq + 1);
      // The depth is checked before parsing because maskJson calls itself for each nesting level.
      // A parse failure gives a discarded value instead of an exception; it is no object, so the
      // body falls to "****".
      const auto body = sim::jsonDepthWithin(value) ? nlohmann::ordered_json::parse(value, nullptr, false)
                                                    : nlohmann::ordered_json();
      out.append(piece.substr(0, eq + 1));
      out += body.is_object() ? maskJson(body).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                              : "****";
    } else if (eq != std::string_view::npos && isSecretName(piece.substr(0, eq))) {
      out.append(piece.substr(0, eq + 1));
      const auto hash = piece.find('#', eq);  // keep an NVR channel tail
      out += "****";
      if (hash != std::string_view::npos) out.append(piece.substr(hash));
    } else {
      out.append(piece);
    }
  });
  return out;
}

nlohmann::ordered_json maskJson(const nlohmann::ordered_json& value) {
  if (value.is_array()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& item : value) out.push_back(maskJson(item));
    return out;
  }
  if (!value.is_object()) return value;
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [name, member] : value.items()) {
    // A scalar under a secret name is replaced whatever its type, so a number or null turns into
    // the string "****" as well.
    if (isSecretName(name) && !member.is_object() && !member.is_array()) out[name] = "****";
    else if (name == "data" && member.is_string()) out[name] = maskCgi(member.get<std::string>());
    else out[name] = maskJson(member);
  }
  return out;
}

}  // namespace camsim
