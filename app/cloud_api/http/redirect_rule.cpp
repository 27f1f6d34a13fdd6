/*
 * Decides whether a redirect may be followed, from the two addresses and a flag that tells whether
 * the request carries credentials or a user id. The refusal text doubles as the verdict, with an
 * empty string meaning yes.
 */
#include "cloud_api/http/redirect_rule.h"

#include <QUrl>

#include "cloud_api/http/credential_mask.h"

namespace cloud_api::http {

namespace {

bool isCredentialOrUserId(std::string_view name) {
  return isCredentialName(name) || QString::fromUtf8(name.data(), qsizetype(name.size())).toLower() == "uid";
}

int portOf(const QUrl& url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); }

}  // namespace

bool carriesSessionCredentials(const RequestOptions& request) {
  return requestHasMember(request, isCredentialOrUserId);
}

std::string redirectRefusal(const QUrl& from, const QUrl& to, bool credentials) {
  const std::string target = maskUrl(to.toString(QUrl::FullyEncoded).toStdString());
  if (from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https"))
    return "Refused a redirect from HTTPS to " + target;
  // The scheme is part of the origin, so with credentials even a step from HTTP to HTTPS on the
  // same host is refused.
  const bool sameOrigin = from.scheme() == to.scheme() && from.host().compare(to.host(), Qt::CaseInsensitive) == 0 &&
                          portOf(from) == portOf(to);
  if (credentials && !sameOrigin) return "Refused a redirect of a request with credentials to another host: " + target;
  return {};
}

}  // namespace cloud_api::http
