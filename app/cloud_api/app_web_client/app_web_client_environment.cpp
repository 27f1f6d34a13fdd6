#include "cloud_api/app_web_client/app_web_client_environment.h"

#include <QHostInfo>
#include <QSysInfo>

#include "cloud_api/app_web_api/app_web_api_environment.h"

namespace cloud_api {

AppWebClientEnvironment AppWebClientEnvironment::processDefaults() {
  // The settings, app information and time zone are those of the main client.
  AppWebApiEnvironment main = AppWebApiEnvironment::processDefaults();
  AppWebClientEnvironment environment;
  environment.settings = std::move(main.settings);
  environment.appInfo = std::move(main.appInfo);
  environment.localTimeZone = std::move(main.localTimeZone);
  environment.systemInfo = []() -> std::optional<SystemInfo> {
    return SystemInfo{QSysInfo::productVersion().toStdString(), QSysInfo::kernelVersion().toStdString(),
                      QSysInfo::prettyProductName().toStdString(), QSysInfo::machineHostName().toStdString()};
  };
  environment.localHostName = [] { return QHostInfo::localHostName().toStdString(); };
  environment.advertisingId = [] { return std::optional<std::string>(); };
  return environment;
}

}  // namespace cloud_api
