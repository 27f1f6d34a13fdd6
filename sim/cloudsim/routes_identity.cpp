// The P2P identity services: the client-id service (GET "/vuid/?vuid=") and the
// device authentication service's init strings (POST "/devauth/getInitstring").
//
// Fixture sections:
//   "clientIds": {"<vuid>": {"uid", "supplier", "cluster", "region": "2" (only served on
//                 the host 127.0.0.<region>), "rejected": true (answered 550)}}
//   "initStrings": {"<group of four characters>": "<init string>"}
// Control line: {"cmd":"set_init_string","group":"DEMO","value":"..."} (before the fixture's).
#include <httplib.h>

#include "routes.h"

namespace cloudsim {
namespace {

constexpr int kRejected = 550;

// The host without its port, from the Host header.
std::string hostName(const httplib::Request& request) {
  std::string host = request.get_header_value("Host");
  if (const auto colon = host.rfind(':'); colon != std::string::npos) host.erase(colon);
  return host;
}

const Json& section(const CloudState& state, const char* name) {
  static const Json empty = Json::object();
  const Json& fixture = state.fixture();
  const auto it = fixture.find(name);
  return it != fixture.end() && it->is_object() ? *it : empty;
}

}  // namespace

void addIdentityRoutes(Routes& routes) {
  CloudState& state = routes.state();

  routes.get("/vuid/", [&state](const httplib::Request& request, httplib::Response& response, const Json&) {
    const Json& ids = section(state, "clientIds");
    const auto entry = ids.find(request.get_param_value("vuid"));
    if (entry == ids.end() || !entry->is_object()) return answer(response, 404, Json{{"code", 404}});
    const std::string region = textOf(*entry, "region");
    if (!region.empty() && hostName(request) != "127.0.0." + region) return answer(response, 404, Json{{"code", 404}});
    if (entry->value("rejected", false)) return answer(response, kRejected, Json{{"code", kRejected}});
    answer(response, 200,
           Json{{"uid", textOf(*entry, "uid")}, {"supplier", textOf(*entry, "supplier")},
                {"cluster", textOf(*entry, "cluster")}});
  });

  routes.post("/devauth/getInitstring", [&state](const auto&, httplib::Response& response, const Json& body) {
    const Json& strings = section(state, "initStrings");
    Json answerList = Json::array();
    const auto uid = body.find("uid");
    if (uid != body.end() && uid->is_array() && !uid->empty() && uid->front().is_string()) {
      const std::string group = uid->front().get<std::string>();
      if (const auto given = state.initString(group)) {
        answerList.push_back(*given);
      } else if (const auto found = strings.find(group); found != strings.end() && found->is_string()) {
        answerList.push_back(*found);
      }
    }
    answer(response, 200, answerList);
  });
}

}  // namespace cloudsim
