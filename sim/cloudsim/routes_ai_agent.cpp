// The outside AI-agent service under "/joy": signed token requests ("accessSign" =
// HMAC-MD5 of the sorted parameters with the fixture's secret, a timestamp within five
// minutes), refresh tokens, and bearer-token business requests on roles, bots and
// their users. An unknown or expired access token is HTTP 401.
#include <httplib.h>

#include <chrono>

#include "peer_routes.h"
#include "peer_signatures.h"
#include "routes.h"
#include "signatures.h"

namespace cloudsim {

namespace {

// The business endpoints report success as the text "0000" with a "state", unlike the token
// endpoints, whose answers carry a numeric code.
Json agentOk(Json data) { return Json{{"code", "0000"}, {"state", "SUCCESS"}, {"msg", "ok"}, {"data", std::move(data)}}; }

// The counterpart of agentOk with the same four members; "data" stays present as null, and the
// code is a text such as "4004".
Json refused(const char* code, const std::string& message) {
  return Json{{"code", code}, {"state", "FAIL"}, {"msg", message}, {"data", nullptr}};
}

// Shared by issuing and refreshing, so both answer in the same form. The lifetimes come from the
// fixture's configuration, with 7200 and 86400 when it names none; they are only reported here,
// and nothing in this function makes a token end.
Json grantAnswer(const PeerState& peers, const PeerState::AgentGrant& grant) {
  const Json& config = peers.agentConfig();
  return Json{{"code", 0},
              {"msg", "ok"},
              {"data",
               {{"accessToken", grant.accessToken},
                {"refreshToken", grant.refreshToken},
                {"expireIn", config.value("expireIn", 7200)},
                {"refreshExpireIn", config.value("refreshExpireIn", 86400)}}}};
}

// A business request carries a live bearer token; answers 401 otherwise.
bool authorised(const PeerState& peers, const httplib::Request& request, httplib::Response& response) {
  // An absent header reads as an empty text, which fails the prefix test below and ends as 401.
  const std::string header = request.get_header_value("Authorization");
  const std::string prefix = "Bearer ";
  // Searching backwards from position 0 can match only at the very start, so this is a "starts
  // with" test. It is case-sensitive and wants the space: "Bearer abc" yields the token "abc",
  // "bearer abc" is refused.
  if (header.rfind(prefix, 0) == 0 && peers.agentTokenValid(header.substr(prefix.size()))) return true;
  answer(response, 401, Json{{"code", "401"}, {"msg", "token expired"}});
  return false;
}

using BusinessHandler = std::function<Json(const Json& body)>;

// Puts the token check in front of a business handler. The handler just returns its JSON, which
// goes out with HTTP 200 even when it is a refusal; 401 comes only from the token check. `peers`
// is held by reference and must outlive the route.
void business(Routes& routes, PeerState& peers, const std::string& path, BusinessHandler handler) {
  routes.post("/joy" + path,
              [&peers, handler = std::move(handler)](const httplib::Request& request, auto& response,
                                                     const Json& body) {
                if (!authorised(peers, request, response)) return;
                answer(response, 200, handler(body));
              });
}

}  // namespace

void addAiAgentRoutes(Routes& routes, PeerState& peers) {
  routes.post("/joy/auth/getToken", [&peers](const auto&, auto& response, const Json& body) {
    const Json& config = peers.agentConfig();
    // The map orders the parameters by name whatever their order here: accessKeyId, accessNonce,
    // accessTimestamp, accessVersion. That is the sorted order the signature needs, so an
    // unordered container would not do. The vendor id is not among the signed values.
    const std::map<std::string, std::string> signedParams = {{"accessVersion", textOf(body, "accessVersion")},
                                                             {"accessTimestamp", textOf(body, "accessTimestamp")},
                                                             {"accessNonce", textOf(body, "accessNonce")},
                                                             {"accessKeyId", textOf(body, "accessKeyId")}};
    const std::string secret = config.value("accessKeySecret", std::string());
    // A wrong key id, version or signature gives one common answer. This runs before the age test,
    // so an old request with a bad signature is answered 40101 and only a correctly signed old one
    // 40102.
    if (textOf(body, "accessKeyId") != config.value("accessKeyId", std::string()) ||
        textOf(body, "accessVersion") != "V2" ||
        textOf(body, "accessSign") != agentSignature(secret, signedParams))
      return answer(response, 200, Json{{"code", 40101}, {"msg", "accessSign error"}});
    // The stamp is compared with a clock in milliseconds, not in seconds as at the account
    // gateway.
    if (!timestampFresh(textOf(body, "accessTimestamp"), nowMs()))
      return answer(response, 200, Json{{"code", 40102}, {"msg", "accessTimestamp expired"}});
    // Checked on its own because the signature does not cover it.
    if (textOf(body, "vendorId") != config.value("vendorId", std::string()))
      return answer(response, 200, Json{{"code", 40103}, {"msg", "unknown vendor"}});
    answer(response, 200, grantAnswer(peers, peers.issueAgentGrant()));
  });

  routes.post("/joy/auth/refreshToken", [&peers](const auto&, auto& response, const Json& body) {
    const Json& config = peers.agentConfig();
    // Refreshing needs no signature: the key id, the vendor and the refresh token itself are what
    // counts. Either mismatch gives 40103.
    if (textOf(body, "accessKeyId") != config.value("accessKeyId", std::string()) ||
        textOf(body, "vendorId") != config.value("vendorId", std::string()))
      return answer(response, 200, Json{{"code", 40103}, {"msg", "unknown key or vendor"}});
    // Empty when the state does not accept the token; otherwise the grant it returns is answered,
    // which may differ from the one the client held.
    const auto grant = peers.refreshAgentGrant(textOf(body, "refreshToken"));
    if (!grant) return answer(response, 200, Json{{"code", 40104}, {"msg", "refreshToken invalid"}});
    answer(response, 200, grantAnswer(peers, *grant));
  });

  business(routes, peers, "/agent/roles/query", [&peers](const Json& body) {
    // The vendor is compared again here, although the bearer token was already accepted.
    if (textOf(body, "vendorId") != peers.agentConfig().value("vendorId", std::string()))
      return refused("4001", "unknown vendor");
    return agentOk(peers.agentRolesPayload());
  });

  business(routes, peers, "/soulmate/role/botBindRole/get", [&peers](const Json& body) {
    const std::string bot = textOf(body, "botId");
    if (!peers.botKnown(bot)) return refused("4004", "unknown bot");
    // Only the bot has to be known; what botRole holds for it is answered unchanged.
    return agentOk(peers.botRole(bot));
  });

  business(routes, peers, "/soulmate/role/botBindRole/save", [&peers](const Json& body) {
    const std::string bot = textOf(body, "botId");
    const auto role = peers.agentRole(textOf(body, "roleId"));
    // Both have to exist before anything is stored; the one code 4004 does not say which was
    // missing.
    if (!peers.botKnown(bot) || !role) return refused("4004", "unknown bot or role");
    // Works on a copy, so the fields set below do not alter the role the list endpoint offers.
    // Members of the role that are not overwritten are carried into the binding.
    Json bound = *role;
    bound["id"] = 1;
    bound["vendorId"] = textOf(body, "vendorId");
    // Taken from the bot's present binding, not from the request; a bot without a user stores an
    // empty text. Binding a user later does not pass through here again.
    bound["userId"] = peers.botUser(bot);
    bound["roleType"] = textOf(body, "roleType");
    bound["yn"] = 1;
    // Both times are constants, so saving twice gives the same record. They differ in form: a
    // plain date and time here, an ISO text with milliseconds and "Z" below.
    bound["createTime"] = "2026-12-17 08:00:00";
    bound["modifyTime"] = "2026-12-17T08:00:00.000Z";
    peers.setBotRole(bot, bound);
    return agentOk(true);
  });

  business(routes, peers, "/device/register", [&peers](const Json& body) {
    // The device id must be given and the type must match exactly; the name is passed on without a
    // check.
    if (textOf(body, "type") != "APP_ROBOT" || textOf(body, "deviceId").empty())
      return refused("4000", "bad parameters");
    return agentOk(peers.registerBot(textOf(body, "deviceId"), textOf(body, "name")));
  });

  business(routes, peers, "/device/queryBotBind", [&peers](const Json& body) {
    const std::string bot = textOf(body, "botId");
    if (!peers.botKnown(bot)) return refused("4004", "unknown bot");
    // An empty text in "data" means the bot is known but has no user.
    return agentOk(peers.botUser(bot));
  });

  business(routes, peers, "/device/unbindUser", [&peers](const Json& body) {
    const std::string bot = textOf(body, "botId");
    // An unknown bot and a bot of another user share this refusal; only the bound user's id can
    // release the bot.
    if (!peers.botKnown(bot) || peers.botUser(bot) != textOf(body, "uid"))
      return refused("4003", "the bot is not bound to this user");
    // The empty text is the mark of an unbound bot; "/device/bindUser" tests for exactly this.
    peers.setBotUser(bot, "");
    return agentOk(true);
  });

  business(routes, peers, "/device/bindUser", [&peers](const Json& body) {
    const std::string bot = textOf(body, "botId");
    if (!peers.botKnown(bot)) return refused("4004", "unknown bot");
    // Refuses whenever a user is present, even the one that asks: a second bind with the same uid
    // gives 4002 until "/device/unbindUser" has run.
    if (!peers.botUser(bot).empty()) return refused("4002", "the bot is bound to another user");
    peers.setBotUser(bot, textOf(body, "uid"));
    return agentOk(true);
  });
}

}  // namespace cloudsim
