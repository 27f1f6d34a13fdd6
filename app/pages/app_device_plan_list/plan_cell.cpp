/*
 * Builds a plan's card as a fixed-height widget with a header, the two times and the weekday
 * chips. makePlanCell knows nothing of the controller: it works from the plan, a PlanCellSpec, the
 * chip names and a callback, which lets ordinary and privacy cards share it. PlanCell::make
 * supplies these from the PlanCellLogic role. A card is a snapshot, and a changed list gets new
 * cards.
 */
#include "pages/app_device_plan_list/plan_cell.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "pages/app_device_plan_common/plan_cards.h"
#include "pages/app_device_plan_list/plan_list_roles.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"

namespace pages::plans {

namespace {

using shell::trNoop;

class ClickableCard : public QFrame {
 public:
  explicit ClickableCard(std::function<void()> open) : open_(std::move(open)) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Opens on release, and only while the pointer is still over the card, so dragging off it
    // cancels the click. The plain labels inside ignore mouse events, which therefore reach the
    // card too. An empty function is skipped because calling it would throw.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && open_) open_();
  }

 private:
  std::function<void()> open_;
};

QLabel* label(const QString& text, const char* style) {
  auto* out = new QLabel(text);
  out->setStyleSheet(QString::fromLatin1(style));
  return out;
}

QVBoxLayout* timeColumn(const char* key, QLabel* time, QLabel* nextDay) {
  auto* column = new QVBoxLayout;
  column->addWidget(label(shell::trKey(key), "color: #888; font-size: 13px;"));
  auto* row = new QHBoxLayout;
  // nextDay may be null; otherwise the mark stands just before the time in the same row.
  if (nextDay) {
    row->addWidget(nextDay);
    row->addSpacing(2);
  }
  row->addWidget(time);
  row->addStretch();
  column->addLayout(row);
  return column;
}

}  // namespace

QWidget* makePlanCell(const model::PlanModel& plan, const PlanCellSpec& spec, const std::vector<QString>& weekChips,
                      std::function<void()> open) {
  auto* card = new ClickableCard(std::move(open));
  card->setObjectName(QStringLiteral("planCell"));
  card->setFixedHeight(spec.privacyCard ? 160 : 210);
  // The #planCell selector keeps the background and border on the card itself; without it the
  // labels inside would inherit them.
  card->setStyleSheet(QStringLiteral("#planCell { background: white; border-bottom: 8px solid #f2f2f2; }"));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 10, 16, 10);

  auto* header = new QHBoxLayout;
  header->addWidget(label(shell::trKey("定时任务") + QString::number(spec.position), "font-size: 16px; font-weight: bold;"));
  header->addStretch();
  if (!spec.modeName.isEmpty()) {
    // Created empty because the label's own font metrics measure the name. A name wider than 240
    // pixels is cut with an ellipsis, and the tooltip keeps it whole.
    auto* mode = label(QString(), "color: #1e88e5; font-size: 14px;");
    mode->setObjectName(QStringLiteral("planCellMode"));
    mode->setText(mode->fontMetrics().elidedText(spec.modeName, Qt::ElideRight, 240));
    mode->setToolTip(spec.modeName);
    header->addWidget(mode);
  }
  column->addLayout(header);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(QStringLiteral("color: #eee;"));
  column->addWidget(divider);

  const bool nextDay = spec.nextDay;
  // A function, not a ready label, so that a mark is made only where one is placed: between the
  // columns on a privacy card, before the end time on others. An unplaced label would have no
  // parent to delete it.
  const auto nextDayMark = [] {
    auto* mark = label(shell::trKey("次日"), "color: #1e88e5; font-size: 12px;");
    mark->setObjectName(QStringLiteral("planCellNextDay"));
    return mark;
  };
  auto* times = new QHBoxLayout;
  const char* timeStyle = "font-size: 22px; font-weight: bold;";
  times->addLayout(timeColumn(trNoop("开始"), label(QString::fromStdString(plan.startTime), timeStyle), nullptr), 1);
  if (spec.privacyCard && nextDay) times->addWidget(nextDayMark());
  times->addLayout(timeColumn(trNoop("结束"), label(QString::fromStdString(plan.endTime), timeStyle),
                              !spec.privacyCard && nextDay ? nextDayMark() : nullptr),
                   1);
  column->addLayout(times);

  const std::string language = shell::AppTranslationService::currentLocale().value_or(shell::UiLocale{}).language;
  // Privacy cards and Chinese text get 13 pixel chips, anything else 10, while the circle keeps
  // its size.
  const int chipPoints = spec.privacyCard || language == "zh" ? 13 : 10;
  auto* chips = new QHBoxLayout;
  for (const QString& chip : weekChips) {
    const bool lit = isWeekChipLit(plan.shownWeeks(), chip, language);
    auto* dot = label(chip, "");
    dot->setObjectName(QStringLiteral("planCellChip"));
    dot->setProperty("lit", lit);
    dot->setAlignment(Qt::AlignCenter);
    // Half of 36 is the 18 pixel radius set below, which makes the chip a circle; change the two
    // together.
    dot->setFixedSize(36, 36);
    dot->setStyleSheet(QStringLiteral("border-radius: 18px; font-size: %1px; %2")
                           .arg(chipPoints)
                           .arg(lit ? QStringLiteral("background: #1e88e5; color: white;")
                                    : QStringLiteral("background: white; color: #333; border: 1px solid #bbb;")));
    chips->addWidget(dot);
  }
  chips->addStretch();
  column->addLayout(chips);
  return card;
}

}  // namespace pages::plans

namespace pages {

QWidget* PlanCell::make(const model::PlanModel& plan, int index) {
  PlanCellLogic& logic = planListRole<PlanCellLogic>();
  // Positions count from 1, indexes from 0: the plan at index 2 is titled with 3, and its click
  // passes 2. The callback refers to the controller's role, so the card relies on the controller
  // being alive when clicked.
  const plans::PlanCellSpec spec{index + 1, logic.planModeName(plan), false, plans::isShowNextDay(plan)};
  return plans::makePlanCell(plan, spec, logic.normalWeeks(), [&logic, index] { logic.cellPlainEdit(index); });
}

}  // namespace pages
