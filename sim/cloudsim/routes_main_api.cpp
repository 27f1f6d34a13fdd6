// The main API: region query, sign-in by e-mail and phone, the log switch query and
// the device endpoints. Requests need the client headers; a user is known by
// "userid" and "authkey" in the body, within the region of the host addressed.
#include <httplib.h>

#include "routes.h"
#include "routes_user.h"

namespace cloudsim {

namespace {

const Json kMissingHeaders = {{"code", 400}, {"msg", "missing client headers"}};

// The signed-in user of a main API request, or none (then already answered).
std::optional<Account> mainApiUser(CloudState& state, const httplib::Request& request, httplib::Response& response,
                                   const Json& body) {
  // Checked before the credentials, so a request lacking the headers gets 400 even when its key is
  // wrong too. Callers must return at once on an empty result, because a second answer would
  // overwrite the one written here.
  if (!hasClientHeaders(request)) {
    answer(response, 400, kMissingHeaders);
    return std::nullopt;
  }
  const auto userid = integerOf(body, "userid");
  const std::string authkey = textOf(body, "authkey");
  // The "token" header is optional, but when sent it must equal the body's key exactly: header
  // "abc" beside authkey "abd" ends in 401 without the state being asked.
  const bool headerAgrees = !request.has_header("token") || request.get_header_value("token") == authkey;
  // The test of userid comes first because the optional is dereferenced in the call. A missing
  // userid and a refused key both end in the same 401.
  auto account = userid && headerAgrees
                     ? state.authenticate(*userid, authkey, state.regionOfHost(request.get_header_value("Host")))
                     : std::nullopt;
  if (!account) answer(response, 401, kTokenInvalid);
  return account;
}

// Shared end of both sign-in routes. The lookup has already run when this is called, yet the
// header check still decides first: right credentials without the client headers get 400.
void login(CloudState& state, const httplib::Request& request, httplib::Response& response,
           const std::optional<Account>& account) {
  if (!hasClientHeaders(request)) return answer(response, 400, kMissingHeaders);
  if (!account) return answer(response, 401, Json{{"code", 401}, {"msg", "account or password error"}});
  (void)state;
  // The client sends these two values back in later request bodies, where mainApiUser reads them.
  answer(response, 200, Json{{"code", 200}, {"data", {{"userid", account->userid}, {"authkey", account->authkey}}}});
}

}  // namespace

// The handlers run long after this function returns and hold the state by reference, so the state
// must outlive the routes.
void addMainApiRoutes(Routes& routes) {
  CloudState& state = routes.state();

  routes.get("/area/query", [&state](const httplib::Request& request, httplib::Response& response, const Json&) {
    const auto region = state.regionOfCountry(request.get_param_value("code"));
    // An unknown country gives 404 with an empty plain-text body, not the JSON error used by the
    // other routes here.
    response.status = region ? 200 : 404;
    response.set_content(region.value_or(""), "text/plain");
  });

  routes.post("/user/login/email", [&state](const auto& request, auto& response, const Json& body) {
    login(state, request, response, state.loginByEmail(textOf(body, "email"), textOf(body, "password")));
  });
  routes.post("/user/login/tel", [&state](const auto& request, auto& response, const Json& body) {
    login(state, request, response, state.loginByPhone(textOf(body, "phone"), textOf(body, "password")));
  });

  // The log switch: an unknown session is answered 601.
  routes.post("/S043", [&state](const httplib::Request& request, httplib::Response& response, const Json& body) {
    if (!hasClientHeaders(request)) return answer(response, 400, kMissingHeaders);
    const auto userid = integerOf(body, "userid");
    // Unlike mainApiUser, this passes no region and ignores the "token" header, and a failure must
    // be answered 601 instead of 401, so that helper can't be used here.
    const auto account = userid ? state.authenticate(*userid, textOf(body, "authkey"), std::nullopt) : std::nullopt;
    if (!account) return answer(response, 601, Json{{"code", 601}, {"msg", "login elsewhere"}});
    // An account whose fixture asks for logs ("logSwitch" true) is sent to this host.
    if (account->fixture.value("logSwitch", false) == true)
      return answer(response, 200,
                    Json{{"status", 1}, {"host", hostUrl(request) + "/logupload"}, {"token", logUploadToken(*account)}});
    // The same three members as in the switched-on answer, with empty texts.
    answer(response, 200, Json{{"status", 0}, {"host", ""}, {"token", ""}});
  });

  routes.post("/device/v2/show", [&state](const auto& request, auto& response, const Json& body) {
    const auto account = mainApiUser(state, request, response, body);
    if (account) answer(response, 200, state.deviceList(account->userid));
  });

  routes.post("/device/v2/public", [&state](const auto& request, auto& response, const Json& body) {
    if (!mainApiUser(state, request, response, body)) return;
    // Looked up by did alone, without comparing the owner; only the public part is answered.
    const auto device = state.device(textOf(body, "did"));
    if (!device) return answer(response, 404, Json{{"code", 404}, {"msg", "device not found"}});
    answer(response, 200, device->publicInfo);
  });

  routes.post("/device/v2/add", [&state](const auto& request, auto& response, const Json& body) {
    const auto account = mainApiUser(state, request, response, body);
    if (!account) return;
    const std::string did = textOf(body, "did");
    // "doubleCheck" must repeat the caller's id as decimal text, so user 42 sends "42". "push" is
    // the text "1" while "index" is the number 0; a missing index becomes -1 and is refused.
    const bool wellFormed = !did.empty() && textOf(body, "security") == textOf(body, "securityPwd") &&
                            textOf(body, "doubleCheck") == std::to_string(account->userid) &&
                            textOf(body, "push") == "1" && body.value("index", -1) == 0;
    if (!wellFormed) return answer(response, 400, Json{{"code", 400}, {"msg", "bad parameters"}});
    // The nickname is stored twice, as the name and inside "info". Model and mode are taken over
    // as sent, null when absent.
    Json record = {{"did", did},
                   {"name", textOf(body, "nickname")},
                   {"type", textOf(body, "type")},
                   {"model", body.value("model", Json())},
                   {"mode", body.value("mode", Json())},
                   {"info",
                    {{"nickname", textOf(body, "nickname")},
                     {"security", textOf(body, "security")},
                     {"securityPwd", textOf(body, "securityPwd")}}}};
    // Read only in the OwnedByOther case, where the answer names the user holding the device.
    int64_t otherOwner = 0;
    switch (state.addDevice(account->userid, did, std::move(record), &otherOwner)) {
      case AddOutcome::Added:
        return answer(response, 200, Json{{"code", 200}});
      case AddOutcome::AlreadyOwned:
        return answer(response, 403, Json{{"code", 403}, {"msg", "already bound"}});
      case AddOutcome::OwnedByOther:
        return answer(response, 550, Json{{"code", 550}, {"userid", otherOwner}});
    }
  });

  routes.post("/device/v2/update", [&state](const auto& request, auto& response, const Json& body) {
    const auto account = mainApiUser(state, request, response, body);
    if (!account) return;
    // Here the nickname comes from inside "info", not from the top level of the body as when
    // adding. A body without "info" passes an empty object on.
    const Json info = body.value("info", Json::object());
    if (!state.updateDevice(account->userid, textOf(body, "did"), info, textOf(info, "nickname")))
      return answer(response, 404, Json{{"code", 404}, {"msg", "device not found"}});
    answer(response, 200, Json{{"code", 200}});
  });

  routes.post("/device/update", [&state](const auto& request, auto& response, const Json& body) {
    // Only the sign-in is checked; nothing else in the body is read or stored.
    if (mainApiUser(state, request, response, body)) answer(response, 200, Json{{"code", 200}});
  });
}

}  // namespace cloudsim
