// The client-policy gateway: POST "/api/client/v1/policy/check", the client's start-up
// check. The request must carry the six client headers and a body {"client": {...}} with
// every field of the client information, else 400. The answer comes from the fixture's
// "clientPolicy" block ({"status", "body"}); without one 200 {"code":"OK"}. Notices on
// other answers come from the control line set_status.
#include <httplib.h>

#include "routes.h"

namespace cloudsim {

namespace {

constexpr const char* kClientHeaders[] = {"X-App-Platform", "X-App-Channel", "X-App-Version-Name",
                                         "X-App-Build-Number", "X-App-Protocol-Version", "X-App-Locale"};

struct ClientField {
  const char* name;
  bool number;
};
constexpr ClientField kClientFields[] = {{"platform", false},   {"channel", false},         {"versionName", false},
                                         {"buildNumber", true}, {"protocolVersion", true}, {"locale", false},
                                         {"osVersion", false}};

bool validClient(const Json& body) {
  if (!body.is_object() || body.size() != 1 || !body.contains("client") || !body["client"].is_object()) return false;
  const Json& client = body["client"];
  for (const auto& field : kClientFields) {
    if (!client.contains(field.name)) return false;
    const Json& value = client[field.name];
    if (field.number ? !value.is_number_integer() : !value.is_string()) return false;
  }
  return true;
}

}  // namespace

void addPolicyRoutes(Routes& routes) {
  routes.post("/api/client/v1/policy/check",
              [&state = routes.state()](const httplib::Request& request, httplib::Response& response, const Json& body) {
                for (const char* header : kClientHeaders)
                  if (request.get_header_value(header).empty())
                    return answer(response, 400, Json{{"code", "BAD_REQUEST"}, {"message", std::string("missing ") + header}});
                if (!validClient(body))
                  return answer(response, 400, Json{{"code", "BAD_REQUEST"}, {"message", "the body is not {\"client\":{...}}"}});
                const Json& policy = state.fixture().contains("clientPolicy") ? state.fixture()["clientPolicy"] : Json();
                if (!policy.is_object()) return answer(response, 200, Json{{"code", "OK"}, {"message", ""}});
                const auto status = integerOf(policy, "status").value_or(200);
                answer(response, static_cast<int>(status), policy.contains("body") ? policy["body"] : Json::object());
              });
}

}  // namespace cloudsim
