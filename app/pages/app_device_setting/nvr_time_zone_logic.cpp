/*
 * Reads the NVR's stored zone value, turns it into a table row and its text, and sends a chosen
 * zone or the computer's time to the NVR. Stored values are first normalised to a code, so the
 * text and the comparison with a chosen row work on one form. Both requests keep the same order:
 * find host and provider, show the loading status, await the relay, dismiss the status, and report
 * only while this object still exists.
 */
#include "pages/app_device_setting/nvr_time_zone_logic.h"

#include <algorithm>
#include <exception>

#include "core/clock.h"
#include "core/coro.h"
#include "core/overlay_messages.h"
#include "device/nvr/nvr_time_zone.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_setting/setting_cell_support.h"
#include "translations/tr.h"

namespace pages {

using namespace app_device_setting;

namespace nvr_time_zone_logic {

constexpr int kLargestCode = 1500;
constexpr double kSheetChrome = kNvrSheetTopSpace + kNvrSheetHeader + 1;  // with the divider

void toast(const char* key) { core::LoadingIndicator::showToast(shell::trKey(key)); }

}  // namespace nvr_time_zone_logic


std::vector<NvrTimeZoneItem> timezoneItems() {
  std::vector<NvrTimeZoneItem> items;
  for (const auto& zone : device::nvrTimezoneList()) items.push_back({std::string(zone.name), zone.code});
  return items;
}

std::optional<int> normalizeNvrSettingTimezone(std::optional<int64_t> value) {
  if (!value) return std::nullopt;
  if (*value >= 0 && *value <= nvr_time_zone_logic::kLargestCode) return static_cast<int>(*value);
  return device::nvrZoneCodeFromHeartSeconds(*value);
}

QString formatTimezoneOffset(int code) {
  const int minutes = code - device::kNvrUtcCode;
  // The sign is taken apart from the magnitude so that division and remainder work on a positive
  // number: code 450 is -270 minutes, 270 gives 4 and 30, and the text is "GMT-4:30".
  const int whole = std::abs(minutes);
  return QStringLiteral("GMT%1%2:%3")
      .arg(minutes < 0 ? QStringLiteral("-") : QStringLiteral("+"))
      .arg(whole / 60)
      .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString formatTimezoneTitle(const NvrTimeZoneItem& item) {
  const QString offset = QStringLiteral("(") + formatTimezoneOffset(item.value) + QStringLiteral(")");
  const QString name = shell::trKey(item.name);
  if (!name.isRightToLeft()) return offset + name;
  // Beside a right-to-left name the offset's closing parenthesis would be drawn mirrored,
  // "(GMT+3:00(": the offset goes in a left-to-right isolate, and the row reads as a
  // right-to-left line with the offset first.
  return QChar(0x2066) + offset + QChar(0x2069) + name;
}

std::optional<size_t> timezoneIndexOf(const std::vector<NvrTimeZoneItem>& items, std::optional<int> code) {
  if (!code) return std::nullopt;
  const auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.value == *code; });
  if (found == items.end()) return std::nullopt;
  return static_cast<size_t>(found - items.begin());
}

double initialNvrSelectOffset(int count, int selected, double height) {
  if (selected <= 0 || count <= 0) return 0;
  // Height 400 leaves 400 - 61 = 339 visible. With 20 rows the largest offset is 8 + 1120 - 339 =
  // 789; row 10 opens at 568 - 141.5 = 426.5, while row 1 would be negative and is held at 0.
  const double visible = height - nvr_time_zone_logic::kSheetChrome;
  const double row = kNvrSheetRowHeight;
  const double largest = kNvrSheetListTop + count * row - visible;
  // Needed before the clamp, whose upper bound must not lie below its lower bound.
  if (largest <= 0) return 0;
  return std::clamp(kNvrSheetListTop + selected * row - (visible - row) / 2, 0.0, largest);
}

NvrTimeZoneLogic::NvrTimeZoneLogic(AppDeviceSettingState& state) : state_(state) {}

NvrTimeZoneLogic::~NvrTimeZoneLogic() = default;

// Null while the page state has no device; callers test it before they read the zone or send
// anything.
std::shared_ptr<model::DeviceModel> NvrTimeZoneLogic::hostModel() const {
  const auto desktop = state_.deviceModel.value();
  return desktop ? desktop->ownDeviceModel() : nullptr;
}

QString NvrTimeZoneLogic::currentTimeZoneText() const {
  const auto host = hostModel();
  const auto code = host ? normalizeNvrSettingTimezone(host->nvrTimeZone.value()) : std::nullopt;
  if (!code) return QStringLiteral("--");
  const auto items = timezoneItems();
  const auto index = timezoneIndexOf(items, code);
  return index ? formatTimezoneTitle(items[*index]) : formatTimezoneOffset(*code);
}

// Both parameters are taken by value because the coroutine still uses them after its suspension,
// when the caller's own objects may be gone.
QCoro::Task<void> NvrTimeZoneLogic::setNvrTimeZone(NvrTimeZoneItem item, std::function<void()> closeSheet) {
  auto self = core::guard(this);
  const auto host = hostModel();
  auto* devices = deviceProvider();
  if (!host || !devices) {
    nvr_time_zone_logic::toast("设置失败");
    co_return;
  }
  // An unknown zone is an empty optional and equals no code, so the choice is then sent.
  if (normalizeNvrSettingTimezone(host->nvrTimeZone.value()) == item.value) {
    if (closeSheet) closeSheet();
    co_return;
  }
  core::LoadingIndicator::showStatus({});
  bool taken = false;
  try {
    // The second argument is the time and the third the zone; the one not being set stays empty,
    // and syncNvrTime() fills them the other way round.
    taken = co_await devices->nvrRelaySetTimeZone(host, std::nullopt, int64_t(item.value));
  } catch (const std::exception&) {
    core::LoadingIndicator::dismiss();
    if (self) nvr_time_zone_logic::toast("设置失败");
    co_return;
  }
  // Dismissed before the guard, otherwise the loading status would stay up when the page goes away
  // during the request.
  core::LoadingIndicator::dismiss();
  CORE_GUARD_OR_RETURN(self);
  if (!taken) {
    nvr_time_zone_logic::toast("设置失败");
    co_return;
  }
  // The model takes the code that was sent, without reading it back, and only after the NVR
  // accepted it.
  host->nvrTimeZone.set(int64_t(item.value));
  nvr_time_zone_logic::toast("设置成功");
  if (closeSheet) closeSheet();
}

QCoro::Task<void> NvrTimeZoneLogic::syncNvrTime() {
  auto self = core::guard(this);
  const auto host = hostModel();
  auto* devices = deviceProvider();
  if (!host || !devices) {
    nvr_time_zone_logic::toast("设备信息异常");
    co_return;
  }
  core::LoadingIndicator::showStatus({});
  bool taken = false;
  try {
    taken = co_await devices->nvrRelaySetTimeZone(host, core::Clock::instance().nowMsSinceEpoch(), std::nullopt);
  } catch (const std::exception&) {
    // An exception counts as a refusal, so both end in the same failure toast below.
    taken = false;
  }
  core::LoadingIndicator::dismiss();
  CORE_GUARD_OR_RETURN(self);
  nvr_time_zone_logic::toast(taken ? "时间同步成功" : "时间同步失败");
}

}  // namespace pages
