/*
 * Paints the received picture and stacks the audio overlay, the status card, the stall badge and
 * the full screen button over it. Changes of the media state, the diagnostics or the last error
 * code go through refresh, which decides what is visible and ends in place for the geometry. New
 * frames take a shorter path: they just schedule a repaint, and paintEvent fetches the current
 * frame from the renderer. The full screen button merely emits a signal; the mode changes here
 * when the owner calls setFullScreen.
 */
#include "pages/page_share_guest/connected/page_share_guest_video_surface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "pages/page_share_guest/connected/page_share_guest_audio_overlay.h"
#include "pages/page_share_guest/connected/page_share_guest_connected_glyphs.h"
#include "services/page_share_guest/page_share_guest_media_service.h"
#include "services/page_share_guest/page_share_guest_service.h"
#include "translations/tr.h"
#include "widgets/device_list/views/loading_animations.h"

namespace pages {
namespace {

using services::PageShareGuestMediaState;
using shell::trKey;

// Compared with the guest service's last error code to tell an automatic reconnect from other
// waits and failures.
constexpr const char* kMediaReconnecting = "media_reconnecting";
constexpr int kCornerGap = 10;

QLabel* whiteLabel(const QString& text, int pixelSize, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  label->setFont(font);
  label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  return label;
}

QLabel* iconLabel(const QIcon& icon, int side, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(icon.pixmap(side, side));
  label->setFixedSize(side, side);
  label->setStyleSheet(QStringLiteral("background: transparent;"));
  return label;
}

// The centred 16:9 box of `area`.
QRect sixteenByNine(const QRect& area) {
  QSize box(16, 9);
  box.scale(area.size(), Qt::KeepAspectRatio);
  QRect r(QPoint(), box);
  r.moveCenter(area.center());
  return r;
}

}  // namespace

PageShareGuestVideoSurface::PageShareGuestVideoSurface(services::PageShareGuestService& service,
                                                       services::PageShareGuestMediaService& media, QWidget* parent)
    : QWidget(parent), service_(service), media_(media) {
  setObjectName(QStringLiteral("videoSurface"));
  // Tells Qt not to clear the background first, which obliges paintEvent to cover the whole widget
  // even when there is no frame.
  setAttribute(Qt::WA_OpaquePaintEvent);

  overlay_ = new PageShareGuestAudioOverlay(service_, this);

  status_ = new QWidget(this);
  status_->setObjectName(QStringLiteral("videoStatus"));
  // The card is for reading, so pointer events pass through it to what lies beneath.
  status_->setAttribute(Qt::WA_TransparentForMouseEvents);
  status_->setAttribute(Qt::WA_StyledBackground);
  // A dark backdrop keeps the texts legible over the last picture.
  status_->setStyleSheet(QStringLiteral("#videoStatus { background: rgba(0, 0, 0, 140); border-radius: 10px; }"));
  auto* column = new QVBoxLayout(status_);
  column->setContentsMargins(18, 14, 18, 14);
  column->setSpacing(10);
  statusRing_ = new widgets::ProgressSpinner(28, status_);
  statusRing_->setLook(Qt::white, 2.5);
  statusIcon_ = iconLabel(connectedGlyphIcon(ConnectedGlyph::cameraOff, QColor(255, 255, 255, 200), 40), 40, status_);
  statusIcon_->setObjectName(QStringLiteral("videoFailedIcon"));
  statusText_ = whiteLabel(QString(), 14, status_);
  statusText_->setObjectName(QStringLiteral("videoStatusText"));
  statusText_->setAlignment(Qt::AlignCenter);
  column->addWidget(statusRing_, 0, Qt::AlignHCenter);
  column->addWidget(statusIcon_, 0, Qt::AlignHCenter);
  column->addWidget(statusText_, 0, Qt::AlignHCenter);

  stalledBadge_ = new QWidget(this);
  stalledBadge_->setObjectName(QStringLiteral("mediaStalledBadge"));
  stalledBadge_->setAttribute(Qt::WA_StyledBackground);
  stalledBadge_->setStyleSheet(QStringLiteral("#mediaStalledBadge { background: rgba(183, 28, 28, 210); border-radius: 6px; }"));
  auto* badgeRow = new QHBoxLayout(stalledBadge_);
  badgeRow->setContentsMargins(8, 4, 10, 4);
  badgeRow->setSpacing(6);
  badgeRow->addWidget(iconLabel(connectedGlyphIcon(ConnectedGlyph::warning, Qt::white, 16), 16, stalledBadge_));
  badgeRow->addWidget(whiteLabel(trKey("媒体帧停滞"), 13, stalledBadge_));

  fullScreenButton_ = new QToolButton(this);
  fullScreenButton_->setObjectName(QStringLiteral("videoFullScreenButton"));
  fullScreenButton_->setFixedSize(34, 34);
  fullScreenButton_->setIconSize(QSize(22, 22));
  fullScreenButton_->setCursor(Qt::PointingHandCursor);
  fullScreenButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 17px; background: rgba(0, 0, 0, 110); }"
                                                  "QToolButton:hover { background: rgba(0, 0, 0, 170); }"));
  // fullScreen_ is left alone here, because the owner may refuse the request; the icon changes
  // once setFullScreen comes back.
  connect(fullScreenButton_, &QToolButton::clicked, this, &PageShareGuestVideoSurface::fullScreenToggled);

  media_.state.listen(this, [this](const auto&) { refresh(); });
  media_.diagnostics.listen(this, [this](const auto&) { refresh(); });
  service_.state().lastErrorCode.listen(this, [this](const auto&) { refresh(); });
  // A frame changes neither visibility nor layout, so it skips refresh and the work of placing the
  // widgets.
  connect(&media_.renderer(), &services::PageShareGuestVideoRenderer::frameReady, this, [this] { update(); });
  refresh();
}

