// The state of the simulated peers outside the main API (docs/cloudsim.md): the SIM
// cards of the 4G payment host and of the vendors, the AI box's users, tokens and
// agents, and the AI-agent service's tokens, roles and bots. Loaded from the fixture's
// "simCards", "aiBox" and "aiAgent" sections and changed by requests and control
// lines. Every method takes the one lock; handlers run on several threads.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "cloud_state.h"

namespace cloudsim {

class PeerState {
 public:
  // Throws std::runtime_error naming the problem when a section cannot be used.
  explicit PeerState(const Json& fixture);

  // ---- SIM cards ----
  // The card's plan (an object), none when the card is unknown or has none.
  std::optional<Json> cardPlan(const std::string& iccid) const;
  bool cardKnown(const std::string& iccid) const;
  bool registrationRefused(const std::string& iccid) const;
  void registerCard(const std::string& iccid, const std::string& cardOperator);
  const Json& vendorKeys() const { return vendorKeys_; }  // "lwlx", "bwlx", "vegg"

  // ---- AI box ----
  // The envelope form ("Code" or "code") of an endpoint ("login", "list", "bind",
  // "language", "unbindAll").
  std::string envelopeOf(const std::string& endpoint) const;
  std::string issueAiBoxToken(int64_t userid);
  std::optional<int64_t> aiBoxUser(const std::string& token) const;
  void expireAiBoxTokens();
  Json aiAgents(int64_t userid) const;
  void bindAiAgent(int64_t userid, const std::string& deviceId);
  void unbindAllAiAgents(int64_t userid);
  std::optional<std::string> deviceTypeLanguage(const std::string& deviceType) const;

  // ---- AI-agent service ----
  const Json& agentConfig() const { return agent_; }
  struct AgentGrant {
    std::string accessToken;
    std::string refreshToken;
  };
  AgentGrant issueAgentGrant();
  // A new grant for a known refresh token that has not expired.
  std::optional<AgentGrant> refreshAgentGrant(const std::string& refreshToken);
  bool agentTokenValid(const std::string& accessToken) const;
  void expireAgentTokens();
  Json agentRolesPayload() const;
  std::optional<Json> agentRole(const std::string& roleId) const;
  std::string registerBot(const std::string& deviceId, const std::string& name);
  bool botKnown(const std::string& botId) const;
  std::string botUser(const std::string& botId) const;
  void setBotUser(const std::string& botId, const std::string& uid);
  Json botRole(const std::string& botId) const;
  void setBotRole(const std::string& botId, Json role);

 private:
  using Clock = std::chrono::steady_clock;

  mutable std::mutex mutex_;
  Json cards_ = Json::object();  // iccid -> {"plan"}
  std::set<std::string> refused_;
  Json vendorKeys_ = Json::object();
  Json aiBox_ = Json::object();
  std::map<std::string, int64_t> aiBoxTokens_;
  std::map<int64_t, Json> aiAgents_;
  Json agent_ = Json::object();
  std::map<std::string, Clock::time_point> agentTokens_;    // access token -> expiry
  std::map<std::string, Clock::time_point> refreshTokens_;  // refresh token -> expiry
  Json bots_ = Json::object();  // bot id -> {"deviceId", "name", "uid", "role"}
  uint64_t serial_ = 0;
};

}  // namespace cloudsim
