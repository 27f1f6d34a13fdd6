#include "cloud_api/app_web_client/app_client_info.h"

#include <QUuid>

#include "cloud_api/app_web_client/client_preferences.h"
#include "logging/kq_log.h"

namespace cloud_api {

namespace {
std::unique_ptr<AppClientInfo>& slot() {
  static std::unique_ptr<AppClientInfo> instance;
  return instance;
}
}  // namespace

AppClientInfo& AppClientInfo::_instance() {
  if (!slot()) slot().reset(new AppClientInfo);
  return *slot();
}

void AppClientInfo::resetInstance() { slot().reset(); }

std::string AppClientInfo::getClientUUID(ClientPreferences* preferences) {
  if (_clientUUID) return *_clientUUID;
  if (preferences) {
    if (auto stored = preferences->getString(kPrefClientUuid); stored && !stored->empty()) {
      _clientUUID = *stored;
      return *_clientUUID;
    }
  }
  // Qt draws version-4 UUIDs from the system's secure random source.
  _clientUUID = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
  // Not kept: this run uses the new id and the next run makes another.
  if (preferences && !preferences->setString(kPrefClientUuid, *_clientUUID))
    KQLog::warn("the client UUID could not be stored");
  return *_clientUUID;
}

std::string AppClientInfo::getClientModel() {
  if (!_clientModel) _clientModel = "windows";
  return *_clientModel;
}

std::string AppClientInfo::getClientName() {
  if (!_clientName) _clientName = "Unknown";
  return *_clientName;
}

std::string AppClientInfo::toString() {
  return "{clientName:" + getClientName() + ",clientModel:" + getClientModel() + "}";
}

}  // namespace cloud_api
