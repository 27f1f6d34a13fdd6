/*
 * Shows a header, a week-day row and a body area, and builds a new body whenever the state or the
 * arguments change. A click first moves the view state, then rebuilds, and then calls the owner's
 * callback where one is due, so the callback finds the calendar already up to date. A change of
 * view mode runs a fade between pictures of the old and new bodies, with the new body hidden until
 * it ends; other changes swap the body directly.
 */
#include "widgets/calendar/custom_calendar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/language_follower.h"
#include "translations/tr.h"
#include "widgets/calendar/calendar_views.h"
#include "widgets/controls/toolbar_icons.h"
#include "widgets/device_list/views/view_assets.h"

namespace widgets {
namespace custom_calendar {

constexpr int kTitleSize = 16;
constexpr int kChevronSide = 20;
constexpr qreal kGrowFrom = 0.98;

// Every child fills the area.
class BodyArea final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // Runs on a resize only, so a body or overlay added in between must be given its geometry by the
  // code that adds it.
  void resizeEvent(QResizeEvent*) override {
    for (QObject* child : children())
      if (auto* widget = qobject_cast<QWidget*>(child)) widget->setGeometry(rect());
  }
};

// The change of view: the old body fades out while it shrinks to 98 %, the new one
// fades in while it grows from 98 %, drawn from pictures of both.
class ViewFade final : public QWidget {
 public:
  ViewFade(QPixmap outgoing, QPixmap incoming, QWidget* parent)
      : QWidget(parent), outgoing_(std::move(outgoing)), incoming_(std::move(incoming)) {
    // The overlay takes no mouse events, and both bodies are hidden beneath it, so a click during
    // the fade reaches no cell.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void setProgress(double progress) {
    progress_ = progress;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QEasingCurve in(QEasingCurve::OutCubic);
    const QEasingCurve out(QEasingCurve::InCubic);
    // The two curves mirror each other, so the opacities add up to 1 throughout: at progress 0.5
    // the incoming picture has 0.875 and the outgoing one 0.125.
    const double incoming = in.valueForProgress(progress_);
    const double outgoing = out.valueForProgress(1.0 - progress_);
    draw(painter, outgoing_, outgoing);
    draw(painter, incoming_, incoming);
  }

 private:
  void draw(QPainter& painter, const QPixmap& picture, double value) {
    if (value <= 0) return;
    // Scale follows the eased value: 0.125 gives 0.98 + 0.02 x 0.125 = 0.9825, and 1 gives full
    // size.
    const qreal scale = kGrowFrom + (1 - kGrowFrom) * value;
    painter.save();
    painter.setOpacity(value);
    // Moves the origin to the centre before scaling and back afterwards; otherwise the picture
    // would shrink towards the top left corner.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(scale, scale);
    painter.translate(-width() / 2.0, -height() / 2.0);
    // The source rectangle is in the pixmap's own pixels and the target in widget units, so a
    // high-density picture fits. It is also stretched if the area is resized during the fade.
    painter.drawPixmap(QRectF(rect()), picture, QRectF(picture.rect()));
    painter.restore();
  }

  QPixmap outgoing_;
  QPixmap incoming_;
  double progress_ = 0;
};

QToolButton* chevronButton(widgets::ToolbarIcon icon, const QString& tooltip, const QColor& colour) {
  auto* button = new QToolButton;
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(QIcon(toolbarIcon(icon, colour, kChevronSide, 2.0)));
  button->setIconSize(QSize(kChevronSide, kChevronSide));
  button->setToolTip(tooltip);
  return button;
}

}  // namespace custom_calendar

using namespace custom_calendar;

