/*
 * Shows and operates the controls of one video cell. Listeners on the cell's state and on some
 * grid settings lead to refresh(), which works out the visible layers, rebuilds the child widgets
 * whose signature changed, updates the bar's buttons and repaints only when the painted data
 * differs. Clicks on the bar go through pressed() to callbacks of the grid's configuration or open
 * a menu; the play, listen and record states are not set here, so a button changes its look once
 * the state itself has changed. The cell needs its state before the overlay is made, as the
 * constructor reads it.
 */
#include "video_grid/cell_overlay.h"

#include <QPainter>
#include <QPainterPath>

#include "translations/tr.h"
#include "video_grid/marquee_widget.h"
#include "video_grid/outlined_text.h"
#include "video_grid/video_cell.h"
#include "video_grid/video_layout_manager.h"

namespace video_grid {
namespace {

const QColor kOrangeAccent(0xFF, 0x98, 0x00);
const QColor kRedAccent(0xF4, 0x43, 0x36);
const QColor kNumberLabel(0x4B, 0x4B, 0x4B, 0x64);
const QColor kDarkSquare(0, 0, 0, 0x73);
constexpr int kScrubBarHeight = 34;
constexpr int kScrubBarBottomGap = 40;

}  // namespace

// ---- OverlayButton

OverlayButton::OverlayButton(Icon icon, QColor color, int iconSize, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), color_(color), iconSize_(iconSize) {
  setCursor(Qt::PointingHandCursor);
}

// An unchanged look returns early, so refresh() can call this on every state change without
// causing a repaint.
void OverlayButton::setLook(Icon icon, QColor color) {
  if (icon == icon_ && color == color_) return;
  icon_ = icon;
  color_ = color;
  update();
}

void OverlayButton::setSpinning(bool spinning, QColor color) {
  const QColor badgeColor = spinning ? color : badgeColor_;
  // Comes before the early return, so that the button is disabled while spinning and enabled
  // otherwise, even when nothing has to be painted.
  setEnabled(!spinning);
  if (spinning == spinning_ && badgeColor == badgeColor_) return;
  spinning_ = spinning;
  badgeColor_ = badgeColor;
  update();
}

void OverlayButton::setBadge(bool badge, QColor color) {
  if (badge == badge_ && color == badgeColor_) return;
  badge_ = badge;
  badgeColor_ = color;
  update();
}

void OverlayButton::setBackground(QColor background, bool round) {
  if (background == background_ && round == round_) return;
  background_ = background;
  round_ = round;
  update();
}

// The 8 extra pixels surround the icon; placeChildren() adds the same 8 when it computes its
// squares.
QSize OverlayButton::sizeHint() const { return QSize(iconSize_ + 8, iconSize_ + 8); }

void OverlayButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  emit hoverEntered();
}

void OverlayButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  emit hoverLeft();
}

void OverlayButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The default background is transparent, so a button without setBackground() paints just its
  // icon.
  if (background_.alpha() > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(background_);
    if (round_) {
      painter.drawEllipse(rect());
    } else {
      painter.drawRoundedRect(rect(), 4, 4);
    }
  }
  const QRectF box((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_, iconSize_);
  if (spinning_) {
    painter.setPen(QPen(badgeColor_, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock: the arc
    // starts at the top and leaves the upper right quarter open. The inset of 2 keeps the round
    // pen inside the box. The arc replaces both icon and badge.
    painter.drawArc(box.adjusted(2, 2, -2, -2), 90 * 16, 270 * 16);
    return;
  }
  drawIcon(painter, icon_, box, color_);
  if (badge_) {
    const double d = talkBadgeDiameter(iconSize_);
    // The badge hangs over the lower right corner of the icon: with a diameter of 10 it starts 7
    // pixels inside the box and ends 3 pixels outside.
    const QRectF badge(box.right() - d * 0.7, box.bottom() - d * 0.7, d, d);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badgeColor_);
    painter.drawEllipse(badge);
    QFont font = painter.font();
    // A font's pixel size must be above zero, so tiny badges fall back to 1.
    font.setPixelSize(std::max(1, static_cast<int>(d * 0.72)));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, QStringLiteral("!"));
  }
}

// ---- CellOverlay

