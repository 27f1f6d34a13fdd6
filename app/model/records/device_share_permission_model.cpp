/*
 * Turns a share record into seven rights and an expiry, and decides whether the share has ended.
 * Reading keeps the expiry texts raw; the normalizing methods clean them on demand, and the expiry
 * checks build on those through isLimited and expirationTime. Doubtful input goes against the
 * share: unreadable permissions grant nothing, and a limited share without a usable expiry counts
 * as expired.
 */
#include "model/records/device_share_permission_model.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <cctype>
#include <regex>

#include "core/json_util.h"
#include "model/records/json_fields.h"

namespace model {

namespace {

using Flag = bool DeviceSharePermissionModel::*;
struct FlagRow {
  const char* key;
  Flag flag;
};
// Ties each JSON key to its member so that fromJson can treat all rights in one loop. A right
// without a row here would stay at its default true whatever the record says.
constexpr std::array<FlagRow, 7> kFlags{{
    {"video.view", &DeviceSharePermissionModel::videoView},
    {"video.control", &DeviceSharePermissionModel::videoControl},
    {"message.alarm", &DeviceSharePermissionModel::messageAlarm},
    {"message.cloudPlayback", &DeviceSharePermissionModel::messageCloudPlayback},
    {"message.localPlayback", &DeviceSharePermissionModel::messageLocalPlayback},
    {"manage.deviceSettings", &DeviceSharePermissionModel::manageDeviceSettings},
    {"manage.cloudPlayback", &DeviceSharePermissionModel::manageCloudPlayback},
}};

// Bounds the texts handled below; an expiry is a few dozen characters.
constexpr size_t kMaxPermissionsText = 64 * 1024;
constexpr size_t kMaxMomentText = 64;

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  // For a blank text, substr would get npos as its start and throw.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// The permissions object: none when the value is present but cannot be read.
std::optional<nlohmann::json> permissionsOf(const nlohmann::json& value) {
  if (value.is_object()) return value;
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  if (text.size() > kMaxPermissionsText) return std::nullopt;
  // The text comes from the record, so its nesting depth is capped as well as its size.
  auto decoded = core::json::parseBounded(text, kMaxRecordDepth);
  if (!decoded || !decoded->is_object()) return std::nullopt;
  return decoded;
}

// Numbers, booleans and nested values become their JSON text, so an expiry sent as the number 5 is
// kept as "5" and fails later in parsing instead of being lost here.
std::optional<std::string> textForm(const nlohmann::json* value) {
  if (!value) return std::nullopt;
  if (value->is_string()) return value->get<std::string>();
  return value->dump();
}

}  // namespace

std::optional<Moment> parseIsoMoment(const std::string& text) {
  if (text.size() > kMaxMomentText) return std::nullopt;
  static const std::regex kIso(
      R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)?(Z|z|[+-]\d{2}(?::?\d{2})?)?$)");
  std::smatch m;
  if (!std::regex_match(text, m, kIso)) return std::nullopt;
  // An unmatched optional group counts as 0, so a date alone means midnight. Matched groups hold
  // at most four digits here, so stoi cannot overflow.
  const auto number = [&](int group) { return m[group].matched ? std::stoi(m[group].str()) : 0; };
  const QDate date(number(1), number(2), number(3));
  const QTime time(number(4), number(5), number(6));
  // The pattern checks only digit counts; this rejects values such as month 13, 30 February or
  // hour 24.
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  int64_t micros = 0;
  if (m[7].matched) {
    std::string digits = m[7].str();
    // Pads or cuts the fraction to six digits: "5" becomes 500000 microseconds, and "123456789"
    // becomes 123456.
    digits.resize(6, '0');
    micros = std::stoll(digits.substr(0, 6));
  }
  QDateTime at;
  if (!m[8].matched) {
    at = QDateTime(date, time, Qt::LocalTime);
  } else {
    const std::string zone = m[8].str();
    int offsetSeconds = 0;
    if (zone != "Z" && zone != "z") {
      std::string digits;
      // Dropping the colon lets "+05:30", "+0530" and "+05" share one path, with the minutes 0
      // when absent.
      std::copy_if(zone.begin() + 1, zone.end(), std::back_inserter(digits), [](char c) { return c != ':'; });
      const int hours = std::stoi(digits.substr(0, 2));
      const int minutes = digits.size() > 2 ? std::stoi(digits.substr(2)) : 0;
      if (hours > 23 || minutes > 59) return std::nullopt;
      // The sign covers hours and minutes together: "-03:30" gives -(10800 + 1800) = -12600
      // seconds.
      offsetSeconds = (zone[0] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
    }
    at = QDateTime(date, time, QTimeZone(offsetSeconds));
  }
  if (!at.isValid()) return std::nullopt;
  // QDateTime was built from whole seconds, so the fraction is added here at full microsecond
  // precision. "2025-03-01T12:00:00.5+08:00" becomes 04:00:00.500000 UTC on that day.
  return Moment(std::chrono::microseconds(at.toMSecsSinceEpoch() * 1000 + micros));
}

std::optional<DeviceSharePermissionModel> DeviceSharePermissionModel::fromJson(const nlohmann::json& record) {
  if (!record.is_object()) return std::nullopt;
  FieldReader read(record);
  DeviceSharePermissionModel model;
  if (const nlohmann::json* value = read.member("permissions")) {
    const auto permissions = permissionsOf(*value);
    for (const FlagRow& row : kFlags) {
      if (!permissions) {
        // Must be cleared explicitly, because the members start as true.
        model.*row.flag = false;
        continue;
      }
      const auto it = permissions->find(row.key);
      // The text "true" or the number 1 denies the right. With {"message.alarm":false} the other
      // six rights stay granted.
      model.*row.flag = it == permissions->end() || (it->is_boolean() && it->get<bool>());
    }
  }
  model.expirationType = textForm(read.member("expirationType"));
  model.expiresAt = textForm(read.member("expiresAt"));
  return model;
}

std::optional<std::string> DeviceSharePermissionModel::normalizedExpirationType() const {
  if (!expirationType) return std::nullopt;
  std::string type = trimmed(*expirationType);
  // The unsigned char parameter matters: tolower is undefined for negative char values, which
  // non-ASCII bytes can be.
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
  return type;
}

std::optional<std::string> DeviceSharePermissionModel::normalizedExpiresAt() const {
  if (!expiresAt) return std::nullopt;
  std::string at = trimmed(*expiresAt);
  if (at.empty()) return std::nullopt;
  return at;
}

// A missing type compares unequal to the text, so it is not limited; neither is any other type,
// whatever expiresAt holds.
bool DeviceSharePermissionModel::isLimited() const { return normalizedExpirationType() == "limited"; }

std::optional<Moment> DeviceSharePermissionModel::expirationTime() const {
  if (!isLimited()) return std::nullopt;
  const auto at = normalizedExpiresAt();
  return at ? parseIsoMoment(*at) : std::nullopt;
}

bool DeviceSharePermissionModel::hasInvalidExpiration() const { return isLimited() && !expirationTime(); }

bool DeviceSharePermissionModel::isExpiredAt(Moment moment) const {
  if (!isLimited()) return false;
  const auto end = expirationTime();
  // The unlimited case has already returned, so no end here means an invalid expiry, which counts
  // as expired.
  return !end || *end <= moment;
}

}  // namespace model
