#include "model/providers/settings/firmware_upgrade_service.h"

#include "core/clock.h"
#include "core/coro.h"
#include "core/service_locator.h"
#include "device/commands/status_command.h"
#include "device/records/status_result.h"
#include "device/nvr/wakeup_command_nvr.h"
#include "model/interface/i_device_provider.h"
#include "model/interface/i_device_setting_provider.h"
#include "model/providers/settings/setting_call.h"

namespace model::settings {

namespace firmware_upgrade_service {

using namespace std::chrono_literals;

// A status read already under way answers a new one with the record from before it.
constexpr auto kStatusReadPoll = 100ms;
constexpr auto kStatusReadLongest = 6s;  // the query's own wait, and a little more

device::StatusCommand* statusOf(const DeviceModel& model) {
  const auto ref = deviceOf(model);
  return ref ? ref->session->layer<device::StatusCommand>() : nullptr;
}

bool statusReadRunning(const DeviceModel& model) {
  auto* status = statusOf(model);
  return status && status->isLoading();
}

std::shared_ptr<device::StatusResult> statusRecord(const DeviceModel& model) {
  auto* status = statusOf(model);
  return status ? status->statusResult() : nullptr;
}

// What the bars need of the session and the providers, found when they are needed.
class LocatorUpgradeLinks final : public FirmwareUpgradeLinks {
 public:
  QCoro::Task<DeviceConnectState> connectDevice(ModelPtr model) override {
    auto* devices = core::tryFind<IDeviceProvider>();
    if (!devices) co_return DeviceConnectState::none;
    co_return co_await devices->connectDevice(model);
  }

  QCoro::Task<std::optional<UpgradeReport>> upgradeReport(ModelPtr model, std::optional<int> chn) override {
    auto ref = deviceOf(*model);
    auto* nvr = ref ? ref->session->layer<device::WakeupCommandnvr>() : nullptr;
    if (!nvr) co_return std::nullopt;
    const bool ok = co_await nvr->upgradeProgressBynvr(chn);
    nvr = ref->session->layer<device::WakeupCommandnvr>();
    if (!ok || !nvr) co_return std::nullopt;
    co_return UpgradeReport{nvr->upgradeStatus, nvr->upgradePercent, nvr->upgradeRes};
  }

  QCoro::Task<bool> refreshVersion(ModelPtr model) override {
    if (FirmwareUpgrade::isChannelModel(*model)) {
      auto* devices = core::tryFind<IDeviceProvider>();
      if (!devices) co_return false;
      co_return co_await devices->dealNvrChnResult(model->currentChn, model);
    }
    auto* settings = core::tryFind<IDeviceSettingProvider>();
    if (!settings) co_return false;
    co_return co_await settings->getDevInfoByNvr(model);
  }

  QCoro::Task<std::optional<std::string>> readStatus(ModelPtr model) override {
    // The version must be the camera's now: a read under way is waited for first.
    for (auto waited = 0ms; statusReadRunning(*model) && waited < kStatusReadLongest; waited += kStatusReadPoll)
      co_await core::sleepFor(kStatusReadPoll);
    auto* settings = core::tryFind<IDeviceSettingProvider>();
    if (!settings) co_return std::nullopt;
    const std::shared_ptr<device::StatusResult> earlier = statusRecord(*model);
    auto reading = settings->getStatus(model);
    (void)co_await std::move(reading);
    // A read that failed leaves the earlier record: that says nothing of the camera now.
    const std::shared_ptr<device::StatusResult> now = statusRecord(*model);
    if (!now || now == earlier) co_return std::nullopt;
    co_return now->sys_ver;
  }
};

}  // namespace firmware_upgrade_service

FirmwareUpgradeService::FirmwareUpgradeService(RandomSource random, std::chrono::milliseconds nvrLimit)
    : links_(std::make_unique<firmware_upgrade_service::LocatorUpgradeLinks>()),
      upgrade_(std::make_unique<FirmwareUpgrade>(*links_, std::move(random), nvrLimit)) {}

// The bars (and their timers) end before the links they call.
FirmwareUpgradeService::~FirmwareUpgradeService() { upgrade_.reset(); }

FirmwareUpgradeService& FirmwareUpgradeService::session() {
  auto& locator = core::Locator::global();
  if (auto* kept = locator.tryFind<FirmwareUpgradeService>()) return *kept;
  // Made while a page is built, it would otherwise end with that page.
  core::Locator::RouteScope outside(locator, core::kNoRoute);
  return locator.put(std::make_shared<FirmwareUpgradeService>());
}

}  // namespace model::settings
