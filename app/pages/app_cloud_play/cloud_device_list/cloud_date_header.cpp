#include "pages/app_cloud_play/cloud_device_list/cloud_date_header.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/language_follower.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_category_icons.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_replay_timeline_file_panel_adapter.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "translations/tr.h"
#include "widgets/calendar/custom_calendar.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {
namespace cloud_play {

namespace {

constexpr int64_t kYearSeconds = 31536000;

widgets::CustomCalendarArgs calendarArgs(AppCloudPlayLogic& controller) {
  auto& state = controller.state();
  const QDateTime now = core::Clock::instance().now();
  widgets::CustomCalendarArgs args;
  args.initialDate = state.selectDate.value();
  args.firstDate = now.addSecs(-kYearSeconds);
  args.lastDate = now;
  args.dateToDeviceMap = state.dateToDeviceMap.value();
  args.hiddenCloudDateToDeviceMap = state.hiddenCloudDateToDeviceMap.value();
  args.dateToDeviceMapLocal = state.dateToDeviceMapLocal.value();
  AppCloudPlayState* held = &state;
  args.getDeviceColor = [held](const std::string& id) { return cloudDeviceColorById(*held, id); };
  QPointer<AppCloudPlayLogic> guarded(&controller);
  args.onDateTimeChanged = [guarded](const QDateTime& day) {
    if (guarded) guarded->selectSingleDate(day);
  };
  return args;
}

// The panel's surface: rounded, raised (a shadow) when floating.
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

QWidget* cloudCalendarPanel(AppCloudPlayLogic& controller, bool floating, QWidget* parent) {
  auto* surface = new CalendarSurface(parent);
  surface->setObjectName(floating ? QStringLiteral("cloudFloatingCalendar") : QStringLiteral("cloudPinnedCalendar"));
  surface->setFixedHeight(kCalendarPanelHeight);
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
  state.hiddenCloudDateToDeviceMap.listen(calendar, again);
  state.dateToDeviceMapLocal.listen(calendar, again);
  state.deviceColorIndices.listen(calendar, again);
  state.selectDate.listen(calendar, again);
  return surface;
}

}  // namespace cloud_play

CloudDateHeader::CloudDateHeader(AppCloudPlayLogic& controller, QWidget* parent)
    : QWidget(parent), controller_(controller), row_(new QWidget(this)), day_(new QLabel(row_)),
      pin_(new QToolButton(row_)), open_(new QToolButton(row_)), pinned_(new QWidget(this)) {
  setObjectName(QStringLiteral("cloudDateHeader"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 6, 8, 6);
  column->setSpacing(4);
  auto* line = new QHBoxLayout(row_);
  line->setContentsMargins(4, 0, 0, 0);
  line->setSpacing(4);
  day_->setObjectName(QStringLiteral("cloudHeaderDay"));
  QFont font = day_->font();
  font.setPixelSize(16);
  font.setBold(true);
  day_->setFont(font);
  day_->setCursor(Qt::PointingHandCursor);
  day_->installEventFilter(this);
  line->addWidget(day_);
  auto* calendarIcon = new QLabel(row_);
  calendarIcon->setPixmap(cloud_play::cloudCalendarPixmap(widgets::colourOf(widgets::currentTheme().primary), 18));
  line->addWidget(calendarIcon);
  line->addStretch(1);
  for (QToolButton* button : {pin_, open_}) {
    button->setAutoRaise(true);
    button->setFixedSize(30, 30);
    button->setIconSize(QSize(18, 18));
    line->addWidget(button);
  }
  pin_->setObjectName(QStringLiteral("cloudCalendarPin"));
  open_->setObjectName(QStringLiteral("cloudCalendarOpen"));
  connect(pin_, &QToolButton::clicked, this, [this] { controller_.toggleCalendarFloating(); });
  connect(open_, &QToolButton::clicked, this, [this] { controller_.toggleDatePicker(); });
  column->addWidget(row_);
  pinned_->setObjectName(QStringLiteral("cloudPinnedCalendarHolder"));
  auto* pinnedLayout = new QVBoxLayout(pinned_);
  pinnedLayout->setContentsMargins(0, 0, 0, 0);
  pinnedLayout->addWidget(cloud_play::cloudCalendarPanel(controller_, false, pinned_));
  pinned_->setFixedHeight(0);
  column->addWidget(pinned_);

  const auto again = [this](auto&&...) { refresh(true); };
  controller_.state().selectDate.listen(this, again);
  controller_.showDatePicker.listen(this, again);
  controller_.calendarFloating.listen(this, again);
  core::followLanguage(this, [this] { refresh(false); });
}

int CloudDateHeader::dateRowHeight() const { return row_->geometry().bottom() + 6; }

void CloudDateHeader::refresh(bool animate) {
  const QColor icon = widgets::colourOf(widgets::currentTheme().onSurface);
  day_->setText(cloud_play::cloudHeaderDayText(controller_.state().selectDate.value()));
  const bool floating = controller_.calendarFloating.value();
  const bool shown = controller_.showDatePicker.value();
  pin_->setIcon(cloud_play::cloudPinIcon(!floating, icon, 18));
  pin_->setToolTip(shell::trKey(floating ? "固定日期选择器" : "悬浮日期选择器"));
  open_->setIcon(rowIcon(shown ? RowIcon::expandLess : RowIcon::expandMore, icon, 18));
  open_->setToolTip(shell::trKey(shown ? "隐藏日期选择器" : "显示日期选择器"));
  const int target = !floating && shown ? cloud_play::kCalendarPanelHeight : 0;
  if (target == pinnedHeight_ && !grow_.isRunning()) return;
  const int from = pinned_->height();
  pinnedHeight_ = target;
  if (!animate) {
    pinned_->setFixedHeight(target);
    return;
  }
  grow_.start(this, kPinnedAnimation, QEasingCurve::InOutCubic,
              [this, from, target](double eased) { pinned_->setFixedHeight(int(from + (target - from) * eased)); });
}

bool CloudDateHeader::eventFilter(QObject* watched, QEvent* event) {
  if (watched == day_ && event->type() == QEvent::MouseButtonRelease) {
    controller_.toggleDatePicker();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pages
