/*
 * Lays the page out once and afterwards swaps only its middle part. The title bar, head and add
 * bar are built a single time, while rebuild empties the body and fills it from the controller's
 * current plans. It runs once during the build and again when the shown list reports a change. The
 * plan kind is read at build time, so a later change of planType would not reach the body.
 */
#include "pages/app_device_plan_list/app_device_plan_list_page.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "core/navigator.h"
#include "pages/app_device_plan_common/plan_title_bar.h"
#include "pages/app_device_plan_list/plan_list_rules.h"
#include "pages/app_device_plan_list/plan_list_views.h"
#include "translations/tr.h"

namespace pages {

namespace {

using plans::PlanListBody;
using plans::PlanType;

// The body's view for a list that holds plans.
QWidget* cardsView(PlanListBody body) {
  switch (body) {
    case PlanListBody::motionPlan:
      return new MotionPlan;
    case PlanListBody::humanPlan:
      return new HumanPlan;
    case PlanListBody::recordtimePlan:
      return new RecordtimePlan;
    case PlanListBody::privacyPlay:
      return new PrivacyPlay;
    // The page handles this kind before it calls here, so the null below never reaches addWidget.
    case PlanListBody::nothing:
      break;
  }
  return nullptr;
}

}  // namespace

QWidget* AppDevicePlanListPage::buildLayout() {
  AppDevicePlanListLogic& logic = controller();
  AppDevicePlanListState& state = logic.state();
  const PlanType type = state.planType;
  auto* root = new QWidget;
  auto* column = new QVBoxLayout(root);
  column->setContentsMargins(0, 0, 0, 0);

  column->addLayout(planDialogTitleBar(QStringLiteral("planListBack")));
  column->addWidget(new TopTitle);

  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  column->addWidget(body, 1);
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("planListAddBar"));
  bar->setFixedHeight(60);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(16, 8, 16, 8);
  auto* addMore = planListButton(shell::trNoop("继续添加"), "planListAddMore");
  connect(addMore, &QPushButton::clicked, this, [this, &logic] { logic.addPlan(this, true); });
  barRow->addWidget(addMore);
  column->addWidget(bar);

  // The listener keeps this lambda after buildLayout has returned, so the layout and bar pointers
  // are copied, while logic and state refer to the controller's own objects.
  const auto rebuild = [bodyColumn, bar, &logic, &state, type] {
    // The views find their roles, which the controller's close has removed.
    if (logic.isClosed()) return;
    // takeAt gives up the layout item but leaves its widget a child of the body. Both are deleted,
    // or old cards would remain on screen under the new ones.
    while (QLayoutItem* item = bodyColumn->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    bar->setVisible(!logic.getShowBottom());
    const PlanListBody kind = plans::planListBody(type);
    if (!state.deviceModel.value() || kind == PlanListBody::nothing) {
      bodyColumn->addStretch();
      return;
    }
    bodyColumn->addWidget(logic.shownPlans().empty() ? new NoPlan : cardsView(kind));
  };
  rebuild();
  if (const model::ModelPtr device = state.deviceModel.value())
    plans::planListOf(*device, type).listen(this, [rebuild](const auto&) { rebuild(); });
  return root;
}

}  // namespace pages
