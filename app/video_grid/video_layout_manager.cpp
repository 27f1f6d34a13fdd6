/*
 * Turns the owner's observed values into one page of cell widgets and keeps the native zoom in
 * step with the video each place shows. A change of page, layout, texture ids, control states or
 * one of the grid's own switches runs rebuild(), which rebinds the cells, compares the new page
 * with the remembered one in advanceLifecycles() and then places the cells. Resets that come out
 * of that comparison are queued on the clock with a copy of the record they concern. Resizing only
 * places the cells again.
 */
#include "video_grid/video_layout_manager.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <cmath>

#include "engine/texture_view.h"
#include "layout_geometry/layout_geometry.h"
#include "player_binding/app_player_desktop.h"
#include "video_grid/page_cell_geometry.h"
#include "video_grid/video_cell.h"

namespace video_grid {
namespace {

// Guards the divisions in sendViewport(): a zero, negative, infinite or NaN side makes the size
// unusable.
bool usable(QSizeF size) {
  return std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
}

}  // namespace

VideoLayoutManager::VideoLayoutManager(VideoGridConfig config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)) {
  // From here on both viewport callbacks are set, so the methods below call them without a check.
  if (!config_.onSceneItemViewportTransform) {
    config_.onSceneItemViewportTransform = [](int mode, int layoutType, int64_t g, double scale, double x, double y) {
      return player_binding::AppPlayerDesktop::instance().setSceneItemViewportTransform(
          mode, layoutType, static_cast<int32_t>(g), scale, x, y);
    };
  }
  if (!config_.onResetSceneItemViewportTransform) {
    config_.onResetSceneItemViewportTransform = [](int mode, int layoutType, int64_t g) {
      return player_binding::AppPlayerDesktop::instance().resetSceneItemViewportTransform(mode, layoutType,
                                                                                         static_cast<int32_t>(g));
    };
  }
  runDrag = [](VideoCell* source, std::unique_ptr<QMimeData> data, const QPixmap& picture) {
    auto* drag = new QDrag(source);
    // QDrag takes ownership of the mime data, hence release().
    drag->setMimeData(data.release());
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    drag->exec(Qt::MoveAction);
  };
  // Qt no longer erases the widget before painting, so paintEvent() must cover all of it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  auto rebuildOnChange = [this](const auto&) { rebuild(); };
  config_.currentPage->listen(this, rebuildOnChange);
  config_.layoutMode->listen(this, rebuildOnChange);
  config_.textureIds->listen(this, rebuildOnChange);
  isPerformance.listen(this, rebuildOnChange);
  enableDragDrop.listen(this, rebuildOnChange);
  unusedVideoCellPlaceholder.listen(this, rebuildOnChange);
  if (config_.videoControlStates != nullptr) config_.videoControlStates->listen(this, rebuildOnChange);
  // The listeners report later changes; this call builds the first page from the current values.
  rebuild();
}

VideoLayoutManager::~VideoLayoutManager() = default;

int VideoLayoutManager::getVideosPerPage() const {
  return layout_geometry::CellsOfLayout(player_binding::indexOf(layout()));
}

// With 4 cells on page 1, position 2 gives 2 + 4 * 1 = 6, or -1 when the list has only 6 ids. The
// double modulo wraps positions outside the page, negative ones too: -1 becomes 3.
int64_t VideoLayoutManager::mapPageIndexToGlobalIndex(int position) const {
  const int cells = getVideosPerPage();
  if (cells <= 0) return -1;
  const int64_t local = ((position % cells) + cells) % cells;
  const int64_t global = local + int64_t{cells} * config_.currentPage->value();
  return global >= 0 && global < static_cast<int64_t>(config_.textureIds->size()) ? global : -1;
}

int VideoLayoutManager::getTotalPages() const {
  const int cells = getVideosPerPage();
  const auto count = static_cast<int>(config_.textureIds->size());
  // Rounds up: 5 ids in 4 cells give (5 + 3) / 4 = 2 pages, and an empty list gives 0.
  return cells > 0 ? (count + cells - 1) / cells : 0;
}

// The result has one entry per cell of the layout, with -1 for cells past the end of the list.
std::vector<int64_t> VideoLayoutManager::getCurrentPageIndices() const {
  std::vector<int64_t> indices;
  for (int p = 0; p < getVideosPerPage(); ++p) indices.push_back(mapPageIndexToGlobalIndex(p));
  return indices;
}

