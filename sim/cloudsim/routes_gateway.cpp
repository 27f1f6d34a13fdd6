// The API gateway (and the LAN test server's paths of the same endpoints): binding
// and deleting cameras, add codes and client rules. The user is known by the "uid"
// and "token" headers.
#include <httplib.h>

#include <cctype>

#include "routes.h"

namespace cloudsim {

namespace {

std::optional<Account> gatewayUser(CloudState& state, const httplib::Request& request, httplib::Response& response) {
  if (!hasClientHeaders(request)) {
    answer(response, 400, Json{{"code", 400}, {"msg", "missing client headers"}});
    return std::nullopt;
  }
  const auto uid = integerText(request.get_header_value("uid"));
  auto account = uid ? state.authenticate(*uid, request.get_header_value("token"), std::nullopt) : std::nullopt;
  if (!account) answer(response, 401, Json{{"code", 401}, {"msg", "token invalid"}});
  return account;
}

bool isAddCodeText(const std::string& code) {
  if (code.empty() || code.size() > 64) return false;
  for (const char c : code)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  return true;
}

}  // namespace

void addGatewayRoutes(Routes& routes) {
  CloudState& state = routes.state();

  const Handler bind = [&state](const auto& request, auto& response, const Json& body) {
    const auto account = gatewayUser(state, request, response);
    if (!account) return;
    const std::string did = textOf(body, "did");
    if (did.empty() || textOf(body, "userid") != std::to_string(account->userid) ||
        textOf(body, "authkey") != account->authkey)
      return answer(response, 400, Json{{"code", 400}, {"msg", "bad parameters"}});
    // A device whose fixture names a "bindCode" refuses with it; null answers a body
    // without any code.
    const auto known = state.device(did);
    if (known && known->fixture.contains("bindCode")) {
      const Json& code = known->fixture.at("bindCode");
      if (code.is_number_integer()) return answer(response, 200, Json{{"code", code}});
      if (code.is_null()) return answer(response, 200, Json::object());
    }
    const Json record = {{"did", did}, {"name", textOf(body, "name")}, {"type", "IPC"}, {"info", Json::object()}};
    int64_t otherOwner = 0;
    const AddOutcome outcome = state.addDevice(account->userid, did, record, &otherOwner);
    if (outcome == AddOutcome::OwnedByOther) return answer(response, 200, Json{{"code", 550}, {"userid", otherOwner}});
    const auto device = state.device(did);
    answer(response, 200, Json{{"code", 200}, {"p2p", {{"did", device ? device->p2pDid : did}}}});
  };
  routes.post("/device/v3/add", bind);
  routes.post("/v3/add", bind);

  // 550: the device is bound to nobody (already deleted), which the client counts as done.
  const Handler remove = [&state](const auto& request, auto& response, const Json& body) {
    const auto account = gatewayUser(state, request, response);
    if (!account) return;
    if (textOf(body, "authkey") != account->authkey || textOf(body, "userid") != std::to_string(account->userid))
      return answer(response, 400, Json{{"code", 400}, {"msg", "bad parameters"}});
    switch (state.removeDevice(account->userid, textOf(body, "did"))) {
      case RemoveOutcome::Removed:
        return answer(response, 200, Json{{"code", 200}});
      case RemoveOutcome::NotBound:
        return answer(response, 550, Json{{"code", 550}, {"msg", "device not bound"}});
      case RemoveOutcome::NotYours:
        return answer(response, 200, Json{{"code", 404}});
    }
  };
  routes.post("/device/v3/delete", remove);
  routes.post("/v3/delete", remove);

  // Whether a device can be bound by its add code alone. The code is the device id: one
  // the cloud does not know, one another account holds and one whose fixture says
  // "addCode": false are refused in the body, as is a code the account's fixture lists
  // under "refusedAddCodes"; a code that is missing or not made of letters, digits and
  // dashes is a bad request.
  routes.post("/device/check/addCode", [&state](const auto& request, auto& response, const Json& body) {
    const auto account = gatewayUser(state, request, response);
    if (!account) return;
    if (!body.contains("did") || !body["did"].is_string() || !isAddCodeText(body["did"].get<std::string>()))
      return answer(response, 400, Json{{"code", 400}, {"msg", "bad parameters"}});
    const std::string did = body["did"].get<std::string>();
    for (const auto& refused : account->fixture.value("refusedAddCodes", Json::array()))
      if (refused == did) return answer(response, 200, Json{{"code", 10014}, {"msg", "add code refused"}});
    const auto device = state.device(did);
    if (!device) return answer(response, 200, Json{{"code", 404}, {"msg", "unknown add code"}});
    if (device->owner != 0 && device->owner != account->userid)
      return answer(response, 200, Json{{"code", 550}, {"msg", "device bound by another account"}});
    if (device->fixture.contains("addCode") && device->fixture.at("addCode") == false)
      return answer(response, 200, Json{{"code", 20030}, {"msg", "add code not supported"}});
    answer(response, 200, Json{{"code", 200}, {"data", {{"did", did}, {"valid", true}}}});
  });

  routes.post("/rule/restrict_client", [&state](const auto& request, auto& response, const Json& body) {
    if (!gatewayUser(state, request, response)) return;
    const auto device = state.device(textOf(body, "did"));
    answer(response, 200, Json{{"code", 200}, {"data", {{"result", device && device->restricted}}}});
  });

  routes.post("/rule/support_turkish_batch", [&state](const auto& request, auto& response, const Json& body) {
    if (!gatewayUser(state, request, response)) return;
    // One answer for the batch: the Turkish interface is allowed only when every listed
    // device allows it. A body without a list of id texts is refused.
    const auto dids = body.find("dids");
    if (dids == body.end() || !dids->is_array()) {
      answer(response, 200, Json{{"code", 400}, {"msg", "dids required"}});
      return;
    }
    bool allowed = true;
    for (const auto& did : *dids) {
      if (!did.is_string()) {
        answer(response, 200, Json{{"code", 400}, {"msg", "dids must be texts"}});
        return;
      }
      const auto device = state.device(did.get<std::string>());
      allowed = allowed && device && device->turkish;
    }
    answer(response, 200, Json{{"code", 200}, {"data", {{"result", allowed}}}});
  });
}

}  // namespace cloudsim
