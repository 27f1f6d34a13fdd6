// Fuzz target of the message-day summary reader: any bytes as the answer's body. A
// reading names only the asked devices, each day once, latest first, none before the
// device's first visible day or after tomorrow.
#include <QDateTime>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/json_util.h"
#include "fuzz_target.h"
#include "widgets/device_list/message_days.h"

// The seeds mix lower-case ids, counts as text and fractions, an unreadable date, a zero count, a
// repeated day, a numeric id and an error answer.
std::vector<std::string> message_days_fuzz_seeds() {
  return {
      R"({"code":200,"data":[{"did":"cam1","summary":[{"date":"2024-03-05","count":3},{"date":"2024-03-04","count":"2"}]}]})",
      R"({"code":200,"data":[{"did":"CAM2","summary":[{"date":"2024-03-06 10:00:00","count":1.9},{"date":"x","count":1},{"date":"2024-03-01","count":0}]},{"did":7}]})",
      R"({"code":200,"data":[{"did":"CAM1","summary":[{"date":"2024-03-05","count":"1e3"},{"date":"2024-03-05","count":5}]}]})",
      R"({"code":500,"data":{}})",
  };
}

int message_days_fuzz_input(const uint8_t* data, size_t size) {
  using namespace widgets::message_days;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Checked before parsing, so text nested deeper than 64 levels never reaches the parser.
  if (!core::json::depthWithin(text, 64)) return 0;
  const auto body = core::json::parseOrdered(text);
  if (!body || !body->is_object() || !body->contains("data")) return 0;
  // A fixed day instead of the clock, so an input that fails today fails again tomorrow.
  const QDateTime today = QDate(2024, 3, 6).startOfDay();
  const QDate start(2024, 2, 20);
  const std::set<std::string> ids{"CAM1", "CAM2"};
  DaysByDevice days;
  readDays((*body)["data"], ids, today,
           [&start](const std::string& did) -> std::optional<DeviceWindow> {
             // The two devices get different windows, with and without the optional moment, so one
             // run covers both.
             if (did == "CAM2") return DeviceWindow{30, QDateTime(QDate(2024, 3, 2), QTime(12, 0)), start};
             return DeviceWindow{7, std::nullopt, start};
           },
           days);
  // Both ids need an entry, even an empty one; together with the membership check below, the keys
  // are exactly CAM1 and CAM2.
  if (days.size() != ids.size()) std::abort();
  for (const auto& [id, list] : days) {
    if (!ids.contains(id)) std::abort();
    for (size_t i = 0; i < list.size(); ++i) {
      // The upper bound is exclusive: 2024-03-06 passes at any hour, 2024-03-07 00:00 aborts.
      if (list[i] < start.startOfDay() || list[i] >= today.addDays(1)) std::abort();
      // Strictly falling, so one comparison proves both the order and the absence of repeats.
      if (i > 0 && !(list[i] < list[i - 1])) std::abort();
    }
  }
  return 0;
}

FuzzSmokePlan messageDaysSmokePlan(const std::vector<std::string>& seeds);
CORVANE_FUZZ_TARGET(message_days_fuzz, messageDaysSmokePlan(message_days_fuzz_seeds()))
