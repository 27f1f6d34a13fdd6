#include "pages/app_cloud_play/app_cloud_play_page.h"

#include <QPointer>
#include <algorithm>

#include "core/coro.h"
#include <QHBoxLayout>

#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_device_list.h"
#include "pages/app_cloud_play/cloud_video_panel/cloud_video_panel.h"
#include "pages/chrome/theme_access.h"
#include "widgets/controls/resizable_right_side_panel.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

AppCloudPlayPage::AppCloudPlayPage(QWidget* parent) : GetPageView(parent) {
  setObjectName(QStringLiteral("appCloudPlayPage"));
  can_back_ = true;
  can_blank_ = true;
}

double AppCloudPlayPage::deviceListDefaultWidth(double windowWidth) {
  return std::clamp(windowWidth * kDeviceListShare, kDeviceListMinWidth, kDeviceListMaxWidth);
}

QWidget* AppCloudPlayPage::buildLayout() {
  if (auto* sync = core::Locator::global().tryFind<widgets::DeviceVideoSyncService>())
    sync->dpi = devicePixelRatioF();
  deviceListWidth_ = deviceListDefaultWidth(window() ? window()->width() : width());
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("appCloudPlayBody"));
  body->setAutoFillBackground(true);
  QPalette palette = body->palette();
  palette.setColor(QPalette::Window, currentTheme().isDark() ? QColor(0x21, 0x21, 0x21) : QColor(0xF5, 0xF5, 0xF5));
  body->setPalette(palette);
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(new CloudVideoPanel, 3);
  widgets::ResizableRightSidePanel::Options side;
  side.storageKey = kDeviceListWidthKey;
  side.defaultWidth = deviceListWidth_;
  side.minWidth = 320;
  side.maxWidth = 900;
  side.minMainContentWidth = 280;
  side.handleWidth = 8;
  auto* list = new CloudDeviceList(core::Locator::global().find<widgets::AppDeviceLogic>());
  auto* panel = new widgets::ResizableRightSidePanel(side, list);
  panel->setObjectName(QStringLiteral("appCloudPlayDeviceListPanel"));
  row->addWidget(panel);
  return body;
}

void AppCloudPlayPage::showEvent(QShowEvent* event) {
  GetPageView::showEvent(event);
  if (readyStarted_) return;
  readyStarted_ = true;
  // After the first frame is painted.
  QPointer<AppCloudPlayPage> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (!self) return;
        if (auto* controller = core::Locator::global().tryFind<AppCloudPlayLogic>())
          core::launch(controller->onReady(), "cloud playback ready");
      },
      Qt::QueuedConnection);
}

}  // namespace pages
