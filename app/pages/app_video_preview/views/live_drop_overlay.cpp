/*
 * Covers the page with one drop target per cell while a live payload is being dragged, and starts
 * the dropped device on the chosen cell. The controller's payload drives it all: setting it builds
 * the cells, and clearing it removes them and hides the overlay. A cell checks the drag's data,
 * eases its look as the drag enters or leaves, and passes an accepted drop to a coroutine that
 * clears the payload when the start has returned a result.
 */
#include "pages/app_video_preview/views/live_drop_overlay.h"

#include <QCoroTask>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

#include "core/coro.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace live_drop_overlay {

constexpr int kDropCellMargin = 1;
constexpr int kNumberInset = 6;
constexpr int kNumberFontSize = 12;
constexpr std::chrono::milliseconds kLookChange{100};
constexpr std::chrono::milliseconds kLookFrame{16};

// Linear in each channel, alpha included: 0.08 to 0.20 at t = 0.25 gives 0.11.
QColor mixed(const QColor& from, const QColor& to, double t) {
  const auto mix = [t](float a, float b) { return a + (b - a) * static_cast<float>(t); };
  return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                          mix(from.alphaF(), to.alphaF()));
}

const QColor kGreen(0x4C, 0xAF, 0x50);
const QColor kGreenAccent(0x69, 0xF0, 0xAE);
const QColor kLightBlue(0x03, 0xA9, 0xF4);
const QColor kLightBlueAccent(0x40, 0xC4, 0xFF);
const QColor kRed(0xF4, 0x43, 0x36);
const QColor kRedAccent(0xFF, 0x52, 0x52);

// Starts the device on the cell, then ends the drag's overlay; a failed start says so.
QCoro::Task<void> dropOnCell(QPointer<AppVideoPreviewLogic> controller, LivePreviewDragPayload payload, int g) {
  const LivePreviewDropResult result = co_await controller->dropDeviceToPreviewSlot(std::move(payload), g);
  // The controller may have been destroyed during the wait, so it must not be touched before this
  // check.
  CORE_GUARD_OR_RETURN(controller);
  // This makes the overlay drop its cells, so it waits for the result, and it is done for a failed
  // start as well.
  controller->state().draggingLivePayload.set(std::nullopt);
  if (result == LivePreviewDropResult::failed) widgets::showGetSnackBar(shell::trKey("拖放开播失败"));
}

}  // namespace live_drop_overlay

using namespace live_drop_overlay;

// Availability decides first: an unavailable cell stays red even with `draggedOver` set, and being
// occupied only deepens its fill.
DropCellLook dropCellLook(bool available, bool occupied, bool draggedOver) {
  if (available && draggedOver) return {kGreenAccent, 2, widgets::withOpacity(kGreen, 0.20)};
  if (available) return {kLightBlueAccent, 1, widgets::withOpacity(kLightBlue, 0.08)};
  return {widgets::withOpacity(kRedAccent, 0.80), 1, widgets::withOpacity(kRed, occupied ? 0.14 : 0.08)};
}

LiveDropTargetCell::LiveDropTargetCell(AppVideoPreviewLogic& controller, int globalIndex, QWidget* parent)
    : QWidget(parent), controller_(controller), globalIndex_(globalIndex) {
  // Both flags are read once here; a cell doesn't follow later changes but is replaced when the
  // overlay rebuilds. An index outside the list, such as 16 with 16 ids, gives a cell that is
  // neither occupied nor available.
  const auto& ids = controller.state().textureIds.value();
  const bool inRange = globalIndex >= 0 && globalIndex < static_cast<int>(ids.size());
  occupied_ = inRange && ids[static_cast<size_t>(globalIndex)] > 0;
  available_ = inRange && controller.state().cells.isLivePreviewSlotAvailable(globalIndex);
  setAcceptDrops(true);
  setCursor(available_ ? Qt::DragCopyCursor : Qt::ForbiddenCursor);
  setObjectName(QStringLiteral("liveDropCell%1").arg(globalIndex));
}

bool LiveDropTargetCell::acceptsFrom(const QMimeData* mime) const {
  return available_ && mime != nullptr && mime->hasFormat(QString::fromLatin1(LivePreviewDragPayload::kMimeType));
}

bool LiveDropTargetCell::acceptPayload(QDragMoveEvent* event) const {
  if (!acceptsFrom(event->mimeData())) {
    event->ignore();
    return false;
  }
  // Forced to copy, so the drag's source isn't told that its item was moved away.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

void LiveDropTargetCell::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptPayload(event)) setDraggedOver(true);
}

