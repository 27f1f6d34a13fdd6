// The message-day summary the cloud answers for the signed-in user's devices
// ({"code": 200, "data": [{"did", "summary": [{"date", "count"}]}]}), read into the
// days each device has message videos on. The answer comes from outside: members of
// the wrong kind are skipped, nothing is recursed into.
#pragma once

#include <QDate>
#include <QDateTime>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace widgets::message_days {

using DateList = std::vector<QDateTime>;
using DaysByDevice = std::map<std::string, DateList>;  // upper-case device id -> days

// What limits the days shown of one device.
struct DeviceWindow {
  int64_t validDays = 0;                 // days back messages are kept
  std::optional<QDateTime> updateTime;   // the device's last cloud update, when known
  QDate startDay;                        // the first day this user may see
};
// The window of an upper-case device id of the account's list, none for another id.
using WindowOf = std::function<std::optional<DeviceWindow>(const std::string& did)>;

// A count as the cloud writes it: a number (truncated) or a decimal text.
std::optional<int64_t> countOf(const nlohmann::ordered_json& value);
// A date text ("2024-03-05", or with a time), local.
std::optional<QDateTime> dateOf(const nlohmann::ordered_json& value);

// The days of each device of `ids` the "data" list names, latest first: a count of at
// least 1; not tomorrow or later (`today` is local midnight); fewer than validDays
// calendar days before today; not a calendar day or more before the update time; not
// before the start day; each day once. `result` starts with an empty list per id and is filled in place.
void readDays(const nlohmann::ordered_json& data, const std::set<std::string>& ids, const QDateTime& today,
              const WindowOf& windowOf, DaysByDevice& result);

}  // namespace widgets::message_days
