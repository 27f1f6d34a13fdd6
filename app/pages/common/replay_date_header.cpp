/*
 * Builds the date row and the docked calendar's holder, and keeps both in step with two observable
 * switches. A click only calls a toggle hook; the switch's change then comes back through its
 * listener to refresh, which rewrites the texts and icons and moves the holder's height.
 * replayDateHeaderHooks ties those hooks to a tab's list state and its controller's lifetime.
 */
#include "pages/common/replay_date_header.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/language_follower.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "pages/common/replay_date_icons.h"
#include "pages/common/replay_device_list_rules.h"
#include "pages/common/replay_device_list_state.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {

namespace {

class CalendarSurface final : public QWidget {
 public:
  explicit CalendarSurface(QWidget* parent) : QWidget(parent) {}

 protected:
  // Reads the theme at each paint, so a repaint is enough to pick up a new card colour. The inset
  // of 1 keeps the smoothed edge inside the widget.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(widgets::colourOf(widgets::currentTheme().cardColor));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
  }
};

}  // namespace

ReplayDateHeaderHooks replayDateHeaderHooks(const QString& prefix, ReplayDeviceListState& role, QObject* controller,
                                            std::function<std::optional<QDateTime>()> day) {
  QPointer<QObject> guarded(controller);
  // The role is held by plain pointer, so each callback tests the guarded controller before
  // touching it. The controller must therefore live no longer than the role. The two switches are
  // bound as references and have no such test.
  ReplayDeviceListState* held = &role;
  return {prefix, role.showDatePicker, role.calendarFloating,
          [guarded, held] {
            if (guarded) held->toggleDatePicker();
          },
          [guarded, held] {
            if (guarded) held->toggleCalendarFloating();
          },
          [guarded, day = std::move(day)]() -> std::optional<QDateTime> {
            if (!guarded) return std::nullopt;
            return day();
          }};
}

QWidget* replayCalendarSurface(bool floating, const QString& objectName, QWidget* parent) {
  auto* surface = new CalendarSurface(parent);
  surface->setObjectName(objectName);
  surface->setFixedHeight(replay_list::kCalendarPanelHeight);
  // Only the floating panel gets a shadow; the docked one lies flat in the header.
  if (floating) {
    auto* shadow = new QGraphicsDropShadowEffect(surface);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 90));
    surface->setGraphicsEffect(shadow);
  }
  auto* layout = new QVBoxLayout(surface);
  layout->setContentsMargins(6, 6, 6, 6);
  return surface;
}

