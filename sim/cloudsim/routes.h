// Registering the endpoints of the simulated cloud on a server: every request is
// written to the request log and held back by the path's configured delay before its
// handler runs; paths that no handler takes answer 404.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "cloud_state.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib
namespace sim {
class JsonLinesLog;
}

namespace cloudsim {

// The request's body as a JSON object (empty when it is not one).
using Handler = std::function<void(const httplib::Request&, httplib::Response&, const Json& body)>;

class Routes {
 public:
  Routes(httplib::Server& server, CloudState& state, sim::JsonLinesLog& log);

  void post(const std::string& path, Handler handler);
  void get(const std::string& path, Handler handler);
  void del(const std::string& path, Handler handler);
  // Last: every other request is logged and answered 404.
  void fallback();

  CloudState& state() { return state_; }

 private:
  std::function<void(const httplib::Request&, httplib::Response&)> wrap(Handler handler);

  httplib::Server& server_;
  CloudState& state_;
  sim::JsonLinesLog& log_;
};

// {"code": 401, "msg": "token invalid"}: the answer to an unknown user.
extern const Json kTokenInvalid;

// Answers with a JSON body.
void answer(httplib::Response& response, int status, const Json& body);
// "client_type" 3 and "client_version", "oemid", "country_code" present: the headers
// our client puts on every request to the main API and the gateway.
bool hasClientHeaders(const httplib::Request& request);
// A member as an integer (a number, or a text of digits).
std::optional<int64_t> integerOf(const Json& object, const char* key);
std::string textOf(const Json& object, const char* key);
std::optional<int64_t> integerText(const std::string& text);
// The wall clock in milliseconds since 1970.
int64_t nowMs();

// The endpoints, by service.
void addMainApiRoutes(Routes& routes);
void addGatewayRoutes(Routes& routes);
void addServiceRoutes(Routes& routes);
// "/nvrbind/bindDevice", also on the plain-HTTP listener (part of addServiceRoutes).
void addRecorderBindingRoutes(Routes& routes);
void addAccountRoutes(Routes& routes);
// The account control lines (expire_session, set_account_flag, fail_host); false for others.
bool accountControl(CloudState& state, const Json& command);
void addConfigRoutes(Routes& routes);
void addMediaRoutes(Routes& routes);
void addCloudStorageRoutes(Routes& routes);
void addMessageRoutes(Routes& routes);
// The control line add_message (a device's new alarm record); false for others.
bool messageControl(CloudState& state, const Json& command);
// The client-policy gateway's start-up check (routes_policy.cpp).
void addPolicyRoutes(Routes& routes);
void addLegacyFirmwareRoutes(Routes& routes);
// The download files (the fixture's "files", then the files folder), on either host.
void addDownloadFileRoutes(Routes& routes);
void addIdentityRoutes(Routes& routes);
// Cloud recording files (routes_recordings.cpp); the generated pattern's byte at an index.
void addRecordingRoutes(Routes& routes);
uint8_t recordingPatternByte(uint64_t index);
// Both on the HTTPS servers and on the plain-HTTP listener.
void addObjectStorageRoutes(Routes& routes);
// The agreement documents of the article host (routes_articles.cpp).
void addArticleRoutes(Routes& routes);

}  // namespace cloudsim
