/*
 * Stacks a date header and the shared device list in a layout, and lays a tap catcher, a calendar,
 * a dimming and a slide panel over them as children placed by hand. build() makes them all and
 * subscribes to the role's and the lists' values. From then on a change reaches the widgets
 * through refreshCount(), refreshFloating() or placeOverlays(), and a resize goes to
 * placeOverlays() as well.
 */
#include "pages/common/replay_device_list_frame.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "core/language_follower.h"
#include "pages/common/replay_date_header.h"
#include "pages/common/replay_device_list_rules.h"
#include "pages/common/replay_device_list_state.h"
#include "pages/common/replay_list_header.h"
#include "pages/common/replay_slide_panel.h"
#include "widgets/device_list/app_device_logic.h"

namespace pages {

ReplayDeviceListFrame::ReplayDeviceListFrame(widgets::AppDeviceLogic& deviceLogic, const QString& objectName,
                                             QWidget* parent)
    : QWidget(parent), deviceLogic_(deviceLogic) {
  setObjectName(objectName);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

ReplayDeviceListFrame::~ReplayDeviceListFrame() = default;

void ReplayDeviceListFrame::build(Pieces pieces) {
  // The pieces are kept for the column's whole life, since the row builder, the count and the
  // placement read them long after build() has returned.
  pieces_ = std::make_unique<Pieces>(std::move(pieces));
  controller_ = pieces_->controller;
  ReplayDeviceListState& role = pieces_->role;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = pieces_->dateHeader(this);
  column->addWidget(header_);

  searchController_ = std::make_shared<widgets::DeviceSearchController>();
  // The shared search text starts from the role's query, so a column made while a search is active
  // agrees with it.
  searchController_->text = role.searchQuery.value();
  widgets::DeviceListWidget::Options options;
  options.controller = &deviceLogic_;
  options.showSearch = false;
  options.showFilters = true;
  options.enableReorder = false;
  options.searchController = searchController_;
  // Needs pieces_ and searchController_ set, and fills count_, which refreshCount() writes to.
  options.customHeader = buildListHeader();
  options.itemBuilder = [this](const widgets::DeviceListWidget::Entry& entry, bool, int) -> QWidget* {
    return pieces_->row(entry);
  };
  list_ = new widgets::DeviceListWidget(std::move(options));
  list_->setObjectName(pieces_->prefix + QStringLiteral("DeviceListRows"));
  column->addWidget(list_, 1);

  // The floating calendar: a surface below the date row that closes it on a tap
  // outside, and the calendar at its top.
  catcher_ = new QWidget(this);
  catcher_->setObjectName(pieces_->prefix + QStringLiteral("FloatingCatcher"));
  catcher_->installEventFilter(this);
  floating_ = pieces_->floatingCalendar(this);
  // Hidden here because the refreshFloating() call that ends build() returns early while
  // floatingShown_ is still false, and so would not hide them.
  for (QWidget* overlay : {catcher_, floating_}) overlay->hide();

  dimming_ = pieces_->dimming(this);
  panel_ = pieces_->panel(this);

  const auto count = [this](auto&&...) { refreshCount(); };
  deviceLogic_.state().filteredDevices.listen(this, count);
  pieces_->selectedDevices.listen(this, count);
  const auto floatingAgain = [this](auto&&...) { refreshFloating(); };
  role.showDatePicker.listen(this, floatingAgain);
  role.calendarFloating.listen(this, floatingAgain);
  const auto dim = [this](auto&&...) {
    dimming_->refresh();
    placeOverlays();
  };
  role.showFileListPanel.listen(this, dim);
  // panelRight changes at each step of a drag, so the dimming is refreshed and the panel placed
  // again as the finger or mouse moves.
  role.panelRight.listen(this, dim);
  core::followLanguage(count_, [this] { refreshCount(); });
  // Shows the calendar at once if the role already has both switches on. Otherwise nothing is
  // placed here, and the first resize does it.
  refreshFloating();
}

QWidget* ReplayDeviceListFrame::buildListHeader() {
  ReplayDeviceListState* role = &pieces_->role;
  // The role belongs to the controller, so the raw pointer beside this guard may be used only
  // after the guard has been checked. With a null controller the header's calls do nothing.
  QPointer<QObject> guarded = controller_;
  ReplayListHeader parts = buildReplayListHeader(
      this, {pieces_->prefix, role->searchQuery, searchController_,
             [guarded, role](const QString& text) {
               if (guarded) role->updateSearchKeyword(text);
             },
             [guarded, role] {
               if (guarded) role->clearSearchKeyword();
             },
             [guarded, refresh = pieces_->refresh] {
               if (guarded && refresh) refresh();
             }});
  search_ = parts.search;
  clear_ = parts.clear;
  count_ = parts.count;
  refresh_ = parts.refresh;
  return parts.box;
}

void ReplayDeviceListFrame::refreshCount() {
  showReplayListCount(count_, static_cast<int>(deviceLogic_.state().filteredDevices.value().size()),
                      static_cast<int>(pieces_->selectedDevices.value().size()), pieces_->maxSelectedDevices);
}

void ReplayDeviceListFrame::refreshFloating() {
  const bool shown = pieces_->role.showDatePicker.value() && pieces_->role.calendarFloating.value();
  // Both switches lead here, so flipping calendarFloating while the picker is closed changes
  // nothing and must not start a fade.
  if (shown == floatingShown_) return;
  floatingShown_ = shown;
  // Comes before the fade, because placeOverlays() leaves the calendar's geometry alone while
  // fade_ is running.
  placeOverlays();
  catcher_->setVisible(shown);
  fadeFloatingCalendar(fade_, this, floating_, shown, kFloatingFade);
  // The widget raised last lies on top, so the panel ends above the dimming, and both above the
  // calendar.
  dimming_->raise();
  panel_->raise();
}

void ReplayDeviceListFrame::placeOverlays() {
  if (!pieces_) return;
  const int top = pieces_->floatingTop();
  // If floatingTop() gives 54, a column 300 high leaves the catcher 246, and one 40 high leaves it
  // 0 instead of a negative height.
  catcher_->setGeometry(0, top, width(), std::max(0, height() - top));
  if (!fade_.isRunning())
    floating_->setGeometry(pieces_->floatingMargin, top, std::max(0, width() - 2 * pieces_->floatingMargin),
                           replay_list::kCalendarPanelHeight);
  dimming_->setGeometry(rect());
  dimming_->refresh();
  panel_->place();
}

void ReplayDeviceListFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeOverlays();
}

bool ReplayDeviceListFrame::eventFilter(QObject* watched, QEvent* event) {
  // Closing clears showDatePicker, whose listener hides the catcher through refreshFloating().
  // Returning true ends the press here, so the tap that closes the calendar does nothing else.
  if (pieces_ && watched == catcher_ && event->type() == QEvent::MouseButtonPress) {
    pieces_->role.closeDatePicker();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pages
