/*
 * Keeps two bodies under the top bar, the placeholder and a host with the offline banner and the
 * stack of tab pages, and switches between them. Listeners on the shared state and the selected
 * device call rebuild(), which works everything out again from current values. When the selection
 * changes, followSelection() first moves the per-device listeners to the new device. Pages come
 * from TheLiftLogic and stay in the stack once shown. One opacity effect on that stack serves both
 * the fade and the offline dimming, through targetOpacity().
 */
#include "pages/app_device_manage/the_lift/the_lift.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "core/language_follower.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_device_manage/the_lift/the_lift_logic.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/management/app_device_manage_state.h"
#include "widgets/management/top_bar.h"

namespace pages::app_device_manage {
namespace the_lift {
namespace {

constexpr int kPlaceholderIcon = 64;
constexpr QColor kBannerBackground{0xFF, 0xEB, 0xEE};
constexpr QColor kBannerText{0xFF, 0x8F, 0x00};

QWidget* buildPlaceholder() {
  auto* placeholder = new QWidget;
  placeholder->setObjectName(QStringLiteral("nothingSelected"));
  auto* column = new QVBoxLayout(placeholder);
  column->addStretch(1);
  auto* icon = new QLabel;
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(widgets::panelIcon(widgets::PanelIcon::deviceUnknown, QColor(0xBD, 0xBD, 0xBD), kPlaceholderIcon,
                                     placeholder->devicePixelRatioF()));
  column->addWidget(icon);
  auto* text = new QLabel;
  core::followLanguage(text, [text] { text->setText(shell::trKey("请选择一个设备")); });
  text->setObjectName(QStringLiteral("nothingSelectedText"));
  text->setAlignment(Qt::AlignCenter);
  text->setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 16px;"));
  column->addWidget(text);
  column->addStretch(1);
  return placeholder;
}

QWidget* buildBanner() {
  auto* banner = new QWidget;
  banner->setObjectName(QStringLiteral("offlineBanner"));
  banner->setAttribute(Qt::WA_StyledBackground);
  banner->setStyleSheet(QStringLiteral("#offlineBanner { background: %1; }").arg(kBannerBackground.name()));
  auto* row = new QHBoxLayout(banner);
  row->setContentsMargins(16, 10, 16, 10);
  auto* icon = new QLabel;
  icon->setPixmap(banner->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(20, 20));
  row->addWidget(icon);
  auto* text = new QLabel;
  core::followLanguage(text, [text] { text->setText(shell::trKey("设备离线，无法修改参数")); });
  text->setObjectName(QStringLiteral("offlineBannerText"));
  text->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: 14px;").arg(kBannerText.name()));
  row->addWidget(text, 1);
  return banner;
}

}  // namespace
}  // namespace the_lift

using namespace the_lift;

PointerBlocker::PointerBlocker(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("offlineBlocker"));
  // Qt fills no background for this layer, so the tint is all it draws over the page.
  setAttribute(Qt::WA_NoSystemBackground);
}

void PointerBlocker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 26));
}

bool PointerBlocker::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
      // Accepting and returning true ends the event here; an ignored one would travel on to the
      // parent widgets and reach TheLift::mousePressEvent().
      event->accept();
      return true;
    default:
      return QWidget::event(event);
  }
}

