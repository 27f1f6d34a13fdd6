// A plan's card on the plan list: its position, for work-mode plans the mode name,
// start and end (with "次日" when it ends the next day) and the lit weekday chips.
// The privacy card is the same without a mode name, 160 high, "次日" between the
// columns. A click on the card calls `open`. PlanCell is the plan list's card: it
// finds the list's PlanCellLogic and opens the editor on its plan.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "model/records/plan_model.h"

namespace pages::plans {

struct PlanCellSpec {
  int position = 1;          // counted from 1
  QString modeName;          // empty: none shown
  bool privacyCard = false;  // the privacy card's form
  bool nextDay = false;      // the plan ends the next day
};

QWidget* makePlanCell(const model::PlanModel& plan, const PlanCellSpec& spec, const std::vector<QString>& weekChips,
                      std::function<void()> open);

}  // namespace pages::plans

namespace pages {

class PlanCell {
 public:
  // The card of the plan at `index` of the shown list.
  static QWidget* make(const model::PlanModel& plan, int index);
};

}  // namespace pages
