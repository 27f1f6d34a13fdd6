#include "pages/app_loca_play/local_device_list/local_device_list.h"

#include <QAction>
#include <QEvent>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/language_follower.h"
#include "core/service_locator.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_device_list/local_date_header.h"
#include "pages/app_loca_play/local_device_list/local_device_row.h"
#include "pages/app_loca_play/local_device_list/local_file_list_slide_panel.h"
#include "pages/common/replay_device_list_rules.h"
#include "pages/common/replay_list_header.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/views/device_list_widget.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {

namespace {

constexpr int kFloatingMargin = 16;

}  // namespace

LocalDeviceList::LocalDeviceList(widgets::AppDeviceLogic& deviceLogic, QWidget* parent)
    : QWidget(parent), deviceLogic_(deviceLogic) {
  setObjectName(QStringLiteral("localDeviceList"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  controller_ = dynamic_cast<AppLocalPlayLogic*>(
      core::Locator::global().tryFind<LocalDeviceListLogic>(AppLocalPlayState::kTypeName));
  if (!controller_) return;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new LocalDateHeader(*controller_, this);
  column->addWidget(header_);

  searchController_ = std::make_shared<widgets::DeviceSearchController>();
  searchController_->text = controller_->searchQuery.value();
  widgets::DeviceListWidget::Options options;
  options.controller = &deviceLogic_;
  options.showSearch = false;
  options.showFilters = true;
  options.enableReorder = false;
  options.searchController = searchController_;
  options.customHeader = buildListHeader();
  options.itemBuilder = [this](const widgets::DeviceListWidget::Entry& entry, bool, int) -> QWidget* {
    return new LocalDeviceRow(*controller_, entry, [this] { return double(width()); });
  };
  list_ = new widgets::DeviceListWidget(std::move(options));
  list_->setObjectName(QStringLiteral("localDeviceListRows"));
  column->addWidget(list_, 1);

  catcher_ = new QWidget(this);
  catcher_->setObjectName(QStringLiteral("localFloatingCatcher"));
  catcher_->installEventFilter(this);
  floating_ = localCalendarPanel(*controller_, true, this);
  for (QWidget* overlay : {catcher_, floating_}) overlay->hide();

  dimming_ = new LocalPanelDimming(*controller_, this);
  panel_ = new LocalFileListSlidePanel(*controller_, this);

  const auto count = [this](auto&&...) { refreshCount(); };
  deviceLogic_.state().filteredDevices.listen(this, count);
  controller_->state().selectedDevices.listen(this, count);
  const auto floatingAgain = [this](auto&&...) { refreshFloating(); };
  controller_->showDatePicker.listen(this, floatingAgain);
  controller_->calendarFloating.listen(this, floatingAgain);
  const auto dim = [this](auto&&...) {
    dimming_->refresh();
    placeOverlays();
  };
  controller_->showFileListPanel.listen(this, dim);
  controller_->panelRight.listen(this, dim);
  core::followLanguage(count_, [this] { refreshCount(); });
  refreshFloating();
}

LocalDeviceList::~LocalDeviceList() = default;

QWidget* LocalDeviceList::buildListHeader() {
  QPointer<AppLocalPlayLogic> guarded(controller_);
  ReplayListHeader parts = buildReplayListHeader(
      this, {QStringLiteral("local"), controller_->searchQuery, searchController_,
             [guarded](const QString& text) {
               if (guarded) guarded->updateSearchKeyword(text);
             },
             [guarded] {
               if (guarded) guarded->clearSearchKeyword();
             },
             [guarded] {
               if (guarded) guarded->refreshData();
             }});
  search_ = parts.search;
  clear_ = parts.clear;
  count_ = parts.count;
  refresh_ = parts.refresh;
  return parts.box;
}

void LocalDeviceList::refreshCount() {
  showReplayListCount(count_, static_cast<int>(deviceLogic_.state().filteredDevices.value().size()),
                      static_cast<int>(controller_->state().selectedDevices.value().size()),
                      controller_->state().maxSelectedDevices);
}

void LocalDeviceList::refreshFloating() {
  const bool shown = controller_->showDatePicker.value() && controller_->calendarFloating.value();
  if (shown == floatingShown_) return;
  floatingShown_ = shown;
  placeOverlays();
  catcher_->setVisible(shown);
  fadeFloatingCalendar(fade_, this, floating_, shown, kFloatingFade);
  dimming_->raise();
  panel_->raise();
}

void LocalDeviceList::placeOverlays() {
  if (!controller_) return;
  const int top = replay_list::kFloatingCalendarTop;
  catcher_->setGeometry(0, top, width(), std::max(0, height() - top));
  if (!fade_.isRunning())
    floating_->setGeometry(kFloatingMargin, top, std::max(0, width() - 2 * kFloatingMargin),
                           replay_list::kCalendarPanelHeight);
  dimming_->setGeometry(rect());
  dimming_->refresh();
  panel_->place();
}

void LocalDeviceList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeOverlays();
}

bool LocalDeviceList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == catcher_ && event->type() == QEvent::MouseButtonPress) {
    controller_->closeDatePicker();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pages