// state_ reads args_ because the parameter has already been moved from, so args_ must be
// initialised before state_.
CustomCalendar::CustomCalendar(CustomCalendarArgs args, QWidget* parent)
    : QWidget(parent), args_(std::move(args)), state_(args_.initialDate.date()) {
  setObjectName(QStringLiteral("customCalendar"));
  const shell::AppThemeData theme = currentTheme();
  const QColor text = colourOf(theme.onSurface);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(4, 4, 4, 4);
  previous_ = chevronButton(ToolbarIcon::chevronLeft, shell::trKey("上一个"), text);
  previous_->setObjectName(QStringLiteral("calendarPrevious"));
  next_ = chevronButton(ToolbarIcon::chevronRight, shell::trKey("下一个"), text);
  next_->setObjectName(QStringLiteral("calendarNext"));
  core::followLanguage(previous_, [button = previous_] { button->setToolTip(shell::trKey("上一个")); });
  core::followLanguage(next_, [button = next_] { button->setToolTip(shell::trKey("下一个")); });
  auto* title = new QPushButton;
  title->setObjectName(QStringLiteral("calendarTitle"));
  title->setFlat(true);
  title->setCursor(Qt::PointingHandCursor);
  QFont titleFont = title->font();
  titleFont.setPixelSize(kTitleSize);
  titleFont.setBold(true);
  title->setFont(titleFont);
  title->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 8px; }").arg(text.name()));
  title_ = title;
  connect(previous_, &QAbstractButton::clicked, this, [this] { _handlePrev(); });
  connect(next_, &QAbstractButton::clicked, this, [this] { _handleNext(); });
  connect(title_, &QAbstractButton::clicked, this, [this] { _toggleUpLevel(); });
  header->addWidget(previous_);
  header->addStretch();
  header->addWidget(title_);
  header->addStretch();
  header->addWidget(next_);
  column->addLayout(header);

  week_days_ = new QWidget;
  week_days_->setObjectName(QStringLiteral("calendarWeekDays"));
  week_days_->setFixedHeight(kWeekDayRowHeight);
  auto* days = new QHBoxLayout(week_days_);
  days->setContentsMargins(0, 0, 0, 0);
  days->setSpacing(0);
  const QStringList labels = weekDayLabels(calendarInChinese());
  for (int day = 0; day < labels.size(); ++day) {
    auto* name = new QLabel(labels[day]);
    // Fetches the label again by its index, which is why the closure keeps the day number and not
    // the text.
    core::followLanguage(name, [name, day] { name->setText(weekDayLabels(calendarInChinese()).value(day)); });
    name->setAlignment(Qt::AlignCenter);
    QFont font = name->font();
    font.setBold(true);
    name->setFont(font);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    days->addWidget(name, 1);
  }
  column->addWidget(week_days_);

  body_area_ = new BodyArea;
  body_area_->setObjectName(QStringLiteral("calendarBody"));
  // The stretch gives the body area the height left over by the header and the week-day row.
  column->addWidget(body_area_, 1);
  // Comes last because it rebuilds, which needs the title, the week-day row and the body area.
  // Passing by value moves the arguments out of args_ and back in.
  setArgs(std::move(args_));
}

// The view state is left alone: new arguments keep the shown month, the selected day and the mode,
// and initialDate counts at construction only.
void CustomCalendar::setArgs(CustomCalendarArgs args) {
  args_ = std::move(args);
  // The maps are copied, so later changes to the owner's maps show only after another call of this
  // method.
  maps_ = {args_.dateToDeviceMap, args_.hiddenCloudDateToDeviceMap, args_.dateToDeviceMapLocal};
  rebuild(false);
}

QString CustomCalendar::titleText() const { return calendarTitle(state_, calendarInChinese()); }

void CustomCalendar::rebuild(bool viewChanged) {
  const shell::AppThemeData theme = currentTheme();
  const CalendarRange range{args_.firstDate, args_.lastDate};
  // Today is read once per drawing of the view.
  const CalendarInputs inputs{maps_,          range,    state_, theme, calendarInChinese(),
                              core::Clock::instance().now().date(), args_.getDeviceColor};
  title_->setText(titleText());
  week_days_->setVisible(state_._viewMode() == CalendarViewMode::day);
  // The guarded pointer becomes null when the calendar is destroyed, which turns a late click into
  // a no-op.
  QPointer<CustomCalendar> self = this;
  QWidget* body = buildCalendarBody(inputs, [self](const QDate& date) {
    if (self) self->onCell(date);
  });
  // Giving a widget a new parent hides it, hence the show() further down.
  body->setParent(body_area_);
  body->setGeometry(body_area_->rect());
  QWidget* old = body_;
  body_ = body;
  body->show();
  // A fade needs an old body to start from and an area with a size; when the calendar is not
  // visible, the body is simply swapped. This runs before the old body is hidden below.
  if (viewChanged && old && isVisible() && !body_area_->size().isEmpty()) {
    startTransition(old);
  } else if (transition_.isRunning()) {
    // A new drawing during a change of view: the new body shows when the change ends.
    body->hide();
  }
  // A cell's click may have built this body: the old one goes after the event.
  if (old) {
    old->hide();
    old->deleteLater();
  }
}

