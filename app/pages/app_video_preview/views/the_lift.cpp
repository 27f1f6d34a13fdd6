/*
 * Builds the live video panel and switches it between two pictures of the same page. TheLift
 * stacks the cell grid and its overlay layers in one widget and puts PerformanceModeView beside it
 * in a layout; the controller's state decides which of the two is visible, and the hidden one
 * takes no room. The layers are not in a layout, so an event filter on their parent passes each
 * resize on to them. PerformanceModeView looks up the page's scene texture again whenever the
 * layout, the page or the texture map changes.
 */
#include "pages/app_video_preview/views/the_lift.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "engine/texture_view.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/app_video_preview/views/live_drop_overlay.h"
#include "pages/app_video_preview/views/live_grid_binding.h"
#include "pages/app_video_preview/views/ptz/ptz_overlay_layer.h"
#include "pages/app_video_preview/views/timed_out_action_overlay.h"
#include "pages/chrome/theme_access.h"
#include "pages/services/texture_source.h"
#include "video_grid/page_cell_geometry.h"
#include "video_grid/video_layout_manager.h"
#include "widgets/device_list/views/loading_animations.h"

namespace pages {
namespace the_lift {

constexpr int kSpinnerSide = 36;

int64_t pageSceneTexture(const AppVideoPreviewState& state) {
  return state.pageTexture(state.currentLayoutMode.value(), state.currentPage.value());
}

}  // namespace the_lift

using namespace the_lift;

PerformanceModeView::PerformanceModeView(AppVideoPreviewLogic& controller, engine::TextureSource* textures,
                                         QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("livePerformanceView"));
  // Without a texture source texture_ stays null, and refresh and resizeEvent have to check for
  // it.
  if (textures != nullptr) texture_ = new engine::TextureView(textures, this);
  spinner_ = new widgets::ProgressSpinner(kSpinnerSide, this);
  AppVideoPreviewState& state = controller.state();
  const auto refreshOnChange = [this](const auto&) { refresh(); };
  // The scene is looked up by layout and page in the texture map, so a change in any of the three
  // can change the picture.
  state.layoutModeTextureMap.listen(this, refreshOnChange);
  state.currentLayoutMode.listen(this, refreshOnChange);
  state.currentPage.listen(this, refreshOnChange);
  refresh();
}

std::optional<int64_t> PerformanceModeView::shownTexture() const {
  const int64_t texture = pageSceneTexture(controller_.state());
  // Ids start at 1; zero and negative values count as no scene yet.
  return texture >= 1 ? std::optional<int64_t>(texture) : std::nullopt;
}

void PerformanceModeView::refresh() {
  const auto texture = shownTexture();
  if (texture_ != nullptr) {
    // Id 0 drops the earlier texture, so a page without a scene does not keep the picture of the
    // page before.
    texture_->setTextureId(texture.value_or(0));
    texture_->setVisible(texture.has_value());
  }
  spinner_->setVisible(!texture);
  update();
}

void PerformanceModeView::resizeEvent(QResizeEvent*) {
  // Rounds outwards to whole pixels, so the texture covers the fractional edges of the fitted
  // area.
  const QRect box = video_grid::fittedPageArea(QSizeF(size())).toAlignedRect();
  if (texture_ != nullptr) texture_->setGeometry(box);
  // Centres the spinner by its top left corner: a 640x360 box at 0,0 has its centre at 319,179, so
  // the spinner goes to 301,161.
  spinner_->move(box.center() - QPoint(kSpinnerSide / 2, kSpinnerSide / 2));
}

void PerformanceModeView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(video_grid::fittedPageArea(QSizeF(size())), Qt::black);
}

TheLift::TheLift(AppVideoPreviewLogic& controller, engine::TextureSource* textures, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("theLift"));
  // Must come before the binding and the performance view are made, since both are given this
  // source.
  if (textures == nullptr) textures = appTextureSource();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The grid and its layers fill one area, bottom to top.
  layers_ = new QWidget;
  layers_->setObjectName(QStringLiteral("liveLayers"));
  // Installed before the panel is laid out, so the first resize already reaches the grid and the
  // layers.
  layers_->installEventFilter(this);
  binding_ = std::make_unique<LiveGridBinding>(controller, textures, _allVideosIndexShow, _allVideosTitleShow,
                                               colourOf(currentTheme().primary));
  binding_->grid()->setParent(layers_);
  new PtzOverlayLayer(controller, layers_);
  // Siblings made later lie on top. The reconnecting layer must be above the waiting layer, which
  // draws the rest of the same cells, and the drop cells must be above both.
  waiting_ = new TimedOutActionOverlay(controller, SlotCellKind::waiting, layers_);
  reconnecting_ = new TimedOutActionOverlay(controller, SlotCellKind::reconnecting, layers_);
  ended_ = new TimedOutActionOverlay(controller, SlotCellKind::ended, layers_);
  drop_ = new LiveDropOverlay(controller, layers_);
  performance_ = new PerformanceModeView(controller, textures);

  auto* area = new QWidget;
  auto* stack = new QVBoxLayout(area);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->addWidget(layers_);
  stack->addWidget(performance_);
  column->addWidget(area, 1);
  toolbars_ = new QWidget;
  auto* rows = new QVBoxLayout(toolbars_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  column->addWidget(toolbars_);

  controller.state().performanceModeShowSubWidgets.listen(this, [this](bool) { showMode(); });
  // Applies the current value once, as the panel may be built while performance mode is already
  // on.
  showMode();
}

// Defined here because the unique_ptr needs the complete LiveGridBinding to delete it.
TheLift::~TheLift() = default;

video_grid::VideoLayoutManager* TheLift::grid() const { return binding_->grid(); }

void TheLift::setToolbarRows(QWidget* top, QWidget* bottom) {
  // The old rows are deleted, not just removed. The QPointers turn null if a row was destroyed
  // elsewhere, and deleting null does nothing.
  delete top_.data();
  delete bottom_.data();
  top_ = top;
  bottom_ = bottom;
  for (QWidget* row : {top, bottom}) {
    // The layout makes the row a child of toolbars_, which owns it from then on.
    if (row != nullptr) toolbars_->layout()->addWidget(row);
  }
}

void TheLift::showMode() {
  // True means the full grid with its layers, false the composed picture alone.
  const bool full = controller_.state().performanceModeShowSubWidgets.value();
  layers_->setVisible(full);
  performance_->setVisible(!full);
}

bool TheLift::eventFilter(QObject* watched, QEvent* event) {
  if (watched == layers_ && event->type() == QEvent::Resize) {
    const QRect area = layers_->rect();
    binding_->grid()->setGeometry(area);
    for (QWidget* layer : {static_cast<QWidget*>(waiting_), static_cast<QWidget*>(reconnecting_),
                           static_cast<QWidget*>(ended_), static_cast<QWidget*>(drop_)}) {
      layer->setGeometry(area);
    }
  }
  // The resize is only observed, so layers_ still handles it itself.
  return QWidget::eventFilter(watched, event);
}

}  // namespace pages
