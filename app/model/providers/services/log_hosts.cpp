/*
 * Decides from the scheme and authority of a URL whether logs may go there; its path and query
 * play no part.
 */
#include "model/providers/services/log_hosts.h"

#include <QUrl>

namespace model::services {

bool isCloudLogHost(const std::string& url, const cloud_api::CloudSettings& settings) {
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  if (!parsed.isValid() || parsed.scheme() != QStringLiteral("https") || !parsed.userInfo().isEmpty() ||
      parsed.host().isEmpty())
    return false;
  const std::string authority = parsed.authority().toStdString();
  if (authority == settings.defaultMainHost) return true;
  const std::string& prefix = settings.mainHostPrefix;
  const std::string& domain = settings.mainHostDomain;
  // Leaves at least one character for the region and keeps prefix and domain from overlapping:
  // with lengths 4 and 12, an authority of 16 is refused and one of 18 leaves a region of two.
  if (authority.size() <= prefix.size() + domain.size()) return false;
  if (authority.compare(0, prefix.size(), prefix) != 0 ||
      authority.compare(authority.size() - domain.size(), domain.size(), domain) != 0)
    return false;
  const std::string region = authority.substr(prefix.size(), authority.size() - prefix.size() - domain.size());
  return region.size() <= 3 && region.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace model::services
