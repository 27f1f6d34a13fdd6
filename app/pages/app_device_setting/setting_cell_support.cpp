/*
 * Gives the settings cells their providers, looked up anew at each call, and short forms for
 * feedback and NVR checks. A provider can be null, so callers test the pointer first.
 */
#include "pages/app_device_setting/setting_cell_support.h"

#include "core/coro.h"
#include "core/overlay_messages.h"
#include "core/service_locator.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "translations/tr.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages::app_device_setting {

model::IDeviceSettingProvider* settingProvider() { return core::tryFind<model::IDeviceSettingProvider>(); }
model::IDeviceProvider* deviceProvider() { return core::tryFind<model::IDeviceProvider>(); }

void settingSnack(std::string_view key) { widgets::showGetSnackBar(shell::trKey(key)); }

// The toast is a coroutine; launching it lets plain functions show one without waiting.
void settingToast(std::string_view key) { core::launch(core::Toast::toast(nullptr, shell::trKey(key)), "settings toast"); }

// Channels count from 0, so a negative index means that none is selected.
bool isNvrChannelSelected(const model::DeviceDesktop* desktop) {
  return desktop && desktop->isNvr && desktop->deviceManageSelectedNvrChannel.value() >= 0;
}

bool isNvrEntry(const model::DeviceModel* model) { return model && model->data && model->data->type() == "NVR"; }

}  // namespace pages::app_device_setting
