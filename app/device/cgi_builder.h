// The one builder of device command texts: "name.cgi?" followed by name=value
// pairs, each ended by "&", and optionally "#" and an NVR channel number.
//
// Values never change what a command does: texts are written as form query
// components (UTF-8; letters, digits and "-", "." "_", "~" as they are; a space as
// "+"; every other byte as "%" and two capital hex digits), so "&", "=", "#", ";"
// and "%" in a value reach the device as data. Names and the CGI name come from our
// own code and must be plain words; a builder given anything else refuses to build.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace device {

class CgiBuilder {
 public:
  // `cgi` such as "get_status.cgi".
  explicit CgiBuilder(std::string_view cgi);

  CgiBuilder& add(std::string_view name, std::string_view text);
  CgiBuilder& add(std::string_view name, const char* text) { return add(name, std::string_view(text)); }
  CgiBuilder& add(std::string_view name, int64_t number);
  CgiBuilder& add(std::string_view name, int number) { return add(name, static_cast<int64_t>(number)); }
  CgiBuilder& add(std::string_view name, bool flag) = delete;  // say 1 or 0
  // A free text the device reads as it is (names, passwords, tokens, accounts): it goes
  // in unchanged, and a text holding "&", "#", CR, LF or NUL makes build() give none,
  // so the command is never written.
  CgiBuilder& verbatim(std::string_view name, std::string_view text);
  // Addresses the command to an NVR channel (none or -1: the device itself).
  CgiBuilder& channel(std::optional<int> channel);

  // The command text; none when a name was not a plain word or a channel was negative.
  std::optional<std::string> build() const;

 private:
  [[nodiscard]] bool appendName(std::string_view name);

  std::string text_;
  std::optional<int> channel_;
  bool valid_ = true;
};

// `text` as a form query component (see above).
std::string encodeFormComponent(std::string_view text);

// True when `text` can go into a command unchanged: no "&", "#", CR, LF or NUL.
bool isVerbatimSafe(std::string_view text);

// True for names made of letters, digits, "_", "-" and "." only, not empty.
bool isPlainCgiWord(std::string_view word);

}  // namespace device
