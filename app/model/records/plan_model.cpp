/*
 * Converts schedule entries between the packed plan word and the times, weekday numbers and texts
 * of a PlanModel. fromCgi() takes a received word apart; fromPlans() checks edited values and
 * packs them. Both share the shift constants and the text helpers, so a change to the layout has
 * to be made in both directions. Weekday 7 sits in the lowest weekday bit and is handled apart
 * from 1 to 6 in each.
 */
#include "model/records/plan_model.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "translations/app_translation_service.h"
#include "translations/tr.h"

namespace model {

namespace {

constexpr int kWordBits = 32;
// Twelve bits hold 0 to 4095, more than a day has minutes, so the limits below are checked
// separately.
constexpr int kMinuteBits = 12;
constexpr int kEndShift = 12;
constexpr int kWeekShift = 24;
constexpr int64_t kMaxStartMinute = 1440;
// The end field has 12 bits; the card recording plan sends an end of 00:xx as 24:xx.
constexpr int64_t kMaxEndMinute = 1499;
constexpr size_t kMaxWeekdays = 7;
// Indexed by weekday number minus one, so Monday must stay first and Sunday last.
constexpr std::array<std::string_view, 7> kWeekdayKeys{shell::trNoop("周一"), shell::trNoop("周二"), shell::trNoop("周三"),
                                                        shell::trNoop("周四"), shell::trNoop("周五"), shell::trNoop("周六"),
                                                        shell::trNoop("周日")};

// Keeps empty parts: "1,,2" gives three and "1," gives two, the last one empty. Callers that need
// numbers then reject them through decimal().
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (true) {
    const size_t at = text.find(',', from);
    parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

// The whole text must be consumed, so "12x" gives none. strtoll sets errno only on failure, so it
// is cleared first to keep an old ERANGE from counting. Leading blanks and a sign are accepted
// here.
std::optional<int64_t> decimal(const std::string& text) {
  if (text.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno == ERANGE || end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

std::string join(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ",") + part;
  return text;
}

// The weekday numbers of an edited plan: each a decimal 1 (Monday) to 7 (Sunday), none
// twice; none when an entry is anything else.
std::optional<std::vector<int64_t>> weekdayNumbers(const std::vector<std::string>& weekdays) {
  std::vector<int64_t> days;
  for (const std::string& text : weekdays) {
    // The digit test refuses the signs and blanks that decimal() lets through; an empty text
    // passes it but fails in decimal(). Duplicates are compared as numbers, so "1" and "01" count
    // as the same day.
    const auto day = text.find_first_not_of("0123456789") == std::string::npos ? decimal(text) : std::nullopt;
    if (!day || *day < 1 || *day > 7 || std::find(days.begin(), days.end(), *day) != days.end()) return std::nullopt;
    days.push_back(*day);
  }
  return days;
}

// A debug aid on the console; silent in release builds.
void debugLine([[maybe_unused]] const std::string& line) {
#ifndef NDEBUG
  std::fprintf(stdout, "%s\n", line.c_str());
#endif
}

}  // namespace

std::string PlanModel::twoDigits(int64_t value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// Hours don't wrap at 24: 90 gives "01:30" and 1470 gives "24:30", which keeps an end after
// midnight distinct from 00:30.
std::string PlanModel::minutesToHours(int64_t minutes) {
  if (minutes < 60) return "00:" + twoDigits(minutes);
  return twoDigits(minutes / 60) + ":" + twoDigits(minutes % 60);
}

std::optional<std::string> PlanModel::weeksStrOf(const std::string& weekData) {
  // No weekdays is a valid, empty text; none is kept for entries that aren't numbers.
  if (weekData.empty()) return std::string();
  const std::vector<std::string> parts = split(weekData);
  debugLine("weeks: " + weekData);
  std::string text;
  std::vector<int64_t> days;
  for (const std::string& part : parts) {
    const auto day = decimal(part);
    if (!day) return std::nullopt;
    if (*day >= 1 && *day <= 7) {
      text += " " + shell::AppTranslationService::translate(kWeekdayKeys[static_cast<size_t>(*day - 1)]);
      // Repeats still add to the text but count once here, so "1,1,2,3,4,5,6" is seven entries but
      // six days and is listed day by day.
      if (std::find(days.begin(), days.end(), *day) == days.end()) days.push_back(*day);
    }
  }
  // "Every day" only when the seven entries are the seven days, not by the count alone.
  if (parts.size() == kMaxWeekdays && days.size() == kMaxWeekdays)
    return shell::AppTranslationService::translate("每天");
  return text;
}

// weeksStr is used only when weekData can't be read as numbers. An empty weekData gives an empty
// text, not the stored one.
std::string PlanModel::shownWeeks() const { return weeksStrOf(weekData).value_or(weeksStr); }

PlanModel PlanModel::fromCgi(int64_t word) {
  PlanModel plan;
  const bool negative = word < 0;
  // In 64 bits: the magnitude of the most negative 32-bit word is 2^31.
  const uint64_t magnitude = negative ? uint64_t(0) - static_cast<uint64_t>(word) : static_cast<uint64_t>(word);
  // The markers and oversized words return the untouched plan, so sum has no value and tells an
  // empty place from a real entry.
  if (word == 0 || word == 1 || word == -1 || magnitude >> kWordBits != 0) return plan;
  std::array<int, kWordBits> bits{};
  for (int i = 0; i < kWordBits; ++i) bits[static_cast<size_t>(i)] = static_cast<int>((magnitude >> i) & 1u);
  // Bit 31 records the sign and reaches only the debug text; the times and weekdays come from bits
  // 0 to 30.
  bits[kWordBits - 1] = negative ? 1 : 0;
  int64_t start = 0, end = 0;
  // Word 37978592 is 480 + (1080 << 12) + (1 << 25): start "08:00", end "18:00", weekday 1.
  for (int i = 0; i < kMinuteBits; ++i) {
    start += int64_t{bits[static_cast<size_t>(i)]} << i;
    end += int64_t{bits[static_cast<size_t>(kEndShift + i)]} << i;
  }
  std::vector<std::string> days;
  for (int day = 1; day <= 6; ++day)
    if (bits[static_cast<size_t>(kWeekShift + day)]) days.push_back(std::to_string(day));
  // Sunday is added last although its bit is lowest, so weekData runs from Monday: bits 24 and 25
  // give "1,7".
  if (bits[kWeekShift]) days.emplace_back("7");
  plan.startTime = minutesToHours(start);
  plan.endTime = minutesToHours(end);
  plan.weekData = join(days);
  plan.weeksStr = weeksStrOf(plan.weekData).value_or(std::string());
  plan.sum = word;
  std::string bitText;
  for (int b : bits) bitText += std::to_string(b);
  debugLine("plan bits: " + bitText);
  return plan;
}

core::Result<PlanModel> PlanModel::fromPlans(int64_t startMinute, int64_t endMinute,
                                             const std::vector<std::string>& weekdays, const std::string&,
                                             std::optional<int64_t> type, std::optional<int64_t> duration) {
  // Checked before packing, because the loop below copies just the low 12 bits and would silently
  // cut a larger minute.
  if (startMinute < 0 || startMinute > kMaxStartMinute || endMinute < 0 || endMinute > kMaxEndMinute)
    return core::Result<PlanModel>::failure("bad_plan", "plan minutes outside 0..1440 (start) or 0..1499 (end)");
  PlanModel plan;
  plan.startTime = minutesToHours(startMinute);
  plan.endTime = minutesToHours(endMinute);
  // Joined before the weekdays are checked so that the failure message can quote the list.
  plan.weekData = join(weekdays);
  // Every entry is checked before the texts are made: seven entries read as "every
  // day", so a list that is not the seven days would show one schedule and send another.
  const auto days = weekdayNumbers(weekdays);
  if (!days) {
    return core::Result<PlanModel>::failure("bad_plan",
                                            "weekdays must be distinct numbers 1 to 7: " + plan.weekData);
  }
  plan.weeksStr = weeksStrOf(plan.weekData).value_or(std::string());

  plan.tmps.assign(kWordBits, 0);
  for (int i = 0; i < kMinuteBits; ++i) {
    plan.tmps[static_cast<size_t>(i)] = static_cast<int>((startMinute >> i) & 1);
    plan.tmps[static_cast<size_t>(kEndShift + i)] = static_cast<int>((endMinute >> i) & 1);
  }
  for (int i = 0; i < 7; ++i) {
    // Bit 24 stands for weekday 7 and bits 25 to 30 for 1 to 6, the reverse of the reading in
    // fromCgi().
    const int64_t day = i == 0 ? 7 : i;
    plan.tmps[static_cast<size_t>(kWeekShift + i)] = std::find(days->begin(), days->end(), day) != days->end() ? 1 : 0;
  }
  int64_t sum = 0;
  // Stops before bit 31, so the word is never negative and fits a signed 32-bit integer.
  for (int i = 0; i < kWordBits - 1; ++i) sum += int64_t{plan.tmps[static_cast<size_t>(i)]} << i;
  plan.sum = sum;
  plan.modeType = type;
  plan.wakeInterval = duration;
  debugLine("=>pan:\n start:" + plan.startTime + "\n end:" + plan.endTime + "\n weeksStr:" + plan.weeksStr +
            "\n weekData:" + plan.weekData + "\n sum:" + std::to_string(sum));
  return core::Result<PlanModel>::success(std::move(plan));
}

// Goes through decimal texts so that both overloads share one set of checks; a 0, an 8 or a
// repeated day fails there.
core::Result<PlanModel> PlanModel::fromPlans(int64_t startMinute, int64_t endMinute, const std::vector<int64_t>& weekdays,
                                             const std::string& deviceId, std::optional<int64_t> type,
                                             std::optional<int64_t> duration) {
  std::vector<std::string> texts;
  for (int64_t day : weekdays) texts.push_back(std::to_string(day));
  return fromPlans(startMinute, endMinute, texts, deviceId, type, duration);
}

}  // namespace model