// Empty cells and stopped videos are skipped, so an entry's place in the result need not be its
// cell's position.
std::vector<int64_t> VideoLayoutManager::getCurrentPageTextureIds() const {
  std::vector<int64_t> ids;
  for (int64_t g : getCurrentPageIndices()) {
    if (g >= 0 && textureIdAt(g) > 0) ids.push_back(textureIdAt(g));
  }
  return ids;
}

// Ids below 1 mark empty or stopped cells and identify no video, so they are not searched for.
// With duplicates the first index wins.
int64_t VideoLayoutManager::getIndexByTextureId(int64_t textureId) const {
  if (textureId < 1) return -1;
  const auto& ids = config_.textureIds->value();
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == textureId) return static_cast<int64_t>(i);
  }
  return -1;
}

// An index outside the list reads as 0, the same as an empty cell, so callers can pass the -1 of
// an unmapped position.
int64_t VideoLayoutManager::textureIdAt(int64_t globalIndex) const {
  const auto& ids = config_.textureIds->value();
  return globalIndex >= 0 && globalIndex < static_cast<int64_t>(ids.size()) ? ids[static_cast<size_t>(globalIndex)] : 0;
}

QRectF VideoLayoutManager::gridArea() const { return fittedPageArea(QSizeF(width(), height())); }

QRectF VideoLayoutManager::cellRect(int position) const { return pageCellRect(layout(), position, gridArea()); }

VideoCell* VideoLayoutManager::cellAtPosition(int position) const {
  return position >= 0 && position < static_cast<int>(cells_.size()) ? cells_[static_cast<size_t>(position)] : nullptr;
}

// Never returns null, since null entries are passed over. Both lookups use the same map: texture 5
// at index 2 tries key 5, then key 2. The fallback stays in the grid, so a cell without an owner's
// state gets the same object at every rebuild.
std::shared_ptr<VideoControlState> VideoLayoutManager::controlStateFor(int64_t globalIndex, int64_t textureId) {
  if (config_.videoControlStates != nullptr) {
    if (textureId >= 1) {
      if (const auto* state = config_.videoControlStates->find(textureId); state && *state) return *state;
    }
    if (const auto* state = config_.videoControlStates->find(globalIndex); state && *state) return *state;
  }
  auto& fallback = fallbackControlStates_[globalIndex];
  if (!fallback) fallback = std::make_shared<VideoControlState>();
  return fallback;
}