CellOverlay::CellOverlay(VideoCell* cell) : QWidget(cell), cell_(cell) {
  watchState();
  auto refreshOnChange = [this](const auto&) { refresh(); };
  const VideoGridConfig& config = cell_->grid()->config();
  // Each of these settings may be absent. They are listened to once, here, while the state's
  // listeners are kept apart in stateWatch_ because rebind() may move them to another state.
  if (config.showTitle) config.showTitle->listen(this, refreshOnChange);
  if (config.showIndexNumber) config.showIndexNumber->listen(this, refreshOnChange);
  if (config.livePreviewTimedOut) config.livePreviewTimedOut->listen(this, refreshOnChange);
  refresh();
}

void CellOverlay::rebind(bool newState) {
  if (newState) watchState();
  // Needed with an unchanged state too, because layers and title also depend on the cell's texture
  // id and index.
  refresh();
}

void CellOverlay::detach() {
  // The listeners on the grid settings are not removed here, so this flag makes refresh() ignore
  // their calls.
  detached_ = true;
  stateWatch_.clear();
}

// Clearing comes first, so that the former state no longer refreshes this overlay. A state value
// that affects layers, looks or painting belongs in this list, or its change shows up only at the
// next refresh. scrubOptions is read without a listener, so a change to it alone waits for such a
// refresh.
void CellOverlay::watchState() {
  stateWatch_.clear();
  VideoControlState& state = *cell_->state();
  auto watch = [this](auto& value) { stateWatch_.push_back(value.listen([this](const auto&) { refresh(); })); };
  watch(state.isHovering);
  watch(state.isPlaying);
  watch(state.isListening);
  watch(state.isListeningEnable);
  watch(state.isTalking);
  watch(state.isDeviceTalkOnly);
  watch(state.deviceTalkWarningMessage);
  watch(state.isOpeningTalk);
  watch(state.isRecording);
  watch(state.recordingTime);
  watch(state.playSpeed);
  watch(state.isSpeedScrubbing);
  watch(state.tempSpeed);
  watch(state.scrubIndex);
  watch(state.resolution);
  watch(state.displayScale);
}

QColor CellOverlay::accent() const { return cell_->grid()->config().selectedBorderColor; }

QString CellOverlay::titleText() const {
  const auto& getTitle = cell_->grid()->config().getVideoTitle;
  if (!getTitle) return QString();
  // The sign is dropped, so ids 7 and -7 get the same title. No title gives an empty string, which
  // facts() reports as having no title text.
  return getTitle(std::llabs(cell_->textureId())).value_or(QString());
}

CellFacts CellOverlay::facts() const {
  const VideoGridConfig& config = cell_->grid()->config();
  CellFacts facts;
  facts.textureId = cell_->textureId();
  facts.hovered = cell_->state()->isHovering.value();
  // The two settings have opposite defaults: when both are absent, showTitle is false and
  // showNumber is true.
  facts.showTitle = config.showTitle && config.showTitle->value() == true;
  facts.showNumber = !(config.showIndexNumber && config.showIndexNumber->value() == false);
  facts.hasTitleText = !titleText().isEmpty();
  facts.hasFullScreen = static_cast<bool>(config.onEnterFullscreen);
  if (config.livePreviewTimedOut) {
    // A cell without an entry keeps previewSecondsLeft unset, and countdownText() is then empty.
    if (const int* left = config.livePreviewTimedOut->find(cell_->globalIndex())) facts.previewSecondsLeft = *left;
  }
  return facts;
}

// Worked out anew from settings and state at each call, so it can name a button that bar_ does not
// hold yet; button() then returns null.
std::vector<ControlButton> CellOverlay::barButtons() const {
  const VideoGridConfig& config = cell_->grid()->config();
  return barButtonsOf(BarFacts{config.showRecordBtn, static_cast<bool>(config.onResolutionChange),
                               static_cast<bool>(config.onSnapshot)},
                      *cell_->state());
}

OverlayButton* CellOverlay::button(ControlButton which) const {
  auto it = bar_.find(which);
  return it == bar_.end() ? nullptr : it->second;
}

