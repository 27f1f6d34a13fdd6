/*
 * Stacks the device list above the PTZ section and swaps the list for a spinner while devices
 * load. create collects the registered controllers into a context, which the constructor passes on
 * to the PTZ section and later to the save button and the rows. The loading flag drives
 * showListArea, which builds the list on the first call that finds loading finished and afterwards
 * only switches between the two pages.
 */
#include "pages/app_video_preview/views/right/the_right.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/service_locator.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/app_video_preview/views/ptz/ptz_key_dialog.h"
#include "pages/app_video_preview/views/right/device_row.h"
#include "pages/app_video_preview/views/right/ptz_section.h"
#include "pages/app_video_preview/views/right/row_text.h"
#include "pages/app_video_preview/views/right/sort_save_button.h"
#include "shell/brand/app_global.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/views/device_list_widget.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

// buildLoading runs in the initialiser list, before the body, so it must not rely on members set
// later. Its widget has no parent until the stack takes it.
TheRight::TheRight(TheRightContext context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), listArea_(new QStackedWidget(this)), loading_(buildLoading()) {
  setObjectName(QStringLiteral("theRight"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  listArea_->addWidget(loading_);
  // The stretch gives the list all the height that the PTZ section below leaves free.
  column->addWidget(listArea_, 1);
  ptz_ = new PtzSection(context_, this);
  column->addWidget(ptz_);
  if (context_.devices) context_.devices->state().isLoading.listen(this, [this](auto&&) { showListArea(); });
  showListArea();
}

TheRight* TheRight::create(QWidget* parent) {
  auto& locator = core::Locator::global();
  auto* logic = locator.tryFind<TheRightLogic>(AppVideoPreviewState::kTypeName);
  auto* controller = locator.tryFind<AppVideoPreviewLogic>(AppVideoPreviewState::kTypeName);
  // Only the live page's own device-list panel has a page to show.
  if (!controller || logic != &controller->right()) return nullptr;
  TheRightContext context;
  // The context holds plain pointers, and the callbacks below capture the controller the same way,
  // so these objects have to outlive the panel.
  context.logic = logic;
  context.state = &controller->state();
  // May be null, in which case the panel is still created but stays on the loading page.
  context.devices = locator.tryFind<widgets::AppDeviceLogic>();
  context.cells = locator.tryFind<widgets::DeviceVideoSyncService>();
  // Evaluated at each call, so extension windows opened or closed after the panel was made are
  // counted.
  context.hasExtensionWindows = [controller] {
    const auto& extensions = controller->services().extensions;
    return extensions && !extensions->windowSummaries().empty();
  };
  context.quickActions = shell::AppGlobal::brandConfig().enableLiveListQuickActions;
  context.openPtzKeyboard = [controller](QWidget* parent, const std::string& deviceId) {
    core::launch(showPtzKeyboardSettingsDialog(parent, deviceId, controller), "PTZ key dialog");
  };
  return new TheRight(std::move(context), parent);
}

bool TheRight::isShowingLoading() const { return listArea_->currentWidget() == loading_; }

QWidget* TheRight::buildLoading() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("deviceListLoading"));
  auto* column = new QVBoxLayout(box);
  column->addStretch(1);
  auto* spinner = new widgets::ProgressSpinner(36);
  column->addWidget(spinner, 0, Qt::AlignHCenter);
  column->addSpacing(16);
  QLabel* text = rowLabel(shell::trKey("正在加载设备列表..."), 14, widgets::colourOf(widgets::currentTheme().onSurface));
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  column->addStretch(1);
  return box;
}

// Runs once from the constructor and again on each change of the loading flag. Until the list is
// first built, deviceList() and sortSaveButton() return null.
void TheRight::showListArea() {
  const bool loading = context_.devices && context_.devices->state().isLoading.value();
  if (loading || !context_.devices) {
    listArea_->setCurrentWidget(loading_);
    return;
  }
  // The list is built once and kept through later reloads; save_ belongs to it and is made in the
  // same step.
  if (!list_) {
    save_ = new SortSaveButton(context_);
    widgets::DeviceListWidget::Options options;
    options.controller = context_.devices;
    options.showSearch = true;
    options.showFilters = true;
    options.searchController = context_.logic->searchController;
    options.refreshTrailing = save_;
    // Captures the logic pointer by value, so the callback does not depend on this panel.
    options.onRefresh = [logic = context_.logic] {
      core::launch(logic->refreshDeviceListWithSortPrompt(), "refreshDeviceListWithSortPrompt");
    };
    options.enableReorder = true;
    options.onReorder = [logic = context_.logic](int oldIndex, int newIndex) { logic->onReorderSort(oldIndex, newIndex); };
    options.reorderProxyDecorator = decorateReorderProxy;
    // Capturing this is fine because the list sits in the panel's own stack and is destroyed with
    // it.
    options.itemBuilder = [this](const widgets::DeviceListWidget::Entry& entry, bool selected, int index) {
      return buildRow(entry, selected, index);
    };
    list_ = new widgets::DeviceListWidget(std::move(options));
    listArea_->addWidget(list_);
  }
  listArea_->setCurrentWidget(list_);
}

// The row is created without an explicit parent; placing it is left to the list that asked for it.
QWidget* TheRight::buildRow(const std::shared_ptr<model::DeviceDesktop>& entry, bool selected, int index) {
  return new LiveDeviceRow(context_, entry, selected, index);
}

}  // namespace pages
