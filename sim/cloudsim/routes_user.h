// The signed-in user of a main API or gateway request and the user's devices, for
// the media and cloud-storage routes.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "routes.h"

namespace cloudsim {

// "userid" and "authkey" of the body, else the "uid" and "token" headers, of an
// account of the host's region; none when unknown (then answered 401, or 400 without
// the client headers).
std::optional<Account> requestUser(const CloudState& state, const httplib::Request& request,
                                   httplib::Response& response, const Json& body);
// The user's own device named by `key` of the body; none when not (then answered 404).
std::optional<Device> ownDevice(const CloudState& state, const Account& account, const Json& body, const char* key,
                                httplib::Response& response);
// The device's `cloud` block; null when it has none.
Json cloudOf(const Device& device);
// "https://" + the Host header.
std::string hostUrl(const httplib::Request& request);
std::string logUploadToken(const Account& account);
// The token "/user/avatar/token" hands out, which the object store asks of an avatar upload.
std::string avatarUploadToken(const Account& account);
int64_t nowSeconds();

using UserHandler = std::function<void(CloudState&, const Account&, const httplib::Request&, httplib::Response&,
                                       const Json& body)>;
// A POST (or GET) route whose handler runs for a known user only.
void userPost(Routes& routes, const std::string& path, UserHandler handle);
void userGet(Routes& routes, const std::string& path, UserHandler handle);
// The local date ("yyyy-MM-dd") `daysAgo` days before the simulator's start.
std::string relativeDate(int64_t daysAgo);
// GET /files/<name> from the fixture's "fileFolder" (a plain name only); 404 otherwise.
void serveFolderFile(const CloudState& state, const std::string& name, httplib::Response& response);
// {"code": 200} with the members of `extra`.
void ok(httplib::Response& response, Json extra = Json::object());

}  // namespace cloudsim