// The order matters: layers_ is set first because rebuildChildren() reads it, and the looks are
// applied after the rebuild because new buttons start with a placeholder look.
void CellOverlay::refresh() {
  if (detached_) return;
  layers_ = layersOf(facts(), *cell_->state());
  // Each group of children is made again only when what it was made from changed; all
  // are sized for the layout.
  const QString layout = QString::number(static_cast<int>(cell_->grid()->layout()));
  // A signature spells out what a group is made from, and an empty one means the group is not
  // wanted. With layout value 2, the title "Door" gives "2TDoor", and a bar of buttons with values
  // 0 and 3 gives "2B03". Something new that requires fresh children has to go into the signature.
  ChildSignatures wanted;
  wanted.title = layers_.title ? layout + QLatin1Char('T') + titleText() : QString();
  wanted.fullScreen = layers_.fullScreenButton ? layout : QString();
  wanted.resetZoom = layers_.resetZoomButton ? layout : QString();
  if (layers_.controlBar) {
    wanted.bar = layout + QLatin1Char('B');
    for (ControlButton b : barButtons()) wanted.bar += QString::number(static_cast<int>(b));
  }
  if (!(wanted == children_)) rebuildChildren(wanted);
  // Looks of the bar's buttons.
  const VideoControlState& state = *cell_->state();
  const QColor accentColour = accent();
  for (auto& [which, b] : bar_) {
    switch (which) {
      case ControlButton::playPause:
        // The play button shows what a click will do, while the sound, talk and record buttons
        // show the present state.
        b->setLook(state.isPlaying.value() ? Icon::pause : Icon::play,
                   state.isPlaying.value() ? QColor(Qt::white) : kOrangeAccent);
        // trNoop marks both literals as keys, because the argument of trKey is chosen at run time
        // here.
        b->setToolTip(shell::trKey(state.isPlaying.value() ? shell::trNoop("暂停") : shell::trNoop("播放")));
        break;
      case ControlButton::sound:
        b->setLook(state.isListening.value() ? Icon::volumeUp : Icon::volumeOff,
                   state.isListening.value() ? accentColour : QColor(Qt::white));
        b->setToolTip(shell::trKey(soundTooltipKey(state)));
        b->setEnabled(state.isListeningEnable.value());
        break;
      case ControlButton::talk:
        b->setToolTip(talkTooltip(state));
        b->setSpinning(state.isOpeningTalk.value(), accentColour);
        // No badge while talk is opening, as the button then shows the arc alone.
        b->setBadge(!state.isOpeningTalk.value() && state.isDeviceTalkOnly.value(), kOrangeAccent);
        // Talking to the device alone also shows the open microphone; the badge set above tells
        // the two cases apart.
        if (state.isDeviceTalkOnly.value() || state.isTalking.value() == true) {
          b->setLook(Icon::microphone, accentColour);
        } else {
          b->setLook(Icon::microphoneOff, Qt::white);
        }
        break;
      case ControlButton::record:
        b->setLook(state.isRecording.value() ? Icon::recordFilled : Icon::recordDot,
                   state.isRecording.value() ? kRedAccent : QColor(Qt::white));
        b->setToolTip(shell::trKey("录制"));
        break;
      case ControlButton::resolution:
        b->setLook(Icon::hd, state.resolution.value() == VideoResolutionLayout::general ? QColor(Qt::white)
                                                                                        : accentColour);
        b->setToolTip(shell::trKey("分辨率"));
        break;
      case ControlButton::speed:
        // An unset speed counts as 1.0 and stays white.
        b->setLook(Icon::speed, state.playSpeed.value().value_or(1.0) == 1.0 ? QColor(Qt::white) : accentColour);
        b->setToolTip(shell::trKey("倍速播放"));
        break;
      case ControlButton::snapshot:
        b->setLook(Icon::camera, Qt::white);
        b->setToolTip(shell::trKey("快照"));
        break;
    }
  }
  // Values are copied in just for visible layers, so a new recording time while the recording
  // layer is hidden leaves painted equal to painted_ and costs no repaint. The buttons are widgets
  // of their own and repaint themselves.
  Painted painted{layers_, static_cast<int>(cell_->grid()->layout()), cell_->globalIndex()};
  if (layers_.recording) painted.recordingTime = state.recordingTime.value();
  if (layers_.scrubBar) {
    painted.scrubOptions = state.scrubOptions;
    painted.scrubIndex = state.scrubIndex.value();
  }
  if (layers_.countdown) painted.secondsLeft = facts().previewSecondsLeft;
  if (painted == painted_) return;
  painted_ = std::move(painted);
  update();
}

