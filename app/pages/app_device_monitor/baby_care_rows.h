// The cry and noise detection rows: the title with the switch (a spinner while the row's
// load or switch change is out), and while detection is on the sensitivity row and the
// reminder interval block with its tip. Every text follows the device model's record.
#pragma once

#include <memory>

class QWidget;

namespace model {
class DeviceModel;
}

namespace pages {

class BabyCareLogic;

QWidget* buildBabyCareRow(BabyCareLogic& logic, const std::shared_ptr<model::DeviceModel>& device);

}  // namespace pages
