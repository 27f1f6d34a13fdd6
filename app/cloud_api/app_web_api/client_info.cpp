#include "cloud_api/app_web_api/client_info.h"

namespace cloud_api {

ClientInfo& ClientInfo::getInstance() {
  static ClientInfo instance;
  return instance;
}

}  // namespace cloud_api
