// The low-battery flash of the battery icons.
#include "widgets/device_list/row_logic_roles.h"

#include "model/view_model/device_model.h"

namespace widgets {

struct ListBatteryLogic::Flashes {};

ListBatteryLogic::ListBatteryLogic() : flashes_(std::make_unique<Flashes>()) {}
ListBatteryLogic::~ListBatteryLogic() = default;

void ListBatteryLogic::startBatteryIconFlash(model::DeviceModel& model) { model.isBatteryIconFlash.set(false); }

}  // namespace widgets
