// The plan list controller's roles, one per view. The controller implements them all
// and registers itself under each with the state's tag; a view finds its role with
// planListRole<Role>() and calls only what that role declares.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "core/service_locator.h"
#include "model/records/plan_model.h"
#include "pages/app_device_plan_common/plan_type.h"
#include "pages/app_device_plan_list/app_device_plan_list_state.h"

namespace pages {

// The head: which kind the page shows.
class TopTitleLogic {
 public:
  static constexpr const char* kTypeName = "TopTitleLogic";
  virtual ~TopTitleLogic() = default;
  virtual plans::PlanType shownPlanType() const = 0;
};

// The empty view: its button adds a plan without the limit check.
class NoPlanLogic {
 public:
  static constexpr const char* kTypeName = "NoPlanLogic";
  virtual ~NoPlanLogic() = default;
  // From the add bar (`fromBar`) a full list shows "最多只能添加21个定时计划" in `page`
  // and opens nothing. False when nothing was opened.
  virtual bool addPlan(QWidget* page, bool fromBar) = 0;
};

// What the card lists show: the shown kind's plans, in the model's order.
class PlanCardsLogic {
 public:
  virtual ~PlanCardsLogic() = default;
  virtual std::vector<model::PlanModel> shownPlans() const = 0;
};

class MotionPlanLogic : public PlanCardsLogic {
 public:
  static constexpr const char* kTypeName = "MotionPlanLogic";
};

class HumanPlanLogic : public PlanCardsLogic {
 public:
  static constexpr const char* kTypeName = "HumanPlanLogic";
};

class RecordtimePlanLogic : public PlanCardsLogic {
 public:
  static constexpr const char* kTypeName = "RecordtimePlanLogic";
};

// A plan's card: the weekday chips, the mode name of a work-mode plan, and opening the
// editor on the plan at `index` (false when no plan dialog is there to push on).
class PlanCellLogic {
 public:
  static constexpr const char* kTypeName = "PlanCellLogic";
  virtual ~PlanCellLogic() = default;
  virtual const std::vector<QString>& normalWeeks() const = 0;
  virtual QString planModeName(const model::PlanModel& plan) const = 0;  // empty: none shown
  virtual bool cellPlainEdit(int index) = 0;
};

// The privacy cards.
class PrivacyPlayLogic : public PlanCardsLogic {
 public:
  static constexpr const char* kTypeName = "PrivacyPlayLogic";
  virtual const std::vector<QString>& normalWeeks() const = 0;
  virtual bool isShowNextDay(const model::PlanModel& plan) const = 0;
  virtual bool privacyeditPlan(int index) = 0;
};

// The open plan list's `Role`; the page's controller registers every role while it lives.
template <typename Role>
Role& planListRole() {
  return core::Locator::global().find<Role>(AppDevicePlanListState::kTypeName);
}

}  // namespace pages
