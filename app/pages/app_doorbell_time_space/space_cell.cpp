#include "pages/app_doorbell_time_space/space_cell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "pages/chrome/theme_access.h"

namespace pages {

SpaceCell::SpaceCell(const QString& title, int index, SpaceCellLogic& logic, AppDoorbellTimeSpaceState& state,
                     QWidget* parent)
    : QWidget(parent), index_(index), logic_(logic), mark_(new QLabel) {
  setObjectName(QStringLiteral("spaceCell"));
  setCursor(Qt::PointingHandCursor);
  const shell::AppThemeData theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(15, 0, 15, 0);
  column->setSpacing(0);
  column->addSpacing(15);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(10, 0, 10, 0);
  auto* text = new QLabel(title);
  text->setObjectName(QStringLiteral("spaceCellTitle"));
  text->setTextFormat(Qt::PlainText);
  text->setStyleSheet(QStringLiteral("font-size: 14pt; color: %1;").arg(colourOf(theme.onSurface).name()));
  mark_->setObjectName(QStringLiteral("spaceCellMark"));
  mark_->setFixedSize(25, 25);
  mark_->setAlignment(Qt::AlignCenter);
  mark_->setStyleSheet(QStringLiteral("font-size: 20px; color: %1;").arg(colourOf(theme.primary).name()));
  row->addWidget(text, 1);
  row->addWidget(mark_);
  column->addLayout(row);
  column->addSpacing(15);
  auto* divider = new QFrame;
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background: %1;").arg(colourOf(theme.dividerColor).name()));
  column->addWidget(divider);
  showMark(state.selectedIndex->value());
  state.selectedIndex->listen(this, [this](int selected) { showMark(selected); });
}

void SpaceCell::showMark(int selected) {
  const bool on = selected == index_;
  mark_->setText(on ? QStringLiteral("✔") : QString());
  mark_->setProperty("checked", on);
}

void SpaceCell::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    logic_.clickSelectedSpaceTime(index_);
  QWidget::mouseReleaseEvent(event);
}

}  // namespace pages
