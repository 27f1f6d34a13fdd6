/*
 * The constructor settles what the avatar can do from the look it is handed: the ring, preview
 * button and drag source are created there or not at all, and later methods test the pointers they
 * need. The preview button covers the picture, so its presses are forwarded to pressAt and
 * releaseAt, the same two methods the area's own mouse events use. A press goes to the drag
 * source; the release asks it whether a drag took place and otherwise toggles the preview. The
 * playing state is fixed at construction, and the row makes a new area when it changes.
 */
#include "pages/app_video_preview/views/right/device_avatar_area.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

#include "core/coro.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/facets/the_right_logic.h"
#include "pages/app_video_preview/live_cover_file.h"
#include "pages/app_video_preview/views/right/live_cover_picture.h"
#include "pages/app_video_preview/views/right/live_drag_source.h"
#include "pages/app_video_preview/views/right/progress_ring.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "pages/app_video_preview/views/right/row_pill.h"
#include "widgets/device_list/views/nvr_host_avatar.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {
namespace device_avatar_area {

// Unreachable leaves the switch by break and takes the final return, so a value outside the three
// cases would also show the crossed-out camera.
RowIcon stateIcon(RowStateKind kind) {
  switch (kind) {
    case RowStateKind::reachable:
      return RowIcon::videoCamera;
    case RowStateKind::connecting:
      return RowIcon::hourglass;
    case RowStateKind::unreachable:
      break;
  }
  return RowIcon::videoCameraOff;
}

}  // namespace device_avatar_area

// The preview button over the avatar: shown, its icon on a dark translucent circle;
// hidden, nothing (a tap there still reaches it).
class AvatarPreviewButton final : public QToolButton {
 public:
  using QToolButton::QToolButton;
  bool isShown() const { return shown_; }
  // Only the flag and the painting change; the widget stays visible to Qt, which is why it can
  // still be tapped while nothing is drawn.
  void setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!shown_) return;
    QPainter painter(this);
    // Half the width as radius turns the 40-pixel square into a circle; alpha 51 of 255 is 20 %
    // black.
    paintPill(painter, rect(), width() / 2.0, QColor(0, 0, 0, 51));
    icon().paint(&painter, QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, iconSize(), rect()));
  }

 private:
  bool shown_ = false;
};

