// The kinds of timed plans and the one table the plan pages share: per kind, the
// device model's list that holds its plans and the device settings operation that
// takes its 21 slots (with the switch value a save and a deletion send).
#pragma once

#include <QCoroTask>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/interface/provider_types.h"
#include "model/view_model/ai_type.h"
#include "model/view_model/device_model.h"

namespace model {
class IDeviceSettingProvider;
}

namespace pages::plans {

enum class PlanType {
  none,
  motion,
  human,
  pir,
  record,
  recordMotion,
  privacy,
  whiteLight,
  areaIntrusion,
  personStay,
  illegalParking,
  crossBorder,
  offPostMonitor,
  carRetrograde,
  packageDetect,
  fire,
  lowPower,
  aov,
  constantPower,
  continuousPower,
  superPower,
};

using PlanList = core::RxList<model::DeviceModel::Ptr<model::PlanModel>>;

// How a kind's slots reach the device.
enum class PlanSend { none, motionAlarm, privacy, record, recordMotion, ai, workMode };

struct PlanTypeRow {
  PlanType type;
  std::string_view name;
  PlanList model::DeviceModel::*list;
  PlanSend send;
  int64_t saveValue;    // the switch (or, for motion alarms, the alarm kind) a save sends
  int64_t deleteValue;  // the same for a deletion
  std::optional<model::AiType> aiType;
};

const PlanTypeRow& planTypeRow(PlanType type);
// "PlanType." followed by the member name.
std::string planTypeText(PlanType type);
bool isWorkModeType(PlanType type);
// The device model's list for the kind.
PlanList& planListOf(model::DeviceModel& device, PlanType type);

// Work-mode plans: the mode type a kind stands for (1 power saving, 2 AOV, 3 constant
// power, 4 super power saving, 5 continuous) and back (any other number: power saving).
int64_t modeTypeOf(PlanType type);
PlanType workModeTypeOf(std::optional<int64_t> modeType);

// A copy of the list's plans, in order.
std::vector<model::PlanModel> plansOf(const PlanList& list);

// The list as the device model keeps it (shared plan objects), from plain plans.
std::vector<model::DeviceModel::Ptr<model::PlanModel>> pointersOf(const std::vector<model::PlanModel>& plans);

// Whether `list` still holds the plan that was opened (same word) at `index`: a list
// read again while a plan page was open may be shorter or hold another plan there.
bool holdsOpenedPlan(const std::vector<model::PlanModel>& list, size_t index, const std::optional<model::PlanModel>& opened);

// The words of a kind's slots: `words` padded with -1 to 21 entries (a longer list is
// kept whole; the list page refuses a 22nd plan).
model::IntList padToSlots(model::IntList words);
constexpr size_t kPlanSlots = 21;

// Sends a timed plan kind's 21 slots with the switch `value` (a work-mode kind goes
// through its own payload and is refused here, as are kinds nothing is sent for).
QCoro::Task<bool> sendPlanSlots(model::IDeviceSettingProvider& settings, model::ModelPtr device, PlanType type,
                                model::IntList words, int64_t value);

}  // namespace pages::plans
