#include "pages/common/replay_page_body.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "core/service_locator.h"
#include "pages/chrome/theme_access.h"
#include "widgets/controls/resizable_right_side_panel.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

double replayDeviceListDefaultWidth(double windowWidth) {
  return std::clamp(windowWidth * kReplayDeviceListShare, kReplayDeviceListMinWidth, kReplayDeviceListMaxWidth);
}

QWidget* buildReplayPageBody(QWidget& page, const std::function<QWidget*()>& makeVideoPanel,
                             const std::function<QWidget*()>& makeDeviceList, const ReplayPageBodyNames& names,
                             double& listWidth) {
  if (auto* sync = core::Locator::global().tryFind<widgets::DeviceVideoSyncService>())
    sync->dpi = page.devicePixelRatioF();
  listWidth = replayDeviceListDefaultWidth(page.window() ? page.window()->width() : page.width());
  auto* body = new QWidget;
  body->setObjectName(QString::fromLatin1(names.body));
  body->setAutoFillBackground(true);
  QPalette palette = body->palette();
  palette.setColor(QPalette::Window, currentTheme().isDark() ? QColor(0x21, 0x21, 0x21) : QColor(0xF5, 0xF5, 0xF5));
  body->setPalette(palette);
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(makeVideoPanel(), 3);
  widgets::ResizableRightSidePanel::Options side;
  side.storageKey = names.widthKey;
  side.defaultWidth = listWidth;
  side.minWidth = 320;
  side.maxWidth = 900;
  side.minMainContentWidth = 280;
  side.handleWidth = 8;
  auto* panel = new widgets::ResizableRightSidePanel(side, makeDeviceList());
  panel->setObjectName(QString::fromLatin1(names.sidePanel));
  row->addWidget(panel);
  return body;
}

void afterFirstFrame(QWidget* page, std::function<void()> ready) {
  QPointer<QWidget> alive(page);
  QMetaObject::invokeMethod(
      page,
      [alive, ready = std::move(ready)] {
        if (alive) ready();
      },
      Qt::QueuedConnection);
}

}  // namespace pages
