/*
 * Reads the session's motion parameters with one retry and supplies the small helpers the setting
 * operations share for parsing numbers, reporting unset fields and finding the AI detector. Device
 * objects are looked up through deviceOf at the moment of use, and a missing device or layer gives
 * none or null instead of an error. Pointers handed out belong to the session.
 */
#include "model/providers/settings/settings_motion_params.h"

#include <chrono>

#include "device/commands/detect/ai_command.h"
#include "device/commands/detect/ai_detect.h"
#include "device/commands/params_command.h"
#include "device/records/record_values.h"
#include "model/providers/settings/setting_call.h"
#include "model/providers/settings/settings_family_helpers.h"
#include "logging/kq_log.h"

namespace model::settings {

QCoro::Task<std::optional<device::ParamResult>> motionParams(ModelPtr model, bool slowDevice) {
  const auto window = slowDevice ? std::chrono::seconds(30) : std::chrono::seconds(1);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Looked up in each round, since the session can change while the first request is awaited. A
    // missing layer ends the loop at once, without a second try.
    auto ref = deviceOf(*model);
    auto* params = ref ? ref->session->layer<device::ParamsCommand>() : nullptr;
    if (!params) co_return std::nullopt;
    auto result = co_await params->getParams(false, window);
    // A result marked unsuccessful is treated like no result: it leads to the second attempt, and
    // after that to none.
    if (result && result->isSuccess) co_return result;
  }
  co_return std::nullopt;
}

std::optional<int64_t> numberOf(const std::optional<std::string>& text) {
  return text ? device::parseWholeNumber(*text) : std::nullopt;
}

}  // namespace model::settings

namespace model::settings {

// The result is always false, so a caller can log and leave in one statement.
bool missingValue(const DeviceModel& model, const char* operation, const char* field) {
  KQLog::warn(std::string(operation) + " of " + model.id + ": " + field + " is not set; nothing sent");
  return false;
}

// The returned pointer does not own the detector. Fetch it again after a co_await, as
// do_getAiDetectData does.
device::AiDetect* aiDetectOf(const DeviceModel& model) {
  auto ref = deviceOf(model);
  auto* ai = ref ? ref->session->layer<device::AICommand>() : nullptr;
  return ai ? ai->aiDetect.get() : nullptr;
}

}  // namespace model::settings