void PageShareGuestVideoSurface::setFullScreen(bool on) {
  fullScreen_ = on;
  refresh();
}

// Fits the frame by its own proportions, not by 16:9: a 1440 x 1080 frame on a 1280 x 720 surface
// gives 960 x 720 at x = 160. Without a frame the rectangle is empty.
QRect PageShareGuestVideoSurface::pictureRect() const {
  const QImage frame = media_.renderer().frame();
  if (frame.isNull()) return {};
  QSize fitted = frame.size();
  fitted.scale(size(), Qt::KeepAspectRatio);
  QRect r(QPoint(), fitted);
  r.moveCenter(rect().center());
  return r;
}

// The picture's extras belong to connected media and the status card to every other state. Within
// the card the camera icon marks a failure and the ring stands for waiting.
void PageShareGuestVideoSurface::refresh() {
  const PageShareGuestMediaState state = media_.state();
  const bool connected = state == PageShareGuestMediaState::connected;
  const bool failed = state == PageShareGuestMediaState::failed;
  overlay_->setVisible(connected);

  status_->setVisible(!connected);
  statusRing_->setVisible(!failed);
  statusIcon_->setVisible(failed);
  // Tested before the failure, so a failed connection that is being retried shows the camera icon
  // with the reconnecting text. An absent code compares unequal and falls through.
  if (service_.state().lastErrorCode() == std::optional<std::string>(kMediaReconnecting)) {
    statusText_->setText(trKey("正在自动重连"));
  } else if (failed) {
    statusText_->setText(trKey("视频连接失败"));
  } else {
    statusText_->setText(trKey("正在建立视频连接"));
  }

  // The stall flag counts just while connected; otherwise the status card already explains the
  // missing picture.
  stalledBadge_->setVisible(connected && media_.diagnostics().mediaStalled);

  // In full screen the button stays even when the media drops, as it is the way out offered on the
  // picture.
  fullScreenButton_->setVisible(connected || fullScreen_);
  fullScreenButton_->setToolTip(fullScreen_ ? trKey("退出全屏") : trKey("全屏"));
  fullScreenButton_->setIcon(connectedGlyphIcon(
      fullScreen_ ? ConnectedGlyph::fullscreenExit : ConnectedGlyph::fullscreen, Qt::white, 22));
  // Comes last because the new text and the visible icon or ring change the size of the status
  // card.
  place();
}

void PageShareGuestVideoSurface::place() {
  // The audio cells sit on a centred 16:9 box of the surface, whatever the proportions of the
  // current frame.
  overlay_->setGeometry(sixteenByNine(rect()));
  status_->adjustSize();
  // The size is taken from the hint after the contents have changed, then centred, so a longer
  // text widens the card evenly to both sides.
  QRect statusArea(QPoint(), status_->sizeHint());
  statusArea.moveCenter(rect().center());
  status_->setGeometry(statusArea);
  stalledBadge_->adjustSize();
  stalledBadge_->move(kCornerGap, kCornerGap);
  // Pinned to the top right by the current width: on a 640 wide surface the 34 wide button starts
  // at x = 596, and each resize has to move it again.
  fullScreenButton_->move(width() - fullScreenButton_->width() - kCornerGap, kCornerGap);
  // The overlay is a sibling that can cover both corners, so the badge and the button are lifted
  // above it; the button goes last and stays on top, and clickable, where the two meet on a narrow
  // surface.
  stalledBadge_->raise();
  fullScreenButton_->raise();
}

void PageShareGuestVideoSurface::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void PageShareGuestVideoSurface::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Black goes down first and over everything: it forms the bars beside a picture of other
  // proportions and the whole view before the first frame.
  p.fillRect(rect(), Qt::black);
  const QImage frame = media_.renderer().frame();
  if (frame.isNull()) return;
  // Low filter quality: the picture is scaled without smoothing.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(pictureRect(), frame);
}

}  // namespace pages
