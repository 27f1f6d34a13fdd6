/*
 * Reads the loosely typed maps the runner answers with into plain records, and derives decisions
 * and display values from them. The fromMap functions go through the read helpers, which give a
 * default for a missing or wrongly typed entry instead of failing, so a reply that is no map
 * becomes a record of defaults. The queue decisions compare lower-cased states; progress passes
 * from displayedProgress through normalizeProgress to progressPercent.
 */
#include "services/store/store_update_records.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "translations/tr.h"

namespace services::store_update {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;

// Null when the value is no map or lacks the key. The pointer leads into the caller's map and is
// valid only while that map lives unchanged.
const EncodableValue* field(const EncodableValue& value, const char* key) {
  const auto* map = std::get_if<EncodableMap>(&value);
  if (!map) return nullptr;
  auto it = map->find(EncodableValue(std::string(key)));
  return it == map->end() ? nullptr : &it->second;
}

// Only a stored bool counts: the number 1 or the text "true" reads as false.
bool readBool(const EncodableValue& value, const char* key) {
  const auto* v = field(value, key);
  const bool* b = v ? std::get_if<bool>(v) : nullptr;
  return b && *b;
}

// Numbers and bools are accepted too, so a code sent as a number still reaches the log; null,
// lists and maps give an empty text.
std::string readText(const EncodableValue& value, const char* key) {
  const auto* v = field(value, key);
  if (!v) return {};
  if (const auto* s = std::get_if<std::string>(v)) return *s;
  if (const auto* b = std::get_if<bool>(v)) return *b ? "true" : "false";
  if (const auto* i = std::get_if<int32_t>(v)) return std::to_string(*i);
  if (const auto* l = std::get_if<int64_t>(v)) return std::to_string(*l);
  // QString::number keeps six significant digits by default: 0.1234567 becomes "0.123457".
  if (const auto* d = std::get_if<double>(v)) return QString::number(*d).toStdString();
  return {};
}

std::string lower(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

// rfind with position 0 can match only at the beginning, so the rest of the text is not searched.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// -1 stands for unknown, which no real progress can be. Text must be a number as a whole after
// trimming: " 42.5 " gives 42.5, "42%" gives -1.
double readDouble(const EncodableValue* value) {
  if (!value) return -1;
  if (const auto* d = std::get_if<double>(value)) return *d;
  if (const auto* i = std::get_if<int32_t>(value)) return *i;
  if (const auto* l = std::get_if<int64_t>(value)) return double(*l);
  if (const auto* s = std::get_if<std::string>(value)) {
    bool ok = false;
    const double parsed = QString::fromStdString(*s).trimmed().toDouble(&ok);
    return ok ? parsed : -1;
  }
  return -1;
}

// The stored type matters: the double 3.7 is cut to 3, while the text "3.7" is no integer and
// gives 0.
long long readInt(const EncodableValue* value) {
  if (!value) return 0;
  if (const auto* d = std::get_if<double>(value)) return std::isfinite(*d) ? static_cast<long long>(*d) : 0;
  if (const auto* i = std::get_if<int32_t>(value)) return *i;
  if (const auto* l = std::get_if<int64_t>(value)) return *l;
  if (const auto* s = std::get_if<std::string>(value)) {
    bool ok = false;
    const long long parsed = QString::fromStdString(*s).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
  }
  return 0;
}

// A map without "progress" gives -1, not none; normalizeProgress turns both into -1.
std::optional<double> readEventProgress(const EncodableValue& event) {
  if (!std::get_if<EncodableMap>(&event)) return std::nullopt;
  return readDouble(field(event, "progress"));
}

StorePackageIdentityResult StorePackageIdentityResult::fromMap(const EncodableValue& value) {
  // The values are matched to the members by position, so their order must follow the declaration
  // in the header.
  return {readBool(value, "packaged"), readText(value, "packageFamilyName"), readText(value, "version"),
          readText(value, "errorCode"), readText(value, "message")};
}

StoreUpdateCheckResult StoreUpdateCheckResult::fromMap(const EncodableValue& value) {
  (void)readInt(field(value, "updateCount"));  // read, not kept
  return {readBool(value, "supported"), readBool(value, "hasUpdates"), readText(value, "errorCode"),
          readText(value, "message")};
}

StoreUpdateInstallResult StoreUpdateInstallResult::fromMap(const EncodableValue& value) {
  return {readBool(value, "supported"), readBool(value, "accepted"), readBool(value, "shouldExit"),
          readText(value, "state"),     readText(value, "errorCode"), readText(value, "message")};
}

StoreUpdateQueueResult StoreUpdateQueueResult::fromMap(const EncodableValue& value) {
  StoreUpdateQueueResult r;
  r.supported = readBool(value, "supported");
  r.updating = readBool(value, "updating");
  r.blockingInstall = readBool(value, "blockingInstall");
  r.state = readText(value, "state");
  r.extendedState = readText(value, "extendedState");
  // Kept raw, on whatever scale the runner uses; normalizeProgress does the scaling.
  r.progress = readDouble(field(value, "progress"));
  r.packageProgress = readDouble(field(value, "packageProgress"));
  r.updateState = readText(value, "updateState");
  r.operationStatus = readText(value, "operationStatus");
  r.errorCode = readText(value, "errorCode");
  r.message = readText(value, "message");
  return r;
}

// "completed" is not terminal here. "OtherError" needs its own test because the prefix test covers
// only states that begin with "error", such as "ErrorLowBattery".
bool isStoreUpdateTerminal(const StoreUpdateQueueResult& r) {
  const auto state = lower(r.state), extended = lower(r.extendedState), update = lower(r.updateState),
             operation = lower(r.operationStatus);
  auto errorOrCanceled = [](const std::string& s) { return s == "error" || s == "canceled"; };
  return errorOrCanceled(state) || errorOrCanceled(extended) || update == "canceled" || update == "othererror" ||
         startsWith(update, "error") || errorOrCanceled(operation);
}

// The prefix also takes in longer states such as "PausedLowBattery". A blocking install is not
// handed off, even when it reports a pause.
bool shouldHandoffPausedUpdate(const StoreUpdateQueueResult& r) {
  return !r.blockingInstall && (lower(r.state) == "paused" || startsWith(lower(r.extendedState), "paused"));
}

bool queueStartTimeoutHandsOff(const StoreUpdateQueueResult& r) {
  const auto state = lower(r.state), extended = lower(r.extendedState), update = lower(r.updateState);
  // This case ignores `updating` and `blockingInstall`. State "Operation" with update state
  // "Pending" hands off, with "Downloading" it does not.
  if (state == "operation" && (update.empty() || update == "pending" || update == "completed")) return true;
  if (!r.updating && !r.blockingInstall && state.empty()) return true;
  return !r.blockingInstall && (update == "completed" || state == "completed" || extended == "completed");
}

std::optional<double> displayedProgress(const StoreUpdateQueueResult& r) {
  // The test for >= 0 is false for NaN as well, so NaN falls through like -1.
  if (r.progress >= 0) return r.progress;
  if (r.packageProgress >= 0) return r.packageProgress;
  return std::nullopt;
}

double normalizeProgress(std::optional<double> value) {
  if (!value || !std::isfinite(*value) || *value < 0) return -1;
  // Exactly 1 means complete, not one percent: 0.5 stays 0.5, 42 becomes 0.42, and 250 becomes 2.5
  // and is clamped to 1.
  const double fraction = *value > 1 ? *value / 100 : *value;
  return std::clamp(fraction, 0.0, 1.0);
}

const char* queueProgressMessage(const StoreUpdateQueueResult& r) {
  const auto state = lower(r.state), extended = lower(r.extendedState), update = lower(r.updateState);
  // Activity is tested before the pause, so a reply with update state "Downloading" and state
  // "Paused" shows the download message.
  if (update == "downloading" || extended == "activedownloading") return shell::trNoop("正在下载应用更新...");
  if (update == "deploying" || extended == "activeinstalling" || extended == "activerestoringdata")
    return shell::trNoop("正在安装应用更新...");
  if (state == "paused" || startsWith(extended, "paused")) return shell::trNoop("应用更新已暂停，请在 Microsoft Store 中继续更新");
  return shell::trNoop("已提交更新，请等待应用自动关闭并安装");
}

std::optional<int> progressPercent(double normalized) {
  if (!std::isfinite(normalized) || normalized < 0) return std::nullopt;
  // Rounded to the nearest whole number: 0.426 gives 43.
  return static_cast<int>(std::lround(std::clamp(normalized * 100, 0.0, 100.0)));
}

}  // namespace services::store_update