// Each group is compared with the signature of its last build; a group that differs is deleted,
// and made again only if layers_ still asks for it. Groups that did not change keep their widgets.
void CellOverlay::rebuildChildren(const ChildSignatures& wanted) {
  const CellSizes sizes = cellSizesOf(cell_->grid()->layout());
  if (wanted.title != children_.title) {
    delete title_;
    // Reset at once: if the title is no longer wanted, placeChildren() and titleMarquee() would
    // otherwise use a deleted widget. The other two pointers follow the same rule.
    title_ = nullptr;
    if (layers_.title) {
      auto* text = new OutlinedText(titleText(), sizes.font + 5, titleColorFor(accent()));
      title_ = new MarqueeWidget(text, MarqueeWidget::Timing{}, this);
    }
  }
  if (wanted.fullScreen != children_.fullScreen) {
    delete fullScreen_;
    fullScreen_ = nullptr;
    if (layers_.fullScreenButton) {
      fullScreen_ = new OverlayButton(Icon::fullScreen, Qt::white, sizes.control, this);
      fullScreen_->setBackground(kDarkSquare, false);
      fullScreen_->setToolTip(shell::trKey("全屏显示"));
      connect(fullScreen_, &QAbstractButton::clicked, this, [this] {
        // Callback and texture id are read at the time of the click, so the button stays right
        // when the cell is bound to another texture without a rebuild.
        if (cell_->grid()->config().onEnterFullscreen) cell_->grid()->config().onEnterFullscreen(cell_->textureId());
      });
    }
  }
  if (wanted.resetZoom != children_.resetZoom) {
    delete resetZoom_;
    resetZoom_ = nullptr;
    if (layers_.resetZoomButton) {
      resetZoom_ = new OverlayButton(Icon::refresh, Qt::white, 18, this);
      resetZoom_->setFixedSize(32, 32);
      resetZoom_->setBackground(QColor(0, 0, 0, 77), true);
      resetZoom_->setToolTip(shell::trKey("重置缩放"));
      connect(resetZoom_, &QAbstractButton::clicked, this, [this] {
        // The grid is told to sync its viewport only when the reset reports true.
        if (cell_->state()->resetDisplayTransform()) {
          cell_->grid()->syncSceneItemViewportTransform(cell_->globalIndex(), *cell_->state(), QSizeF());
        }
      });
    }
  }
  if (wanted.bar != children_.bar) {
    for (auto& [which, b] : bar_) delete b;
    bar_.clear();
    if (layers_.controlBar) {
      for (ControlButton which : barButtons()) {
        // Icon and colour are placeholders; refresh() sets the real ones right after this rebuild.
        auto* b = new OverlayButton(Icon::play, Qt::white, sizes.control, this);
        if (which == ControlButton::resolution || which == ControlButton::speed) b->setBackground(Qt::transparent, true);
        // which is captured by value, since the loop variable is gone when the click comes.
        connect(b, &QAbstractButton::clicked, this, [this, which] { pressed(which); });
        if (which == ControlButton::sound) {
          connect(b, &OverlayButton::hoverEntered, this, [this] { openVolumePopup(false); });
          connect(b, &OverlayButton::hoverLeft, this, [this] { scheduleClose(false); });
        } else if (which == ControlButton::talk) {
          connect(b, &OverlayButton::hoverEntered, this, [this] { openVolumePopup(true); });
          connect(b, &OverlayButton::hoverLeft, this, [this] { scheduleClose(true); });
        }
        bar_[which] = b;
      }
    }
  }
  children_ = wanted;
  // New children have no geometry yet, and no resize event need follow, so they are placed here.
  placeChildren();
  // Stacked as when made together: title, full-screen button, reset-zoom button, bar.
  std::vector<QWidget*> stack{title_, fullScreen_, resetZoom_};
  for (ControlButton which : barButtons()) stack.push_back(button(which));
  for (QWidget* child : stack) {
    if (child == nullptr) continue;
    // raise() puts a child above its siblings, so the last one in the list ends up on top. show()
    // is needed because a child added to a visible parent stays hidden.
    child->raise();
    child->show();
  }
}

void CellOverlay::resizeEvent(QResizeEvent*) { placeChildren(); }

