/*
 * Loads the peers' starting state from the fixture, then answers and changes it under one mutex.
 * The configuration objects vendorKeys_, aiBox_ and agent_ are written only during construction,
 * while cards, agents, tokens and bots change as requests arrive. Getters return copies, so a
 * caller can keep a result after the lock is released. Tokens come from issue calls, are looked up
 * by later checks, and stop working when cleared or, for the agent service, when their time runs
 * out.
 */
#include "peer_state.h"

#include <stdexcept>

namespace cloudsim {

namespace {

// A missing section counts as an empty object, so the defaults at each later lookup apply; one of
// the wrong type stops the load.
Json sectionOf(const Json& fixture, const char* name) {
  if (!fixture.contains(name)) return Json::object();
  if (!fixture[name].is_object()) throw std::runtime_error(std::string("\"") + name + "\" must be an object");
  return fixture[name];
}

}  // namespace

// Takes no lock, since no other thread can hold the object yet. When an iccid is listed twice, the
// later card replaces the earlier.
PeerState::PeerState(const Json& fixture) {
  const Json sim = sectionOf(fixture, "simCards");
  vendorKeys_ = sim.value("vendorKeys", Json::object());
  for (const Json& card : sim.value("cards", Json::array())) {
    if (!card.is_object() || !card.contains("iccid") || !card["iccid"].is_string())
      throw std::runtime_error("a SIM card needs an \"iccid\" text");
    // "plan" is stored even when the card has none, as null, because cardPlan reads it through the
    // const operator[], which needs the key to exist.
    cards_[card["iccid"].get<std::string>()] = Json{{"plan", card.value("plan", Json())}};
  }
  for (const Json& iccid : sim.value("registrationRefused", Json::array()))
    if (iccid.is_string()) refused_.insert(iccid.get<std::string>());

  aiBox_ = sectionOf(fixture, "aiBox");
  const Json agents = aiBox_.value("agents", Json::object());
  for (const auto& [user, list] : agents.items()) {
    try {
      // stoll throws when the key has no leading number or is out of range, and the catch turns
      // that into a message naming the key. A list of the wrong type becomes an empty one.
      aiAgents_[std::stoll(user)] = list.is_array() ? list : Json::array();
    } catch (const std::exception&) {
      throw std::runtime_error("aiBox agents: \"" + user + "\" is not a user id");
    }
  }

  agent_ = sectionOf(fixture, "aiAgent");
  const Json bots = agent_.value("bots", Json::object());
  for (const auto& [botId, bot] : bots.items()) {
    if (!bot.is_object()) throw std::runtime_error("aiAgent bot " + botId + " must be an object");
    bots_[botId] = bot;
  }
}

// ---- SIM cards ----

std::optional<Json> PeerState::cardPlan(const std::string& iccid) const {
  std::scoped_lock lock(mutex_);
  // This check has to come first: the const operator[] below cannot add a missing entry.
  if (!cards_.contains(iccid)) return std::nullopt;
  const Json& plan = cards_[iccid]["plan"];
  // A null or empty plan gives none, although cardKnown still answers true for the card.
  if (!plan.is_object() || plan.empty()) return std::nullopt;
  return plan;
}

bool PeerState::cardKnown(const std::string& iccid) const {
  std::scoped_lock lock(mutex_);
  return cards_.contains(iccid);
}

bool PeerState::registrationRefused(const std::string& iccid) const {
  std::scoped_lock lock(mutex_);
  return refused_.count(iccid) > 0;
}

// Replaces any plan the card had. refused_ is not consulted here; a caller that honours refusals
// asks registrationRefused first.
void PeerState::registerCard(const std::string& iccid, const std::string& cardOperator) {
  std::scoped_lock lock(mutex_);
  cards_[iccid] = Json{{"plan", {{"iccid", iccid}, {"operator", cardOperator}, {"packageName", "registered"}}}};
}

// ---- AI box ----

std::string PeerState::envelopeOf(const std::string& endpoint) const {
  std::scoped_lock lock(mutex_);
  const Json envelopes = aiBox_.value("envelopes", Json::object());
  const Json form = envelopes.value(endpoint, Json("Code"));
  // Only the exact text "code" selects the lower-case form; a missing endpoint or any other value
  // gives "Code".
  return form.is_string() && form.get<std::string>() == "code" ? "code" : "Code";
}

std::string PeerState::issueAiBoxToken(int64_t userid) {
  std::scoped_lock lock(mutex_);
  // The serial is shared with the agent grants and never reset, so a user who logs in again gets a
  // different token, and the earlier one keeps working until expireAiBoxTokens. With a fresh
  // state, user 7 gets "aibox-token-7-1".
  const std::string token = "aibox-token-" + std::to_string(userid) + "-" + std::to_string(++serial_);
  aiBoxTokens_[token] = userid;
  return token;
}

std::optional<int64_t> PeerState::aiBoxUser(const std::string& token) const {
  std::scoped_lock lock(mutex_);
  const auto found = aiBoxTokens_.find(token);
  return found == aiBoxTokens_.end() ? std::nullopt : std::optional<int64_t>(found->second);
}

void PeerState::expireAiBoxTokens() {
  std::scoped_lock lock(mutex_);
  aiBoxTokens_.clear();
}

Json PeerState::aiAgents(int64_t userid) const {
  std::scoped_lock lock(mutex_);
  const auto found = aiAgents_.find(userid);
  return found == aiAgents_.end() ? Json::array() : found->second;
}

void PeerState::bindAiAgent(int64_t userid, const std::string& deviceId) {
  std::scoped_lock lock(mutex_);
  // operator[] adds a null entry for a new user, which the next line turns into a list. Binding a
  // device already in the list changes nothing.
  Json& agents = aiAgents_[userid];
  if (!agents.is_array()) agents = Json::array();
  for (const Json& agent : agents)
    if (agent.value("DeviceID", "") == deviceId) return;
  agents.push_back(Json{{"DeviceID", deviceId}, {"Name", deviceId}});
}

void PeerState::unbindAllAiAgents(int64_t userid) {
  std::scoped_lock lock(mutex_);
  aiAgents_[userid] = Json::array();
}

std::optional<std::string> PeerState::deviceTypeLanguage(const std::string& deviceType) const {
  std::scoped_lock lock(mutex_);
  const Json languages = aiBox_.value("languages", Json::object());
  if (!languages.contains(deviceType) || !languages[deviceType].is_string()) return std::nullopt;
  return languages[deviceType].get<std::string>();
}

// ---- AI-agent service ----

PeerState::AgentGrant PeerState::issueAgentGrant() {
  std::scoped_lock lock(mutex_);
  // The steady clock keeps lifetimes unaffected by changes of the system time. A token is valid
  // only while its expiry is later than now, so an "expireIn" of 0 issues one that is already
  // expired.
  const auto now = Clock::now();
  const std::string serial = std::to_string(++serial_);
  AgentGrant grant{"agent-access-" + serial, "agent-refresh-" + serial};
  agentTokens_[grant.accessToken] = now + std::chrono::seconds(agent_.value("expireIn", 7200));
  refreshTokens_[grant.refreshToken] = now + std::chrono::seconds(agent_.value("refreshExpireIn", 86400));
  return grant;
}

std::optional<PeerState::AgentGrant> PeerState::refreshAgentGrant(const std::string& refreshToken) {
  {
    std::scoped_lock lock(mutex_);
    const auto found = refreshTokens_.find(refreshToken);
    if (found == refreshTokens_.end() || found->second <= Clock::now()) return std::nullopt;
    // A refresh token works once: it is removed here and the new grant brings its successor.
    // Access tokens issued earlier stay valid until their own expiry.
    refreshTokens_.erase(found);
  }
  // Called after the block above has released the lock, because issueAgentGrant takes the same
  // non-recursive mutex and would otherwise deadlock.
  return issueAgentGrant();
}

bool PeerState::agentTokenValid(const std::string& accessToken) const {
  std::scoped_lock lock(mutex_);
  const auto found = agentTokens_.find(accessToken);
  return found != agentTokens_.end() && found->second > Clock::now();
}

void PeerState::expireAgentTokens() {
  std::scoped_lock lock(mutex_);
  // Refresh tokens are kept, so a client whose access token is dropped here can still get a new
  // grant through refreshAgentGrant.
  agentTokens_.clear();
}

Json PeerState::agentRolesPayload() const {
  std::scoped_lock lock(mutex_);
  const Json roles = agent_.value("roles", Json::array());
  const std::string form = agent_.value("roleForm", std::string("list"));
  // "data" gives {"data":[...],"total":n} and "records" the same under its own name; any other
  // form gives the bare list.
  if (form == "data" || form == "records") return Json{{form, roles}, {"total", roles.size()}};
  return roles;
}

std::optional<Json> PeerState::agentRole(const std::string& roleId) const {
  std::scoped_lock lock(mutex_);
  for (const Json& role : agent_.value("roles", Json::array()))
    if (role.is_object() && role.value("roleId", "") == roleId) return role;
  return std::nullopt;
}

std::string PeerState::registerBot(const std::string& deviceId, const std::string& name) {
  std::scoped_lock lock(mutex_);
  // The id follows from the device alone, so "d1" is "bot-d1" each time. Registering again returns
  // that id and keeps the stored name, user and role.
  const std::string botId = "bot-" + deviceId;
  if (!bots_.contains(botId)) bots_[botId] = Json{{"deviceId", deviceId}, {"name", name}, {"uid", ""}};
  return botId;
}

bool PeerState::botKnown(const std::string& botId) const {
  std::scoped_lock lock(mutex_);
  return bots_.contains(botId);
}

std::string PeerState::botUser(const std::string& botId) const {
  std::scoped_lock lock(mutex_);
  // Empty both for an unknown bot and for one without a user; botKnown tells them apart.
  return bots_.contains(botId) ? bots_[botId].value("uid", std::string()) : std::string();
}

void PeerState::setBotUser(const std::string& botId, const std::string& uid) {
  std::scoped_lock lock(mutex_);
  // The non-const operator[] adds an entry for an unknown id, after which botKnown answers true
  // for it. setBotRole does the same.
  bots_[botId]["uid"] = uid;
}

Json PeerState::botRole(const std::string& botId) const {
  std::scoped_lock lock(mutex_);
  // Null stands for an unknown bot as well as for one with no role set.
  return bots_.contains(botId) ? bots_[botId].value("role", Json()) : Json();
}

void PeerState::setBotRole(const std::string& botId, Json role) {
  std::scoped_lock lock(mutex_);
  bots_[botId]["role"] = std::move(role);
}

}  // namespace cloudsim
