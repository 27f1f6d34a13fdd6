// A command as a family handler sees it, and the replies it gives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace camsim {

using ValueList = std::vector<std::pair<std::string, std::string>>;

struct Request {
  enum class Kind { Cgi, Login, NvrJson };
  Kind kind = Kind::Cgi;
  std::string name;        // family name: CGI name ("get_status.cgi"), "login", "nvr:<first key>"
  std::string text;        // the command text as received (CGI text or JSON text)
  ValueList params;        // CGI parameters in order, percent-decoded
  nlohmann::ordered_json json;  // the parsed JSON object of an NVR command
  std::string user;        // login only
  std::string password;    // login only; never logged
  int channel = -1;        // NVR channel the request came through, -1 when sent to the device itself

  bool has(std::string_view key) const;
  std::string param(std::string_view key, std::string_view fallback = {}) const;
};

struct Reply {
  uint32_t id = 0;          // reply id (0 for NVR JSON)
  std::string text;         // UTF-8; converted to the device's character set when sent (not JSON)
  bool json = false;        // a JSON text: never converted
  bool fragment = false;    // send as 0x711C fragments
  bool binary = false;      // bytes as they are (a picture): never converted, never wrapped for a channel

  // "var name=value;" statements, one per line, with "result" first when given.
  static Reply values(uint32_t id, const ValueList& values);
  static Reply jsonObject(const nlohmann::ordered_json& object);
};

// Reply ids used by the core families.
inline constexpr uint32_t kReplyStatus = 0x6001;
inline constexpr uint32_t kReplyParams = 0x6002;

}  // namespace camsim
