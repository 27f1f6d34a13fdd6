// Fuzz target for reading device replies: arbitrary bytes as a CGI reply read into a
// name-to-value map, and as an NVR reply unwrapped from its channel envelope. Names
// are never empty and never hold the statement end; every text is valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "device/command_result.h"
#include "device/p2p_device/command_text.h"
#include "device/utf8_check.h"
#include "fuzz_target.h"

namespace {

bool validUtf8(std::string_view text) {
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  return text.empty() || device::UTF8Check::instance().isUtf8Format(bytes);
}

}  // namespace

int reply_map_fuzz_input(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const device::CommandResult result{true, 0x6001, bytes, -1};
  const device::ReplyMap map = result.getMap();
  for (const auto& [name, value] : map.entries()) {
    if (name.empty() || name.find(';') != std::string::npos || !validUtf8(name) || !validUtf8(value)) std::abort();
    if (map.find(name) == nullptr) std::abort();
  }
  const auto unwrapped = device::unwrapChannelReply(0, bytes);
  if (unwrapped.channel == -1 && unwrapped.data != bytes) std::abort();  // data only comes with a channel
  (void)device::redactForLog(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

std::vector<std::string> reply_map_fuzz_seeds() {
  return {
      "var result=0;\r\nvar name=\"cam 1\";\r\n",
      "AiCfg=\"{\"enable\":1,\"areaframe\":[1,2]}\";lampPlans=\"x;",
      std::string("alias=\xC4\xE3\xBA\xC3;name=\xE4\xB8\xAD;tail=\x81;x=\xF8\x88\x80\x80\x80;"),
      R"({"ipc_trans":{"cmd":24577,"chn":1,"data":"result=0;"}})",
      R"({"ipc_trans":{"cmd":24577,"chn":"1"}})",
      ";;=;==;var ;a=b=c;",
  };
}

FuzzSmokePlan deviceSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(reply_map_fuzz, deviceSmokePlan(reply_map_fuzz_seeds()))
