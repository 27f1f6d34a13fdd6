/*
 * Follows the pointer over the live grid and keeps at most one joystick, placed in the hovered
 * cell. eventFilter() turns pointer events into a cell index, setHovered() reports it to the
 * controller, and the controller's state then decides in rebuild() whether a joystick is shown.
 * State changes and resizes go through requestRebuild(), which keeps rebuilds from nesting.
 * passPointer() switches the layer between letting all mouse events through and catching those on
 * the joystick.
 */
#include "pages/app_video_preview/views/ptz/ptz_overlay_layer.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QRegion>
#include <cmath>

#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/app_video_preview/views/page_cell_layer.h"
#include "pages/app_video_preview/views/ptz/joystick_widget.h"
#include "pages/app_video_preview/views/ptz/ptz_overlay_geometry.h"
#include "pages/chrome/theme_access.h"
#include "shell/brand/app_global.h"
#include "video_grid/page_cell_geometry.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {
namespace ptz_overlay_layer {

// Shares of the joystick's side. Together they make half of it: a side of 84 gives 29.4 + 12.6 =
// 42.
constexpr double kZoneShare = 0.35;
constexpr double kHandleShare = 0.15;

// The cell of the page under `point` (layer coordinates); -1 outside every cell.
int pageIndexAt(LayoutMode layout, const QRectF& area, QPointF point) {
  // The count is 0 for layouts above 16 cells, so the result is then -1 wherever the point lies.
  const int cells = static_cast<int>(ptzOverlayRects(layout).size());
  for (int k = 0; k < cells; ++k) {
    if (video_grid::pageCellRect(layout, k, area).contains(point)) return k;
  }
  return -1;
}

}  // namespace ptz_overlay_layer

using namespace ptz_overlay_layer;

PtzOverlayLayer::PtzOverlayLayer(AppVideoPreviewLogic& controller, QWidget* area)
    : QWidget(area), controller_(controller) {
  setObjectName(QStringLiteral("livePtzOverlay"));
  setGeometry(area->rect());
  passPointer(true);
  // The filter on the application sees the events of the widgets inside `area`, which a filter on
  // `area` alone would not. An event of `area` itself passes both filters, so its handling in
  // eventFilter() must bear being run twice.
  area->installEventFilter(this);
  qApp->installEventFilter(this);
  AppVideoPreviewState& state = controller.state();
  const auto again = [this](const auto&) { requestRebuild(); };
  state.showPtzOverlayJoystick.listen(this, again);
  state.currentLayoutMode.listen(this, again);
  state.currentPage.listen(this, again);
  state.draggingLivePayload.listen(this, again);
  state.hoveredPtzOverlayIndex.listen(this, again);
  state.ptzControlDirection.listen(this, again);
  state.textureIds.listen(this, again);
  state.livePreviewTimedOutSlots.listen(this, again);
  show();
  requestRebuild();
}

JoystickWidget* PtzOverlayLayer::joystick() const { return joystick_.data(); }

// joystick_ becomes null by itself if the widget is destroyed, and the stored index then no longer
// counts.
int PtzOverlayLayer::joystickIndex() const { return joystick_ ? joystickIndex_ : -1; }

bool PtzOverlayLayer::live() const {
  const AppVideoPreviewState& state = controller_.state();
  return state.showPtzOverlayJoystick.value() && !ptzOverlayRects(state.currentLayoutMode.value()).empty() &&
         !state.draggingLivePayload.value().has_value();
}

// However many requests arrive during a rebuild, they lead to one further pass, which reads the
// latest state.
void PtzOverlayLayer::requestRebuild() {
  // Rebuilds answer state changes they cause themselves once they are done.
  if (rebuilding_) {
    rebuildAgain_ = true;
    return;
  }
  rebuilding_ = true;
  do {
    rebuildAgain_ = false;
    rebuild();
  } while (rebuildAgain_);
  rebuilding_ = false;
}

