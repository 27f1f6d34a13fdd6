// The alarm message routes of the gateway: the day summary of the user's devices and
// one device's records of a day. A device's `cloud` block gives its records by date
// ("alarmSummary": {"date" or "days_ago", "count" as a number or a decimal text, which
// the summary answers in the same form}; "alarmLog") and, relative to the simulator's start so that tests
// never age, "messages": [{"days_ago", "time" ("HH:mm:ss") or "hours_ago", "record"}] (the record's
// time member is filled in: "timestamp" in ms for records with "v" "4.0", else "date"
// in seconds; "unit" "ms" or "s" chooses; text values "{host}" name this server);
// "messageStatus" answers the day request of that device with that HTTP status.
// Files named by the records are served from the fixture's "fileFolder". The control
// line "add_message" adds a device's new record, stamped now (or at "at_ms").
#include <httplib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "routes.h"
#include "routes_user.h"

namespace cloudsim {

namespace {

// The simulator's start: relative days count from it.
const std::time_t kStart = std::time(nullptr);

// What "hours_ago" counts back from: the start, or with the fixture's "relativeAnchor"
// ("HH:mm:ss") that time of the start's day, so that a test's records keep their days
// whatever the hour it runs at.
std::time_t anchorOf(const Json& fixture) {
  int hour = 0, minute = 0, second = 0;
  const std::string text = textOf(fixture, "relativeAnchor");
  if (text.empty() || std::sscanf(text.c_str(), "%d:%d:%d", &hour, &minute, &second) < 2) return kStart;
  std::tm local{};
  localtime_r(&kStart, &local);
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

struct Moment {
  std::string date;  // yyyy-MM-dd, local
  int64_t seconds = 0;
};

// The local day `daysAgo` before the start, at the time of day "HH:mm:ss".
std::optional<Moment> momentOf(int64_t daysAgo, const std::string& time, double hoursAgo = 0,
                               std::time_t anchor = kStart) {
  std::tm local{};
  std::time_t at = 0;
  if (hoursAgo > 0) {
    at = anchor - static_cast<std::time_t>(hoursAgo * 3600);
    localtime_r(&at, &local);
  } else {
    int hour = 0, minute = 0, second = 0;
    if (std::sscanf(time.c_str(), "%d:%d:%d", &hour, &minute, &second) < 2) return std::nullopt;
    localtime_r(&kStart, &local);
    local.tm_mday -= static_cast<int>(daysAgo);
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    at = std::mktime(&local);
  }
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return Moment{text, static_cast<int64_t>(at)};
}

// "{host}" in the record's text members becomes this server's address.
Json withHost(Json record, const std::string& host) {
  for (auto& [key, value] : record.items()) {
    if (!value.is_string()) continue;
    std::string text = value.get<std::string>();
    for (size_t at = text.find("{host}"); at != std::string::npos; at = text.find("{host}", at + host.size()))
      text.replace(at, 6, host);
    value = text;
  }
  return record;
}

// The relative records of the device, each with its date and its record.
std::vector<std::pair<std::string, Json>> relativeRecords(const Json& cloud, const std::string& host,
                                                          std::time_t anchor) {
  std::vector<std::pair<std::string, Json>> records;
  if (!cloud.is_object() || !cloud.contains("messages") || !cloud["messages"].is_array()) return records;
  for (const Json& entry : cloud["messages"]) {
    if (!entry.is_object() || !entry.contains("record") || !entry["record"].is_object()) continue;
    const double hoursAgo =
        entry.contains("hours_ago") && entry["hours_ago"].is_number() ? entry["hours_ago"].get<double>() : 0;
    const auto moment = momentOf(integerOf(entry, "days_ago").value_or(0), textOf(entry, "time"), hoursAgo, anchor);
    if (!moment) continue;
    Json record = withHost(entry["record"], host);
    const bool v4 = record.contains("v") && record["v"] == "4.0";
    const std::string unit = entry.contains("unit") ? textOf(entry, "unit") : (v4 ? "ms" : "s");
    const int64_t value = unit == "ms" ? moment->seconds * 1000 : moment->seconds;
    const char* member = v4 ? "timestamp" : "date";
    if (!record.contains(member)) record[member] = value;
    records.emplace_back(moment->date, std::move(record));
  }
  return records;
}

// The records the control line added, as the relative ones are.
std::vector<std::pair<std::string, Json>> addedRecords(const CloudState& state, const std::string& did,
                                                       const std::string& host) {
  std::vector<std::pair<std::string, Json>> records;
  for (const auto& added : state.addedMessages(did)) records.emplace_back(added.date, withHost(added.record, host));
  return records;
}

Json memberOr(const Json& object, const char* key, Json fallback) {
  return object.is_object() && object.contains(key) ? object[key] : fallback;
}

}  // namespace

std::string relativeDate(int64_t daysAgo) {
  const auto moment = momentOf(daysAgo, "12:00:00");
  return moment ? moment->date : std::string();
}

void serveFolderFile(const CloudState& state, const std::string& name, httplib::Response& response) {
  const std::string folder = textOf(state.fixture(), "fileFolder");
  if (folder.empty() || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos)
    return answer(response, 404, Json{{"code", 404}});
  std::ifstream in(std::filesystem::path(folder) / name, std::ios::binary);
  if (!in) return answer(response, 404, Json{{"code", 404}});
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  response.status = 200;
  const char* type = name.ends_with(".jpg")   ? "image/jpeg"
                     : name.ends_with(".png") ? "image/png"
                                              : "application/octet-stream";
  response.set_content(bytes, type);
}

bool messageControl(CloudState& state, const Json& command) {
  if (!command.is_object() || command.value("cmd", Json()) != "add_message") return false;
  const std::string did = textOf(command, "did");
  if (did.empty() || !state.device(did) || !command.contains("record") || !command["record"].is_object()) return false;
  if (command.contains("at_ms") && (!command["at_ms"].is_number_integer() || command["at_ms"].get<int64_t>() < 0))
    return false;
  const std::time_t at = command.contains("at_ms") ? static_cast<std::time_t>(command["at_ms"].get<int64_t>() / 1000)
                                                   : std::time(nullptr);
  std::tm local{};
  localtime_r(&at, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  Json record = command["record"];
  const bool v4 = record.contains("v") && record["v"] == "4.0";
  const char* member = v4 ? "timestamp" : "date";
  if (!record.contains(member)) record[member] = v4 ? static_cast<int64_t>(at) * 1000 : static_cast<int64_t>(at);
  state.addMessage(did, CloudState::AddedMessage{date, static_cast<int64_t>(at), std::move(record)});
  return true;
}

void addMessageRoutes(Routes& routes) {
  userPost(routes, "/deviceEventMsg/summary/findByTimeZone/user",
           [](auto& state, const Account& account, const httplib::Request& request, auto& response, const Json& body) {
             if (textOf(body, "timeZone").empty()) return answer(response, 400, Json{{"code", 400}});
             Json data = Json::array();
             for (const auto& device : state.deviceList(account.userid)) {
               const auto own = state.device(textOf(device, "did"));
               const Json cloud = own ? cloudOf(*own) : Json();
               if (!cloud.is_object()) continue;
               // A day's count goes out as a number, or as a decimal text when the fixture
               // wrote one of its counts as text (the cloud answers both).
               struct DayCount {
                 int64_t count = 0;
                 bool asText = false;
               };
               std::map<std::string, DayCount> counts;
               for (const Json& day : memberOr(cloud, "alarmSummary", Json::array())) {
                 if (!day.is_object()) continue;
                 const std::string date = day.contains("days_ago")
                                              ? relativeDate(integerOf(day, "days_ago").value_or(0))
                                              : textOf(day, "date");
                 DayCount& entry = counts[date];
                 entry.count += integerOf(day, "count").value_or(0);
                 if (day.contains("count") && day["count"].is_string()) entry.asText = true;
               }
               for (const auto& [date, record] : relativeRecords(cloud, hostUrl(request), anchorOf(state.fixture())))
                 ++counts[date].count;
               for (const auto& [date, record] : addedRecords(state, own->did, hostUrl(request))) ++counts[date].count;
               Json summary = Json::array();
               for (const auto& [date, entry] : counts)
                 summary.push_back(Json{{"date", date},
                                        {"count", entry.asText ? Json(std::to_string(entry.count)) : Json(entry.count)}});
               data.push_back(Json{{"did", own->did}, {"summary", summary}});
             }
             ok(response, Json{{"data", data}});
           });
  userPost(routes, "/deviceEventMsg/log/findByTimeZone",
           [](auto& state, const Account& account, const httplib::Request& request, auto& response, const Json& body) {
             if (textOf(body, "timeZone").empty() || textOf(body, "date").size() != 10 || textOf(body, "cycle").empty())
               return answer(response, 400, Json{{"code", 400}});
             const auto device = ownDevice(state, account, body, "did", response);
             if (!device) return;
             const Json cloud = cloudOf(*device);
             if (const auto status = integerOf(cloud, "messageStatus"))
               return answer(response, static_cast<int>(*status), Json{{"code", *status}, {"msg", "forced"}});
             const std::string date = textOf(body, "date");
             Json list = memberOr(memberOr(cloud, "alarmLog", Json::object()), date.c_str(), Json::array());
             if (!list.is_array()) list = Json::array();
             for (auto& [day, record] : relativeRecords(cloud, hostUrl(request), anchorOf(state.fixture())))
               if (day == date) list.push_back(std::move(record));
             for (auto& [day, record] : addedRecords(state, device->did, hostUrl(request)))
               if (day == date) list.push_back(std::move(record));
             ok(response, Json{{"data", list}, {"msg", "success"}});
           });
}

}  // namespace cloudsim
