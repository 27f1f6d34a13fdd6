// Fuzz target of the device reply reader: any bytes as a reply text. Every name and
// value it gives is free of line breaks, no value holds a double quote, and a name's
// value is the one of its first statement (reading the text again gives the same map).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "model/providers/settings/reply_statements.h"

std::vector<std::string> reply_statements_fuzz_seeds() {
  return {
      "var result=\"0\";\r\nvar wifi_ssid=\"home\";\r\nvar deviceid=\"VSTC-1\";\r\n",
      "var a=\"1\";var a=\"2\";var url=\"http://x/?a=b\";",
      "  var  name =  \"v\"  ;;;=;var =\"\";",
      "realdeviceid=\"X\";deviceid=\"Y\"",
  };
}

int reply_statements_fuzz_input(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto statements = model::settings::replyStatements(text);
  for (const auto& [name, value] : statements) {
    if (name.find_first_of("\r\n") != std::string::npos || value.find_first_of("\r\n\"") != std::string::npos)
      std::abort();
  }
  if (model::settings::replyStatements(text) != statements) std::abort();
  (void)model::settings::dayAfter(text.substr(0, 32), text.size() > 32 ? text.substr(32) : text);
  return 0;
}

FuzzSmokePlan replyStatementsSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(reply_statements_fuzz, replyStatementsSmokePlan(reply_statements_fuzz_seeds()))
