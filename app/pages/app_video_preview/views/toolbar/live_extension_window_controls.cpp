/*
 * Builds a small row of buttons from the current state of the window service and fills it again
 * when the service's change stream fires. Presses go straight to the service and alter nothing in
 * the row themselves; the new state comes back through that stream. The first build and the refill
 * share one function, so both read the service in the same way. The handlers hold the service by
 * reference, so it has to outlive the row.
 */
#include "pages/app_video_preview/views/toolbar/live_extension_window_controls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>

#include "core/coro.h"
#include "pages/app_video_preview/standins/live_extension_window_service.h"
#include "translations/tr.h"
#include "widgets/controls/toolbar_look.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {

using widgets::ToolbarIcon;
using widgets::ToolbarIconButton;
using widgets::plainToolbarLook;
namespace live_extension_window_controls {

// The pixmap measures side × ratio device pixels but is painted in logical units: side 16 at ratio
// 2 gives 32 pixels and a 14-unit arc box, inset by half the pen width so that the stroke is not
// cut. Angles are in sixteenths of a degree: the arc starts at twelve o'clock and runs 270°
// clockwise to nine o'clock.
QPixmap spinner(const QColor& colour, int side, qreal ratio) {
  QPixmap pixmap(QSize(side, side) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
  painter.drawArc(QRectF(1, 1, side - 2, side - 2), 90 * 16, -270 * 16);
  return pixmap;
}

// The order matters: the limit text is right only once creation is known to be neither possible
// nor already running.
QString createTooltip(const LiveExtensionWindowService& service) {
  if (service.canCreateExtensionWindow()) return shell::trKey("创建直播扩展窗口");
  if (service.extensionWindowOperationInProgress()) return shell::trKey("正在创建直播扩展窗口");
  return shell::trKey("已达到直播扩展窗口数量上限");
}

QWidget* chip(LiveExtensionWindowService& service, const LiveExtensionWindowSummary& window, QWidget* parent) {
  const shell::AppThemeData theme = widgets::currentTheme();
  auto* frame = new QFrame(parent);
  frame->setObjectName("extensionWindowChip");
  frame->setFixedHeight(30);
  const QColor border = widgets::withOpacity(widgets::colourOf(theme.outline), 0.8);
  // The name selector keeps the border off the child buttons, which a style sheet would otherwise
  // reach. HexArgb keeps the colour's opacity, which the default name() drops.
  frame->setStyleSheet(QString("#extensionWindowChip { border: 1px solid %1; border-radius: 4px; }")
                           .arg(border.name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(1, 0, 1, 0);
  row->setSpacing(0);
  const QString id = QString::number(window.windowId);
  auto* focus = new ToolbarIconButton(iconPainter(ToolbarIcon::monitor), QSize(34, 28), 18, plainToolbarLook(), frame);
  focus->setBadge(id, widgets::colourOf(theme.onPrimary), widgets::colourOf(theme.primary));
  focus->setToolTip(shell::trKey("聚焦直播扩展窗口") + " " + id);
  // The handlers keep the plain id, because the summary refers into a list that is gone once the
  // row is filled.
  const int windowId = window.windowId;
  QObject::connect(focus, &QAbstractButton::clicked, frame, [&service, windowId] { service.focusExtensionWindow(windowId); });
  auto* close = new ToolbarIconButton(iconPainter(ToolbarIcon::close), QSize(26, 28), 16, plainToolbarLook(), frame);
  close->setToolTip(shell::trKey("关闭直播扩展窗口") + " " + id);
  QObject::connect(close, &QAbstractButton::clicked, frame, [&service, windowId] {
    // The coroutine takes its values as parameters, which live in its frame; captures would die
    // with the temporary lambda at the first suspension.
    core::launch([](LiveExtensionWindowService& windows, int closing) -> QCoro::Task<void> {
      (void)co_await windows.requestCloseExtensionWindow(closing);
    }(service, windowId), "live extension window close");
  });
  row->addWidget(focus);
  row->addWidget(close);
  return frame;
}

}  // namespace live_extension_window_controls

using namespace live_extension_window_controls;

namespace live_extension_window_controls {

// Expects an empty QHBoxLayout on the box; the cast does not check it.
void fillControls(LiveExtensionWindowService& service, QWidget* box) {
  auto* row = static_cast<QHBoxLayout*>(box->layout());
  const bool busy = service.extensionWindowOperationInProgress();
  auto* create = new ToolbarIconButton(busy ? ToolbarIconButton::IconPainter(spinner) : iconPainter(ToolbarIcon::addToQueue),
                                       QSize(32, 32), busy ? 16 : 20, plainToolbarLook(), box);
  create->setObjectName("createExtensionWindow");
  create->setEnabled(service.canCreateExtensionWindow());
  create->setToolTip(createTooltip(service));
  QObject::connect(create, &QAbstractButton::clicked, box, [&service] {
    core::launch([](LiveExtensionWindowService& windows) -> QCoro::Task<void> {
      (void)co_await windows.createExtensionWindow();
    }(service), "live extension window create");
  });
  row->addWidget(create);
  auto windows = service.windowSummaries();
  // Windows with equal base positions keep the service's order, so chips do not trade places
  // between refills.
  std::stable_sort(windows.begin(), windows.end(),
                   [](const auto& a, const auto& b) { return a.basePosition < b.basePosition; });
  for (const auto& window : windows) row->addWidget(chip(service, window, box));
}

}  // namespace live_extension_window_controls

QWidget* buildLiveExtensionWindowControls(LiveExtensionWindowService& service, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  fillControls(service, box);
  // The row follows the windows: rebuilt when one opens or closes or a creation runs.
  service.windowChanges().listen(box, [&service, box] {
    while (QLayoutItem* item = box->layout()->takeAt(0)) {
      // Out of the row at once; deleted from the event loop (a click may be running in it).
      if (QWidget* widget = item->widget()) {
        // Without a parent the widget counts as a window of its own, and the box no longer deletes
        // it; hence the hiding and the deferred deletion.
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
      }
      // takeAt() hands over the layout item, and deleting that item leaves its widget alone.
      delete item;
    }
    fillControls(service, box);
  });
  return box;
}

}  // namespace pages