// The cells must be bound to their new indices before they are laid out, and the number of cells
// must match the layout before either step.
void VideoLayoutManager::rebuild() {
  const int page = config_.currentPage->value();
  compositeTextureId_.reset();
  if (config_.getPageCompositeTextureId) compositeTextureId_ = config_.getPageCompositeTextureId(page);
  const bool performance = isPerformance.value();
  const bool showBackground = performance && compositeTextureId_ && *compositeTextureId_ >= 0 && config_.textures;
  if (showBackground) {
    if (background_ == nullptr) {
      background_ = new engine::TextureView(config_.textures, this);
      background_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    background_->setTextureId(*compositeTextureId_);
    background_->show();
    // Keeps the composite below the cells, which draw over it.
    background_->lower();
  } else if (background_ != nullptr) {
    background_->setTextureId(0);
    background_->hide();
  }

  // The cells of the page's positions stay and are bound again; only missing ones are
  // made and surplus ones go.
  const int count = getVideosPerPage();
  while (cells_.size() > static_cast<size_t>(count)) {
    VideoCell* surplus = cells_.back();
    cells_.pop_back();
    surplus->hide();
    surplus->deleteLater();  // it may be handling the event that led here
  }
  std::vector<VideoCell*> added;
  for (int p = 0; p < count; ++p) {
    // The vector grows by one per turn, so p equals its size exactly when this position has no
    // cell yet.
    if (static_cast<size_t>(p) == cells_.size()) {
      cells_.push_back(new VideoCell(this, p));
      added.push_back(cells_.back());
    }
    cells_[static_cast<size_t>(p)]->bind(mapPageIndexToGlobalIndex(p));
  }
  advanceLifecycles();
  placeCells();
  // A child made after its parent became visible stays hidden until shown; doing it last means a
  // new cell is already bound and placed when it appears.
  for (VideoCell* cell : added) cell->show();
}

// A cell's lifecycle follows its video (its texture id) when it has one, else its place.
void VideoLayoutManager::advanceLifecycles() {
  const int count = getVideosPerPage();
  const bool performance = isPerformance.value();
  // The old records are moved aside to be matched against the new page. claimed lets each one be
  // inherited once, so a texture id present twice cannot pass the same record to two positions.
  std::vector<Lifecycle> previous = std::move(lifecycles_);
  std::vector<bool> claimed(previous.size(), false);
  lifecycles_.assign(static_cast<size_t>(count), Lifecycle{});
  const int mode = nativeMode();
  const int layoutType = player_binding::indexOf(layout());
  for (int p = 0; p < count; ++p) {
    const int64_t g = mapPageIndexToGlobalIndex(p);
    if (g < 0) continue;
    const int64_t textureId = textureIdAt(g);
    std::optional<size_t> match;
    // A video that is still on the page brings its record along. When ids {5, 7} become {7, 5},
    // position 0 takes the record of 7, whose old index 1 then differs from 0, and its zoom at
    // index 1 is reset.
    for (size_t i = 0; textureId >= 1 && i < previous.size() && !match; ++i) {
      if (!claimed[i] && previous[i].built && previous[i].textureId == textureId) match = i;
    }
    // Otherwise the position takes over its own old record, which is how a stopped video is
    // noticed: 5 turning into -5 matches no texture, but still finds the record of 5 here.
    if (!match && static_cast<size_t>(p) < previous.size() && !claimed[static_cast<size_t>(p)] &&
        (previous[static_cast<size_t>(p)].textureId < 1 || previous[static_cast<size_t>(p)].textureId != textureId)) {
      const int64_t oldTexture = previous[static_cast<size_t>(p)].textureId;
      // If the old video is still in the list, on this page or another, it has not been lost, so
      // this position starts with a blank record and no reset is sent on its behalf.
      const bool oldFollowsElsewhere = oldTexture >= 1 && getIndexByTextureId(oldTexture) >= 0;
      if (!oldFollowsElsewhere) match = static_cast<size_t>(p);
    }
    Lifecycle before;
    if (match) {
      claimed[*match] = true;
      before = previous[*match];
    }
    lifecycles_[static_cast<size_t>(p)] =
        advanceLifecycle(std::move(before), Lifecycle{true, performance, mode, layoutType, g, textureId,
                                                      controlStateFor(g, textureId)});
  }
}

// Rounds edges rather than sizes. QRect's second point is inclusive, hence the -1: a cell ending
// at 100.5 gets 101 - 1 = 100 as its last pixel column, and its neighbour starts at 101.
void VideoLayoutManager::placeCells() {
  if (background_ != nullptr) background_->setGeometry(gridArea().toAlignedRect());
  for (size_t p = 0; p < cells_.size(); ++p) {
    const QRectF rect = cellRect(static_cast<int>(p));
    // Neighbouring cells share their edges exactly (the compositor's cells do too).
    cells_[p]->setGeometry(QRect(QPoint(static_cast<int>(std::lround(rect.left())), static_cast<int>(std::lround(rect.top()))),
                                 QPoint(static_cast<int>(std::lround(rect.right())) - 1,
                                        static_cast<int>(std::lround(rect.bottom())) - 1)));
    cells_[p]->layoutContent();
  }
}

void VideoLayoutManager::resizeEvent(QResizeEvent*) { placeCells(); }

void VideoLayoutManager::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Also paints whatever lies outside the page's area when the widget is not 16:9.
  painter.fillRect(rect(), Qt::black);
}

// Compares a record with its successor and queues the reset of the place left behind. A video that
// is lost also has its control state reset; one that only moved keeps its zoom there and just the
// native item at the old place is reset. The old record is passed because the new one may hold a
// different control state, as the lookup key can change with the texture id.
VideoLayoutManager::Lifecycle VideoLayoutManager::advanceLifecycle(Lifecycle before, Lifecycle next) {
  if (before.built) {
    const bool lost = before.textureId >= 1 && next.textureId < 1;
    const bool moved = before.textureId >= 1 &&
                       (before.mode != next.mode || before.layoutType != next.layoutType ||
                        before.globalIndex != next.globalIndex);
    if (lost || moved) scheduleReset(before, lost);
    // The marks travel with the record, so that checkCurrentCell() can tell whether this place was
    // already reset.
    next.invalidResetSent = before.invalidResetSent;
    next.resetMode = before.resetMode;
    next.resetLayoutType = before.resetLayoutType;
    next.resetGlobalIndex = before.resetGlobalIndex;
    // The reset of a cell that lost its video at its own place is that place's one reset.
    if (lost && !moved) {
      next.invalidResetSent = true;
      next.resetMode = next.mode;
      next.resetLayoutType = next.layoutType;
      next.resetGlobalIndex = next.globalIndex;
    }
  }
  checkCurrentCell(next);
  return next;
}