void CustomCalendar::startTransition(QWidget* oldBody) {
  // Both pictures are taken up front, so the fade does not depend on the old body, which is
  // deleted while it runs.
  const QPixmap outgoing = oldBody->grab();
  const QPixmap incoming = body_->grab();
  // A second change of view during a fade drops the earlier overlay and starts from the replaced
  // body's picture, not from the half-faded state.
  if (fade_) fade_->deleteLater();
  auto* fade = new ViewFade(outgoing, incoming, body_area_);
  fade->setGeometry(body_area_->rect());
  fade->show();
  fade->raise();
  fade_ = fade;
  // Left visible, the new body would show at full strength under the fading pictures.
  body_->hide();
  // Time runs linearly here because the overlay applies its own easing; a curve here would ease
  // twice.
  transition_.start(
      fade, kViewTransition, QEasingCurve::Linear, [fade](double t) { fade->setProgress(t); },
      [this, fade] {
        // body_ is read when the fade ends, so if a rebuild replaced the body meanwhile, the
        // newest one is shown.
        if (body_) body_->show();
        // Cleared only while it still names this overlay, so that a newer fade is not forgotten.
        if (fade_ == fade) fade_ = nullptr;
        fade->deleteLater();
      });
}

// Blank places in the day grid are plain widgets and fail the cast, so the result can be shorter
// than the grid.
std::vector<CalendarCell*> CustomCalendar::cells() const {
  std::vector<CalendarCell*> found;
  if (!body_) return found;
  // In grid order: the layout's items are in the order they were added.
  if (QLayout* layout = body_->layout()) {
    for (int index = 0; index < layout->count(); ++index)
      if (auto* cell = qobject_cast<CalendarCell*>(layout->itemAt(index)->widget())) found.push_back(cell);
  }
  return found;
}

CalendarCell* CustomCalendar::dayCell(int day) const {
  // Year labels are numbers too, so without this check dayCell(2024) would find a cell in the year
  // view. A day the month lacks gives null.
  if (state_._viewMode() != CalendarViewMode::day) return nullptr;
  for (CalendarCell* cell : cells())
    if (cell->look().label.toInt() == day) return cell;
  return nullptr;
}

void CustomCalendar::dateChanged() {
  // Reports the start of the shown month's 1st, not the selected day. The callback is copied
  // first, so it stays alive even if it replaces args_ through setArgs.
  if (auto changed = args_.onDateChanged) changed(localMidnight(state_._currentMonth()));
}

void CustomCalendar::_handlePrev() {
  const bool changed = state_.previous();
  // Rebuilds even when no report is due: in the year view the step shows another block without
  // changing the month.
  rebuild(false);
  if (changed) dateChanged();
}

void CustomCalendar::_handleNext() {
  const bool changed = state_.next();
  rebuild(false);
  if (changed) dateChanged();
}

void CustomCalendar::_toggleUpLevel() {
  const CalendarViewMode before = state_._viewMode();
  state_._toggleUpLevel();
  // In the year view there is no higher level, so the mode stays and the body is not built again.
  if (state_._viewMode() != before) rebuild(true);
}

// What the date stands for depends on the mode: the day itself, the 1st of a month or 1 January of
// a year. The mode is read before the state moves on.
void CustomCalendar::onCell(const QDate& date) {
  switch (state_._viewMode()) {
    case CalendarViewMode::day: {
      state_.selectDay(date);
      // Picking a day stays in the day view, so there is no fade, and onDateChanged is not called.
      rebuild(false);
      // The callback may build this calendar again; it is called with a copy.
      if (auto picked = args_.onDateTimeChanged) picked(localMidnight(date));
      return;
    }
    case CalendarViewMode::month:
      if (state_.openMonth(date.month())) {
        rebuild(true);
        dateChanged();
      }
      return;
    case CalendarViewMode::year:
      // The month is kept: choosing 2023 while March 2024 is shown opens the months of 2023 and
      // reports 1 March 2023.
      if (state_.openYear(date.year())) {
        rebuild(true);
        dateChanged();
      }
      return;
  }
}

}  // namespace widgets
