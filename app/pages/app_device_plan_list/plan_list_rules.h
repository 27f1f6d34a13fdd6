// The plan list's tables: the head (title, subtitle, icon) per kind, which body a kind
// shows, and the limit of a list.
#pragma once

#include "pages/app_device_plan_common/plan_type.h"

namespace pages::plans {

struct PlanListHead {
  const char* title;     // translation key; empty for kinds without a head
  const char* subtitle;  // translation key
  int icon;              // code point in the settings icon font
};
PlanListHead planListHead(PlanType type);

enum class PlanListBody { nothing, motionPlan, humanPlan, recordtimePlan, privacyPlay };
// Which view stands in the body while the list holds plans (an empty list shows the
// empty view for every kind but those whose body is nothing).
PlanListBody planListBody(PlanType type);

// The add bar is left out exactly when the kind has a body and its list is empty.
bool planListHidesAddBar(PlanType type, size_t planCount);

constexpr size_t kMaxPlans = 21;

bool isAiOrFireType(PlanType type);

}  // namespace pages::plans
