// The maker's further services: device authentication and reset (signed with their
// own keys), NVR binding and its unbinding log, and the order service's joint
// purchase query. Each lives under its own path prefix here (see docs/cloudsim.md).
#include <httplib.h>

#include <chrono>
#include <optional>

#include "routes.h"
#include "signatures.h"

namespace cloudsim {

namespace {

const Json kSignatureError = {{"code", 403}, {"msg", "signatrue error"}};
const Json kTimestampError = {{"code", 403}, {"msg", "timestamp expired"}};

// The refusal of a request that is not signed with the keys, or null.
std::optional<Json> signatureRefusal(const httplib::Request& request, const ServiceKeys& keys) {
  if (!serviceSignatureValid(request.get_header_value("AccessKey"), request.get_header_value("timestamp"),
                             request.get_header_value("nonce"), request.get_header_value("signatrue"), keys.accessKey,
                             keys.secretKey))
    return kSignatureError;
  if (!timestampFresh(request.get_header_value("timestamp"), nowMs())) return kTimestampError;
  return std::nullopt;
}

}  // namespace

void addServiceRoutes(Routes& routes) {
  CloudState& state = routes.state();

  routes.post("/devauth/v2", [&state](const httplib::Request& request, httplib::Response& response, const Json& body) {
    if (const auto refusal = signatureRefusal(request, state.deviceAuthKeys())) return answer(response, 403, *refusal);
    const std::string uid = textOf(body, "uid");
    if (uid.empty() || textOf(body, "type") != "liteos")
      return answer(response, 400, Json{{"code", 400}, {"msg", "bad parameters"}});
    answer(response, 200, Json{{"code", 200}, {"token", state.issueDeviceToken(uid)}});
  });

  routes.post("/devreset/", [&state](const httplib::Request& request, httplib::Response& response, const Json& body) {
    if (const auto refusal = signatureRefusal(request, state.deviceResetKeys()))
      return answer(response, 403, *refusal);
    if (!state.knowsDeviceToken(textOf(body, "token")))
      return answer(response, 400, Json{{"code", 400}, {"msg", "token invalid"}});
    answer(response, 200, Json{{"code", 200}});
  });

  addRecorderBindingRoutes(routes);

  routes.post("/nvr/unBindLog", [](const auto&, auto& response, const Json&) {
    answer(response, 200, Json{{"code", 200}});
  });

  routes.post("/order/v3/cloudService/check_joint_purchase",
              [&state](const httplib::Request& request, auto& response, const Json& body) {
                const auto uid = integerText(request.get_header_value("uid"));
                if (!uid || !state.authenticate(*uid, request.get_header_value("authkey"), std::nullopt))
                  return answer(response, 401, Json{{"code", 401}, {"msg", "token invalid"}});
                Json data = Json::array();
                for (const auto& did : body.value("target", Json::array())) {
                  if (!did.is_string()) continue;
                  const auto device = state.device(did.get<std::string>());
                  if (device && device->jointPurchase) data.push_back(did);
                }
                answer(response, 200, Json{{"code", 200}, {"data", data}});
              });
}

// The recorder binding service: the client's LAN binding, and the report an NVR makes
// of the account that bound it (which also comes over the plain-HTTP listener).
void addRecorderBindingRoutes(Routes& routes) {
  CloudState& state = routes.state();
  routes.post("/nvrbind/bindDevice", [&state](const auto&, auto& response, const Json& body) {
    const Json binding = body.value("binding", Json::object());
    const auto uid = integerOf(binding, "uid");
    if (!uid || !state.authenticate(*uid, textOf(binding, "authkey"), std::nullopt))
      return answer(response, 200, Json{{"code", 401}, {"msg", "token invalid"}});
    const std::string did = textOf(body, "did");
    // A recorder with an "nvrBind" block behaves as the service does: 403 for its first
    // "notReadyRequests" requests, -10000 when "security" is not its bind password,
    // -20004 when another account holds it.
    const auto device = state.device(did);
    const Json rules = device ? device->fixture.value("nvrBind", Json()) : Json();
    if (rules.is_object()) {
      const int64_t earlier = state.countNvrBindRequest(did);
      if (earlier < integerOf(rules, "notReadyRequests").value_or(0)) return answer(response, 200, Json{{"code", 403}});
      if (rules.contains("password") && textOf(binding, "security") != textOf(rules, "password"))
        return answer(response, 200, Json{{"code", -10000}});
    }
    // As the service lists a recorder: its password enciphered beside the entry.
    Json record = {{"did", did},
                   {"name", textOf(binding, "name")},
                   {"type", "NVR"},
                   {"security", textOf(binding, "security")},
                   {"info", {{"nickname", textOf(binding, "name")}}}};
    int64_t otherOwner = 0;
    const AddOutcome outcome = state.addDevice(*uid, did, std::move(record), &otherOwner);
    const int heldCode = rules.is_object() ? -20004 : 550;
    answer(response, 200, Json{{"code", outcome == AddOutcome::OwnedByOther ? heldCode : 200}});
  });
}

}  // namespace cloudsim
