// What the settings page reads of the selection: whether it is an NVR host or one of
// its channels, the channel's model, the target of the event push, and the AOV
// lock-out rule.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace model {
class DeviceDesktop;
class DeviceModel;
}  // namespace model

namespace pages::app_device_setting {

// The entry is an NVR, or its own device's list entry is of the type "NVR".
bool _isNvrHost(const model::DeviceDesktop* desktop);
bool _isSelectedNvrChannel(const model::DeviceDesktop* desktop);
// The selected channel's model: its slot of nvrList, else the first channel model the
// store holds for the NVR whose "<nvr>_<n>" number is the channel.
std::shared_ptr<model::DeviceModel> _selectedNvrChannelModel(const model::DeviceDesktop* desktop);
// "<nvr id>_<channel>"; none for a negative channel.
std::optional<std::string> _nvrChannelPushKey(const model::DeviceDesktop* desktop, int64_t channel);
std::shared_ptr<model::DeviceModel> eventNotificationTargetDevice(const model::DeviceDesktop* desktop);
bool shouldShowEventNotificationSetting(const model::DeviceDesktop* desktop);
// The channel's push key for a selected channel, else the target's trimmed id; none
// when the section is not shown or the id is blank.
std::optional<std::string> localNotificationDeviceKey(const model::DeviceDesktop* desktop);

// The channel number after the first "_" of an NVR channel's nvrId; none when there is
// no integer there.
std::optional<int64_t> channelNumberOf(const std::string& nvrId);
// What the channel list shows of an entry: its channel number (0 when its nvrId holds
// none) and its camera's ID (its id before the first "_": the NVR's own ID while the
// NVR has not reported the camera's).
int64_t listedChannelNumber(const model::DeviceModel& entry);
std::string listedCameraId(const model::DeviceModel& entry);

// True when AOV mode keeps the full-colour night vision from being changed.
bool aovLockApplies(const model::DeviceModel& device);

}  // namespace pages::app_device_setting
