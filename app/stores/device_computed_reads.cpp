// The per-device reads that are computed from stored values.
#include <QLocale>
#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/json_util.h"
#include "logging/kq_log.h"
#include "stores/date_text.h"
#include "stores/device_manager.h"
#include "stores/label_store.h"

namespace stores {

namespace {

constexpr std::string_view kIntercomOffMask = "KELVARO";
constexpr std::string_view kChinaCountryCode = "156";
constexpr int64_t kRetentionDaysChinese = 2;
constexpr int64_t kRetentionDaysOther = 4;

std::string orNull(const std::optional<std::string>& text) { return text ? *text : "null"; }

// A whole number above 0 in a text; none otherwise.
std::optional<int64_t> positiveNumber(const std::string& text) {
  // Wrapping the text as a JSON string lets the shared integer conversion do the parsing. Results
  // such as 0 or -3 are then turned into none, so callers can use any returned number as a day
  // count.
  const auto number = core::json::toInt(nlohmann::json(text));
  if (!number || *number <= 0) return std::nullopt;
  return number;
}

}  // namespace

// None means no end is known, while a negative number means the package ended at least one full
// day ago. An end without a time counts from midnight: on Monday at 15:00, an end given as
// Wednesday's date leaves 1 day.
std::optional<int64_t> DeviceManager::getAIAlarmPackageRemainingDays(std::string_view did) {
  const auto text = value(did, keys::aiAlarmPackageTimes);
  KQLog::file("getAIAlarmPackageRemainingDays did: " + std::string(did) + ", value: " + orNull(text));
  if (!text) return std::nullopt;
  const auto end = parseDateTimeText(*text);
  if (!end) return std::nullopt;
  return wholeDaysBetween(core::Clock::instance().now(), *end);
}

// The code goes through its own mapping, separate from the one for the online guard below, so the
// two must not be interchanged. A missing code is passed on as none for the mapping to decide.
PackageStatus DeviceManager::getAIAlarmPackageStatus(std::string_view did) {
  const auto code = value(did, keys::aiAlarmPackageStatus);
  KQLog::file("getAIAlarmPackageStatus did: " + std::string(did) + ", value: " +
              (code ? std::to_string(*code) : std::string("null")));
  return aiAlarmPackageStatusFromCode(code);
}

PackageStatus DeviceManager::getOnlineGuardPackageStatus(std::string_view did) {
  return packageStatusFromCode(value(did, keys::onlineGuardPackageStatus));
}

bool DeviceManager::getOnlineGuardServing(std::string_view did) {
  const auto text = value(did, keys::onlineGuardServiceTimes);
  if (!text) return false;
  const auto windows = core::json::parse(*text);
  if (!windows || !windows->is_array()) return false;
  // The time is read once, so that all windows are tested against the same moment.
  const QTime now = core::Clock::instance().now().time();
  for (const auto& window : *windows) {
    const auto start = parseTimeOfDay(core::json::stringOr(window, "start"));
    const auto end = parseTimeOfDay(core::json::stringOr(window, "end"));
    // A window with a missing or unreadable bound is skipped, and the others still count.
    if (!start || !end) continue;
    // A start later than its end means the window crosses midnight. With 22:00 to 06:00, 23:30
    // passes the first test and 05:00 the second, while 12:00 fails both. Both bounds are
    // inclusive.
    const bool inside = *start <= *end ? (*start <= now && now <= *end) : (now >= *start || now <= *end);
    if (inside) return true;
  }
  return false;
}

std::optional<bool> DeviceManager::getCurrentIntercomState(std::string_view did, std::string_view pushMask) {
  // The condition tests whether a value is stored, not whether it is true, so a stored false is
  // returned here and the push mask is never consulted.
  if (auto stored = value(did, keys::currentIntercom)) return stored;
  if (pushMask == kIntercomOffMask) return false;
  return std::nullopt;
}

std::optional<QDateTime> DeviceManager::getCloudUpdateTime(std::string_view did) {
  const auto text = value(did, keys::updateTime);
  if (!text) return std::nullopt;
  return parseDateTimeText(*text);
}

int64_t DeviceManager::defaultCloudValidDays(std::string_view did, std::string_view uid) {
  const auto stored = preferences_->get(keys::currentLanguageCode);
  // The language chosen in the app wins over the system locale. Only the "zh" prefix is tested, so
  // "zh_CN" and "zh-Hant" both count as Chinese.
  const std::string language = stored && !stored->empty() ? *stored : QLocale().name().toStdString();
  const bool chinese = language.starts_with("zh");
  // A low-power camera: the user's server-delivered configuration may name its days.
  const auto lowPower = value(did, keys::supportLowpower);
  if (lowPower && positiveNumber(*lowPower)) {
    LabelStore userinfo(LabelBlock::Userinfo, preferences_);
    if (userinfo.current(uid)) {
      // A missing or non-positive number in the configuration falls through to the fixed defaults
      // below.
      if (auto days = positiveNumber(userinfo.text(chinese ? "lowpoe_cloud_zh" : "lowpoe_cloud_en"))) return *days;
    }
  }
  return chinese ? kRetentionDaysChinese : kRetentionDaysOther;
}

// Returns the stored days while they hold, otherwise the default for the device and user. A stored
// 0 or negative number counts as unusable.
int64_t DeviceManager::getCloudValidDay(std::string_view did, std::string_view uid) {
  const auto stored = value(did, keys::cloudValidDays);
  if (stored && *stored > 0) {
    // A stored value holds while the cloud service has not expired.
    const auto expiration = value(did, keys::expirationTime);
    const auto end = expiration ? parseDateTimeText(*expiration) : std::nullopt;
    // Only dates are compared, so the value still holds for the whole of the expiry day. A missing
    // or unreadable expiry also keeps it.
    if (!end || end->date() >= core::Clock::instance().now().date()) return *stored;
  }
  const int64_t days = defaultCloudValidDays(did, uid);
  // The default is saved only when nothing was stored; an expired or non-positive value stays as
  // it is and the default is worked out again on each call. A default saved once then sticks: a
  // first read in Chinese may store 2, and a later read in English still returns 2 if no expiry is
  // set.
  if (!stored) (void)setValue(did, keys::cloudValidDays, days);
  return days;
}

// The most specific setting wins: the device's own, then the user's, then a default that shows the
// mark unless the device supports the binocular mode.
bool DeviceManager::getNameWaterMark(std::string_view did, bool supportBinocularMutil, std::string_view uid) {
  if (auto perDevice = preferences_->get(keys::deviceNameWaterMark, uid, did)) return *perDevice;
  if (auto perUser = preferences_->get(keys::nameWaterMark, uid)) return *perUser;
  return !supportBinocularMutil;
}

bool DeviceManager::getTrackingStrShow(std::string_view uid) {
  if (auto stored = preferences_->get(keys::trackingStrShow, uid)) return *stored;
  // With no country selected the comparison is false, since an empty optional never equals a
  // value.
  return getUserSelectedCountryCode() == kChinaCountryCode;
}

}  // namespace stores
