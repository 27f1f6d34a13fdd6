/*
 * Turns the text of an NVR command into an NvrCommand by ruling cases out in turn: too deep, not a
 * usable object, the NVR's own command, then the channel envelope. The kind is set before the
 * checks that may return early, so a caller can switch on it whatever the outcome.
 */
#include "nvr_command.h"

#include "cgi_text.h"
#include "sim/common/json_checks.h"

namespace camsim {

using nlohmann::ordered_json;

NvrCommand readNvrCommand(std::string_view text) {
  NvrCommand command;
  if (!sim::jsonDepthWithin(text)) {
    command.logText = "nested too deep";
    return command;
  }
  auto document = ordered_json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object() || document.empty()) {
    command.logText = "not a JSON object";
    return command;
  }
  command.logText = maskJson(document).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
  command.json = std::move(document);
  const auto envelope = command.json.find("ipc_trans");
  if (envelope == command.json.end()) {
    command.kind = NvrCommand::Kind::Command;
    command.name = "nvr:" + command.json.begin().key();
    return command;
  }
  // BadEnvelope holds until each check below has passed, so an early return needs no kind of its
  // own. For example {"ipc_trans":{"chn":256,"data":"x"}} stays BadEnvelope, as 256 is above
  // kMaxNvrChannel.
  command.kind = NvrCommand::Kind::BadEnvelope;
  if (!envelope->is_object()) return command;
  const auto chn = envelope->find("chn");
  const auto data = envelope->find("data");
  if (chn == envelope->end() || data == envelope->end() || !data->is_string()) return command;
  const auto channel = sim::integerIn(*chn, 0, kMaxNvrChannel);
  if (!channel) return command;
  command.kind = NvrCommand::Kind::Envelope;
  command.channel = static_cast<int>(*channel);
  command.data = data->get<std::string>();
  return command;
}

}  // namespace camsim
