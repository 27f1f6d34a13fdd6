// The memory-card recording tab's rules that need no device: the recording type a
// camera's values give and its name, the card's status line, bar and scale, a plan's
// time text, the resolution names and their order, the plan words sent for a plan list,
// and the texts made of two translated parts.
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/rx.h"
#include "model/view_model/device_model.h"

namespace model {
class PlanModel;
}

namespace pages {

enum class RecordType { RecordNone, RecordDay, RecordPlan, RecordMotionPlan, RecordAovPlan, RecordSmart };

namespace tf_video {

inline constexpr size_t kPlanSlots = 21;

// The first of all day, timed plans, motion plans, AOV plans and smart mode that is on.
RecordType recordTypeOf(const model::DeviceModel& device);
// The key shown for a type (the AOV type shows as no recording).
const char* recordTypeKey(RecordType type);

// The card is present and usable ("1", "2").
bool cardUsable(const std::optional<std::string>& status);
// A format is over once the card reports one of these ("0", "1", "2").
bool formatFinished(const std::optional<std::string>& status);
// The format button acts for "1", "2" and "3".
bool formatAllowed(const std::optional<std::string>& status);

struct CardView {
  QString line;                // translated status line
  std::optional<double> fill;  // the bar's fill 0..1; none: no bar
  bool scale = false;          // the 0 % .. 100 % labels
};
// The status row of a card; none while the status was not read.
std::optional<CardView> cardView(const std::optional<std::string>& status, const std::optional<std::string>& total,
                                 const std::optional<std::string>& free);
// The free share "N%" ("0%" for implausible figures).
QString freeShare(const std::optional<std::string>& total, const std::optional<std::string>& free);

// "08:00-09:30", or "22:00- 次日 06:00" for a plan that runs into the next day.
QString timeString(const model::PlanModel& plan);

// The entries of the resolution sheet in their order for a language.
std::array<int64_t, 3> resolutionOrder(const std::string& language);
// The translated name of a resolution value; empty for other values.
QString resolutionName(int64_t value, const std::string& language);

// The words of a list in order, padded with -1 to 21 entries.
std::vector<int64_t> planWords(const std::vector<model::DeviceModel::Ptr<model::PlanModel>>& plans);

// Two translated parts joined directly in Chinese, with one blank otherwise.
QString joinedText(const char* first, const char* second, const std::string& language);

// The current interface language code ("zh", "en", ...).
std::string currentLanguage();

}  // namespace tf_video
}  // namespace pages
