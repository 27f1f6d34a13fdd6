#include "live_extension/page/extension_window_views.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/coro.h"
#include "engine/texture_view.h"
#include "live_extension/page/extension_batch_toolbar.h"
#include "live_extension/page/extension_cell_overlays.h"
#include "live_extension/page/live_extension_window_page_state.h"
#include "pages/app_video_preview/views/right/progress_ring.h"
#include "translations/tr.h"
#include "video_grid/page_cell_geometry.h"
#include "widgets/controls/toolbar_icons.h"

namespace live_extension {
namespace {

// Every child fills the surface.
class LayeredSurface final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->setGeometry(rect());
  }
};

// Single taps (once the double-click time has passed) and double taps.
class TapLayer final : public QWidget {
 public:
  TapLayer(std::function<void()> onTap, std::function<void()> onDoubleTap, QWidget* parent)
      : QWidget(parent), onTap_(std::move(onTap)), onDoubleTap_(std::move(onDoubleTap)) {
    setObjectName("extensionFullscreenTaps");
  }

 protected:
  void mouseReleaseEvent(QMouseEvent*) override {
    if (std::exchange(doubleTapped_, false)) return;
    pending_ = core::Clock::instance().singleShot(std::chrono::milliseconds(QApplication::doubleClickInterval()), this,
                                                  [this] { onTap_(); });
  }
  void mouseDoubleClickEvent(QMouseEvent*) override {
    pending_.cancel();
    doubleTapped_ = true;
    onDoubleTap_();
  }

 private:
  std::function<void()> onTap_;
  std::function<void()> onDoubleTap_;
  core::TimerHandle pending_;
  bool doubleTapped_ = false;
};

// White close mark on a black disc at half opacity.
class RoundCloseButton final : public QAbstractButton {
 public:
  static constexpr int kRadius = 31;
  explicit RoundCloseButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName("extensionExitFullscreen");
    setFixedSize(2 * kRadius, 2 * kRadius);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 128));
    painter.drawEllipse(QRectF(rect()));
    const QPixmap mark = widgets::toolbarIcon(widgets::ToolbarIcon::close, Qt::white, 32, devicePixelRatioF());
    painter.drawPixmap(QPointF((width() - 32) / 2.0, (height() - 32) / 2.0), mark);
  }
};

constexpr int kStripMargin = 16;

}  // namespace

// ---- the 16:9 box ----

AspectSurfaceBox::AspectSurfaceBox(const char* surfaceName, QWidget* parent)
    : QWidget(parent), surface_(new LayeredSurface(this)) {
  surface_->setObjectName(surfaceName);
  setMinimumSize(160, 90);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void AspectSurfaceBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  surface_->setGeometry(video_grid::fittedPageArea(QSizeF(size())).toRect());
}

// ---- the composed picture ----

CompositePicture::CompositePicture(LiveExtensionWindowPageState& state, engine::TextureSource* textures,
                                   bool ringWhileNone, QWidget* parent)
    : QWidget(parent), state_(state), view_(new engine::TextureView(textures, this)) {
  setObjectName("extensionCompositePicture");
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#extensionCompositePicture { background: black; }"));
  if (ringWhileNone) ring_ = new pages::ProgressRing(28, 2, Qt::white, Qt::transparent, this);
  state_.compositeTextureId.listen(this, [this](int64_t) { follow(); });
  follow();
}

bool CompositePicture::ringShown() const { return ring_ && !ring_->isHidden(); }

void CompositePicture::follow() {
  const int64_t texture = state_.compositeTextureId.value();
  view_->setTextureId(texture > 0 ? texture : 0);
  if (ring_) ring_->setVisible(texture < 0);
}

void CompositePicture::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  view_->setGeometry(rect());
  if (ring_) ring_->move((width() - ring_->width()) / 2, (height() - ring_->height()) / 2);
}

// ---- the normal view ----

