/*
 * Joins five texts of a found device into one line, leaving out its password.
 */
#include "widgets/management/app_add_device_state.h"

namespace widgets {

std::string WiredModel::toString() const {
  return "id: " + id + ",uid: " + uid + ", name: " + defaultName + ", ip: " + ip + " , systemVer: " + systemVer;
}

}  // namespace widgets
