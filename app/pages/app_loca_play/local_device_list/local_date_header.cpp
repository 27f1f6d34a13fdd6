#include "pages/app_loca_play/local_device_list/local_date_header.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/coro.h"
#include "core/language_follower.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "pages/common/replay_date_icons.h"
#include "pages/common/replay_device_list_rules.h"
#include "translations/tr.h"
#include "widgets/calendar/custom_calendar.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {

namespace {

constexpr int64_t kYearSeconds = 31536000;

widgets::CustomCalendarArgs calendarArgs(AppLocalPlayLogic& controller) {
  auto& state = controller.state();
  const QDateTime now = core::Clock::instance().now();
  widgets::CustomCalendarArgs args;
  args.initialDate = state.selectDateTime.value().value_or(now);
  args.firstDate = now.addSecs(-kYearSeconds);
  args.lastDate = now;
  args.dateToDeviceMap = state.dateToDeviceMap.value();
  args.dateToDeviceMapLocal = state.dateToDeviceMapLocal.value();
  QPointer<AppLocalPlayLogic> guarded(&controller);
  args.getDeviceColor = [guarded](const std::string& id) {
    return guarded ? QColor::fromRgba(guarded->getDeviceColorById(id)) : QColor();
  };
  args.onDateTimeChanged = [guarded](const QDateTime& day) {
    if (guarded) guarded->selectSingleDate(day);
  };
  args.onDateChanged = [guarded](const QDateTime& monthStart) {
    if (guarded) core::launch(guarded->selectedDate(monthStart), "selectedDate");
  };
  return args;
}

class CalendarSurface final : public QWidget {
 public:
  explicit CalendarSurface(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(widgets::colourOf(widgets::currentTheme().cardColor));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
  }
};

}  // namespace

QWidget* localCalendarPanel(AppLocalPlayLogic& controller, bool floating, QWidget* parent) {
  auto* surface = new CalendarSurface(parent);
  surface->setObjectName(floating ? QStringLiteral("localFloatingCalendar") : QStringLiteral("localDockedCalendar"));
  surface->setFixedHeight(replay_list::kCalendarPanelHeight);
  if (floating) {
    auto* shadow = new QGraphicsDropShadowEffect(surface);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 90));
    surface->setGraphicsEffect(shadow);
  }
  auto* layout = new QVBoxLayout(surface);
  layout->setContentsMargins(6, 6, 6, 6);
  auto* calendar = new widgets::CustomCalendar(calendarArgs(controller), surface);
  layout->addWidget(calendar);
  auto& state = controller.state();
  const auto again = [calendar, &controller](auto&&...) { calendar->setArgs(calendarArgs(controller)); };
  state.dateToDeviceMap.listen(calendar, again);
  state.dateToDeviceMapLocal.listen(calendar, again);
  state.deviceColorIndices.listen(calendar, again);
  state.selectDateTime.listen(calendar, again);
  return surface;
}

LocalDateHeader::LocalDateHeader(AppLocalPlayLogic& controller, QWidget* parent)
    : QWidget(parent), controller_(controller), day_(new QLabel(this)), pin_(new QToolButton(this)),
      open_(new QToolButton(this)), docked_(new QWidget(this)) {
  setObjectName(QStringLiteral("localDateHeader"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 6, 8, 6);
  column->setSpacing(4);
  auto* line = new QHBoxLayout;
  line->setContentsMargins(4, 0, 0, 0);
  line->setSpacing(4);
  day_->setObjectName(QStringLiteral("localHeaderDay"));
  QFont font = day_->font();
  font.setPixelSize(16);
  font.setBold(true);
  day_->setFont(font);
  day_->setCursor(Qt::PointingHandCursor);
  day_->installEventFilter(this);
  line->addWidget(day_, 1);
  auto* calendarIcon = new QLabel(this);
  calendarIcon->setPixmap(dateCalendarPixmap(widgets::colourOf(widgets::currentTheme().primary), 18));
  line->addWidget(calendarIcon);
  for (QToolButton* button : {pin_, open_}) {
    button->setAutoRaise(true);
    button->setFixedSize(30, 30);
    button->setIconSize(QSize(18, 18));
    line->addWidget(button);
  }
  pin_->setObjectName(QStringLiteral("localCalendarPin"));
  open_->setObjectName(QStringLiteral("localCalendarOpen"));
  connect(pin_, &QToolButton::clicked, this, [this] { controller_.toggleCalendarFloating(); });
  connect(open_, &QToolButton::clicked, this, [this] { controller_.toggleDatePicker(); });
  column->addLayout(line);
  docked_->setObjectName(QStringLiteral("localDockedCalendarHolder"));
  auto* dockedLayout = new QVBoxLayout(docked_);
  dockedLayout->setContentsMargins(0, 0, 0, 0);
  dockedLayout->addWidget(localCalendarPanel(controller_, false, docked_));
  docked_->setFixedHeight(0);
  column->addWidget(docked_);

  const auto again = [this](auto&&...) { refresh(true); };
  controller_.state().selectDateTime.listen(this, again);
  controller_.showDatePicker.listen(this, again);
  controller_.calendarFloating.listen(this, again);
  core::followLanguage(this, [this] { refresh(false); });
}

void LocalDateHeader::refresh(bool animate) {
  const auto theme = widgets::currentTheme();
  const QColor icon = widgets::colourOf(theme.onSurface);
  const auto& day = controller_.state().selectDateTime.value();
  day_->setText(day ? replay_list::headerDayText(*day) : shell::trKey("选择回放日期"));
  QPalette palette = day_->palette();
  palette.setColor(QPalette::WindowText, day ? icon : QColor(0x9E, 0x9E, 0x9E));
  day_->setPalette(palette);
  const bool floating = controller_.calendarFloating.value();
  const bool shown = controller_.showDatePicker.value();
  pin_->setIcon(datePinIcon(!floating, icon, 18));
  pin_->setToolTip(shell::trKey(floating ? "固定日期选择器" : "悬浮日期选择器"));
  open_->setIcon(rowIcon(shown ? RowIcon::expandLess : RowIcon::expandMore, icon, 18));
  open_->setToolTip(shell::trKey(shown ? "隐藏日期选择器" : "显示日期选择器"));
  const int target = !floating && shown ? replay_list::kCalendarPanelHeight : 0;
  if (target == dockedHeight_ && !grow_.isRunning()) return;
  const int from = docked_->height();
  dockedHeight_ = target;
  if (!animate) {
    docked_->setFixedHeight(target);
    return;
  }
  grow_.start(this, kDockedAnimation, QEasingCurve::InOutCubic,
              [this, from, target](double eased) { docked_->setFixedHeight(int(from + (target - from) * eased)); });
}

bool LocalDateHeader::eventFilter(QObject* watched, QEvent* event) {
  if (watched == day_ && event->type() == QEvent::MouseButtonRelease) {
    controller_.toggleDatePicker();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pages
