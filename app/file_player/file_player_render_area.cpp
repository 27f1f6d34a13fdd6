/*
 * Shows the chosen picture, the video grid or a placeholder, and turns mouse events over the grid
 * into playback gestures. Both widgets listen to the shared state and run a refresh that works out
 * from its current values what to show. The picture widget has its file decoded off the UI thread
 * and takes the result only while that path is still the wanted one. The render area places its
 * children by hand.
 */
#include "file_player/file_player_render_area.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "core/coro.h"
#include "file_player/file_player_app_logic.h"
#include "file_player/file_player_events.h"
#include "file_player/file_player_page_rules.h"
#include "file_player/file_player_paths.h"
#include "file_player/file_player_picture_cache.h"
#include "file_player/file_player_playlist.h"
#include "file_player/file_player_window.h"
#include "translations/tr.h"
#include "video_grid/video_layout_manager.h"
#include "widgets/device_list/views/loading_animations.h"

namespace file_player {

// The picture area.

FilePlayerPictureArea::FilePlayerPictureArea(FilePlayerAppLogic& logic, QWidget* parent)
    : QWidget(parent), logic_(&logic) {
  setObjectName(QStringLiteral("filePlayerPictureArea"));
  logic.state().selectedImagePath.listen(this, [this](const QString&) { refresh(); });
  refresh();
}

// A changed path resets zoom and pan and starts a read; the same path only repaints. loaded_ is
// set before the read starts, because load() compares it with its own path.
void FilePlayerPictureArea::refresh() {
  if (!logic_) return;
  const QString path = logic_->state().selectedImagePath.value();
  if (path != loaded_) {
    loaded_ = path;
    zoom_ = 1.0;
    pan_ = {};
    picture_ = QPixmap();
    if (!path.isEmpty() && hasImageExtension(path)) {
      shows_ = Shows::loading;
      core::launch(load(path), "file player picture");
    } else {
      shows_ = Shows::nothing;
    }
  }
  update();
}

QCoro::Task<void> FilePlayerPictureArea::load(QString path) {
  // The widget may be destroyed while the decode runs, so this guard is tested before any member
  // is touched again. The path is taken by value to stay alive across the wait.
  QPointer<FilePlayerPictureArea> self(this);
  auto decoding = FilePlayerPictureCache::decodeOffThread(path, QSize());
  const QImage image = co_await std::move(decoding);
  if (!self || loaded_ != path) co_return;  // another picture was chosen meanwhile
  picture_ = QPixmap::fromImage(image);
  shows_ = picture_.isNull() ? Shows::unreadable : Shows::picture;
  update();
}

void FilePlayerPictureArea::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setClipRect(rect());
  p.setPen(QColor(255, 255, 255, 179));
  if (shows_ == Shows::picture) {
    // Fits the whole picture, then zooms about the centre. A 1600x900 picture in an 800x600 area
    // fits as 800x450; at zoom 2 it is 1600x900 with its top left at (-400, -150), plus the pan.
    const QSizeF fitted = QSizeF(picture_.size()).scaled(size(), Qt::KeepAspectRatio) * zoom_;
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2) + pan_, fitted);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, picture_, QRectF(picture_.rect()));
    return;
  }
  if (shows_ == Shows::loading) return;
  const QString text = shows_ == Shows::unreadable ? shell::trKey("文件不存在")
                                                   : shell::trKey("选择") + QLatin1Char(' ') + shell::trKey("图片");
  p.drawText(rect(), Qt::AlignCenter, text);
}

void FilePlayerPictureArea::wheelEvent(QWheelEvent* event) {
  if (shows_ != Shows::picture) return;
  // Up multiplies by 1.1 and down divides by it, so equal turns cancel out within the limits: 1.0,
  // 1.1, 1.21, then 1.1 again. Back at the smallest zoom the pan is dropped, which centres the
  // picture.
  const double step = event->angleDelta().y() > 0 ? 1.1 : 1 / 1.1;
  zoom_ = std::clamp(zoom_ * step, kMinImageZoom, kMaxImageZoom);
  if (zoom_ <= kMinImageZoom) pan_ = {};
  update();
}

void FilePlayerPictureArea::mousePressEvent(QMouseEvent* event) { dragFrom_ = event->position(); }

void FilePlayerPictureArea::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || zoom_ <= kMinImageZoom) return;
  pan_ += event->position() - dragFrom_;
  dragFrom_ = event->position();
  update();
}

// The render area.

