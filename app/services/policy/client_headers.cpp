/*
 * Decides which requests identify the client, works out the values of that identity and writes
 * them as headers or as a JSON map. The resolve functions turn raw package, version, locale and
 * store texts into the values ClientInfo carries. ClientInfo fills in an empty platform or channel
 * in toMap(), and the headers take those two from the map so that both forms agree.
 */
#include "services/policy/client_headers.h"

#include <QUrl>
#include <algorithm>
#include <cctype>

#include "translations/ui_locale.h"

namespace services {

namespace client_headers {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool endsWith(const std::string& text, const std::string& end) {
  // The length is compared first because the subtraction is unsigned and would wrap for a text
  // shorter than the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Replaces a header whatever the case of its stored name.
void setHeader(nlohmann::ordered_json& headers, const std::string& name, const std::string& value) {
  // Goes through all entries, since names differing only in case are separate JSON keys and would
  // otherwise be sent side by side. erase() returns the next entry, so the iterator advances only
  // when nothing was removed.
  for (auto it = headers.begin(); it != headers.end();) {
    if (lower(it.key()) == lower(name))
      it = headers.erase(it);
    else
      ++it;
  }
  headers[name] = value;
}

}  // namespace client_headers

using namespace client_headers;

bool shouldAttachClientHeaders(const std::string& url, const OwnHosts& hosts) {
  const QUrl parsed(QString::fromStdString(url));
  const std::string host = lower(parsed.host().toStdString());
  if (host.empty()) return true;  // a relative address
  for (const auto& exact : hosts.exactHosts)
    if (host == lower(exact)) return true;
  // The added dot keeps the match on a label boundary: for the domain "abc.test", "api.abc.test"
  // passes and "xabc.test" does not. An empty domain is skipped.
  for (const auto& domain : hosts.domains)
    if (!domain.empty() && endsWith(host, "." + lower(domain))) return true;
  return false;
}

int64_t resolveBuildNumber(const std::string& packageBuildNumber, const std::string& softwareVersion) {
  const auto parse = [](const std::string& text) -> int64_t {
    // 18 digits always fit in an int64_t, so std::stoll cannot overflow. A sign, a blank or a dot
    // makes the whole text count as 0.
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
      return 0;
    return std::stoll(text);
  };
  if (const int64_t build = parse(packageBuildNumber); build > 0) return build;
  // Each digit is kept, also those of a suffix: "2.10.4+7" gives 21047. More than 18 digits in
  // total give 0.
  std::string digits;
  std::copy_if(softwareVersion.begin(), softwareVersion.end(), std::back_inserter(digits),
               [](unsigned char c) { return std::isdigit(c); });
  return parse(digits);
}

std::string resolveLocale(const std::string& localeName) {
  const shell::UiLocale locale = shell::canonicalLocale(shell::parseUiLocale(localeName));
  if (locale.language.empty()) return {};
  return locale.country.empty() ? locale.language : locale.language + "-" + locale.country;
}

std::string resolveChannel(const std::string& installerStore) {
  // Found anywhere in the text and in any case; an empty store name gives "official".
  return lower(installerStore).find("microsoft") != std::string::npos ? "microsoft_store" : "official";
}

nlohmann::ordered_json ClientInfo::toMap() const {
  return {{"platform", platform.empty() ? "windows" : platform},
          {"channel", channel.empty() ? "official" : channel},
          {"versionName", versionName},
          {"buildNumber", buildNumber},
          {"protocolVersion", protocolVersion},
          {"locale", locale},
          {"osVersion", osVersion}};
}

void ClientInfo::applyClientHeaders(nlohmann::ordered_json& headers) const {
  // Anything but an object is replaced, losing its content, because a named entry cannot be set on
  // an array or a plain value.
  if (!headers.is_object()) headers = nlohmann::ordered_json::object();
  const auto map = toMap();
  setHeader(headers, "X-App-Platform", map["platform"].get<std::string>());
  setHeader(headers, "X-App-Channel", map["channel"].get<std::string>());
  setHeader(headers, "X-App-Version-Name", versionName);
  setHeader(headers, "X-App-Build-Number", std::to_string(buildNumber));
  setHeader(headers, "X-App-Protocol-Version", std::to_string(protocolVersion));
  setHeader(headers, "X-App-Locale", locale);
}

}  // namespace services
