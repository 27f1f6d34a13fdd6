/*
 * Holds the tab's rules as functions without state of their own: which recording type a camera is
 * in, what a card status allows, and the texts and values derived from them. The layout, the rows
 * and the format logic share the status checks, so a status code means the same in each. Missing
 * or unreadable input gives a neutral result such as 0, an empty value or false.
 */
#include "pages/app_device_tf_video/tf_video_rules.h"

#include <QStringList>
#include <charconv>
#include <cmath>

#include "model/records/plan_model.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"

namespace pages::tf_video {
namespace {

struct TypeRow {
  RecordType type;
  const char* key;
};
// Entries must stay in the enum's order, counting from 0: recordTypeKey uses the type as an index
// and never compares the type field.
constexpr std::array<TypeRow, 6> kTypeNames{{
    {RecordType::RecordNone, shell::trNoop("不录像")},
    {RecordType::RecordDay, shell::trNoop("24小时录像")},
    {RecordType::RecordPlan, shell::trNoop("计划录像")},
    {RecordType::RecordMotionPlan, shell::trNoop("移动侦测录像")},
    {RecordType::RecordAovPlan, shell::trNoop("不录像")},
    {RecordType::RecordSmart, shell::trNoop("智能录像模式")},
}};

struct StatusRow {
  const char* code;
  const char* key;
};
constexpr std::array<StatusRow, 3> kStatusLines{{
    {"3", shell::trNoop("文件系统错误")},
    {"4", shell::trNoop("正在格式化")},
    {"5", shell::trNoop("未挂载")},
}};
constexpr const char* kNoCard = shell::trNoop("未检测到TF卡");

// The resolution names: the recording time, then the picture.
constexpr std::array<std::pair<const char*, const char*>, 3> kResolutionNames{{
    {shell::trNoop("录像时间超短"), shell::trNoop("超高清")},
    {shell::trNoop("录像时间短"), shell::trNoop("高清")},
    {shell::trNoop("录像时间长"), shell::trNoop("普清")},
}};

// Accepts only a complete whole number. Missing or empty text, trailing characters and overflow
// give 0, so "100" gives 100 and "100MB" gives 0. A minus sign is accepted, so callers check for
// negative values.
int64_t megabytes(const std::optional<std::string>& text) {
  if (!text || text->empty()) return 0;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  return error == std::errc() && end == text->data() + text->size() ? value : 0;
}

bool isOne(const std::optional<int64_t>& value) { return value && *value == 1; }

// An unread status matches no code, so such a card is neither usable, finished nor open to
// formatting.
bool statusIs(const std::optional<std::string>& status, std::initializer_list<const char*> codes) {
  if (!status) return false;
  for (const char* code : codes)
    if (*status == code) return true;
  return false;
}

// "HH:mm" as hour and minute; none for another shape.
std::optional<std::pair<int, int>> hourMinute(const std::string& text) {
  const QStringList parts = QString::fromStdString(text).split(QLatin1Char(':'));
  if (parts.size() != 2) return std::nullopt;
  bool hourOk = false;
  bool minuteOk = false;
  const int hour = parts[0].toInt(&hourOk);
  const int minute = parts[1].toInt(&minuteOk);
  // Only the number format is checked, not the range, so "24:00" is accepted as 24 and 0.
  if (!hourOk || !minuteOk) return std::nullopt;
  return std::pair{hour, minute};
}

}  // namespace

// Several flags may be set at once and the first match wins: with recordTimeEnable and
// recordPlanEnable both 1 the type is RecordDay.
RecordType recordTypeOf(const model::DeviceModel& device) {
  if (isOne(device.recordTimeEnable.value())) return RecordType::RecordDay;
  if (isOne(device.recordPlanEnable.value())) return RecordType::RecordPlan;
  if (isOne(device.motionRecordPlanEnable.value())) return RecordType::RecordMotionPlan;
  if (isOne(device.aovRecordPlanEnable.value())) return RecordType::RecordAovPlan;
  if (device.smartVideoRecordingMode.value() == 1) return RecordType::RecordSmart;
  return RecordType::RecordNone;
}

const char* recordTypeKey(RecordType type) { return kTypeNames[static_cast<size_t>(type)].key; }

bool cardUsable(const std::optional<std::string>& status) { return statusIs(status, {"1", "2"}); }
// "0" ends a poll too, although it is no usable card; the format logic treats it as a failure
// afterwards.
bool formatFinished(const std::optional<std::string>& status) { return statusIs(status, {"0", "1", "2"}); }
// Unlike cardUsable this includes "3", so a card with a file system error can still be formatted.
bool formatAllowed(const std::optional<std::string>& status) { return statusIs(status, {"1", "2", "3"}); }

QString freeShare(const std::optional<std::string>& total, const std::optional<std::string>& free) {
  const int64_t all = megabytes(total);
  const int64_t left = megabytes(free);
  // Rules out division by zero and impossible pairs such as more free space than total. Otherwise
  // 250 free of 1000 gives "25%".
  if (all < 1 || left < 0 || all < left) return QStringLiteral("0%");
  return QString::number(std::llround(static_cast<double>(left) / static_cast<double>(all) * 100.0)) +
         QStringLiteral("%");
}

std::optional<CardView> cardView(const std::optional<std::string>& status, const std::optional<std::string>& total,
                                 const std::optional<std::string>& free) {
  if (!status) return std::nullopt;
  CardView view;
  const bool usable = cardUsable(status);
  if (usable) {
    view.line = shell::trKey("存储状态") + QStringLiteral(": ") + shell::trKey("剩余") + QStringLiteral(" ") +
                freeShare(total, free);
  } else {
    // The no-card text is the default, and a known status code then replaces it.
    view.line = shell::trKey(kNoCard);
    for (const StatusRow& row : kStatusLines)
      if (*status == row.code) view.line = shell::trKey(row.key);
  }
  const int64_t all = megabytes(total);
  // A total of 0 means unknown or unreadable, and the view then has neither bar nor scale.
  if (all != 0) {
    // A full card shows a full bar: the used share whenever the total is known.
    const int64_t left = megabytes(free);
    double fill = 0;
    // The fill is the used share: total 1000 and free 250 give 0.75. A card that is not usable
    // keeps an empty bar.
    if (usable && all > 0 && left >= 0 && left <= all) fill = static_cast<double>(all - left) / static_cast<double>(all);
    view.fill = fill;
    view.scale = statusIs(status, {"1", "2", "4"});
  }
  return view;
}

QString timeString(const model::PlanModel& plan) {
  const auto start = hourMinute(plan.startTime);
  const auto end = hourMinute(plan.endTime);
  // An end equal to the start also counts as the next day, so 08:00 to 08:00 is a full day. 22:00
  // to 06:00 is marked as well, while 08:00 to 09:00 is not. If either time cannot be read, the
  // texts are joined unmarked.
  const bool nextDay =
      start && end && (end->first < start->first || (end->first == start->first && start->second >= end->second));
  const QString from = QString::fromStdString(plan.startTime);
  const QString to = QString::fromStdString(plan.endTime);
  if (!nextDay) return from + QStringLiteral("-") + to;
  return from + QStringLiteral("- ") + shell::trKey("次日") + QStringLiteral(" ") + to;
}

std::array<int64_t, 3> resolutionOrder(const std::string& language) {
  // Only the display order changes; the numbers keep their meaning.
  if (language == "pl") return {2, 1, 0};
  return {0, 1, 2};
}

QString resolutionName(int64_t value, const std::string& language) {
  if (value < 0 || value >= static_cast<int64_t>(kResolutionNames.size())) return {};
  const auto& [time, picture] = kResolutionNames[static_cast<size_t>(value)];
  // English and Greek show the recording time alone; other languages add the picture name after a
  // dash.
  if (language == "en" || language == "el") return shell::trKey(time);
  return shell::trKey(time) + QStringLiteral("-") + shell::trKey(picture);
}

// Gives exactly kPlanSlots words. Null plans and plans without a sum are skipped and the later
// ones move up, extra plans are dropped, and free slots hold -1.
std::vector<int64_t> planWords(const std::vector<model::DeviceModel::Ptr<model::PlanModel>>& plans) {
  std::vector<int64_t> words;
  for (const auto& plan : plans)
    if (plan && plan->sum && words.size() < kPlanSlots) words.push_back(*plan->sum);
  words.resize(kPlanSlots, -1);
  return words;
}

QString joinedText(const char* first, const char* second, const std::string& language) {
  // Chinese joins the two words directly; other languages need a space between them.
  const QString gap = language == "zh" ? QString() : QStringLiteral(" ");
  return shell::trKey(first) + gap + shell::trKey(second);
}

std::string currentLanguage() {
  // Before a locale is set, the language of a default UiLocale is used.
  return shell::AppTranslationService::currentLocale().value_or(shell::UiLocale{}).language;
}

}  // namespace pages::tf_video