// Members are initialised in the order the class declares them: page_area_ has to exist before
// pages_ and blocker_ take it as parent, and pages_ before opacity_ does.
TheLift::TheLift(TheLiftLogic& logic, widgets::TopBarLogic& bar, QWidget* parent)
    : QWidget(parent), logic_(logic), bar_(new widgets::TopBar(bar)), body_stack_(new QStackedWidget),
      banner_(buildBanner()), page_area_(new QWidget), pages_(new QStackedWidget(page_area_)),
      blocker_(new PointerBlocker(page_area_)), opacity_(new QGraphicsOpacityEffect(pages_)) {
  setObjectName(QStringLiteral("deviceManageLift"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_->setFixedHeight(kTopBarHeight);
  column->addWidget(bar_);
  column->addWidget(body_stack_, 1);
  // The placeholder gets index 0 and the page host index 1; rebuild() switches by these numbers,
  // so the order of the two additions matters.
  body_stack_->addWidget(buildPlaceholder());
  auto* pageHost = new QWidget;
  auto* hostColumn = new QVBoxLayout(pageHost);
  hostColumn->setContentsMargins(0, 0, 0, 0);
  hostColumn->setSpacing(0);
  hostColumn->addWidget(banner_);
  hostColumn->addWidget(page_area_, 1);
  body_stack_->addWidget(pageHost);
  // The pages and the blocker overlap, which a box layout cannot do, so page_area_ has no layout
  // and eventFilter() sizes both on a resize.
  page_area_->installEventFilter(this);
  opacity_->setOpacity(1.0);
  pages_->setGraphicsEffect(opacity_);

  widgets::AppDeviceManageState& state = logic_.state();
  state.deviceModel.listen(this, [this](const auto&) {
    followSelection();
    rebuild();
  });
  const auto changed = [this](const auto&) { rebuild(); };
  state.supportWorkingMode.listen(this, changed);
  state.power_enabled.listen(this, changed);
  state.barCurrentIndex.listen(this, changed);
  // Shows a selection that was made before this pane existed.
  followSelection();
  rebuild();
}

TheLift::~TheLift() = default;

// The stack keeps its current page while the placeholder is up, so body_ decides and not the
// stack.
QWidget* TheLift::shownPage() const { return body_ == Body::placeholder ? nullptr : pages_->currentWidget(); }

void TheLift::mousePressEvent(QMouseEvent* event) {
  logic_.onClickCheck();
  QWidget::mousePressEvent(event);
}

bool TheLift::eventFilter(QObject* watched, QEvent* event) {
  if (watched == page_area_ && event->type() == QEvent::Resize) {
    pages_->setGeometry(page_area_->rect());
    blocker_->setGeometry(page_area_->rect());
  }
  return QWidget::eventFilter(watched, event);
}

void TheLift::followSelection() {
  // Drops the previous device's subscriptions; otherwise its changes would go on causing rebuilds
  // here.
  selection_listeners_.clear();
  const auto& entry = logic_.state().deviceModel.value();
  if (!entry) return;
  const auto reread = [this](const auto&) { rebuild(); };
  if (const std::shared_ptr<model::DeviceModel> device = entry->device()) {
    selection_listeners_.push_back(device->connectState.listen(reread));
    selection_listeners_.push_back(device->supportAIDetection.listen(reread));
    selection_listeners_.push_back(device->notShowTF.listen(reread));
    selection_listeners_.push_back(device->isSupportLowPower.listen(reread));
  }
  // Taken from the entry's own device, so it is followed even when device() is null.
  selection_listeners_.push_back(entry->ownDevice().isNvrSupportRecmode.listen(reread));
}

void TheLift::rebuild() {
  widgets::AppDeviceManageState& state = logic_.state();
  const std::shared_ptr<model::DeviceModel> device = state.selectedDeviceModel();
  if (!device) {
    body_ = Body::placeholder;
    body_stack_->setCurrentIndex(0);
    return;
  }
  const std::vector<widgets::DeviceTab> tabs = widgets::deviceTabs(state);
  const int* stored = state.barCurrentIndex.find(device->id);
  // The tab set can shrink below a stored index: a stored 4 with three tabs shows tab 0. The
  // stored number is not rewritten here, so it applies again once the tabs allow it.
  const size_t index = stored && *stored >= 0 && static_cast<size_t>(*stored) < tabs.size() ? *stored : 0;
  QWidget* page = logic_.tabPage(tabs[index]);
  const bool connected = device->connectState.value() == model::DeviceConnectState::connected;
  body_ = connected ? Body::page : Body::offline;
  banner_->setVisible(!connected);
  blocker_->setVisible(!connected);
  // The blocker and the page stack are siblings; raising keeps the blocker on top, where it
  // receives the pointer events.
  blocker_->raise();
  body_stack_->setCurrentIndex(1);
  if (page && pages_->indexOf(page) < 0) pages_->addWidget(page);
  if (page && pages_->currentWidget() != page) {
    pages_->setCurrentWidget(page);
    // The first frame comes one interval later; without this the new page would show at its old
    // opacity until then.
    opacity_->setOpacity(0.0);
    fadeIn();
  } else if (!fade_.isActive()) {
    // A running fade reads targetOpacity() on its frames and picks up a connection change itself;
    // setting the value during a fade would make it jump.
    opacity_->setOpacity(targetOpacity());
  }
}

double TheLift::targetOpacity() const { return body_ == Body::offline ? kOfflineOpacity : 1.0; }

void TheLift::fadeIn() {
  // Ends a fade still under way, so two timers do not write the opacity in turn.
  fade_.cancel();
  auto elapsed = std::make_shared<std::chrono::milliseconds>(0);
  fade_ = core::Clock::instance().repeating(kFadeFrame, this, [this, elapsed] {
    *elapsed += kFadeFrame;
    // After five frames 100 of 300 ms have passed and share is about 0.33, which gives an offline
    // page an opacity of about 0.17. The fifteenth frame reaches 1.0 and stops the timer.
    const double share = std::min(1.0, double(elapsed->count()) / double(kFade.count()));
    opacity_->setOpacity(targetOpacity() * share);
    if (share >= 1.0) fade_.cancel();
  });
}

}  // namespace pages::app_device_manage
