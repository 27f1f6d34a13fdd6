// What every cell of the device settings page reaches: the page state, the shown
// device model, the two providers from the locator, and the page's two kinds of
// feedback (the application-wide snack message and the centred toast), each given a
// translation key.
#pragma once

#include <memory>
#include <string_view>

#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "pages/app_device_setting/app_device_setting_state.h"

namespace pages::app_device_setting {

inline constexpr const char* kCellTag = AppDeviceSettingState::kTypeName;

model::IDeviceSettingProvider* settingProvider();
model::IDeviceProvider* deviceProvider();

void settingSnack(std::string_view key);
void settingToast(std::string_view key);

// True when the entry is an NVR and a channel of it is selected.
bool isNvrChannelSelected(const model::DeviceDesktop* desktop);
// True when the model's device-list entry is of the type "NVR" (a channel carries its
// NVR's entry).
bool isNvrEntry(const model::DeviceModel* model);

}  // namespace pages::app_device_setting
