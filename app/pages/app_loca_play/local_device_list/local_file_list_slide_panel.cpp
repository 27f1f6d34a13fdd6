#include "pages/app_loca_play/local_device_list/local_file_list_slide_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/clock.h"
#include "core/language_follower.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_device_list/local_replay_timeline_file_panel_adapter.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "pages/common/replay_device_list_rules.h"
#include "pages/home/tab_icons.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/file_panel/replay_timeline_file_list_panel.h"

namespace pages {

ReplayPanelFields localPanelFields(AppLocalPlayLogic& controller) {
  QPointer<AppLocalPlayLogic> guarded(&controller);
  return {controller.showFileListPanel, controller.panelDevice, controller.panelRight, controller.panelDragging,
          [guarded](double width) {
            if (guarded) guarded->closeFileListPanel(width);
          }};
}

LocalPanelDimming::LocalPanelDimming(AppLocalPlayLogic& controller, QWidget* parent)
    : ReplayPanelDimming(localPanelFields(controller), parent) {
  setObjectName(QStringLiteral("localFilePanelDimming"));
}

LocalFileListSlidePanel::LocalFileListSlidePanel(AppLocalPlayLogic& controller, QWidget* parent)
    : ReplaySlidePanel(localPanelFields(controller), QStringLiteral("local"), parent), controller_(controller) {
  controller_.state().selectDateTime.listen(this, [this](auto&&) { refreshContent(false); });
  core::followLanguage(this, [this] { refreshContent(false); });
  place();
}

QString LocalFileListSlidePanel::titleText() const {
  const auto& device = controller_.panelDevice.value();
  if (!device) return {};
  const QDateTime day = controller_.state().selectDateTime.value().value_or(core::Clock::instance().now());
  return replay_list::panelTitleText(day, controller_.appDeviceLogic.getNvrCompatibleInfo(*device).deviceName);
}

void LocalFileListSlidePanel::refreshContent(bool rebuildFiles) {
  const auto device = controller_.panelDevice.value();
  setTitle(titleText());
  if (!device || !rebuildFiles) return;
  if (files_) {
    contentLayout()->removeWidget(files_);
    files_->deleteLater();
  }
  const int height = std::max(0, (parentWidget() ? parentWidget()->height() : this->height()) - 52);
  auto adapter = std::make_shared<LocalReplayTimelineFilePanelAdapter>(controller_, controller_.appDeviceLogic,
                                                                       controller_.state());
  files_ = new widgets::ReplayTimelineFileListPanel({device}, height, std::move(adapter), this);
  files_->setObjectName(QStringLiteral("localReplayFileListPanel"));
  files_->enablePlayback = true;
  files_->enableBatchActions = true;
  files_->enableItemActions = true;
  contentLayout()->addWidget(files_, 1);
}

}  // namespace pages