ExtensionNormalView::ExtensionNormalView(LiveExtensionWindowPageState& state, ExtensionNormalViewNeeds needs,
                                         QWidget* parent)
    : QWidget(parent), state_(state) {
  setObjectName("extensionNormalView");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(8);
  box_ = new AspectSurfaceBox("extensionNormalSurface", this);
  column->addWidget(box_, 1);
  QWidget* surface = box_->surface();
  picture_ = new CompositePicture(state_, needs.textures, true, surface);
  ptz_ = new PtzPadOverlay(state_, surface, {});
  waiting_ = new WaitingOverlay(state_, surface);
  index_ = new GlobalIndexOverlay(state_, surface);
  drop_ = new CrossWindowDropOverlay(state_, surface);
  retries_ = new ExtensionRetryButtons(state_, surface);
  batch_ = new ExtensionBatchToolbar(state_, needs.toolbar.snack, this);
  column->addWidget(batch_);
  layoutBar_ = new ExtensionLayoutToolbar(state_, std::move(needs.toolbar), this);
  column->addWidget(layoutBar_);
  state_.showSubWidgets.listen(this, [this](bool) { followSubWidgets(); });
  followSubWidgets();
}

void ExtensionNormalView::setGrid(QWidget* grid, std::function<void(bool)> pointerActive) {
  grid_ = grid;
  grid->setParent(box_->surface());
  grid->setGeometry(box_->surface()->rect());
  grid->lower();
  delete ptz_;
  ptz_ = new PtzPadOverlay(state_, box_->surface(), std::move(pointerActive));
  ptz_->stackUnder(waiting_);
  followSubWidgets();
}

void ExtensionNormalView::followSubWidgets() {
  const bool sub = state_.showSubWidgets.value();
  if (grid_) grid_->setVisible(sub);
  picture_->setVisible(!sub);
  for (QWidget* overlay : {static_cast<QWidget*>(ptz_), static_cast<QWidget*>(waiting_), static_cast<QWidget*>(index_)})
    overlay->setVisible(sub);
  drop_->raise();
}

// ---- the close strip ----

FullscreenCloseStrip::FullscreenCloseStrip(std::function<void()> onClose, QWidget* parent)
    : QWidget(parent),
      button_(new RoundCloseButton(this)),
      effect_(new QGraphicsOpacityEffect(this)),
      fade_(new QPropertyAnimation(effect_, "opacity", this)) {
  setObjectName("extensionFullscreenCloseStrip");
  setFixedHeight(2 * RoundCloseButton::kRadius + 2 * kStripMargin);
  button_->setToolTip(shell::trKey("退出全屏"));
  connect(button_, &QAbstractButton::clicked, this, [onClose = std::move(onClose)] { onClose(); });
  effect_->setOpacity(1.0);
  setGraphicsEffect(effect_);
  fade_->setDuration(kFadeMs);
}

void FullscreenCloseStrip::setShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
  button_->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
  fade_->stop();
  fade_->setStartValue(effect_->opacity());
  fade_->setEndValue(shown ? 1.0 : 0.0);
  fade_->start();
}

double FullscreenCloseStrip::opacity() const { return effect_->opacity(); }

// ---- the full-screen view ----

ExtensionFullscreenView::ExtensionFullscreenView(LiveExtensionWindowPageState& state, engine::TextureSource* textures,
                                                 QWidget* parent)
    : QWidget(parent), state_(state) {
  setObjectName("extensionFullscreenView");
  box_ = new AspectSurfaceBox("extensionFullscreenSurface", this);
  picture_ = new CompositePicture(state_, textures, false, box_->surface());
  new WaitingOverlay(state_, box_->surface());
  new CrossWindowDropOverlay(state_, box_->surface());
  QPointer<LiveExtensionWindowPageState> page = &state_;
  taps_ = new TapLayer(
      [page] {
        if (page) page->showFullscreenControls.set(!page->showFullscreenControls.value());
      },
      [page] {
        if (page) core::launch(page->exitFullscreen(), "live extension full screen exit");
      },
      this);
  strip_ = new FullscreenCloseStrip(
      [page] {
        if (page) core::launch(page->exitFullscreen(), "live extension full screen exit");
      },
      this);
  state_.showFullscreenControls.listen(this, [this](bool shown) { strip_->setShown(shown); });
  strip_->setShown(state_.showFullscreenControls.value());
}

void ExtensionFullscreenView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  box_->setGeometry(rect());
  taps_->setGeometry(rect());
  strip_->setGeometry(0, 0, width(), strip_->height());
  strip_->button()->move((width() - strip_->button()->width()) / 2, kStripMargin);
  strip_->raise();
}

void ExtensionFullscreenView::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), Qt::black);
}

}  // namespace live_extension
