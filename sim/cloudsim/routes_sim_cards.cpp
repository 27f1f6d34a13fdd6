// The SIM-card peers: the maker's 4G payment host ("/pay4g") and card-registration
// host ("/card4g"), and the card-information services of the vendors BWLX ("/bwlx")
// and VEGG ("/vegg") on HTTPS and LWLX on the plain-HTTP listener. Each vendor checks
// its own signature with the keys of the fixture and refuses a wrong one.
#include <httplib.h>

#include "peer_routes.h"
#include "peer_signatures.h"
#include "routes.h"

namespace cloudsim {

namespace {

// The body of a 404 for a card without a plan, shared by the payment host and two of the vendors;
// the vendor under "/bwlx" reports that case in its own "respStatus" instead.
const Json kNoPlan = Json::object();

// A missing vendor block becomes an empty object and a missing key empty text, so callers need no
// check of their own. A member that is there but is not text makes value() throw.
std::string keyOf(const PeerState& peers, const char* vendor, const char* key) {
  const Json keys = peers.vendorKeys().value(vendor, Json::object());
  return keys.value(key, std::string());
}

// A payment-host request names an account by "userid" and "authkey".
bool accountKnown(CloudState& state, const Json& body) {
  // A body without a usable "userid" ends here: the && keeps the empty optional from being
  // dereferenced.
  const auto uid = integerOf(body, "userid");
  return uid && state.authenticate(*uid, textOf(body, "authkey"), std::nullopt);
}

// Serves both payment-host paths. The account is checked before the card is looked up, so a caller
// with a wrong "authkey" gets 401 whether or not the card has a plan.
void cardQuery(CloudState& state, const PeerState& peers, httplib::Response& response, const Json& body) {
  if (!accountKnown(state, body)) return answer(response, 401, Json{{"code", 401}, {"msg", "token invalid"}});
  const auto plan = peers.cardPlan(textOf(body, "iccId"));
  if (!plan) return answer(response, 404, kNoPlan);
  answer(response, 200, *plan);
}

}  // namespace

// The handlers keep references to the state and the peers, so both must outlive the routes
// registered here.
void addSimCardRoutes(Routes& routes, PeerState& peers) {
  CloudState& state = routes.state();
  routes.post("/pay4g/card/show", [&state, &peers](const auto&, auto& response, const Json& body) {
    cardQuery(state, peers, response, body);
  });
  routes.post("/pay4g/card/other", [&state, &peers](const auto&, auto& response, const Json& body) {
    cardQuery(state, peers, response, body);
  });

  routes.post("/card4g/G4/v1/card/add", [&state, &peers](const auto&, auto& response, const Json& body) {
    if (!accountKnown(state, body)) return answer(response, 401, Json{{"code", 401}, {"msg", "token invalid"}});
    const std::string card = textOf(body, "cNo");
    const std::string op = textOf(body, "operator");
    // The comparison is exact: "CMCC" and "0" pass, "cmcc" or a missing operator gets 400.
    if (card.empty() || (op != "CMCC" && op != "CUCC" && op != "CTCC" && op != "0"))
      return answer(response, 400, Json{{"code", 400}, {"msg", "bad parameters"}});
    // Asked before registerCard, so a card set to be refused is answered 500 and does not get
    // registered.
    if (peers.registrationRefused(card))
      return answer(response, 500, Json{{"code", 500}, {"msg", "registration refused"}});
    peers.registerCard(card, op);
    answer(response, 200, Json{{"code", 200}});
  });

  // Only a bad signature changes the HTTP status here (401). Trouble with the card is answered
  // 200, and the client has to read "code" in "respStatus".
  routes.post("/bwlx/open-api/query/toc/cardInfo",
              [&peers](const httplib::Request& request, auto& response, const Json& body) {
                const std::string appId = keyOf(peers, "bwlx", "appId");
                const std::string timeStamp = request.get_header_value("timeStamp");
                // The signature covers the app id, the secret and the time header but not the
                // body, so the card number plays no part in it. An empty time header is refused
                // even if the signature would match.
                if (request.get_header_value("appid") != appId || timeStamp.empty() ||
                    request.get_header_value("sign") != bwlxSignature(appId, keyOf(peers, "bwlx", "secret"), timeStamp))
                  return answer(response, 401, Json{{"respStatus", {{"code", "4001"}, {"msg", "sign error"}}}});
                const std::string card = textOf(body, "cardId");
                // Known and having a plan are asked separately because the answers differ: an
                // unknown card gives "2008", a known one without a plan "2005".
                if (!peers.cardKnown(card))
                  return answer(response, 200, Json{{"respStatus", {{"code", "2008"}, {"msg", "card not found"}}}});
                const auto plan = peers.cardPlan(card);
                if (!plan)
                  return answer(response, 200, Json{{"respStatus", {{"code", "2005"}, {"msg", "no package"}}}});
                answer(response, 200, Json{{"respStatus", {{"code", "0000"}, {"msg", "success"}}}, {"respBody", *plan}});
              });

  // The signature arrives as the query parameter "sign", while the members it covers are in the
  // JSON body.
  routes.post("/vegg/iot-open/v1/api/open/flowPackage/getFlowPackage",
              [&peers](const httplib::Request& request, auto& response, const Json& body) {
                const std::string appId = keyOf(peers, "vegg", "appId");
                const Json data = body.value("data", Json::object());
                const std::string card = textOf(data, "iccid");
                // The signed text, rebuilt from the members in their fixed order.
                const Json signedObject = {{"appid", textOf(body, "appid")},
                                           {"data", {{"iccid", card}}},
                                           {"messageId", textOf(body, "messageId")},
                                           {"version", textOf(body, "version")}};
                // dump() without an indent writes compact JSON, so the signed text looks like
                // {"appid":"a","data":{"iccid":"1"},"messageId":"m","version":"2"}. Spacing or
                // further members in the body as sent have no influence on it.
                const std::string expected = veggSignature(keyOf(peers, "vegg", "cipherKey"), signedObject.dump());
                if (textOf(body, "appid") != appId || request.get_param_value("sign") != expected)
                  return answer(response, 403, Json{{"code", "403"}, {"msg", "sign error"}});
                const auto plan = peers.cardPlan(card);
                if (!plan) return answer(response, 404, kNoPlan);
                answer(response, 200, *plan);
              });
}

// Everything this vendor needs is in the body; no header or query parameter is read. The peers are
// held by reference and must outlive the routes.
void addLwlxRoutes(Routes& routes, PeerState& peers) {
  routes.post("/smartiot/api/v1/getCardInfoFast.json", [&peers](const auto&, auto& response, const Json& body) {
    const std::string appId = keyOf(peers, "lwlx", "appId");
    // The app id and the secret come from the fixture, the nonce, card and time from the request,
    // so changing one of those three without signing again leads to 401.
    const std::string expected =
        lwlxSignature(keyOf(peers, "lwlx", "appSecret"), appId, textOf(body, "nonceStr"), textOf(body, "target"),
                      textOf(body, "timestamp"));
    const auto signType = integerOf(body, "signType");
    // The empty signType is tested before it is dereferenced; the order of these conditions
    // matters.
    if (textOf(body, "appId") != appId || !signType || *signType != 2 || textOf(body, "signature") != expected)
      return answer(response, 401, Json{{"code", 401}, {"msg", "signature error"}});
    const auto plan = peers.cardPlan(textOf(body, "target"));
    if (!plan) return answer(response, 404, kNoPlan);
    answer(response, 200, *plan);
  });
}

}  // namespace cloudsim
