// One entry of a device schedule and the plan word it is exchanged as (a signed 32-bit
// integer): bits 0-11 the start minute, 12-23 the end minute (it may lie before the
// start), bit 24 Sunday (weekday 7), bits 25-30 Monday to Saturday (weekday n at bit
// 24 + n), bit 31 zero in every word built here. 0, 1 and -1 mark an empty place; a
// negative received word is read by its magnitude. Also the pan-tilt preset records.
#pragma once

#include <QFileInfo>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "core/rx.h"

namespace model {

class PlanModel {
 public:
  std::string startTime;  // "HH:mm"
  std::string endTime;
  std::string weekData;  // weekday numbers joined by ","
  std::string weeksStr;  // the translated weekday text, in the language of its reading
  std::optional<int64_t> sum;  // the plan word; none for an empty place
  std::optional<int64_t> modeType;
  std::optional<int64_t> wakeInterval;
  std::vector<int> tmps;  // the bits of a word built by fromPlans

  // The entry for a received word. 0, 1, -1 and words whose magnitude does not fit in
  // 32 bits leave every field empty.
  static PlanModel fromCgi(int64_t word);
  // The entry for an edited plan. Weekdays are decimal texts in the caller's order.
  // Fails when the start lies outside 0..1440 or the end outside 0..1499 (the end field
  // has 12 bits; the card recording plan sends an end of 00:30 as 1470), or a
  // weekday is not one of the digits 1 to 7 or is given twice (the weekday text and the
  // word would then name different days).
  static core::Result<PlanModel> fromPlans(int64_t startMinute, int64_t endMinute,
                                           const std::vector<std::string>& weekdays, const std::string& deviceId,
                                           std::optional<int64_t> type = std::nullopt,
                                           std::optional<int64_t> duration = std::nullopt);
  static core::Result<PlanModel> fromPlans(int64_t startMinute, int64_t endMinute, const std::vector<int64_t>& weekdays,
                                           const std::string& deviceId, std::optional<int64_t> type = std::nullopt,
                                           std::optional<int64_t> duration = std::nullopt);

  static std::string minutesToHours(int64_t minutes);
  static std::string twoDigits(int64_t value);
  // The seven distinct days 1..7: the translation of "每天"; otherwise " 周一" ... " 周日"
  // for the numbers 1..7 in order, each translated; other numbers skipped. None when an
  // element is not a decimal integer.
  static std::optional<std::string> weeksStrOf(const std::string& weekData);
  // The weekday text in the language running now: weekData's text, or weeksStr where
  // weekData is not a list of numbers.
  std::string shownWeeks() const;
};

// One stop of a preset cruise line.
class PresetCruiseLineModel {
 public:
  explicit PresetCruiseLineModel(int64_t num) : num(num) {}
  int64_t num;
  core::Rx<int64_t> speed{10};
  core::Rx<int64_t> time{10};
  core::Rx<int64_t> index{0};
};

// One stored preset picture of the live page's preset panel.
class PresetModel {
 public:
  PresetModel(std::string filePath, int64_t index) : filePath(filePath), index(index), file(QString::fromStdString(filePath)) {}
  std::string filePath;
  int64_t index;  // the preset slot, 0 to 4
  QFileInfo file;
  bool isExist = true;
};

// A white-light schedule entry; no instance is made.
class WhiteLightPlanModel {};

}  // namespace model
