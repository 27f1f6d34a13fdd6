#include "live_extension/page/extension_cell_overlays.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <cmath>

#include "layout_geometry/layout_geometry.h"
#include "live_extension/page/extension_overlay_sizes.h"
#include "live_extension/page/live_extension_window_page_state.h"
#include "pages/app_video_preview/views/ptz/joystick_widget.h"
#include "pages/app_video_preview/views/ptz/ptz_overlay_geometry.h"
#include "shell/brand/app_global.h"
#include "widgets/device_list/views/view_assets.h"

namespace live_extension {
namespace {

constexpr int kMaxPadCells = 16;
constexpr double kZoneShare = 0.35;
constexpr double kHandleShare = 0.15;

}  // namespace

// ---- the common part ----

ExtensionCellOverlay::ExtensionCellOverlay(LiveExtensionWindowPageState& state, QWidget* surface)
    : QWidget(surface), state_(state) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setGeometry(surface->rect());
  surface->installEventFilter(this);
  repaintOn(state_.layoutType, state_.currentPage, state_.textureIds);
}

std::vector<ExtensionCellOverlay::PageCell> ExtensionCellOverlay::pageCells() const {
  std::vector<PageCell> cells;
  if (state_.currentPage.value() < 0) return cells;
  const QSizeF size = QSizeF(this->size());
  const auto rects = LiveExtensionWindowPageState::layoutCellRects(state_.layoutType.value());
  for (size_t k = 0; k < rects.size(); ++k) {
    const QRectF& unit = rects[k];
    cells.push_back({QRectF(unit.x() * size.width(), unit.y() * size.height(), unit.width() * size.width(),
                            unit.height() * size.height()),
                     state_.localIndexOfPageIndex(int(k))});
  }
  return cells;
}

bool ExtensionCellOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

// ---- global numbers ----

GlobalIndexOverlay::GlobalIndexOverlay(LiveExtensionWindowPageState& state, QWidget* surface)
    : ExtensionCellOverlay(state, surface) {
  setObjectName("extensionGlobalIndexOverlay");
  repaintOn(state_.showIndex, state_.showGlobalIndex, state_.basePosition);
}

bool GlobalIndexOverlay::active() const {
  return displayFlagOn(state_.showIndex.value()) && state_.showGlobalIndex.value() && state_.currentPage.value() >= 0;
}

void GlobalIndexOverlay::paintEvent(QPaintEvent*) {
  if (!active()) return;
  const auto cells = pageCells();
  if (cells.empty()) return;
  const GlobalIndexTagLook look = globalIndexTagLook(int(cells.size()));
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = painter.font();
  font.setPixelSize(look.fontSize);
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  for (const PageCell& cell : cells) {
    if (cell.localIndex < 0) continue;
    const QString number = QString::number(state_.basePosition.value() + cell.localIndex + 1);
    const QSizeF tag(metrics.horizontalAdvance(number) + 2 * look.paddingX, look.fontSize + 2 * look.paddingY);
    const QRectF box(cell.rect.right() - 1 - tag.width(), cell.rect.top() + 1, tag.width(), tag.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(48, 48, 48, 170));
    painter.drawRoundedRect(box, 4, 4);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, number);
  }
}

// ---- waiting cells ----

WaitingOverlay::WaitingOverlay(LiveExtensionWindowPageState& state, QWidget* surface)
    : ExtensionCellOverlay(state, surface) {
  setObjectName("extensionWaitingOverlay");
  repaintOn(state_.waitingReasons, state_.showSubWidgets);
  state_.waitingReasons.listen(this, [this](const auto&) { followRing(); });
  followRing();
}

std::vector<int> WaitingOverlay::waitingCells() const {
  std::vector<int> waiting;
  const auto& reasons = state_.waitingReasons.value();
  if (!state_.showSubWidgets.value() || reasons.empty()) return waiting;
  for (const PageCell& cell : pageCells()) {
    if (cell.localIndex >= 0 && reasons.count(cell.localIndex)) waiting.push_back(cell.localIndex);
  }
  return waiting;
}

void WaitingOverlay::followRing() {
  if (state_.waitingReasons.value().empty()) {
    ring_.cancel();
    return;
  }
  if (ring_.isActive()) return;
  ring_ = core::Clock::instance().repeating(std::chrono::milliseconds(50), this, [this] {
    step_ = (step_ + 1) % 36;
    update();
  });
}