void PtzOverlayLayer::rebuild() {
  if (!live()) {
    dropJoystick();
    setHovered(-1);
    return;
  }
  // A new page or layout puts another cell under a pointer that did not move.
  if (hovered_ >= 0) trackPointer(lastPointer_);
  const AppVideoPreviewState& state = controller_.state();
  const LayoutMode layout = state.currentLayoutMode.value();
  const int cells = static_cast<int>(ptzOverlayRects(layout).size());
  // Uses the index held in the controller's state, not hovered_, which is just what this layer
  // last reported.
  const int hovered = state.hoveredPtzOverlayIndex.value();
  int pageIndex = -1;
  for (int k = 0; k < cells && hovered >= 0; ++k) {
    // Maps the global index back to a cell of this page. An index from another page matches none,
    // and no joystick is shown.
    if (livePageGlobalIndex(state, k) == hovered) pageIndex = k;
  }
  const auto capabilities = pageIndex >= 0 ? controller_.ptzTargets().ptzOverlayCapabilitiesForIndex(hovered) : std::nullopt;
  const QRectF cell = pageIndex >= 0
                          ? video_grid::pageCellRect(layout, pageIndex, video_grid::fittedPageArea(QSizeF(size())))
                          : QRectF();
  const auto box = capabilities ? ptzOverlayJoystickBox(cells, cell.size()) : std::nullopt;
  if (!box) {
    dropJoystick();
    return;
  }

  const auto theme = currentTheme();
  const QColor primary = colourOf(theme.primary);
  JoystickConfig config;
  config.zoneR = kZoneShare * box->side;
  config.handleR = kHandleShare * box->side;
  config.backgroundColor = widgets::withOpacity(Qt::black, 0.34);
  config.borderColor = widgets::withOpacity(Qt::white, 0.24);
  config.buttonColor = widgets::withOpacity(Qt::white, 0.72);
  config.centerColor = widgets::withOpacity(primary, 0.82);
  if (shell::AppGlobal::packageInfo().appName == "Faldor") config.operationColor = primary;
  config.isActivate = true;
  config.isSupportHorizontal = capabilities->horizontal;
  config.isSupportVertical = capabilities->vertical;
  config.externalDirection = state.ptzControlDirection.value();
  // The listener is kept by the widget, so it guards the controller with a QPointer and copies the
  // index of the cell it steers.
  QPointer<AppVideoPreviewLogic> controller = &controller_;
  config.onHandleListener = [controller, hovered](DirectionMovement direction) {
    if (controller) controller->ptzTargets().handlePtzOverlayDirection(hovered, direction);
  };

  // Another cell or size needs a new widget. Otherwise just the config is replaced, so a rebuild
  // caused by the joystick's own direction change does not destroy it in the middle of a drag.
  if (joystick_ && (joystickIndex_ != hovered || joystickSide_ != box->side)) dropJoystick();
  if (joystick_) {
    joystick_->setConfig(std::move(config));
  } else {
    joystick_ = new JoystickWidget(std::move(config), this);
    joystick_->setObjectName(QStringLiteral("ptzOverlayJoystick"));
    joystick_->installEventFilter(this);
    joystickIndex_ = hovered;
    joystickSide_ = box->side;
  }
  const QRectF square = ptzOverlayJoystickRect(cell, *box);
  joystick_->move(static_cast<int>(std::round(square.left())), static_cast<int>(std::round(square.top())));
  joystick_->show();
  // Comes after move(), because the mask is taken from the joystick's geometry.
  passPointer(false);
}

// Called from rebuild() alone, so state changes it causes are queued as another pass rather than
// run inside it.
void PtzOverlayLayer::dropJoystick() {
  passPointer(true);
  if (!joystick_) return;
  JoystickWidget* old = joystick_;
  const int index = joystickIndex_;
  joystick_.clear();
  joystickIndex_ = -1;
  // The widget may be inside its own event handler: it goes quiet and is deleted later.
  old->removeEventFilter(this);
  JoystickConfig quiet = old->config();
  // With the listener gone, nothing done to the old widget from here on can send a direction to
  // the controller.
  quiet.onHandleListener = nullptr;
  quiet.isActivate = false;
  old->setConfig(std::move(quiet));
  old->hide();
  old->deleteLater();
  controller_.cancelPtzOverlayControl(index);
}

// WA_TransparentForMouseEvents covers child widgets too, so it has to be off for the joystick to
// get the mouse. The elliptical mask then limits the layer to the joystick's disc, and the corners
// of its square stay with the grid.
void PtzOverlayLayer::passPointer(bool through) {
  if (through || !joystick_) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    clearMask();
    return;
  }
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  setMask(QRegion(joystick_->geometry(), QRegion::Ellipse));
}

void PtzOverlayLayer::trackPointer(QPointF global) {
  // Stored first, since reporting the hover can lead to a rebuild that reads it. Global
  // coordinates stay valid when the layer changes size.
  lastPointer_ = global;
  if (!live()) return;
  const AppVideoPreviewState& state = controller_.state();
  const LayoutMode layout = state.currentLayoutMode.value();
  const int pageIndex = pageIndexAt(layout, video_grid::fittedPageArea(QSizeF(size())), mapFromGlobal(global));
  setHovered(pageIndex >= 0 ? livePageGlobalIndex(state, pageIndex) : -1);
}

void PtzOverlayLayer::setHovered(int globalIndex) {
  if (globalIndex == hovered_) return;
  const int left = hovered_;
  // Set before the controller is told: its answer may lead back here through a rebuild, and the
  // same index then returns at the first check.
  hovered_ = globalIndex;
  if (left >= 0) controller_.ptzTargets().updatePtzOverlayHover(left, false);
  if (globalIndex >= 0) controller_.ptzTargets().updatePtzOverlayHover(globalIndex, true);
}

// Only observes: the base class answers false, so every event still reaches its receiver.
bool PtzOverlayLayer::eventFilter(QObject* watched, QEvent* event) {
  QWidget* area = parentWidget();
  if (watched == joystick_.data()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        controller_.ptzTargets().setPtzOverlayPointerActive(true);
        break;
      case QEvent::MouseButtonRelease:
      // UngrabMouse also ends the press when the joystick loses the mouse without a release, for
      // example by being hidden during a drag.
      case QEvent::UngrabMouse:
        controller_.ptzTargets().setPtzOverlayPointerActive(false);
        break;
      default:
        break;
    }
  }
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::Enter: {
      if (!watched->isWidgetType() || area == nullptr) break;
      auto* widget = static_cast<QWidget*>(watched);
      // The layer and its joystick lie inside `area` as well, so the hover stays on the cell while
      // the pointer is on the joystick.
      if (widget != area && !area->isAncestorOf(widget)) break;
      // Some widgets send a bare Enter event; only positioned events move the hover.
      if (auto* pointer = dynamic_cast<QSinglePointEvent*>(event)) trackPointer(pointer->globalPosition());
      break;
    }
    case QEvent::Leave:
      if (watched == area) setHovered(-1);
      break;
    case QEvent::Resize:
      if (watched == area) {
        // Resized before the rebuild, which computes the cells from the layer's own size.
        setGeometry(area->rect());
        requestRebuild();
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pages
