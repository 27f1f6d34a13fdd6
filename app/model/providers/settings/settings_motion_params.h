// The motion alarm's parameter read shared by the detection and alarm operations: the
// session's parameters, reused up to 30 s on slow (BK or RJ) devices and 1 s on the
// others, asked once more when nothing came.
#pragma once

#include <QCoroTask>
#include <optional>
#include <string>

#include "device/records/param_result.h"
#include "model/interface/provider_types.h"

namespace model::settings {

QCoro::Task<std::optional<device::ParamResult>> motionParams(ModelPtr model, bool slowDevice);

// The whole number of a device text; none when absent or not a number.
std::optional<int64_t> numberOf(const std::optional<std::string>& text);

}  // namespace model::settings
