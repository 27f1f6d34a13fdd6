// The answer of the device-recording tab to a replay command of the AI agent: a
// success flag, a code ("ok" or a lower-case "local_replay_…" code, or
// "app_not_ready"), a sentence for the agent and the user, and data whose entries keep
// the order they were added in.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace pages::local_play {

struct LocalReplayCommandResult {
  bool ok = false;
  std::string code;
  std::string message;
  nlohmann::ordered_json data = nlohmann::ordered_json::object();

  static LocalReplayCommandResult success(nlohmann::ordered_json data, std::string message) {
    return LocalReplayCommandResult{true, "ok", std::move(message), std::move(data)};
  }
  static LocalReplayCommandResult failure(std::string code, std::string message,
                                          nlohmann::ordered_json data = nlohmann::ordered_json::object()) {
    return LocalReplayCommandResult{false, std::move(code), std::move(message), std::move(data)};
  }
};

}  // namespace pages::local_play
