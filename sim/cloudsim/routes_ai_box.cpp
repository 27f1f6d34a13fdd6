// The AI box under "/aibox" (default host) and "/aibox-<region>" (regional hosts),
// each with an optional factory path part: a log-in by "Authorization" user id ":"
// auth key that issues an access token, then the user's agents, binding, unbinding
// and device-type languages. Each endpoint answers in the envelope form its fixture
// names ({"Code":0,"Data"} or {"code":200,"data"}); a missing token is 403 "Code"
// 403, an unknown or expired one 401 "Code" 401.
#include <httplib.h>

#include "peer_routes.h"
#include "routes.h"

namespace cloudsim {

namespace {

// A regular expression that the routes below extend. It fits "/aibox", "/aibox-eu", "/aibox/f1"
// and "/aibox-eu/f1". The groups do not capture, so they add no entries to the request's matches.
const std::string kPrefix = R"(/aibox(?:-[A-Za-z0-9_-]+)?(?:/[A-Za-z0-9_-]+)?)";

// Only the form "code" selects the lower-case envelope; another name, even an unknown one, gives
// the capitalised one. The success value differs as well: 200 in the first, 0 in the second.
Json success(const std::string& form, Json data) {
  if (form == "code") return Json{{"code", 200}, {"data", std::move(data)}, {"msg", "success"}};
  return Json{{"Code", 0}, {"Data", std::move(data)}, {"Msg", "success"}};
}

// The lower-case form keeps "data" as null, the capitalised one leaves "Data" out. Callers send
// both with HTTP 200, so the code in the body is what tells a failure.
Json failure(const std::string& form, int code, const std::string& message) {
  if (form == "code") return Json{{"code", code}, {"data", nullptr}, {"msg", message}};
  return Json{{"Code", code}, {"Msg", message}};
}

// The user of a request's token; answers the refusal and gives none otherwise.
std::optional<int64_t> userOf(const PeerState& peers, const httplib::Request& request, httplib::Response& response) {
  // The checks run in a fixed order: platform (400), then a missing token (403), then an unknown
  // one (401). These refusals use a real HTTP status and the capitalised form, whatever envelope
  // the fixture names for the endpoint.
  if (request.get_header_value("platform") != "app") {
    answer(response, 400, Json{{"Code", 400}, {"Msg", "platform missing"}});
    return std::nullopt;
  }
  // The header value is the token itself, with no "Bearer " in front.
  const std::string token = request.get_header_value("Authorization");
  if (token.empty()) {
    answer(response, 403, Json{{"Code", 403}, {"Msg", "no token"}});
    return std::nullopt;
  }
  const auto user = peers.aiBoxUser(token);
  // The empty result is returned after the answer is written, so callers must return without
  // answering again.
  if (!user) answer(response, 401, Json{{"Code", 401}, {"Msg", "token expired"}});
  return user;
}

}  // namespace

void addAiBoxRoutes(Routes& routes, PeerState& peers) {
  CloudState& state = routes.state();

  routes.post(kPrefix + "/auth/account/TokenLogin",
              [&state, &peers](const httplib::Request& request, auto& response, const Json&) {
                const std::string form = peers.envelopeOf("login");
                const std::string credentials = request.get_header_value("Authorization");
                // The first colon separates the parts: "300001:ab:c" gives the uid 300001 and the
                // key "ab:c". Without a colon the whole text is tried as the uid, and the next
                // step rejects it.
                const size_t colon = credentials.find(':');
                const auto uid = integerText(credentials.substr(0, colon));
                // Both conditions guard the lookup: without a uid there is nothing to read, and
                // with no colon `colon + 1` would wrap to 0 and take the whole text as the key. No
                // region is given to authenticate here; the "Area" check below compares it
                // instead.
                const auto account = colon == std::string::npos || !uid
                                         ? std::nullopt
                                         : state.authenticate(*uid, credentials.substr(colon + 1), std::nullopt);
                if (!account) return answer(response, 200, failure(form, 3001, "account or key wrong"));
                // The header is optional: absent, the region is not compared; present, even empty,
                // it has to equal the account's region.
                if (request.has_header("Area") && request.get_header_value("Area") != account->region)
                  return answer(response, 200, failure(form, 3102, "area mismatch"));
                answer(response, 200, success(form, Json{{"AccessToken", peers.issueAiBoxToken(*uid)}}));
              });

  routes.get(kPrefix + "/user/device/Lists", [&peers](const httplib::Request& request, auto& response, const Json&) {
    const auto user = userOf(peers, request, response);
    if (!user) return;
    // The form is looked up per endpoint, so log-in, list and bind can each answer in a different
    // envelope.
    answer(response, 200, success(peers.envelopeOf("list"), Json{{"List", peers.aiAgents(*user)}}));
  });

  routes.post(kPrefix + "/user/device/Bind",
              [&peers](const httplib::Request& request, auto& response, const Json& body) {
                const auto user = userOf(peers, request, response);
                if (!user) return;
                const std::string form = peers.envelopeOf("bind");
                const std::string device = textOf(body, "DeviceID");
                // This 400 is only the code in the body; the HTTP status stays 200, unlike the 400
                // for a missing platform.
                if (device.empty()) return answer(response, 200, failure(form, 400, "DeviceID missing"));
                peers.bindAiAgent(*user, device);
                answer(response, 200, success(form, Json::object()));
              });

  routes.get(kPrefix + "/device/Language", [&peers](const httplib::Request& request, auto& response, const Json&) {
    const auto user = userOf(peers, request, response);
    if (!user) return;
    const std::string form = peers.envelopeOf("language");
    // The device type comes from the query string, as this is a GET.
    const auto language = peers.deviceTypeLanguage(request.get_param_value("DeviceType"));
    if (!language) return answer(response, 200, failure(form, 404, "unknown device type"));
    answer(response, 200, success(form, Json{{"Language", *language}}));
  });

  routes.del(kPrefix + "/user/device/UnBindAll",
             [&peers](const httplib::Request& request, auto& response, const Json&) {
               const auto user = userOf(peers, request, response);
               if (!user) return;
               // Takes just the user, and the answer is success even when nothing was bound, so a
               // client may repeat the call.
               peers.unbindAllAiAgents(*user);
               answer(response, 200, success(peers.envelopeOf("unbindAll"), Json::object()));
             });
}

// The command must be a JSON object with a text "cmd", if it has one: value() throws for other
// JSON kinds. The two commands end separate sets of tokens, so expiring the box's leaves the agent
// service's alone.
bool peerControl(PeerState& peers, const Json& command) {
  const std::string name = command.value("cmd", std::string());
  if (name == "ai_box_expire_tokens") {
    peers.expireAiBoxTokens();
    return true;
  }
  if (name == "ai_agent_expire_tokens") {
    peers.expireAgentTokens();
    return true;
  }
  return false;
}

}  // namespace cloudsim