void WaitingOverlay::paintEvent(QPaintEvent*) {
  const auto& reasons = state_.waitingReasons.value();
  if (!state_.showSubWidgets.value() || reasons.empty()) return;
  const auto cells = pageCells();
  const WaitingCellLook look = waitingCellLook(int(cells.size()));
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont titleFont = painter.font();
  titleFont.setPixelSize(look.fontSize);
  titleFont.setWeight(QFont::Medium);
  QFont statusFont = titleFont;
  statusFont.setWeight(QFont::DemiBold);
  const QFontMetricsF titleMetrics(titleFont), statusMetrics(statusFont);
  for (const PageCell& cell : cells) {
    if (cell.localIndex < 0) continue;
    const auto reason = reasons.find(cell.localIndex);
    if (reason == reasons.end()) continue;
    const QRectF area = cell.rect.adjusted(1, 1, -1, -1);
    painter.fillRect(area, QColor(0, 0, 0, int(std::lround(0.42 * 255))));
    const QString& title = state_.cellTitles[size_t(cell.localIndex)];
    const QString status = statusMetrics.elidedText(waitingStatusText(reason->second), Qt::ElideRight, look.titleMaxWidth);
    const QString titleShown = titleMetrics.elidedText(title, Qt::ElideRight, look.titleMaxWidth);
    double width = std::max<double>(look.ringSize, statusMetrics.horizontalAdvance(status));
    double height = look.ringSize + look.gapAfterRing + statusMetrics.height();
    if (!title.isEmpty()) {
      width = std::max(width, titleMetrics.horizontalAdvance(titleShown));
      height += titleMetrics.height() + look.gapAfterTitle;
    }
    width += 2 * look.padding;
    height += 2 * look.padding;
    const double scale = std::min({1.0, area.width() / width, area.height() / height});
    if (!(scale > 0)) continue;
    painter.save();
    painter.translate(area.center());
    painter.scale(scale, scale);
    double y = -height / 2 + look.padding;
    const double ring = look.ringSize;
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(-ring / 2 + 1, y + 1, ring - 2, ring - 2), (90 - step_ * 10) * 16, -100 * 16);
    y += ring + look.gapAfterRing;
    const double inner = width - 2 * look.padding;
    if (!title.isEmpty()) {
      painter.setFont(titleFont);
      painter.drawText(QRectF(-inner / 2, y, inner, titleMetrics.height()), Qt::AlignCenter, titleShown);
      y += titleMetrics.height() + look.gapAfterTitle;
    }
    painter.setFont(statusFont);
    painter.drawText(QRectF(-inner / 2, y, inner, statusMetrics.height()), Qt::AlignCenter, status);
    painter.restore();
  }
}

// ---- PTZ pads ----

PtzPadOverlay::PtzPadOverlay(LiveExtensionWindowPageState& state, QWidget* surface,
                             std::function<void(bool)> pointerActive)
    : ExtensionCellOverlay(state, surface), pointerActive_(std::move(pointerActive)) {
  setObjectName("extensionPtzOverlay");
  const auto again = [this](const auto&) { rebuild(); };
  state_.showPtzOverlayJoystick.listen(this, again);
  state_.layoutType.listen(this, again);
  state_.currentPage.listen(this, again);
  state_.textureIds.listen(this, again);
  state_.hoveredPtzLocalIndex.listen(this, again);
  state_.ptzDirection.listen(this, again);
  qApp->installEventFilter(this);
}

pages::JoystickWidget* PtzPadOverlay::pad() const { return pad_.data(); }

bool PtzPadOverlay::live() const {
  return state_.showPtzOverlayJoystick.value() &&
         layout_geometry::CellsOfLayout(state_.layoutType.value()) <= kMaxPadCells && !state_.textureIds.value().empty();
}

void PtzPadOverlay::trackPointer(QPointF point) {
  int cell = -1;
  if (live() && rect().contains(point.toPoint())) {
    for (const PageCell& page : pageCells()) {
      if (page.rect.contains(point)) {
        cell = page.localIndex;
        break;
      }
    }
  }
  if (cell == pointerCell_) return;
  const int left = pointerCell_;
  pointerCell_ = cell;
  if (left >= 0) state_.leavePtzOverlayCell(left);
  const auto canMove = [this](int local) {
    return local >= 0 && local < int(state_.textureIds.value().size()) && local < LiveExtensionWindowPageState::kCells &&
           (state_.cellPtzHorizontal[size_t(local)] || state_.cellPtzVertical[size_t(local)]);
  };
  if (canMove(cell)) state_.hoveredPtzLocalIndex.set(cell);
}

