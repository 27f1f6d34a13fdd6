// What the status reads copy from a device's replies into its model and the per-device
// store: the multi-sensor rules of the status reply and the extended capability table.
#pragma once

#include "device/commands/status_command.h"
#include "device/reply_map.h"
#include "model/view_model/device_model.h"

namespace model {

// The multi-sensor rules: the working code of the split screens and sensor streams from
// "support_mutil_sensor_stream", "splitScreen", "dev_sensor_num",
// "support_binocular_mutil" and "support_three_screens". Nothing when the first is absent.
void applyMultiSensorRules(const device::ReplyMap& reply, DeviceModel& model);

// The extended capability reply's values kept on the status family, into the model and
// the store.
void copyStatusOther(device::StatusCommand& status, DeviceModel& model);

}  // namespace model