DeviceAvatarArea::DeviceAvatarArea(TheRightContext context, std::shared_ptr<model::DeviceDesktop> entry, int rowIndex,
                                   const DeviceRowLook& look, bool playing, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), entry_(std::move(entry)), rowIndex_(rowIndex), playing_(playing) {
  setObjectName(QStringLiteral("deviceAvatar"));
  setFixedSize(kSide, kSide);
  isNvr_ = entry_->isNvr;
  // A connecting device has no preview to toggle, but it can still be dragged out if it is
  // reachable, since draggable_ does not look at connecting.
  active_ = look.reachable && !look.connecting;
  draggable_ = look.reachable && context_.canDragLive();
  const QColor stateColour = rowStateColour(look.kind);

  if (isNvr_) {
    avatar_ = new widgets::NvrHostAvatar(entry_->ownDeviceModel(), kSide, this);
  } else {
    const RowIcon icon = device_avatar_area::stateIcon(look.kind);
    cover_ = new LiveCoverPicture(QSize(kSide, kSide), LiveCoverPicture::Shape::circle, 0,
                                  [stateColour, icon](QPainter& painter, const QRect& box) {
                                    painter.fillRect(box, stateColour);
                                    painter.drawPixmap(box.center() - QPoint(11, 11), rowIconPixmap(icon, Qt::white, 22));
                                  },
                                  this);
    std::vector<QString> files;
    // Without a cover file the list stays empty; the tick is handed over in either case.
    if (const auto file = liveCoverFileOf(*entry_)) files.push_back(*file);
    cover_->showCover(files, entry_->liveCoverRefreshTick.value());
    avatar_ = cover_;
  }
  // Presses on the picture go on to the area.
  avatar_->setAttribute(Qt::WA_TransparentForMouseEvents, false);

  if (look.connecting) {
    new ProgressRing(kSide, 2, Qt::white, widgets::withOpacity(stateColour, 0.5), avatar_);
  }
  if (active_) {
    // An NVR's button reflects its play-all value, a single device's button the playing flag
    // passed in.
    const bool activePreview = isNvr_ ? entry_->liveNvrPlayAll.value() : playing_;
    // On the picture itself, so that it is drawn over it.
    preview_ = new AvatarPreviewButton(avatar_);
    preview_->setObjectName(QStringLiteral("previewButton"));
    preview_->setFixedSize(kSide, kSide);
    preview_->setIconSize(QSize(20, 20));
    preview_->setIcon(rowIcon(activePreview ? RowIcon::stop : RowIcon::play,
                              leadingPreviewIconColour(isNvr_, entry_->liveNvrPlayAll.value(), playing_), 20));
    preview_->setToolTip(
        leadingPreviewTooltip(context_.layoutNotSingle(), isNvr_, entry_->liveNvrPlayAll.value(), playing_));
    connect(preview_, &QToolButton::clicked, this, [this] { togglePreview(); });
    // The button covers the whole picture, so a real press lands on it and not on the
    // area: its mouse presses and releases are the area's (a tap toggles, a hold drags).
    forwardButtonPresses(
        preview_, this, [this](QPoint local) { pressAt(local); }, [this](QPoint local) { releaseAt(local); });
    // A device's button stays in place and only shows while hovered (a tap there
    // toggles the preview either way).
    showPreview(isNvr_);
  }
  if (draggable_) {
    // The payload is built when the callback runs and not here, so it reflects the device at that
    // moment; logic and entry are captured by value for that.
    drag_ = new LiveDragStarter(
        this, context_.logic,
        [logic = context_.logic, entry = entry_]() -> std::optional<LivePreviewDragPayload> {
          return logic->buildDeviceDragPayload(*entry);
        },
        [this] { return avatar_->grab(); });
  }
  setToolTip(draggable_ ? leadingPreviewTooltip(true, false, false, false)
                        : (look.reachable ? leadingPreviewTooltip(false, false, false, false) : QString()));
}

QToolButton* DeviceAvatarArea::previewButton() const { return preview_; }

bool DeviceAvatarArea::isPreviewShown() const { return preview_ && preview_->isShown(); }

// An NVR's button was shown once by the constructor and must not vanish when the pointer leaves,
// so hovering is ignored for it.
void DeviceAvatarArea::setHovered(bool hovered) {
  if (preview_ && !isNvr_) showPreview(hovered);
}

// Needs preview_ to exist: the constructor calls it right after creating the button, and
// setHovered checks first.
void DeviceAvatarArea::showPreview(bool shown) { preview_->setShown(shown); }

void DeviceAvatarArea::togglePreview() {
  core::launch(context_.logic->togglePreviewByLeadingImage(entry_, rowIndex_, playing_), "togglePreviewByLeadingImage");
}

void DeviceAvatarArea::pressAt(QPoint localPos) {
  if (drag_) drag_->press(localPos);
}

void DeviceAvatarArea::releaseAt(QPoint localPos) {
  // The drag source is told of the release before anything else is tested, so its press ends even
  // when the pointer is outside. A release at (45, 10) lies outside the 40-pixel area and toggles
  // nothing.
  const bool dragged = drag_ && drag_->release();
  if (!dragged && active_ && rect().contains(localPos)) togglePreview();
}

void DeviceAvatarArea::mousePressEvent(QMouseEvent* event) {
  // Other buttons go to the base class, which ignores them, so a right press travels up to the
  // card and opens its menu. The accepted left press stays here and neither selects the row nor
  // starts the card's long press.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressAt(event->position().toPoint());
  event->accept();
}

void DeviceAvatarArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  releaseAt(event->position().toPoint());
  event->accept();
}

}  // namespace pages
