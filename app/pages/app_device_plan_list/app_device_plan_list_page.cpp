#include "pages/app_device_plan_list/app_device_plan_list_page.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/navigator.h"
#include "pages/app_device_plan_common/plan_icons.h"
#include "pages/app_device_plan_common/work_mode_plan_utils.h"
#include "pages/app_device_plan_list/plan_cell.h"
#include "pages/app_device_plan_list/plan_list_rules.h"
#include "pages/app_device_plan_common/plan_title_bar.h"
#include "shell/translations/tr.h"
#include "widgets/message_dialog/navigator_dialog.h"

namespace pages {

namespace {

using shell::trNoop;

using plans::PlanType;

QPushButton* blueButton(const char* key, const char* name) {
  auto* button = new QPushButton(shell::trKey(key));
  button->setObjectName(QString::fromLatin1(name));
  button->setFixedHeight(44);
  button->setStyleSheet(QStringLiteral("background: #1e88e5; color: white; border-radius: 8px; font-size: 16px;"));
  return button;
}

QWidget* head(PlanType type) {
  const plans::PlanListHead text = plans::planListHead(type);
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("planListHead"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(24, 8, 24, 12);
  column->addWidget(plans::planIcon(text.icon, 50, QColor(0x1e, 0x88, 0xe5)));
  for (const auto& [key, style] : {std::pair{text.title, "font-size: 17px; font-weight: bold;"},
                                   std::pair{text.subtitle, "font-size: 14px; color: #888;"}}) {
    auto* label = new QLabel(*key ? shell::trKey(key) : QString());
    label->setObjectName(QString::fromLatin1(key == text.title ? "planListTitle" : "planListSubtitle"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QString::fromLatin1(style));
    column->addWidget(label);
  }
  return box;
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
  column->addWidget(head(type));

  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  column->addWidget(body, 1);
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("planListAddBar"));
  bar->setFixedHeight(60);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(16, 8, 16, 8);
  auto* addMore = blueButton(trNoop("继续添加"), "planListAddMore");
  connect(addMore, &QPushButton::clicked, this, [this, &logic] { logic.addPlan(this, true); });
  barRow->addWidget(addMore);
  column->addWidget(bar);

  const auto rebuild = [this, body, bodyColumn, bar, &logic, &state, type] {
    while (QLayoutItem* item = bodyColumn->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    bar->setVisible(!logic.getShowBottom());
    const model::ModelPtr device = state.deviceModel.value();
    const plans::PlanListBody kind = plans::planListBody(type);
    if (!device || kind == plans::PlanListBody::nothing) {
      bodyColumn->addStretch();
      return;
    }
    const std::vector<model::PlanModel> plansShown = plans::plansOf(plans::planListOf(*device, type));
    if (plansShown.empty()) {
      auto* empty = new QWidget;
      empty->setObjectName(QStringLiteral("planListEmpty"));
      auto* emptyColumn = new QVBoxLayout(empty);
      emptyColumn->addStretch();
      // Half the window's width plus 20, 80 high.
      const QWidget* window = core::Navigator::root() ? core::Navigator::root()->window() : nullptr;
      emptyColumn->addWidget(plans::noPlanPicture((window ? window->width() : 600) / 2 + 20, 80), 0, Qt::AlignHCenter);
      auto* none = new QLabel(shell::trKey("你还没有定时计划哦"));
      none->setAlignment(Qt::AlignCenter);
      none->setStyleSheet(QStringLiteral("color: #888; font-size: 15px;"));
      emptyColumn->addWidget(none);
      auto* add = blueButton(trNoop("添加计划"), "planListAdd");
      add->setFixedWidth(200);
      connect(add, &QPushButton::clicked, this, [this, &logic] { logic.addPlan(this, false); });
      emptyColumn->addWidget(add, 0, Qt::AlignHCenter);
      emptyColumn->addStretch(2);
      bodyColumn->addWidget(empty);
      return;
    }
    auto* note = new QLabel(shell::trKey("定时可能会存在30秒左右的误差"));
    note->setStyleSheet(QStringLiteral("color: #888; font-size: 13px; padding: 4px 16px;"));
    bodyColumn->addWidget(note);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("planListCards"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* cards = new QWidget;
    auto* cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    const bool privacy = kind == plans::PlanListBody::privacyCards;
    for (size_t i = 0; i < plansShown.size(); ++i) {
      const model::PlanModel& plan = plansShown[i];
      plans::PlanCellSpec spec{static_cast<int>(i) + 1, {}, privacy};
      if (plans::isWorkModeType(type))
        spec.modeName = plans::WorkModePlanUtils::modeName(plans::workModeTypeOf(plan.modeType), *device);
      const int index = static_cast<int>(i);
      cardColumn->addWidget(plans::makePlanCell(plan, spec, state.normalWeeks, [&logic, index, privacy] {
        if (privacy) logic.privacyeditPlan(index);
        else logic.cellPlainEdit(index);
      }));
    }
    cardColumn->addStretch();
    scroll->setWidget(cards);
    bodyColumn->addWidget(scroll);
  };
  rebuild();
  if (const model::ModelPtr device = state.deviceModel.value())
    plans::planListOf(*device, type).listen(this, [rebuild](const auto&) { rebuild(); });
  return root;
}

}  // namespace pages