// A cell without a video gets one reset per combination of mode, layout and index, however often
// the grid is rebuilt. A live texture clears the marks, so the next loss at the same place resets
// again.
void VideoLayoutManager::checkCurrentCell(Lifecycle& cell) {
  if (cell.textureId >= 1) {
    cell.invalidResetSent = false;
    cell.resetMode = cell.resetLayoutType = -1;
    cell.resetGlobalIndex = -1;
    return;
  }
  if (cell.invalidResetSent && cell.resetMode == cell.mode && cell.resetLayoutType == cell.layoutType &&
      cell.resetGlobalIndex == cell.globalIndex) {
    return;
  }
  scheduleReset(cell, true);
  cell.invalidResetSent = true;
  cell.resetMode = cell.mode;
  cell.resetLayoutType = cell.layoutType;
  cell.resetGlobalIndex = cell.globalIndex;
}

// The record is captured by value: its shared state stays alive until the callback runs, and the
// reset goes to the indices of that time even if the page has changed since. Outside performance
// mode no native call is made.
void VideoLayoutManager::scheduleReset(const Lifecycle& cell, bool resetControlState) {
  core::Clock::instance().singleShot(std::chrono::milliseconds(0), this, [this, cell, resetControlState] {
    if (cell.performance) {
      resetSceneItemViewportTransformForCell(cell.mode, cell.layoutType, cell.globalIndex, *cell.state, true,
                                             resetControlState);
    } else if (resetControlState) {
      (void)cell.state->resetDisplayTransform();
    }
  });
}

void VideoLayoutManager::resetSceneItemViewportTransformForCell(int mode, int layoutType, int64_t globalIndex,
                                                                VideoControlState& state, bool forceNative,
                                                                bool resetControlState) {
  // With resetControlState false the state is not touched at all, since the && stops before the
  // call.
  const bool changed = resetControlState && state.resetDisplayTransform();
  // forceNative sends the reset even when the control state had nothing to change. A negative
  // mode, layout or index names no scene item and is skipped.
  if ((forceNative || changed) && mode >= 0 && layoutType >= 0 && globalIndex >= 0) {
    (void)config_.onResetSceneItemViewportTransform(mode, layoutType, globalIndex);
  }
}

// An unzoomed cell is sent as a reset instead of a transform. Otherwise the pixel offset becomes a
// fraction of the cell: 40 px in a cell 400 px wide gives 0.1. With an unusable size the offset is
// sent as 0 and the scale still applies.
void VideoLayoutManager::sendViewport(int mode, int layoutType, int64_t globalIndex, const VideoControlState& state,
                                      QSizeF size) {
  if (!state.isDisplayZoomed()) {
    (void)config_.onResetSceneItemViewportTransform(mode, layoutType, globalIndex);
    return;
  }
  const QPointF offset = state.displayOffset.value();
  const double x = usable(size) ? offset.x() / size.width() : 0;
  const double y = usable(size) ? offset.y() / size.height() : 0;
  (void)config_.onSceneItemViewportTransform(mode, layoutType, globalIndex, state.displayScale.value(), x, y);
}

void VideoLayoutManager::syncSceneItemViewportTransform(int64_t globalIndex, const VideoControlState& state,
                                                        QSizeF size) {
  if (!isPerformance.value() || globalIndex < 0) return;
  sendViewport(nativeMode(), player_binding::indexOf(layout()), globalIndex, state, size);
}

// Mode and layout are fixed at the call, while scale and offset are read from the shared state
// when the callback runs.
void VideoLayoutManager::scheduleSceneItemViewportTransformSync(int64_t globalIndex, int64_t textureId,
                                                                std::shared_ptr<VideoControlState> state,
                                                                QSizeF size) {
  if (!isPerformance.value() || !state || !state->isDisplayZoomed() || !usable(size)) return;
  const int mode = nativeMode();
  const int layoutType = player_binding::indexOf(layout());
  core::Clock::instance().singleShot(std::chrono::milliseconds(0), this,
                                     [this, globalIndex, textureId, state, size, mode, layoutType] {
                                       // The list may have changed in the meantime; the zoom is
                                       // dropped unless the same texture is still at that index,
                                       // so it cannot land on another video.
                                       if (globalIndex >= static_cast<int64_t>(config_.textureIds->size()) ||
                                           textureIdAt(globalIndex) != textureId) {
                                         return;
                                       }
                                       sendViewport(mode, layoutType, globalIndex, *state, size);
                                     });
}

}  // namespace video_grid