void LiveDropTargetCell::dragMoveEvent(QDragMoveEvent* event) { (void)acceptPayload(event); }

void LiveDropTargetCell::dragLeaveEvent(QDragLeaveEvent*) { setDraggedOver(false); }

void LiveDropTargetCell::setDraggedOver(bool over) {
  if (draggedOver_ == over) return;
  // Must be taken before the flag and the time change, since `shownLook` reads both. A drag that
  // leaves in mid-change then fades back from the colours on screen without a jump.
  from_ = shownLook();
  draggedOver_ = over;
  changedAt_ = core::Clock::instance().monotonic();
  easing_.cancel();
  easing_ = core::Clock::instance().repeating(kLookFrame, this, [this] {
    // The update still follows the cancel, so the final look is painted once the time is up.
    if (core::Clock::instance().monotonic() - changedAt_ >= kLookChange) easing_.cancel();
    update();
  });
  update();
}

DropCellLook LiveDropTargetCell::shownLook() const {
  const DropCellLook target = look();
  // A negative time skips the easing, so `from_` isn't read before a change has filled it.
  if (changedAt_.count() < 0) return target;
  const double t = std::min(1.0, double((core::Clock::instance().monotonic() - changedAt_).count()) / kLookChange.count());
  if (t >= 1.0) return target;
  // Colours blend, but the border width switches at half time: from 1 to 2 after 50 ms.
  return {mixed(from_.border, target.border, t), t < 0.5 ? from_.borderWidth : target.borderWidth,
          mixed(from_.fill, target.fill, t)};
}

void LiveDropTargetCell::dropEvent(QDropEvent* event) {
  // Qt sends no leave event after a drop, so the highlight has to be ended here.
  setDraggedOver(false);
  const auto payload = acceptsFrom(event->mimeData()) ? LivePreviewDragPayload::fromMimeData(event->mimeData())
                                                      : std::nullopt;
  if (!payload) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  // Guard, payload and index are handed over by value, so the coroutine doesn't depend on this
  // cell, which a rebuild may remove while the start is running.
  core::launch(dropOnCell(core::guard(&controller_), *payload, globalIndex_), "live drop on a cell");
}

void LiveDropTargetCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const DropCellLook cell = shownLook();
  const QRectF box = QRectF(rect()).adjusted(kDropCellMargin, kDropCellMargin, -kDropCellMargin, -kDropCellMargin);
  painter.fillRect(box, cell.fill);
  QPen pen(cell.border, cell.borderWidth);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  // A pen draws centred on its line, so a border 2 wide is moved in by 1 to keep it inside the
  // filled box.
  const double inset = cell.borderWidth / 2.0;
  painter.drawRect(box.adjusted(inset, inset, -inset, -inset));
  QFont font = painter.font();
  font.setPixelSize(kNumberFontSize);
  font.setWeight(QFont::DemiBold);
  painter.setFont(font);
  painter.setPen(widgets::withOpacity(Qt::white, 0.85));
  painter.drawText(box.adjusted(kNumberInset, kNumberInset, -kNumberInset, -kNumberInset),
                   Qt::AlignLeft | Qt::AlignTop, QString::number(globalIndex_ + 1));
}

LiveDropOverlay::LiveDropOverlay(AppVideoPreviewLogic& controller, QWidget* parent)
    : PageCellLayer(parent), controller_(controller) {
  setObjectName(QStringLiteral("liveDropOverlay"));
  followCells(controller.state(), [this] { rebuild(); });
  controller.state().draggingLivePayload.listen(this, [this](const auto&) { rebuild(); });
  // The listeners report later changes; this call covers a payload that is already set.
  rebuild();
}

LiveDropTargetCell* LiveDropOverlay::cellAt(int pageIndex) const {
  return qobject_cast<LiveDropTargetCell*>(cellWidgetAt(pageIndex));
}

void LiveDropOverlay::rebuild() {
  const AppVideoPreviewState& state = controller_.state();
  if (!state.draggingLivePayload.value()) {
    clearCells();
    setVisible(false);
    return;
  }
  const LayoutMode layout = state.currentLayoutMode.value();
  std::vector<QWidget*> cells;
  for (int k = 0; k < layoutCellsPerPage(layout); ++k) {
    // `k` counts within the shown page, while the cell needs the index across all pages to find
    // its texture and its slot.
    cells.push_back(new LiveDropTargetCell(controller_, livePageGlobalIndex(state, k)));
  }
  setCells(layout, std::move(cells));
  setVisible(true);
  // Puts the overlay above its sibling widgets, so that the drag events reach its cells.
  raise();
}

}  // namespace pages
