// Fuzz target for what camsim reads from outside: the same bytes as a CGI command
// text (parsed and masked for the log), as an NVR JSON command (depth check, parse,
// envelope, masked log text), as a control line (read and member check) and as a
// JSON object value of a detection command ("urlJson", "AiCfg"). Nothing
// may crash or throw; JSON that passes the depth check is never deeper than the cap;
// an envelope's channel is in range; a control line whose members pass the check can
// be read with the kinds the commands use.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cgi_text.h"
#include "control_line.h"
#include "detect/json_object.h"
#include "fuzz_target.h"
#include "nvr_command.h"
#include "sim/common/json_checks.h"

namespace {

using nlohmann::ordered_json;

// The nesting depth of a parsed value, without recursion.
int depthOf(const ordered_json& root) {
  int deepest = 0;
  std::vector<std::pair<const ordered_json*, int>> open{{&root, 0}};
  while (!open.empty()) {
    const auto [value, depth] = open.back();
    open.pop_back();
    if (!value->is_structured()) continue;
    deepest = std::max(deepest, depth + 1);
    for (const auto& member : *value) open.emplace_back(&member, depth + 1);
  }
  return deepest;
}

void checkCgi(std::string_view text) {
  const auto cgi = camsim::parseCgi(text);
  if (cgi.name.find_first_of("?#") != std::string::npos) std::abort();
  (void)camsim::maskCgi(text);
}

void checkNvr(std::string_view text) {
  const auto command = camsim::readNvrCommand(text);
  if (command.logText.empty()) std::abort();
  if (command.kind != camsim::NvrCommand::Kind::NotAnObject && depthOf(command.json) > sim::kMaxJsonDepth)
    std::abort();
  if (command.kind == camsim::NvrCommand::Kind::Envelope &&
      (command.channel < 0 || command.channel > camsim::kMaxNvrChannel))
    std::abort();
  if (command.kind == camsim::NvrCommand::Kind::Command && command.name.rfind("nvr:", 0) != 0) std::abort();
}

void checkControl(std::string_view text) {
  std::string error;
  const auto command = camsim::readControlLine(text, &error);
  if (!command) {
    if (error.empty()) std::abort();
    return;
  }
  if (depthOf(*command) > sim::kMaxJsonDepth) std::abort();
  (void)camsim::controlName(*command);
  if (!camsim::checkControlMembers(*command, &error)) return;
  // What the commands read; a throw here ends the run.
  (void)command->value("device", "");
  (void)command->value("reply_id", 0u);
  (void)command->value("text", "");
  (void)command->value("state", "");
  (void)command->value("fragment", false);
  if (command->contains("values"))
    for (const auto& [name, value] : command->at("values").items()) (void)name, (void)value;
}

void checkJsonValue(std::string_view text) {
  const auto object = camsim::detect::readJsonObject(text);
  if (object && (!object->is_object() || depthOf(*object) > sim::kMaxJsonDepth)) std::abort();
}

}  // namespace

int camsim_command_fuzz_input(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkCgi(text);
  checkNvr(text);
  checkControl(text);
  checkJsonValue(text);
  return 0;
}

FuzzSmokePlan camsimCommandSmokePlan();
CORVANE_FUZZ_TARGET(camsim_command_fuzz, camsimCommandSmokePlan())