void CellOverlay::placeChildren() {
  const CellSizes sizes = cellSizesOf(cell_->grid()->layout());
  // The same height as the shade that paintEvent() draws behind the title: a font size of 12 gives
  // 27.
  const int bandHeight = sizes.font + 5 + 10;
  if (title_ != nullptr) title_->setGeometry(8, 0, std::max(0, width() - 16), bandHeight);
  const int square = sizes.control + 8;
  if (fullScreen_ != nullptr) fullScreen_->setGeometry(width() - square - 4, 4, square, square);
  // 32 is the fixed size given to this button in rebuildChildren(); the two have to change
  // together.
  if (resetZoom_ != nullptr) resetZoom_->move(8, (height() - 32) / 2);
  if (!bar_.empty()) {
    const int count = static_cast<int>(barButtons().size());
    // Buttons stand 4 pixels apart. Five squares of 32 take 160 + 16 = 176 pixels, so in a cell
    // 400 wide the first starts at x = 112. A bar wider than the cell overflows on both sides.
    const int total = count * square + (count - 1) * 4;
    int x = (width() - total) / 2;
    const int y = height() - square - 2;
    for (ControlButton which : barButtons()) {
      if (OverlayButton* b = button(which)) {
        b->setGeometry(x, y, square, square);
        x += square + 4;
      }
    }
  }
}

// Passes on the wanted new value, which for play, sound and record is the opposite of the present
// one. An unset callback makes the click do nothing.
void CellOverlay::pressed(ControlButton which) {
  const VideoGridConfig& config = cell_->grid()->config();
  VideoControlState& state = *cell_->state();
  const int64_t id = cell_->textureId();
  switch (which) {
    case ControlButton::playPause:
      if (config.onPlayPause) config.onPlayPause(id, !state.isPlaying.value());
      break;
    case ControlButton::sound:
      // The same condition that refresh() uses to enable the button, checked again at the click.
      if (state.isListeningEnable.value() && config.onListen) config.onListen(id, !state.isListening.value());
      break;
    case ControlButton::talk:
      // Ignored while talk is still opening, so a second request is not sent meanwhile.
      if (!state.isOpeningTalk.value() && config.onTalk) config.onTalk(id, talkStartWanted(state));
      break;
    case ControlButton::record:
      if (config.onRecord) config.onRecord(id, !state.isRecording.value());
      break;
    case ControlButton::resolution:
      showResolutionMenu();
      break;
    case ControlButton::speed:
      showSpeedMenu();
      break;
    case ControlButton::snapshot:
      if (config.onSnapshot) config.onSnapshot(id);
      break;
  }
}

QString CellOverlay::recordingText() const { return recordingTimeText(cell_->state()->recordingTime.value()); }

QString CellOverlay::countdownText() const {
  // Taken from the settings at each call, so the text does not depend on the last refresh.
  const auto left = facts().previewSecondsLeft;
  if (!left) return QString();
  return shell::trKey("即将结束预览") + QStringLiteral(" (") + QString::number(*left) + shell::trKey("秒") +
         QStringLiteral(")");
}

// Used both for painting and for finding the option under the pointer, so the two agree. In a cell
// of 400 by 200 the bar starts at (6, 126), is 388 by 34, and ends 40 pixels above the bottom.
QRect CellOverlay::scrubBarRect() const {
  return QRect(6, height() - kScrubBarBottomGap - kScrubBarHeight, std::max(0, width() - 12), kScrubBarHeight);
}

void CellOverlay::scrubTo(int x) {
  VideoControlState& state = *cell_->state();
  if (!isScrubbing(state)) return;
  const QRect bar = scrubBarRect();
  const int count = static_cast<int>(state.scrubOptions.size());
  // The position is made relative to the bar. The result indexes scrubOptions directly below, so
  // scrubIndexAt() has to return a valid index for positions outside the bar as well.
  const int index = scrubIndexAt(x - bar.left(), bar.width(), count);
  // Moving within one segment stops here, so onSpeedChange is called once per segment entered and
  // not for every pointer move.
  if (index == state.scrubIndex.value()) return;
  state.scrubIndex.set(index);
  state.tempSpeed.set(state.scrubOptions[static_cast<size_t>(index)]);
  const auto& onSpeedChange = cell_->grid()->config().onSpeedChange;
  // For an id of zero or less the index and temporary speed still change, but the callback is not
  // called.
  if (onSpeedChange && cell_->textureId() > 0) onSpeedChange(cell_->textureId(), state.scrubOptions[static_cast<size_t>(index)]);
}

