// Which redirects a request follows. Never from HTTPS to plain HTTP; a request that
// carries credentials (a token, auth key, user id, password, key or signature, in its
// headers, query or body) only to the same scheme, host and port it was sent to, so
// that a redirect never hands them (or, after a 307, the whole body) to another host.
#pragma once

#include <string>

#include "cloud_api/http/http_types.h"

class QUrl;

namespace cloud_api::http {

// Whether the request carries a credential or the user id anywhere.
bool carriesSessionCredentials(const RequestOptions& request);

// Empty when the redirect from `from` to `to` may be followed; else why not.
std::string redirectRefusal(const QUrl& from, const QUrl& to, bool credentials);

}  // namespace cloud_api::http
