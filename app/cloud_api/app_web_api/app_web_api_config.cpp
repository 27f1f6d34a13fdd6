#include "cloud_api/app_web_api/app_web_api_config.h"

namespace cloud_api {

AppWebApiConfig& AppWebApiConfig::getInstance() {
  static AppWebApiConfig instance;
  return instance;
}

}  // namespace cloud_api
