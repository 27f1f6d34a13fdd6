/*
 * Shows one device's cloud files in a sliding panel with a title, a status line and a file list,
 * all driven by values the controller holds. Sliding and closing come from the base class, which
 * is given those values by cloudPanelFields; the dimming is fed in the same way. Changes of the
 * loading flag or the error message redraw the status line, while a new day or language renews the
 * title and leaves the file list alone. The file list is replaced only through
 * refreshContent(true), each time over a new adapter.
 */
#include "pages/app_cloud_play/cloud_device_list/cloud_file_list_slide_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/clock.h"
#include "core/coro.h"
#include "core/language_follower.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_replay_timeline_file_panel_adapter.h"
#include "pages/app_video_preview/views/right/progress_ring.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "pages/home/tab_icons.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/file_panel/file_panel_icons.h"
#include "widgets/file_panel/replay_timeline_file_list_panel.h"

namespace pages {

using namespace cloud_play;

ReplayPanelFields cloudPanelFields(AppCloudPlayLogic& controller) {
  // The close callback holds a QPointer, which turns null when the controller is destroyed, so a
  // late call does nothing instead of reaching a dead object.
  QPointer<AppCloudPlayLogic> guarded(&controller);
  return {controller.showFileListPanel, controller.panelDevice, controller.panelRight, controller.panelDragging,
          [guarded](double width) {
            if (guarded) guarded->closeFileListPanel(width);
          }};
}

CloudPanelDimming::CloudPanelDimming(AppCloudPlayLogic& controller, QWidget* parent)
    : ReplayPanelDimming(cloudPanelFields(controller), parent) {
  setObjectName(QStringLiteral("cloudFilePanelDimming"));
}

CloudFileListSlidePanel::CloudFileListSlidePanel(AppCloudPlayLogic& controller, widgets::AppDeviceLogic& deviceLogic,
                                                 QWidget* parent)
    : ReplaySlidePanel(cloudPanelFields(controller), QStringLiteral("cloud"), parent),
      controller_(controller),
      deviceLogic_(deviceLogic),
      status_(new QWidget(this)),
      statusText_(new QLabel(status_)),
      retry_(new QPushButton(shell::trKey("重试"), status_)) {
  setAutoFillBackground(false);

  status_->setObjectName(QStringLiteral("cloudFileListStatus"));
  status_->setAutoFillBackground(true);
  auto* statusLine = new QHBoxLayout(status_);
  statusLine->setContentsMargins(10, 4, 10, 4);
  statusLine->setSpacing(6);
  statusRing_ = new ProgressRing(16, 2, widgets::colourOf(widgets::currentTheme().primary), Qt::transparent, status_);
  statusRing_->setObjectName(QStringLiteral("cloudFileListStatusRing"));
  statusLine->addWidget(statusRing_);
  errorIcon_ = new QLabel(status_);
  errorIcon_->setObjectName(QStringLiteral("cloudFileListErrorIcon"));
  errorIcon_->setPixmap(
      widgets::filePanelGlyph(widgets::FilePanelGlyph::info, widgets::colourOf(widgets::currentTheme().error), 16));
  statusLine->addWidget(errorIcon_);
  statusText_->setObjectName(QStringLiteral("cloudFileListStatusText"));
  statusText_->setWordWrap(true);
  statusLine->addWidget(statusText_, 1);
  retry_->setObjectName(QStringLiteral("cloudFileListRetry"));
  // A click handler cannot await, so the retry coroutine is launched on its own; its outcome shows
  // through panelLoading and panelErrorMessage, listened to below.
  connect(retry_, &QPushButton::clicked, this,
          [this] { core::launch(controller_.retryPanelRecordings(), "retryPanelRecordings"); });
  statusLine->addWidget(retry_);
  contentLayout()->addWidget(status_);

  controller_.panelLoading.listen(this, [this](auto&&) { refreshStatus(); });
  controller_.panelErrorMessage.listen(this, [this](auto&&) { refreshStatus(); });
  controller_.state().selectDate.listen(this, [this](auto&&) { refreshContent(false); });
  // The button's text was set once at construction, so a language change has to set it again; the
  // loading text and the title are looked up afresh by the two refreshes. An error message is
  // shown as the controller holds it.
  core::followLanguage(this, [this] {
    retry_->setText(shell::trKey("重试"));
    refreshStatus();
    refreshContent(false);
  });
  place();
}

void CloudFileListSlidePanel::refreshContent(bool rebuildFiles) {
  const auto device = controller_.panelDevice.value();
  setTitle(device ? panelTitleText(controller_.state().selectDate.value(), device->name.value()) : QString());
  // Without a device the title is emptied and an existing file list stays in place, hidden or not
  // with the panel itself.
  if (!device || !rebuildFiles) return;
  if (files_) {
    contentLayout()->removeWidget(files_);
    // Deletion waits for the event loop, so a call that began inside the old list can still return
    // through it. It leaves the layout first, so that the new list does not share the room with
    // it.
    files_->deleteLater();
  }
  // The list gets the parent's height less 52: a parent 600 high gives 548, and one lower than 52
  // gives 0 rather than a negative height. Without a parent the panel's own height counts.
  const int height = std::max(0, (parentWidget() ? parentWidget()->height() : this->height()) - 52);
  auto adapter = std::make_shared<CloudReplayTimelineFilePanelAdapter>(controller_, deviceLogic_, controller_.state());
  files_ = new widgets::ReplayTimelineFileListPanel({device}, height, std::move(adapter), this);
  files_->setObjectName(QStringLiteral("cloudReplayFileListPanel"));
  files_->enablePlayback = true;
  files_->enableBatchActions = true;
  files_->enableItemActions = true;
  contentLayout()->addWidget(files_, 1);
}

// Loading outranks an error: with both present the line shows the ring and the loading text in
// normal colours, and no retry button, so a second load cannot be started from here. An error
// alone shows icon, red text and retry. With neither, or with an empty message, the whole line is
// hidden.
void CloudFileListSlidePanel::refreshStatus() {
  const bool loading = controller_.panelLoading.value();
  const auto& error = controller_.panelErrorMessage.value();
  const bool failed = error && !error->isEmpty();
  status_->setVisible(loading || failed);
  retry_->setVisible(failed && !loading);
  statusRing_->setVisible(loading);
  errorIcon_->setVisible(failed && !loading);
  const auto theme = widgets::currentTheme();
  const QColor red = widgets::colourOf(theme.error);
  // The error is dereferenced only when failed holds, which already proves that there is one.
  statusText_->setText(loading ? shell::trKey("文件列表加载中...") : (failed ? *error : QString()));
  QPalette text = statusText_->palette();
  text.setColor(QPalette::WindowText, failed && !loading ? red : widgets::colourOf(theme.onSurface));
  statusText_->setPalette(text);
  QPalette back = status_->palette();
  back.setColor(QPalette::Window, widgets::withOpacity(failed && !loading ? red : widgets::colourOf(theme.primary), 0.06));
  status_->setPalette(back);
}

}  // namespace pages
