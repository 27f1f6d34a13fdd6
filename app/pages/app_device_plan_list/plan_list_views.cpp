/*
 * Provides the head, the empty view and the card lists that the page puts into its layout. Each
 * view looks up its role in the locator while it is being constructed, so the controller has to be
 * registered first and still open. The card lists copy their plans once and do not follow later
 * changes; the page replaces them instead. They share PlanCards and differ in the role they ask
 * and in how a card is made.
 */
#include "pages/app_device_plan_list/plan_list_views.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/navigator.h"
#include "pages/app_device_plan_common/plan_icons.h"
#include "pages/app_device_plan_list/plan_cell.h"
#include "pages/app_device_plan_list/plan_list_roles.h"
#include "pages/app_device_plan_list/plan_list_rules.h"
#include "translations/tr.h"

namespace pages {

QPushButton* planListButton(const char* key, const char* name) {
  auto* button = new QPushButton(shell::trKey(key));
  button->setObjectName(QString::fromLatin1(name));
  button->setFixedHeight(44);
  button->setStyleSheet(QStringLiteral("background: #1e88e5; color: white; border-radius: 8px; font-size: 16px;"));
  return button;
}

TopTitle::TopTitle(QWidget* parent) : QWidget(parent) {
  const plans::PlanListHead text = plans::planListHead(planListRole<TopTitleLogic>().shownPlanType());
  setObjectName(QStringLiteral("planListHead"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 8, 24, 12);
  column->addWidget(plans::planIcon(text.icon, 50, QColor(0x1e, 0x88, 0xe5)));
  for (const auto& [key, style] : {std::pair{text.title, "font-size: 17px; font-weight: bold;"},
                                   std::pair{text.subtitle, "font-size: 14px; color: #888;"}}) {
    // An empty key gives a blank label without a translation lookup.
    auto* label = new QLabel(*key ? shell::trKey(key) : QString());
    label->setObjectName(QString::fromLatin1(key == text.title ? "planListTitle" : "planListSubtitle"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QString::fromLatin1(style));
    column->addWidget(label);
  }
}

NoPlan::NoPlan(QWidget* parent) : QWidget(parent) {
  NoPlanLogic& logic = planListRole<NoPlanLogic>();
  setObjectName(QStringLiteral("planListEmpty"));
  auto* column = new QVBoxLayout(this);
  column->addStretch();
  // Half the window's width plus 20, 80 high.
  const QWidget* window = core::Navigator::root() ? core::Navigator::root()->window() : nullptr;
  // The width is taken once, at construction. A window 1000 wide gives 1000 / 2 + 20 = 520;
  // without a root window, 600 is assumed, which gives 320.
  column->addWidget(plans::noPlanPicture((window ? window->width() : 600) / 2 + 20, 80), 0, Qt::AlignHCenter);
  auto* none = new QLabel(shell::trKey("你还没有定时计划哦"));
  none->setAlignment(Qt::AlignCenter);
  none->setStyleSheet(QStringLiteral("color: #888; font-size: 15px;"));
  column->addWidget(none);
  auto* add = planListButton(shell::trNoop("添加计划"), "planListAdd");
  add->setFixedWidth(200);
  // With this view as the context, the connection ends when a rebuild of the body deletes it.
  connect(add, &QPushButton::clicked, this, [this, &logic] { logic.addPlan(this, false); });
  column->addWidget(add, 0, Qt::AlignHCenter);
  column->addStretch(2);
}

// The card function is called during construction and not kept. It receives each plan with its
// place in the shown list, and a click later hands that same number to the controller.
PlanCards::PlanCards(const std::vector<model::PlanModel>& shown, const CardOf& card, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* note = new QLabel(shell::trKey("定时可能会存在30秒左右的误差"));
  note->setStyleSheet(QStringLiteral("color: #888; font-size: 13px; padding: 4px 16px;"));
  column->addWidget(note);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("planListCards"));
  // Lets the cards take the viewport's full width instead of staying at their own size hint.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* cards = new QWidget;
  auto* cardColumn = new QVBoxLayout(cards);
  cardColumn->setContentsMargins(0, 0, 0, 0);
  cardColumn->setSpacing(0);
  for (size_t i = 0; i < shown.size(); ++i) cardColumn->addWidget(card(shown[i], static_cast<int>(i)));
  // Takes up the spare height, so that a few fixed-height cards stay together at the top.
  cardColumn->addStretch();
  // The scroll area takes ownership of the widget, which already has its layout and cards at this
  // point.
  scroll->setWidget(cards);
  column->addWidget(scroll);
}

// shownPlans returns a temporary that lives until the base constructor has finished, which is as
// long as PlanCards uses its reference.
MotionPlan::MotionPlan(QWidget* parent) : PlanCards(planListRole<MotionPlanLogic>().shownPlans(), &PlanCell::make, parent) {}
HumanPlan::HumanPlan(QWidget* parent) : PlanCards(planListRole<HumanPlanLogic>().shownPlans(), &PlanCell::make, parent) {}
RecordtimePlan::RecordtimePlan(QWidget* parent)
    : PlanCards(planListRole<RecordtimePlanLogic>().shownPlans(), &PlanCell::make, parent) {}

// Delegates so that the role is looked up once and has a name that the card function below can
// capture.
PrivacyPlay::PrivacyPlay(QWidget* parent) : PrivacyPlay(planListRole<PrivacyPlayLogic>(), parent) {}
PrivacyPlay::PrivacyPlay(PrivacyPlayLogic& logic, QWidget* parent)
    : PlanCards(
          logic.shownPlans(),
          [&logic](const model::PlanModel& plan, int index) {
            // Same counting as on the ordinary cards, but with no mode name and the privacy form
            // switched on; the click goes to privacyeditPlan.
            const plans::PlanCellSpec spec{index + 1, {}, true, logic.isShowNextDay(plan)};
            return plans::makePlanCell(plan, spec, logic.normalWeeks(), [&logic, index] { logic.privacyeditPlan(index); });
          },
          parent) {}

}  // namespace pages
