// Reading CGI request texts and hiding secrets before a command is logged.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "request.h"

namespace camsim {

struct CgiText {
  std::string name;  // up to "?" (the whole text without one)
  ValueList params;  // "a=1&b=2&" in order, values percent-decoded; a "#..." tail is ignored
};
CgiText parseCgi(std::string_view text);

// Whether a parameter or JSON member name holds a secret (password, key, token, ...).
bool isSecretName(std::string_view name);
// The CGI text with the values of secret parameters replaced by "****".
std::string maskCgi(std::string_view text);
// The JSON with the values of secret members replaced by "****", at any depth; an
// "ipc_trans" "data" text is masked as CGI text.
nlohmann::ordered_json maskJson(const nlohmann::ordered_json& value);

}  // namespace camsim