// Later layers cover earlier ones: shades, number and recording text come first, the scrub bar
// next, and the preview overlays last, dimming all of them. Child widgets are drawn by Qt on top
// of this, so the two shades lie behind the title and the buttons.
void CellOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const VideoControlState& state = *cell_->state();
  const CellSizes sizes = cellSizesOf(cell_->grid()->layout());
  const bool bands = hasOverlayBands(cell_->grid()->layout());
  const int square = sizes.control + 8;
  if (layers_.title && bands) {
    QLinearGradient shade(0, 0, 0, sizes.font + 15);
    shade.setColorAt(0, QColor(0, 0, 0, 150));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(QRect(0, 0, width(), sizes.font + 15), shade);
  }
  if (layers_.number) {
    QFont font = painter.font();
    font.setPixelSize(std::max(6, sizes.font - 2));
    painter.setFont(font);
    // Indexes count from zero, so the first cell reads 1.
    const QString text = QString::number(cell_->globalIndex() + 1);
    const QRect textRect = QFontMetrics(font).boundingRect(text);
    // The label is 8 pixels wider than its text and ends 4 pixels from the right edge.
    const QRect label(width() - textRect.width() - 12, 2, textRect.width() + 8, textRect.height() + 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kNumberLabel);
    painter.drawRoundedRect(label, 3, 3);
    painter.setPen(Qt::white);
    painter.drawText(label, Qt::AlignCenter, text);
  }
  if (layers_.recording) {
    const int size = std::max(sizes.font - 2, 8);
    drawOutlinedText(painter, QPoint(4, 4), QStringLiteral("REC  ") + recordingText(), size, true, kRedAccent);
  }
  if (layers_.controlBar && bands) {
    QLinearGradient shade(0, height() - square - 6, 0, height());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 160));
    painter.fillRect(QRect(0, height() - square - 6, width(), square + 6), shade);
  }
  if (layers_.scrubBar) {
    const QRect bar = scrubBarRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawRoundedRect(bar, 6, 6);
    const int count = static_cast<int>(state.scrubOptions.size());
    QFont font = painter.font();
    font.setPixelSize(std::max(sizes.font - 2, 9));
    for (int i = 0; i < count; ++i) {
      // Segments are fractional so that rounding leaves no gap at the end: five options in a bar
      // 388 wide take 77.6 each.
      const QRectF segment(bar.left() + bar.width() * i / double(count), bar.top(), bar.width() / double(count),
                           bar.height());
      const double speed = state.scrubOptions[static_cast<size_t>(i)];
      const bool current = i == state.scrubIndex.value();
      if (current) {
        painter.setBrush(accent());
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(segment.adjusted(2, 3, -2, -3), 4, 4);
      }
      // Normal speed is bold even when it is not the current one, as a point of reference.
      font.setBold(current || speed == 1.0);
      painter.setFont(font);
      painter.setPen(current ? QColor(Qt::white) : QColor(255, 255, 255, 170));
      // The clip keeps a long label inside its segment. Without restore() it would still apply in
      // the next round and cut off that segment's highlight.
      painter.save();
      painter.setClipRect(segment);
      painter.drawText(segment, Qt::AlignCenter, scrubLabel(speed));
      painter.restore();
    }
  }
  if (layers_.countdown || layers_.previewEnded) {
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
    const bool ended = layers_.previewEnded;
    const int iconSize = ended ? std::max(sizes.control + 2, 16) : std::max(sizes.control - 6, 14);
    QFont font = painter.font();
    font.setPixelSize(ended ? std::max(sizes.font, 11) : std::max(sizes.font - 1, 10));
    font.setWeight(ended ? QFont::Bold : QFont::DemiBold);
    painter.setFont(font);
    const QString text = ended ? shell::trKey("预览已结束") : countdownText();
    const QFontMetrics metrics(font);
    // Icon, a gap of 6 and one text line are centred as a block. With an icon of 18 and a text
    // height of 14 the block is 38 high; in a cell 200 high the icon starts at 81 and the text at
    // 105.
    const int blockHeight = iconSize + 6 + metrics.height();
    const QRectF icon(width() / 2.0 - iconSize / 2.0, height() / 2.0 - blockHeight / 2.0, iconSize, iconSize);
    drawIcon(painter, ended ? Icon::timerOff : Icon::timer, icon, ended ? kRedAccent : kOrangeAccent);
    painter.setPen(Qt::white);
    painter.drawText(QRect(4, static_cast<int>(icon.bottom()) + 6, width() - 8, metrics.height()), Qt::AlignCenter,
                     metrics.elidedText(text, Qt::ElideRight, width() - 8));
  }
}

}  // namespace video_grid
