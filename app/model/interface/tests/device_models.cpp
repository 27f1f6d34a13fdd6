#include "device_models.h"

#include <QDateTime>

#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"

namespace model::testing {

ModelPtr modelWithoutEntry() { return std::make_shared<DeviceModel>("D1", nullptr); }

ModelPtr modelWithEntry() {
  // An entry that is in no device list: it has a session, but nothing connects it.
  auto entry = std::make_shared<DeviceInfo>("D1", "pw", "IPC", "C1", QDateTime::fromMSecsSinceEpoch(1700000000000),
                                            std::nullopt, "", 0, "D1", false, "Door");
  return std::make_shared<DeviceModel>("D1", std::move(entry));
}

}  // namespace model::testing
