/*
 * Switches the pane between a loading page and the device list, both held in one stack. The
 * constructor shows the loading page first, then listens to the device logic's loading flag;
 * showListArea() reads that flag again on a change and picks the page. The list is built the first
 * time loading is over and kept afterwards, so a later reload swaps pages without rebuilding it.
 */
#include "pages/app_device_manage/the_right/the_right.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/language_follower.h"
#include "pages/app_device_manage/the_right/device_manage_row.h"
#include "pages/app_device_manage/the_right/the_right_logic.h"
#include "pages/app_video_preview/views/right/row_text.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/views/device_list_widget.h"
#include "widgets/device_list/views/loading_animations.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages::app_device_manage {
namespace the_right {
namespace {

QWidget* buildLoading() {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("deviceListLoading"));
  auto* column = new QVBoxLayout(box);
  column->addStretch(1);
  column->addWidget(new widgets::ProgressSpinner(36), 0, Qt::AlignHCenter);
  column->addSpacing(16);
  QLabel* text = rowLabel(QString(), 14, widgets::colourOf(widgets::currentTheme().onSurface));
  // Sets the text through the follower, so the label, created empty, is filled again when the
  // language changes.
  core::followLanguage(text, [text] { text->setText(shell::trKey("正在加载设备列表...")); });
  text->setAlignment(Qt::AlignCenter);
  column->addWidget(text);
  column->addStretch(1);
  return box;
}

}  // namespace
}  // namespace the_right

using namespace the_right;

TheRight::TheRight(TheRightLogic& logic, QWidget* parent)
    : QWidget(parent), logic_(logic), area_(new QStackedWidget), loading_(buildLoading()) {
  setObjectName(QStringLiteral("deviceManageRight"));
  // Dialogs and the busy indicator opened by the logic take their parent or window from this pane.
  logic_.setDialogContext(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  area_->addWidget(loading_);
  column->addWidget(area_);
  if (auto* devices = logic_.deviceLogic()) devices->state().isLoading.listen(this, [this](auto&&) { showListArea(); });
  // The listener reports changes; this call handles a list that had finished loading before the
  // pane was built.
  showListArea();
}

bool TheRight::isShowingLoading() const { return area_->currentWidget() == loading_; }

void TheRight::showListArea() {
  widgets::AppDeviceLogic* devices = logic_.deviceLogic();
  // Without a device logic there is nothing to list, so the spinner stays.
  if (!devices || devices->state().isLoading.value()) {
    area_->setCurrentWidget(loading_);
    return;
  }
  if (!list_) {
    widgets::DeviceListWidget::Options options;
    options.controller = devices;
    options.showSearch = true;
    options.showFilters = true;
    options.searchController = logic_.searchController();
    options.enableReorder = false;
    // The list's own selected flag is another page's: the row asks this page.
    options.itemBuilder = [this](const widgets::DeviceListWidget::Entry& entry, bool, int index) -> QWidget* {
      // Passes on the list's index and this page's logic, from which the row learns whether it is
      // selected.
      return new DeviceManageRow(logic_, entry, index);
    };
    list_ = new widgets::DeviceListWidget(std::move(options));
    area_->addWidget(list_);
  }
  area_->setCurrentWidget(list_);
}

}  // namespace pages::app_device_manage