ReplayDateHeader::ReplayDateHeader(ReplayDateHeaderHooks hooks, QWidget* dockedCalendar, QWidget* parent)
    : QWidget(parent), hooks_(std::move(hooks)), row_(new QWidget(this)), day_(new QLabel(row_)),
      pin_(new QToolButton(row_)), open_(new QToolButton(row_)), docked_(new QWidget(this)) {
  // Refers to the member, because the hooks parameter has already been moved from.
  const QString& prefix = hooks_.prefix;
  setObjectName(prefix + QStringLiteral("DateHeader"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 6, 8, 6);
  column->setSpacing(4);
  auto* line = new QHBoxLayout(row_);
  line->setContentsMargins(4, 0, 0, 0);
  line->setSpacing(4);
  day_->setObjectName(prefix + QStringLiteral("HeaderDay"));
  QFont font = day_->font();
  font.setPixelSize(16);
  font.setBold(true);
  day_->setFont(font);
  day_->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so eventFilter turns a mouse release on it into the toggle.
  day_->installEventFilter(this);
  line->addWidget(day_);
  auto* calendarIcon = new QLabel(row_);
  calendarIcon->setPixmap(dateCalendarPixmap(widgets::colourOf(widgets::currentTheme().primary), 18));
  line->addWidget(calendarIcon);
  line->addStretch(1);
  for (QToolButton* button : {pin_, open_}) {
    button->setAutoRaise(true);
    button->setFixedSize(30, 30);
    button->setIconSize(QSize(18, 18));
    line->addWidget(button);
  }
  pin_->setObjectName(prefix + QStringLiteral("CalendarPin"));
  open_->setObjectName(prefix + QStringLiteral("CalendarOpen"));
  connect(pin_, &QToolButton::clicked, this, [this] { hooks_.toggleCalendarFloating(); });
  connect(open_, &QToolButton::clicked, this, [this] { hooks_.toggleDatePicker(); });
  column->addWidget(row_);
  docked_->setObjectName(prefix + QStringLiteral("DockedCalendarHolder"));
  auto* dockedLayout = new QVBoxLayout(docked_);
  dockedLayout->setContentsMargins(0, 0, 0, 0);
  // A null calendar is allowed and leaves the holder empty; otherwise the holder becomes its
  // parent and so its owner.
  if (dockedCalendar) {
    dockedCalendar->setParent(docked_);
    dockedLayout->addWidget(dockedCalendar);
  }
  // Matches the initial dockedHeight_ of 0, so the first refresh sees a difference exactly when
  // the calendar should be docked and open.
  docked_->setFixedHeight(0);
  column->addWidget(docked_);

  // A changed switch animates the holder, while a change of language only needs new texts and sets
  // the height directly.
  const auto again = [this](auto&&...) { refresh(true); };
  hooks_.showDatePicker.listen(this, again);
  hooks_.calendarFloating.listen(this, again);
  core::followLanguage(this, [this] { refresh(false); });
}

// Taken from the row's current geometry, so it is meaningful only once the layout has run; the 6
// stands for the column's bottom margin.
int ReplayDateHeader::dateRowHeight() const { return row_->geometry().bottom() + 6; }

void ReplayDateHeader::refresh(bool animate) {
  const QColor icon = widgets::colourOf(widgets::currentTheme().onSurface);
  const std::optional<QDateTime> day = hooks_.day();
  day_->setText(day ? replay_list::headerDayText(*day) : shell::trKey("选择回放日期"));
  QPalette palette = day_->palette();
  // The placeholder text is grey, and a real day takes the theme's text colour.
  palette.setColor(QPalette::WindowText, day ? icon : QColor(0x9E, 0x9E, 0x9E));
  day_->setPalette(palette);
  const bool floating = hooks_.calendarFloating.value();
  const bool shown = hooks_.showDatePicker.value();
  pin_->setIcon(datePinIcon(!floating, icon, 18));
  // The tooltips name what a click will do, not the present state: while floating, the text offers
  // to dock.
  pin_->setToolTip(shell::trKey(floating ? "固定日期选择器" : "悬浮日期选择器"));
  open_->setIcon(rowIcon(shown ? RowIcon::expandLess : RowIcon::expandMore, icon, 18));
  open_->setToolTip(shell::trKey(shown ? "隐藏日期选择器" : "显示日期选择器"));
  // The holder is open only when the calendar is both shown and docked; switching to floating
  // closes it even though showDatePicker stays true.
  const int target = !floating && shown ? replay_list::kCalendarPanelHeight : 0;
  // Nothing to move when the target is unchanged and no animation runs, so a mere change of day
  // stops here after updating the texts.
  if (target == dockedHeight_ && !grow_.isRunning()) return;
  // Starts from the present height, not the last target, so a toggle halfway through an animation
  // turns round without a jump.
  const int from = docked_->height();
  dockedHeight_ = target;
  if (!animate) {
    docked_->setFixedHeight(target);
    return;
  }
  // Interpolates between the two heights: closing from 120 to 0, an eased value of 0.5 gives 60.
  grow_.start(this, kDockedAnimation, QEasingCurve::InOutCubic,
              [this, from, target](double eased) { docked_->setFixedHeight(int(from + (target - from) * eased)); });
}

bool ReplayDateHeader::eventFilter(QObject* watched, QEvent* event) {
  if (watched == day_ && event->type() == QEvent::MouseButtonRelease) {
    hooks_.toggleDatePicker();
    // The release is consumed, so the label doesn't handle it as well.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pages
