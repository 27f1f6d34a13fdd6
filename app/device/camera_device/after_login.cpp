// The queries that fill a device's model once a login was accepted.
#include <QCoroTask>
#include <array>
#include <string_view>

#include "core/coro.h"
#include "device/camera_device/camera_device.h"
#include "device/commands/camera_command.h"
#include "device/commands/detect/ai_command.h"
#include "device/nvr/wakeup_command_nvr.h"
#include "device/commands/params_command.h"
#include "device/commands/snapshot_command.h"
#include "device/commands/status_command.h"
#include "device/records/param_result.h"
#include "device/records/record_values.h"
#include "device/records/status_result.h"
#include "stores/preferences.h"

namespace device {
namespace {

struct DateFormatRow {
  std::string_view language;
  int format;
};

// The on-screen date format by app language; other languages take 0.
constexpr std::array<DateFormatRow, 10> kDateFormats{{
    {"zh", 0}, {"de", 0}, {"ja", 0}, {"ko", 0},
    {"en", 1},
    {"fr", 2}, {"it", 2}, {"es", 2}, {"tr", 2}, {"pl", 2},
}};

}  // namespace

int dateFormatForLanguage(std::string_view language) {
  for (const DateFormatRow& row : kDateFormats)
    if (row.language == language) return row.format;
  return 0;
}

void CameraDevice::nvrStepsAfterLogin() {
  auto* nvr = layer<WakeupCommandnvr>();
  nvr->keepAliveBynvr(WakeupCommandnvr::kHeartbeatSeconds);
  core::launch(nvr->devInfoBynvr(), "devInfoBynvr");
}

QCoro::Task<void> CameraDevice::queriesAfterLogin(std::shared_ptr<StatusResult> reply) {
  auto self = core::guard(this);
  CameraCommand* admin = layer<CameraCommand>();
  layer<AICommand>()->getStatus(true);
  layer<SnapshotCommand>()->getSnapshot(true);
  if (isAdminUser) {
    auto asking = layer<ParamsCommand>()->getParams(false);
    const std::optional<ParamResult> params = co_await std::move(asking);
    CORE_GUARD_OR_RETURN(self);
    std::optional<std::string> zone;
    std::optional<std::string> clock;
    if (params) {
      zone = params->tzParam;
      clock = params->nowParam;
    }
    auto setting = admin->updateDateTime(zone, clock);
    co_await std::move(setting);
    CORE_GUARD_OR_RETURN(self);
    support_area = reply->support_area ? parseInt(*reply->support_area).value_or(0) : 0;
    if (support_area > 0 && wholeOrZero(reply->unknown_area) > 0) {
      auto forcing = admin->updateDateTime(std::string("0"), std::string("0"));
      co_await std::move(forcing);
      CORE_GUARD_OR_RETURN(self);
    }
  }
  auto* status = layer<StatusCommand>();
  status->getStatusOther();
  status->getStatusDP6V();
  const auto& latest = status->statusResult();
  if (!latest || !latest->support_osd_adjustment || *latest->support_osd_adjustment == "0") co_return;
  const auto language = stores::Preferences::instance().get(stores::keys::systemerLanguageCode);
  if (!language || language->empty()) co_return;
  admin->changeDateTimeType(dateFormatForLanguage(*language));
}

}  // namespace device