void PtzPadOverlay::rebuild() {
  if (!live()) {
    if (pointerCell_ >= 0) state_.leavePtzOverlayCell(std::exchange(pointerCell_, -1));
    dropPad();
    return;
  }
  const int hovered = state_.hoveredPtzLocalIndex.value();
  const auto cells = pageCells();
  const PageCell* cell = nullptr;
  for (const PageCell& page : cells) {
    if (hovered >= 0 && page.localIndex == hovered) cell = &page;
  }
  const bool pan = cell && state_.cellPtzHorizontal[size_t(hovered)];
  const bool tilt = cell && state_.cellPtzVertical[size_t(hovered)];
  const auto box = pan || tilt ? pages::ptzOverlayJoystickBox(int(cells.size()), cell->rect.size()) : std::nullopt;
  if (!box) {
    dropPad();
    return;
  }
  const shell::AppThemeData theme = widgets::currentTheme();
  const QColor primary = widgets::colourOf(theme.primary);
  pages::JoystickConfig config;
  config.zoneR = kZoneShare * box->side;
  config.handleR = kHandleShare * box->side;
  config.backgroundColor = widgets::withOpacity(Qt::black, 0.34);
  config.borderColor = widgets::withOpacity(Qt::white, 0.24);
  config.buttonColor = widgets::withOpacity(Qt::white, 0.72);
  config.centerColor = primary;
  if (shell::AppGlobal::packageInfo().appName == "Faldor") config.operationColor = primary;
  config.isActivate = true;
  config.isSupportHorizontal = pan;
  config.isSupportVertical = tilt;
  config.externalDirection = state_.activePtzLocalIndex == hovered
                                 ? static_cast<pages::DirectionMovement>(state_.ptzDirection.value())
                                 : pages::DirectionMovement::center;
  QPointer<LiveExtensionWindowPageState> page = &state_;
  config.onHandleListener = [page, hovered](pages::DirectionMovement direction) {
    if (page) page->sendPtzDirection(hovered, static_cast<int>(direction));
  };
  if (pad_ && (padLocalIndex_ != hovered || padSide_ != box->side)) dropPad();
  if (pad_) {
    pad_->setConfig(std::move(config));
  } else {
    pad_ = new pages::JoystickWidget(std::move(config), this);
    pad_->setObjectName("extensionPtzPad");
    pad_->installEventFilter(this);
    padLocalIndex_ = hovered;
    padSide_ = box->side;
  }
  const QRectF square = pages::ptzOverlayJoystickRect(cell->rect, *box);
  pad_->setGeometry(QRectF(square.topLeft(), QSizeF(box->side, box->side)).toRect());
  pad_->show();
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  setMask(QRegion(pad_->geometry(), QRegion::Ellipse));
}

void PtzPadOverlay::dropPad() {
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  clearMask();
  if (!pad_) return;
  pages::JoystickWidget* old = pad_;
  pad_.clear();
  padLocalIndex_ = -1;
  // The pad may be inside its own event handler: it goes quiet and is deleted later.
  old->removeEventFilter(this);
  pages::JoystickConfig quiet = old->config();
  quiet.onHandleListener = nullptr;
  quiet.isActivate = false;
  old->setConfig(std::move(quiet));
  old->hide();
  old->deleteLater();
  if (pointerActive_) pointerActive_(false);
}

bool PtzPadOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (pad_ && watched == pad_.data()) {
    if (event->type() == QEvent::MouseButtonPress && pointerActive_) pointerActive_(true);
    if ((event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::UngrabMouse) && pointerActive_)
      pointerActive_(false);
  }
  if (event->type() == QEvent::MouseMove && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == window()) {
    trackPointer(mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition()));
  }
  if (event->type() == QEvent::Leave && watched == window()) trackPointer(QPointF(-1, -1));
  if (event->type() == QEvent::Resize && watched == parent()) {
    ExtensionCellOverlay::eventFilter(watched, event);
    rebuild();
    return false;
  }
  return ExtensionCellOverlay::eventFilter(watched, event);
}

// ---- the drop frame ----

CrossWindowDropOverlay::CrossWindowDropOverlay(LiveExtensionWindowPageState& state, QWidget* surface)
    : ExtensionCellOverlay(state, surface) {
  setObjectName("extensionDropOverlay");
  repaintOn(state_.crossWindowDragActive, state_.crossWindowDragHoveredLocalIndex);
}

std::optional<std::pair<QRectF, bool>> CrossWindowDropOverlay::frame() const {
  const int hovered = state_.crossWindowDragHoveredLocalIndex.value();
  if (!state_.crossWindowDragActive.value() || hovered < 0 || state_.textureIds.value().empty()) return std::nullopt;
  for (const PageCell& cell : pageCells()) {
    if (cell.localIndex == hovered) return std::pair{cell.rect, state_.isCrossWindowDropSlotAvailable(hovered)};
  }
  return std::nullopt;
}

void CrossWindowDropOverlay::paintEvent(QPaintEvent*) {
  const auto shownFrame = frame();
  if (!shownFrame) return;
  const QColor colour = crossWindowDropColour(shownFrame->second);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(shownFrame->first, widgets::withOpacity(colour, 0.12));
  painter.setPen(QPen(colour, 3));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(shownFrame->first.adjusted(1.5, 1.5, -1.5, -1.5));
}

}  // namespace live_extension
