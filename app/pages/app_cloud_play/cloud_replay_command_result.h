// The answer of a cloud replay start (and of the replay commands of the AI agent): a
// success flag, a code ("ok" or a lower-case "cloud_replay_…" code, or
// "app_not_ready"), a sentence for the agent and the user, and data whose entries keep
// the order they were added in.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace pages::cloud_play {

struct CloudReplayCommandResult {
  bool ok = false;
  std::string code;
  std::string message;
  nlohmann::ordered_json data = nlohmann::ordered_json::object();

  static CloudReplayCommandResult success(std::string message, nlohmann::ordered_json data = nlohmann::ordered_json::object()) {
    return CloudReplayCommandResult{true, "ok", std::move(message), std::move(data)};
  }
  static CloudReplayCommandResult failure(std::string code, std::string message,
                                          nlohmann::ordered_json data = nlohmann::ordered_json::object()) {
    return CloudReplayCommandResult{false, std::move(code), std::move(message), std::move(data)};
  }
  // The entries of `more` after the present ones; a name already present keeps its place.
  CloudReplayCommandResult& withData(const nlohmann::ordered_json& more) {
    if (more.is_object())
      for (auto it = more.begin(); it != more.end(); ++it) data[it.key()] = it.value();
    return *this;
  }
};

}  // namespace pages::cloud_play
