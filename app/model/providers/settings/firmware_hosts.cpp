#include "model/providers/settings/firmware_hosts.h"

#include <QString>
#include <QUrl>
#include <cstdlib>

#include "cloud_api/app_web_api/app_web_api.h"

namespace model::settings {

namespace firmware_hosts {
std::optional<std::vector<std::string>>& configured() {
  static std::optional<std::vector<std::string>> hosts;
  return hosts;
}

std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> hosts;
  for (const auto& part : QString::fromStdString(text).split(',', Qt::SkipEmptyParts)) {
    const auto host = part.trimmed().toLower();
    if (!host.isEmpty()) hosts.push_back(host.toStdString());
  }
  return hosts;
}
}  // namespace firmware_hosts

void setFirmwareHosts(std::optional<std::vector<std::string>> hosts) { firmware_hosts::configured() = std::move(hosts); }

std::vector<std::string> firmwareHosts() {
  if (const auto& hosts = firmware_hosts::configured()) return *hosts;
  if (const char* text = std::getenv("CORVANE_FIRMWARE_HOSTS"); text && *text) return firmware_hosts::splitList(text);
  return {cloud_api::AppWebApi::getInstance()->settings().legacyFirmwareHost};
}

bool isFirmwareHostAllowed(const std::string& server) {
  auto text = QString::fromStdString(server).trimmed();
  if (text.isEmpty()) return false;
  if (!text.contains("://")) text = "http://" + text;
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return false;
  const auto host = url.host().toLower();
  for (const auto& allowed : firmwareHosts()) {
    if (host == QString::fromStdString(allowed).toLower()) return true;
  }
  return false;
}

}  // namespace model::settings