FilePlayerRenderArea::FilePlayerRenderArea(FilePlayerAppLogic& logic, QWidget* parent)
    : QWidget(parent), logic_(&logic) {
  setObjectName(QStringLiteral("filePlayerRenderArea"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#filePlayerRenderArea{background:black;}"));
  placeholder_ = new QWidget(this);
  auto* column = new QVBoxLayout(placeholder_);
  column->addStretch();
  auto* spinner = new widgets::ProgressSpinner(28, placeholder_);
  spinner->setLook(kFallbackAccent, 2.5);
  spinner_ = spinner;
  column->addWidget(spinner_, 0, Qt::AlignHCenter);
  prompt_ = new QLabel(placeholder_);
  prompt_->setObjectName(QStringLiteral("renderAreaPrompt"));
  prompt_->setStyleSheet(QStringLiteral("color:rgba(255,255,255,179);"));
  column->addWidget(prompt_, 0, Qt::AlignHCenter);
  column->addStretch();
  picture_ = new FilePlayerPictureArea(logic, this);
  FilePlayerAppState& state = logic.state();
  auto again = [this](const auto&) { refresh(); };
  state.contentMode.listen(this, again);
  state.playerReady.listen(this, again);
  state.isInitializing.listen(this, again);
  state.layoutRefreshTick.listen(this, again);
  // The grid's child widgets receive the mouse events, not this widget, so the filter sits on the
  // application and eventFilter() picks out those that matter.
  if (qApp != nullptr) qApp->installEventFilter(this);
  refresh();
}

FilePlayerRenderArea::~FilePlayerRenderArea() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

void FilePlayerRenderArea::refresh() {
  if (!logic_) return;
  FilePlayerAppState& state = logic_->state();
  const bool image = state.contentMode.value() == FilePlayerContentMode::image;
  const bool ready = state.playerReady.value();
  const int tick = state.layoutRefreshTick.value();
  // A tick that changes in image mode or before the player is ready is not lost, as builtTick_
  // keeps its old value: built at 3 and changed to 4 meanwhile, the grid is replaced on the next
  // refresh in video mode.
  if (!image && ready && (grid_ == nullptr || tick != builtTick_)) {
    if (grid_) grid_->deleteLater();
    grid_ = logic_->makeVideoLayoutManager(this);
    grid_->setGeometry(rect());
    builtTick_ = tick;
  }
  if (grid_) grid_->setVisible(!image && ready);
  picture_->setVisible(image);
  picture_->setGeometry(rect());
  placeholder_->setVisible(!image && !ready);
  placeholder_->setGeometry(rect());
  spinner_->setVisible(state.isInitializing.value());
  prompt_->setText(state.isInitializing.value() ? shell::trKey("初始化本地回放播放器中...") : shell::trKey("请选择视频文件"));
}

void FilePlayerRenderArea::resizeEvent(QResizeEvent*) {
  if (grid_) grid_->setGeometry(rect());
  picture_->setGeometry(rect());
  placeholder_->setGeometry(rect());
}

bool FilePlayerRenderArea::isInside(QObject* watched) const {
  // An application filter also sees objects that are not widgets, so the type is tested before the
  // cast.
  if (grid_ == nullptr || !grid_->isVisible() || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  return widget == grid_ || grid_->isAncestorOf(widget);
}

bool FilePlayerRenderArea::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick) {
    return false;
  }
  if (!logic_ || !isInside(watched)) return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  // An event a child leaves goes on to its parents: count it once.
  if (event == lastEvent_ && mouse->timestamp() == lastStamp_ && type == lastType_) return false;
  // The pointer is only compared, never followed, so it may outlive its event. A later event can
  // reuse the address, hence the time stamp and type beside it.
  lastEvent_ = event;
  lastStamp_ = mouse->timestamp();
  lastType_ = type;
  // The event's own position is relative to the child that got it; global coordinates give an x
  // within this area whichever cell is hit.
  const double x = mapFromGlobal(mouse->globalPosition()).x();
  FilePlayerEvents& events = logic_->events();
  if (type == QEvent::MouseButtonPress && (mouse->buttons() & Qt::RightButton)) events.onRightMouseDown(x);
  if (type == QEvent::MouseMove && (mouse->buttons() & Qt::RightButton)) events.onRightMouseMove(x);
  // On a release buttons() no longer holds the button let go, so the test used for press and move
  // would not work here.
  if (type == QEvent::MouseButtonRelease) events.onRightMouseUpOrCancel();
  if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) {
    core::launch(logic_->window().enterFullscreen(), "file player full screen");
  }
  return false;
}

}  // namespace file_player
