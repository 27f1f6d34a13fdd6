// What the cloud recording indexes and their providers share: the settings of the
// unified cloud, the signed-in user, the day window and keys, the summary rule, the
// address check for server-given overrides and the log form of an answer (status,
// code and counts only: access keys, signed addresses and playlists never reach the log).
#pragma once

#include <QDateTime>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cloud_api/app_web_api/app_web_api.h"
#include "model/interface/i_small_providers.h"
#include "model/providers/video/cloud_day_readers.h"
#include "stores/store_hooks.h"

namespace platform {
struct UserInfo;
}

namespace model {

class DeviceInfo;

struct VideoIndexSettings {
  std::string provider = "qiNiu";
  std::string bucket = "ucs-101";
  // Plain-HTTP addresses in overrides and playlists (tests only).
  bool allowHttp = false;
};
// The process's settings (tests change them).
VideoIndexSettings& videoIndexSettings();

namespace video_index {

std::shared_ptr<platform::UserInfo> signedInUser();
std::shared_ptr<DeviceInfo> deviceEntry(const std::string& deviceId);

// The local day's start (00:00:00) and end (23:59:59).
struct DayWindow {
  QDateTime start, end;
};
DayWindow dayWindow(const QDateTime& day);
// The visible start lies one second or more after the day's end.
bool visibleAfterDay(const QDateTime& visibleStart, const DayWindow& window);
bool isToday(const QDateTime& day);
// Parts joined with "-"; the date as year-month-day without leading zeros.
std::string dayKey(const std::string& uid, const QDateTime& day, const std::string& deviceId, const std::string& tail);

// The summary rule: count 0 skipped, a date that does not parse fails, a date later than
// now skipped; else appended to `days` and, with a positive count, to `countedDays`.
bool applySummaryRule(const std::vector<cloud_day::SummaryDay>& summary, DateList& days, DateList& countedDays);
// Removes the days before the local midnight of `visibleStart`'s date from both lists.
void dropDaysBefore(const QDateTime& visibleStart, DateList& days, DateList& countedDays);

// An override address from the capability configuration, when its scheme is allowed.
std::optional<std::string> acceptedAddress(const cloud_day::Json* value);
// The device's "cloudStorage" entry of the user's capability configuration, or null.
cloud_day::Json cloudStorageOf(const std::string& uid, const std::string& deviceId);

// "<status> code:<code> items:<n>": what the log keeps of an answer.
std::string answerForLog(const cloud_api::HttpAnswer& answer);
// The body's "code" when it is an integer.
std::optional<int64_t> codeOf(const cloud_day::Json& body);

}  // namespace video_index

// Empties the day caches of the four cloud indexes (sign-out).
void clearVideoIndexCaches();

// The stores' message hooks with the index caches: forwards every call to the hooks it
// wraps; a sign-out (cleanUser) also empties the index caches.
class VideoIndexHooks final : public stores::IMessageStoreHooks {
 public:
  explicit VideoIndexHooks(std::shared_ptr<stores::IMessageStoreHooks> inner) : inner_(std::move(inner)) {}
  void clearMessageSummaries() override;
  void cleanMessage(const std::string& deviceId) override;
  void cleanUser(const std::string& uid) override;
  void cleanTimeOutReadMessage(const std::string& uid) override;
  const std::shared_ptr<stores::IMessageStoreHooks>& inner() const { return inner_; }

 private:
  std::shared_ptr<stores::IMessageStoreHooks> inner_;
};
// Wraps the stores' message hooks in VideoIndexHooks.
void installVideoIndexHooks();

}  // namespace model
