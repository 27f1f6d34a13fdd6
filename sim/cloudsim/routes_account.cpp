// The account gateway (on the regional addresses): sign-in by account text and
// password, automatic sign-in, sign-out, profile, password, avatar token, deletion
// state and login isolation. Every request needs the account client's headers;
// anonymous ones are signed with the key pair of their "client_mark" ("encryp" =
// md5(secret + timestamp + ran), the timestamp within five minutes of now), user
// ones carry "uid" and "token" of an account of the host's region.
#include <httplib.h>

#include <chrono>
#include <cctype>
#include <cstdlib>

#include "routes.h"
#include "routes_user.h"
#include "signatures.h"

namespace cloudsim {

namespace {

// The bound is inclusive in both directions: a stamp 300 seconds early or late still passes, 301
// does not.
constexpr int64_t kTimestampWindowSeconds = 300;
// Goes into the body's "code" when changePassword refuses; a new password that breaks the password
// rule gets 400 instead, so the client can tell the two apart.
constexpr int kWrongOldPassword = 550;

// A display name: not blank, at most 64 bytes.
bool acceptableRealname(const std::string& name) {
  // The size is counted in bytes, so 21 characters of three bytes each (63) fit and 22 (66) do
  // not.
  if (name.empty() || name.size() > 64) return false;
  for (const unsigned char c : name)
    if (!std::isspace(c)) return true;
  // Reached only when the whole text was white space.
  return false;
}

// Length is counted in bytes and other characters are allowed beside the letter and the digit:
// "abc-1234" passes, "12345678" lacks a letter and "abc1234" is one byte short.
bool acceptablePassword(const std::string& password) {
  if (password.size() < 8 || password.size() > 31) return false;
  bool letter = false, digit = false;
  // The unsigned type matters: the ctype functions are undefined for negative values, which a
  // plain char can give for bytes above 127.
  for (const unsigned char c : password) {
    letter |= std::isalpha(c) != 0;
    digit |= std::isdigit(c) != 0;
  }
  return letter && digit;
}

const char* const kAccountClientHeaders[] = {"client_version", "client_mark", "client_number", "client_uuid",
                                             "client_Model",   "client_name", "oemid",         "language",
                                             "zone"};

// For the listed names presence is enough, so an empty value passes; only "client_type" is
// compared by value.
bool hasAccountClientHeaders(const httplib::Request& request) {
  for (const char* name : kAccountClientHeaders)
    if (!request.has_header(name)) return false;
  return request.get_header_value("client_type") == "3";
}

// A missing member counts as false, and so does one of another type, such as 1 or "true", so a
// fixture flag has to be a real JSON boolean.
bool boolOf(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

// The key pair is picked by the request's own "client_mark". The digest is taken over the
// timestamp text exactly as received, while the parsed number serves only the window check, so
// reformatting the text before hashing would break the match.
bool anonymousSignatureValid(const CloudState& state, const httplib::Request& request) {
  const ServiceKeys keys = state.accountGatewayKeys(request.get_header_value("client_mark"));
  const std::string timestamp = request.get_header_value("timestamp");
  const std::string ran = request.get_header_value("ran");
  const auto seconds = integerText(timestamp);
  // The empty test comes first because the next operand reads the number; a timestamp that is no
  // integer ends here.
  if (!seconds || std::llabs(*seconds - nowSeconds()) > kTimestampWindowSeconds) return false;
  // A key pair without a secret is refused before the digest is compared, since the expected value
  // would otherwise depend only on fields the request itself carries.
  return !keys.secretKey.empty() && request.get_header_value("AccessKey") == keys.accessKey &&
         request.get_header_value("encryp") == md5Hex(keys.secretKey + timestamp + ran);
}

// Answers a request that fails the header or signature checks; true when it passed.
bool admitted(const CloudState& state, const httplib::Request& request, httplib::Response& response, bool user) {
  // Headers come before the signature, so a request that lacks a header and is also badly signed
  // is answered 400, not 403.
  if (!hasAccountClientHeaders(request)) {
    answer(response, 400, Json{{"code", 400}, {"msg", "missing client headers"}});
    return false;
  }
  // With `user` set the signature is not looked at; the caller then has to resolve the session
  // itself with signedInUser, as passing here says nothing about "uid" and "token".
  if (!user && !anonymousSignatureValid(state, request)) {
    answer(response, 403, Json{{"code", 403}, {"msg", "sign error"}});
    return false;
  }
  return true;
}

// The account of a user request ("uid" and "token" of the host's region).
std::optional<Account> signedInUser(const CloudState& state, const httplib::Request& request) {
  // The region is derived from the Host header, so the same uid and token are judged by the
  // regional address the request was sent to. A uid that is no integer gives no account without
  // asking the state.
  const auto uid = integerText(request.get_header_value("uid"));
  if (!uid) return std::nullopt;
  return state.authenticate(*uid, request.get_header_value("token"),
                            state.regionOfHost(request.get_header_value("Host")));
}

// Outcomes of this gateway travel in the body: the HTTP status is 200 even for 10005 or 550. Only
// the header, signature and session refusals use a real HTTP error status.
void code(httplib::Response& response, int value, Json data = nullptr) {
  Json body = {{"code", value}, {"msg", value == 200 ? "success" : "failed"}};
  // A null `data`, which is also the default, leaves the member out instead of sending "data":
  // null.
  if (!data.is_null()) body["data"] = std::move(data);
  answer(response, 200, body);
}

// An avatar kept as a path on this server ("/objects/avatar_300001.jpg", as a fixture
// written before the port is known holds it) is answered as an address on the host the
// request reached; any other value as it is.
std::string avatarAddress(const httplib::Request& request, const std::string& kept) {
  // An empty value does not start with a slash, so it stays empty and is not turned into a bare
  // host address.
  return kept.starts_with('/') ? hostUrl(request) + kept : kept;
}

// User endpoints: an unknown session is answered 401.
void addUserRoute(Routes& routes, const std::string& path,
                  std::function<void(CloudState&, const Account&, const httplib::Request&, httplib::Response&,
                                     const Json&)> handle) {
  // The state is captured by reference and must outlive the registered route; `handle` is copied
  // into the handler because this function returns long before a request arrives.
  CloudState& state = routes.state();
  routes.post(path, [&state, handle](const httplib::Request& request, httplib::Response& response, const Json& body) {
    // admitted has already written its refusal when it gives false, so the handler just returns.
    if (!admitted(state, request, response, true)) return;
    const auto account = signedInUser(state, request);
    if (!account) return answer(response, 401, Json{{"code", 401}, {"msg", "token invalid"}});
    // `handle` runs only after the header check and the session lookup, so the endpoints
    // registered below need not repeat either.
    handle(state, *account, request, response, body);
  });
}

}  // namespace

void addAccountRoutes(Routes& routes) {
  CloudState& state = routes.state();

  // First step of signing in: it turns the account text into the uid that "/user/login/common"
  // expects. A ban is tested before "tokenError", so an account with both flags answers 10036.
  routes.post("/user/login/textOfId", [&state](const auto& request, auto& response, const Json& body) {
    if (!admitted(state, request, response, false)) return;
    const auto account = state.findAccount(textOf(body, "text"), boolOf(body, "skipName"));
    if (!account) return code(response, 10005);
    if (boolOf(account->fixture, "banned")) return code(response, 10036);
    if (boolOf(account->fixture, "tokenError")) return code(response, 10035);
    // The uid is sent as text, for example "300001"; the later endpoints read it with integerOf,
    // which takes a number or digits.
    code(response, 200, Json{{"uid", std::to_string(account->userid)}});
  });

  routes.post("/user/del/query", [&state](const auto& request, auto& response, const Json& body) {
    if (!admitted(state, request, response, false)) return;
    const auto uid = integerOf(body, "uid");
    // The state is asked only when a uid could be read; a missing or malformed one ends as 10005,
    // like an unknown account.
    const auto account = uid ? state.account(*uid) : std::nullopt;
    if (!account) return code(response, 10005);
    // The status is a Chinese text the client receives as is: the first means "being deleted", the
    // second "normal".
    code(response, 200, Json{{"status", boolOf(account->fixture, "deleting") ? "删除中" : "正常"}});
  });

  // The ban is tested before the password, so a banned user sees 10036 even with a wrong password,
  // and a refused sign-in leaves the session untouched because renewSession comes after the last
  // check.
  routes.post("/user/login/common", [&state](const auto& request, auto& response, const Json& body) {
    if (!admitted(state, request, response, false)) return;
    const auto uid = integerOf(body, "uid");
    const auto account = uid ? state.account(*uid) : std::nullopt;
    if (!account) return code(response, 10005);
    if (boolOf(account->fixture, "banned")) return code(response, 10036);
    if (account->password != textOf(body, "password")) return code(response, 10006);
    state.renewSession(account->userid);
    code(response, 200, Json{{"token", account->authkey}});
  });

  // The flag is inverted for the answer: an account marked "isolated" gets "result" false, one
  // without the flag gets true.
  routes.post("/rule/account", [&state](const auto& request, auto& response, const Json&) {
    if (!admitted(state, request, response, true)) return;
    const auto account = signedInUser(state, request);
    if (!account) return answer(response, 401, Json{{"code", 401}, {"msg", "token invalid"}});
    code(response, 200, Json{{"result", !boolOf(account->fixture, "isolated")}});
  });

  // This endpoint does not use addUserRoute because that would answer an unknown session with HTTP
  // 401; here it is code 10022 under HTTP 200.
  routes.post("/user/login/auto", [&state](const auto& request, auto& response, const Json&) {
    if (!admitted(state, request, response, true)) return;
    // A session the gateway no longer knows is told apart by its code.
    const auto account = signedInUser(state, request);
    // The account is tested first, since the flag can only be read from one that was found. An
    // "expired" flag gives the same code as an unknown session and wins over a ban.
    if (!account || boolOf(account->fixture, "expired")) return code(response, 10022);
    if (boolOf(account->fixture, "banned")) return code(response, 10036);
    code(response, 200, Json{{"token", account->authkey}});
  });

  addUserRoute(routes, "/user/show/forId",
               [](CloudState&, const Account& account, const httplib::Request& request, auto& response, const Json&) {
    // A fixture without "profile" is read as an empty object, so "realname" and "avatar" can still
    // be looked up.
    const Json profile = account.fixture.value("profile", Json::object());
    code(response, 200,
         Json{{"name", account.name},
              {"realname", textOf(profile, "realname")},
              {"email", account.email},
              {"bindtel", account.phone},
              {"avatar", avatarAddress(request, textOf(profile, "avatar"))}});
  });
  addUserRoute(routes, "/user/logout",
               [](CloudState&, const Account&, const httplib::Request&, auto& response, const Json&) {
    // Only answers: nothing in the state changes, so this endpoint does not withdraw the token.
    code(response, 200);
  });
  addUserRoute(routes, "/user/password/update",
               [](CloudState& state, const Account& account, const auto&, auto& response, const Json& body) {
    // The service's own password rule: 8 to 31 characters with a letter and a digit.
    const std::string fresh = textOf(body, "newPassword");
    // The rule is checked before the old password is compared, so a weak new password gives 400
    // even when the old one is wrong too, and the state is left alone.
    if (!acceptablePassword(fresh)) return code(response, 400);
    const bool changed = state.changePassword(account.userid, textOf(body, "oldPassword"), fresh);
    code(response, changed ? 200 : kWrongOldPassword);
  });
  addUserRoute(routes, "/user/show/update/realname",
               [](CloudState& state, const Account& account, const auto&, auto& response, const Json& body) {
    const std::string realname = textOf(body, "realname");
    if (!acceptableRealname(realname)) return code(response, 400);
    // A name the state does not take gives the same 400 as one that fails the local check.
    code(response, state.setRealname(account.userid, realname) ? 200 : 400);
  });
  addUserRoute(routes, "/user/avatar/token",
               [](CloudState&, const Account& account, const httplib::Request&, auto& response, const Json&) {
    code(response, 200, Json{{"token", avatarUploadToken(account)}});
  });
}

// True means the command was taken. False covers foreign commands and also known ones whose
// members are missing or of the wrong type, so the caller cannot tell these apart.
bool accountControl(CloudState& state, const Json& command) {
  if (!command.is_object() || !command.contains("cmd") || !command["cmd"].is_string()) return false;
  const std::string name = command["cmd"].get<std::string>();
  // May be empty: the commands on an account test it themselves, while "fail_host" works without a
  // userid.
  const auto uid = integerOf(command, "userid");
  if (name == "expire_session" && uid) {
    state.expireSession(*uid);
    return true;
  }
  // The result is the state's own, so a well-formed command can still give false when
  // setAccountFlag does. The type tests precede the reads because get throws on a JSON value of
  // another type.
  if (name == "set_account_flag" && uid && command.contains("flag") && command["flag"].is_string() &&
      command.contains("value") && command["value"].is_boolean())
    return state.setAccountFlag(*uid, command["flag"].get<std::string>(), command["value"].get<bool>());
  if (name == "fail_host" && command.contains("host") && command["host"].is_string() && command.contains("status") &&
      command["status"].is_number_integer()) {
    state.failHost(command["host"].get<std::string>(), command["status"].get<int>());
    return true;
  }
  // "elements" is handed over as the whole array; its entries are not checked here.
  if (name == "list_extras" && uid && command.contains("elements") && command["elements"].is_array()) {
    state.setListExtras(*uid, command["elements"]);
    return true;
  }
  return false;
}

}  // namespace cloudsim
