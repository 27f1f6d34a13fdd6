// Firmware upgrade from either device page (the NVR host's settings and a camera's or
// channel's information page): what the firmware dialogs offer for the device model, and
// the start of an upgrade. Both pages use this one implementation; they differ only in
// how they tell an NVR from a camera (FirmwareNvrTest). The progress afterwards is the
// settings provider's; the device list's mask follows firmwareLevel. UI thread only.
#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model

namespace pages::firmware_upgrade {

// A device below this charge gets the battery tip instead of the confirmation.
constexpr int64_t kLowestUpgradeBattery = 20;
// firmwareLevel while an upgrade installs.
constexpr int64_t kLevelInstalling = 10;

// A newer firmware is offered: the device's and the service's versions are both known and
// differ.
bool isNewerOffered(const model::DeviceModel& device);
// The dialog's upgrade look: the service named a version other than the device's (an
// unknown current version counts as other); else the up-to-date look.
bool showsUpgradeLook(const model::DeviceModel& device);
// "立即升级" and the tip bar: a newer firmware is offered and the computer is not on the
// camera's own access point.
bool offersUpgradeNow(const model::DeviceModel& device);
// The battery is known and below 20 %.
bool needsBatteryTip(const model::DeviceModel& device);
// The confirmation speaks of an NVR: the device is of type "NVR" and its id names no
// channel.
bool isNvrHost(const model::DeviceModel& device);

// How a page tells an NVR from a camera when it starts an upgrade.
enum class FirmwareNvrTest {
  entryIsNvr,       // the device-list entry is an NVR (the settings page)
  deviceTypeIsNvr,  // the device's type is "NVR" (the information page)
};

// Starts the upgrade of the entry's device. A camera's estimated bar starts before the
// command; an NVR host's level becomes 10 with progress 0 and its commands go to the NVR
// itself; a channel changes nothing until the NVR takes the command. A refused command
// of an NVR host without a running bar marks it failed (-1, progress 0).
// Nothing is sent while the device installs already (level 10): none. Else whether the
// device took the command.
QCoro::Task<std::optional<bool>> startUpgrade(std::shared_ptr<model::DeviceDesktop> entry, FirmwareNvrTest test);

}  // namespace pages::firmware_upgrade
