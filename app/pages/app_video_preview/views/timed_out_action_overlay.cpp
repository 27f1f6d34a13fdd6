/*
 * Draws the status cells over the video grid and runs their buttons. TimedOutActionOverlay follows
 * the controller's state and rebuilds a LiveSlotCell for each slot on the page that its kind
 * covers, then masks itself to the parts that should take the pointer. A cell keeps no layout:
 * measure() computes the content at its tier's sizes, contentScale() shrinks it to the room, and
 * painting, hit tests and tooltips all use that same result. A click launches a coroutine on the
 * controller, and the cell changes only when the state does.
 */
#include "pages/app_video_preview/views/timed_out_action_overlay.h"

#include <QCoroTask>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

#include "core/coro.h"
#include "pages/app_video_preview/app_video_preview_logic.h"
#include "pages/chrome/theme_access.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/message_dialog/snack_messages.h"

namespace pages {
namespace timed_out_action_overlay {

using namespace std::chrono_literals;

constexpr int kSlotCellMargin = 1;
constexpr double kBackgroundOpacity = 0.42;
constexpr int kSpinnerStroke = 2;
constexpr int kSpinnerSteps = 12;
// Twelve steps of 80 ms make one full turn in 960 ms.
constexpr auto kSpinnerStep = 80ms;
constexpr int kIconLabelGap = 4;
constexpr double kContinueOpacity = 0.50;
constexpr double kFinishOpacity = 0.52;

QFont fontOf(const QFont& base, int pixelSize, QFont::Weight weight) {
  QFont font = base;
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

// Takes the controller and the index by value instead of the cell, because a state change during
// the call can replace the cell that started it. The controller may also go away while the call is
// suspended, hence the guard before anything else is done.
QCoro::Task<void> continuePlay(QPointer<AppVideoPreviewLogic> controller, int g) {
  const bool started = co_await controller->timeLimit().continueTimedOutLivePlay(g);
  CORE_GUARD_OR_RETURN(controller);
  if (!started) widgets::showGetSnackBar(shell::trKey("播放失败"));
}

// In an 18 pixel box the left edge lies at x 4.5 and the tip at 15.3, with the corners at heights
// 2.7 and 15.3.
void drawPlayIcon(QPainter& painter, const QRectF& box) {
  QPainterPath path;
  path.moveTo(box.left() + box.width() * 0.25, box.top() + box.height() * 0.15);
  path.lineTo(box.right() - box.width() * 0.15, box.center().y());
  path.lineTo(box.left() + box.width() * 0.25, box.bottom() - box.height() * 0.15);
  path.closeSubpath();
  painter.fillPath(path, Qt::white);
}

void drawStopIcon(QPainter& painter, const QRectF& box) {
  painter.fillRect(box.adjusted(box.width() * 0.2, box.height() * 0.2, -box.width() * 0.2, -box.height() * 0.2),
                   Qt::white);
}

// A circular arrow: the arc and its head.
void drawRetryIcon(QPainter& painter, const QRectF& box) {
  const QRectF ring = box.adjusted(box.width() * 0.2, box.height() * 0.2, -box.width() * 0.2, -box.height() * 0.2);
  // The line grows with the icon but not below 1.5: an 18 pixel box gives 2, a 12 pixel box would
  // give 1.33 and gets 1.5.
  painter.setPen(QPen(Qt::white, std::max(1.5, box.width() / 9), Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  // Qt counts in sixteenths of a degree, anticlockwise from three o'clock. The arc runs from 60 to
  // 340 degrees and leaves an 80 degree gap at the right for the head.
  painter.drawArc(ring, 60 * 16, 280 * 16);
  QPainterPath head;
  // The factor 0.5 is the cosine of 60 degrees, which puts the head at the x where the arc starts.
  const QPointF tip(ring.center().x() + ring.width() / 2 * 0.5, ring.top());
  head.moveTo(tip + QPointF(box.width() * 0.18, 0));
  head.lineTo(tip - QPointF(box.width() * 0.05, box.height() * 0.14));
  head.lineTo(tip - QPointF(box.width() * 0.05, -box.height() * 0.14));
  head.closeSubpath();
  painter.fillPath(head, Qt::white);
}

// A button of a cell: its label (a translation key), icon and fill.
struct SlotButton {
  const char* label;
  void (*icon)(QPainter&, const QRectF&);
  bool primary;  // the theme's primary colour, else black
  double opacity;
};

// The buttons of each kind of cell, left to right.
std::vector<SlotButton> buttonsOf(SlotCellKind kind) {
  switch (kind) {
    case SlotCellKind::ended:
      // The order is relied on elsewhere: continueButtonRect() takes button 0 and
      // finishButtonRect() button 1, so a new button must not go in front of them.
      return {{shell::trNoop("继续播放"), drawPlayIcon, true, kContinueOpacity},
              {shell::trNoop("结束播放"), drawStopIcon, false, kFinishOpacity}};
    case SlotCellKind::reconnecting: return {{shell::trNoop("重试"), drawRetryIcon, true, kContinueOpacity}};
    default: return {};
  }
}

QCoro::Task<void> retryNow(QPointer<AppVideoPreviewLogic> controller, int g) {
  if (!controller) co_return;
  // The call is made while the controller is known to exist, and nothing is read from it after the
  // wait.
  auto retrying = controller->reconnect().retryLiveReconnectNow(g);
  co_await std::move(retrying);
}

}  // namespace timed_out_action_overlay

using namespace timed_out_action_overlay;

SlotCellKind slotCellKind(const AppVideoPreviewState& state, int g) {
  if (g < 0 || g >= static_cast<int>(state.textureIds.value().size())) return SlotCellKind::none;
  // The order of these tests is the priority between the states. The kind returned also tells
  // rebuild() which map holds the slot, so its at() calls find an entry.
  if (state.livePreviewTimedOutSlots.value().contains(g)) return SlotCellKind::ended;
  if (state.livePreviewWaitingSlots.value().contains(g)) return SlotCellKind::waiting;
  if (state.liveReconnectingSlots.value().contains(g)) return SlotCellKind::reconnecting;
  return SlotCellKind::none;
}

// The content of a cell laid out at its tier's sizes, before scaling: each line's box
// relative to the content's top left.
struct LiveSlotCell::Content {
  QSizeF size;
  // The spinner and title boxes stay empty when the cell has no such line.
  QRectF spinner, title, status;
  std::vector<QRectF> buttons;
  QString titleText;
  QFont titleFont, statusFont, buttonFont;
};

LiveSlotCell::LiveSlotCell(AppVideoPreviewLogic& controller, int globalIndex, SlotCellKind kind, QString title,
                           const char* statusKey, const SlotOverlayTier& tier, bool buttonsOnly, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      globalIndex_(globalIndex),
      kind_(kind),
      title_(std::move(title)),
      statusKey_(statusKey),
      tier_(tier),
      buttonsOnly_(buttonsOnly) {
  setObjectName(QStringLiteral("liveSlotCell%1").arg(globalIndex));
  updateAccessibleName();
  // A cell without buttons lets clicks fall through to the grid cell beneath.
  if (!drawsButtons()) setAttribute(Qt::WA_TransparentForMouseEvents);
  // The buttons-only cell of a reconnecting slot draws no spinner, so it needs no timer to repaint
  // it.
  if (hasSpinner() && !buttonsOnly_) {
    spin_ = core::Clock::instance().repeating(kSpinnerStep, this, [this] {
      spinnerStep_ = (spinnerStep_ + 1) % kSpinnerSteps;
      update();
    });
  }
}

QString LiveSlotCell::status() const { return shell::trKey(statusKey_); }

void LiveSlotCell::updateAccessibleName() {
  // The accessible name is stored text, unlike the painted status, so changeEvent has to build it
  // again after a language change.
  setAccessibleName(title_.isEmpty() ? status() : title_ + QLatin1Char(' ') + status());
}

void LiveSlotCell::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::LanguageChange) return;
  updateAccessibleName();
  update();
}

// Collects the lines from top to bottom with their gaps, takes the widest as the content width,
// then centres each line in it. It ignores buttonsOnly_, so both cells of a reconnecting slot get
// the same layout and scale, and the button lands below the text that the other cell draws.
// Nothing is cached, so a new font, language or size needs no invalidation.
LiveSlotCell::Content LiveSlotCell::measure() const {
  Content c;
  c.titleFont = fontOf(font(), tier_.titleFont, QFont::Medium);
  c.statusFont = fontOf(font(), tier_.statusFont, QFont::DemiBold);
  c.buttonFont = fontOf(font(), tier_.buttonFont, QFont::DemiBold);
  const QFontMetricsF titleMetrics(c.titleFont), statusMetrics(c.statusFont), buttonMetrics(c.buttonFont);
  // The pointers refer to boxes in c and to the local button row, and are filled in once the total
  // width is known.
  std::vector<std::pair<QRectF*, QSizeF>> lines;  // top to bottom, each followed by its gap
  std::vector<double> gaps;
  const auto add = [&](QRectF* box, QSizeF size, double gap) {
    lines.emplace_back(box, size);
    gaps.push_back(gap);
  };
  const std::vector<SlotButton> kinds = buttonsOf(kind_);
  if (hasSpinner()) add(&c.spinner, QSizeF(tier_.spinner, tier_.spinner), tier_.spinnerGap);
  if (!title_.isEmpty()) {
    // A long title is cut to the tier's width with an ellipsis, so it cannot widen the content and
    // shrink everything else.
    c.titleText = titleMetrics.elidedText(title_, Qt::ElideRight, tier_.titleMaxWidth);
    add(&c.title, QSizeF(titleMetrics.horizontalAdvance(c.titleText), titleMetrics.height()),
        kind_ == SlotCellKind::ended ? tier_.titleGapEnded : tier_.titleGapWaiting);
  }
  const QString statusText = status();
  // The last line gets a gap of 0, so y ends exactly at the content's height.
  add(&c.status, QSizeF(statusMetrics.horizontalAdvance(statusText), statusMetrics.height()),
      kinds.empty() ? 0 : tier_.endedGap);
  QRectF buttons;
  if (!kinds.empty()) {
    double right = 0, height = 0;
    for (const SlotButton& button : kinds) {
      // With the normal tier a button is 2*10 + 18 + 4 = 42 pixels plus its label wide, and 2*6 +
      // 18 = 30 high unless the font is taller than the icon.
      const QSizeF size(2 * tier_.buttonPaddingH + tier_.buttonIcon + kIconLabelGap +
                            buttonMetrics.horizontalAdvance(shell::trKey(button.label)),
                        2 * tier_.buttonPaddingV + std::max<double>(tier_.buttonIcon, buttonMetrics.height()));
      // The gap goes only between buttons: widths 100 and 90 with gap 8 give x 0 and 108, and a
      // row of 198.
      if (!c.buttons.empty()) right += tier_.buttonGap;
      c.buttons.emplace_back(QPointF(right, 0), size);
      right += size.width();
      height = std::max(height, size.height());
    }
    add(&buttons, QSizeF(right, height), 0);
  }
  double width = 0, y = 0;
  for (const auto& [box, size] : lines) width = std::max(width, size.width());
  for (size_t i = 0; i < lines.size(); ++i) {
    // In content 200 wide, a line of 120 starts at x 40.
    const QSizeF size = lines[i].second;
    *lines[i].first = QRectF((width - size.width()) / 2, y, size.width(), size.height());
    y += size.height() + gaps[i];
  }
  // The buttons were placed from the row's own corner, and the row's position is known only after
  // the loop above.
  for (QRectF& button : c.buttons) button.translate(buttons.topLeft());
  c.size = QSizeF(width, y);
  return c;
}

double LiveSlotCell::contentScale() const {
  const Content c = measure();
  // The normal tier keeps 2*(1 + 8) = 18 pixels free in each direction: a 218x118 cell leaves
  // 200x100, so content of 250x100 is scaled by 0.8.
  const QSizeF room = QSizeF(size()) - QSizeF(2 * (kSlotCellMargin + tier_.padding), 2 * (kSlotCellMargin + tier_.padding));
  if (c.size.width() <= 0 || c.size.height() <= 0) return 1.0;
  // A cell smaller than its margins has negative room, which the clamp turns into scale 0.
  return std::clamp(std::min(room.width() / c.size.width(), room.height() / c.size.height()), 0.0, 1.0);
}

namespace timed_out_action_overlay {
// Where the content's top left lies in the cell, centred at `scale`.
QPointF contentOrigin(QSizeF cell, QSizeF content, double scale) {
  // A 218 wide cell with content 250 wide at scale 0.8 gives x = (218 - 200) / 2 = 9.
  return QPointF((cell.width() - content.width() * scale) / 2, (cell.height() - content.height() * scale) / 2);
}
// Applies the same shift and scale as the painter in paintEvent; if one changes without the other,
// clicks miss the drawn buttons.
QRectF mapped(const QRectF& box, QPointF origin, double scale) {
  return QRectF(origin + box.topLeft() * scale, box.size() * scale);
}
}  // namespace timed_out_action_overlay

QRectF LiveSlotCell::buttonRect(size_t index) const {
  const Content c = measure();
  // An index the kind does not have gives an empty rect, which contains no point, so callers need
  // no check of their own.
  if (index >= c.buttons.size()) return QRectF();
  const double scale = contentScale();
  return mapped(c.buttons[index], contentOrigin(QSizeF(size()), c.size, scale), scale);
}

QRectF LiveSlotCell::continueButtonRect() const { return kind_ == SlotCellKind::ended ? buttonRect(0) : QRectF(); }

QRectF LiveSlotCell::finishButtonRect() const { return kind_ == SlotCellKind::ended ? buttonRect(1) : QRectF(); }

void LiveSlotCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The background is filled before the painter is transformed, as it follows the cell's size and
  // not the content's scale.
  if (!buttonsOnly_)
    painter.fillRect(QRectF(rect()).adjusted(kSlotCellMargin, kSlotCellMargin, -kSlotCellMargin, -kSlotCellMargin),
                     widgets::withOpacity(Qt::black, kBackgroundOpacity));
  const Content c = measure();
  const double scale = contentScale();
  // The shift comes before the scale because the origin is in cell pixels; the other way round it
  // would be scaled too.
  painter.translate(contentOrigin(QSizeF(size()), c.size, scale));
  painter.scale(scale, scale);
  if (!buttonsOnly_) paintContent(painter, c);
  if (drawsButtons()) paintButtons(painter, c);
}

void LiveSlotCell::paintContent(QPainter& painter, const Content& c) {
  if (hasSpinner()) {
    painter.setPen(QPen(Qt::white, kSpinnerStroke, Qt::SolidLine, Qt::RoundCap));
    // The inset keeps the thick line inside the box.
    const QRectF arc = c.spinner.adjusted(kSpinnerStroke, kSpinnerStroke, -kSpinnerStroke, -kSpinnerStroke);
    // Each step is 5760 / 12 = 480 units, or 30 degrees. Subtracting it turns the arc clockwise
    // from twelve o'clock, so step 3 starts at 0 degrees.
    painter.drawArc(arc, 90 * 16 - spinnerStep_ * (360 * 16 / kSpinnerSteps), 270 * 16);
  }
  painter.setPen(Qt::white);
  if (!c.titleText.isEmpty()) {
    painter.setFont(c.titleFont);
    painter.drawText(c.title, Qt::AlignCenter, c.titleText);
  }
  painter.setFont(c.statusFont);
  painter.drawText(c.status, Qt::AlignCenter, status());
}

void LiveSlotCell::paintButtons(QPainter& painter, const Content& c) {
  const std::vector<SlotButton> kinds = buttonsOf(kind_);
  for (size_t i = 0; i < kinds.size() && i < c.buttons.size(); ++i) {
    const SlotButton& button = kinds[i];
    const QRectF& box = c.buttons[i];
    // Pen and brush are set again for each button, since the icon and the label before it may have
    // changed them.
    painter.setPen(Qt::NoPen);
    painter.setBrush(widgets::withOpacity(button.primary ? colourOf(currentTheme().primary) : QColor(Qt::black),
                                          button.opacity));
    painter.drawRoundedRect(box, 4, 4);
    const QRectF icon(box.left() + tier_.buttonPaddingH, box.center().y() - tier_.buttonIcon / 2.0, tier_.buttonIcon,
                      tier_.buttonIcon);
    button.icon(painter, icon);
    painter.setPen(Qt::white);
    painter.setFont(c.buttonFont);
    // The label starts after the padding, icon and gap, at 10 + 18 + 4 = 32 in the normal tier,
    // matching the width reserved in measure().
    painter.drawText(box.adjusted(tier_.buttonPaddingH + tier_.buttonIcon + kIconLabelGap, 0, -tier_.buttonPaddingH, 0),
                     Qt::AlignVCenter | Qt::AlignLeft, shell::trKey(button.label));
  }
}

// Accepting the press makes this cell the receiver of the release that follows, and keeps the
// press from going on to its parent.
void LiveSlotCell::mousePressEvent(QMouseEvent* event) { event->accept(); }

void LiveSlotCell::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const QPointF at = event->position();
  // The action depends on where the button is released, so sliding off before releasing cancels
  // it. Rects of buttons the kind lacks are empty, so at most one branch can match.
  if (retryButtonRect().contains(at)) {
    core::launch(retryNow(core::guard(&controller_), globalIndex_), "retry a reconnecting cell");
  } else if (continueButtonRect().contains(at)) {
    core::launch(continuePlay(core::guard(&controller_), globalIndex_), "continue a timed-out cell");
  } else if (finishButtonRect().contains(at)) {
    core::launch(controller_.timeLimit().finishTimedOutLivePlay(globalIndex_), "finish a timed-out cell");
  }
}

bool LiveSlotCell::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && drawsButtons()) {
    auto* help = static_cast<QHelpEvent*>(event);
    QString tip;
    const std::vector<SlotButton> kinds = buttonsOf(kind_);
    for (size_t i = 0; i < kinds.size(); ++i)
      if (buttonRect(i).contains(help->pos())) tip = shell::trKey(kinds[i].label);
    if (tip.isEmpty()) {
      // Hides a tip left over from a button once the pointer rests beside the buttons.
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), tip, this);
    }
    return true;
  }
  return QWidget::event(event);
}

TimedOutActionOverlay::TimedOutActionOverlay(AppVideoPreviewLogic& controller, SlotCellKind kind, QWidget* parent)
    : PageCellLayer(parent), controller_(controller), kind_(kind) {
  setObjectName(kind == SlotCellKind::waiting        ? QStringLiteral("liveWaitingOverlay")
                : kind == SlotCellKind::reconnecting ? QStringLiteral("liveReconnectingOverlay")
                                                     : QStringLiteral("liveTimedOutOverlay"));
  // This also covers the child cells, so the whole waiting layer is invisible to the pointer and
  // needs no mask.
  if (kind == SlotCellKind::waiting) setAttribute(Qt::WA_TransparentForMouseEvents);
  followCells(controller.state(), [this] { rebuild(); });
  rebuild();
}

LiveSlotCell* TimedOutActionOverlay::cellAt(int pageIndex) const {
  return qobject_cast<LiveSlotCell*>(cellWidgetAt(pageIndex));
}

void TimedOutActionOverlay::rebuild() {
  const AppVideoPreviewState& state = controller_.state();
  const LayoutMode layout = state.currentLayoutMode.value();
  // The cells store this reference, which holds because the tier table is static.
  const SlotOverlayTier& tier = slotOverlayTier(layout);
  std::vector<QWidget*> cells;
  bool any = false;
  for (int k = 0; k < layoutCellsPerPage(layout); ++k) {
    const int g = livePageGlobalIndex(state, k);
    const SlotCellKind kind = slotCellKind(state, g);
    // The waiting layer also draws what a reconnecting cell shows beside its buttons.
    const bool shown = kind == kind_ || (kind_ == SlotCellKind::waiting && kind == SlotCellKind::reconnecting);
    if (!shown) {
      // The null keeps the place, so entry k still stands for page position k.
      cells.push_back(nullptr);
      continue;
    }
    any = true;
    QString title;
    const char* status = nullptr;
    if (kind == SlotCellKind::ended) {
      title = QString::fromStdString(state.livePreviewTimedOutSlots.value().at(g).title);
      status = shell::trNoop("预览已结束");
    } else if (kind == SlotCellKind::reconnecting) {
      const LiveReconnectingSlot& slot = state.liveReconnectingSlots.value().at(g);
      title = QString::fromStdString(slot.title);
      status = slot.reason == LivePreviewWaitingReason::waking ? shell::trNoop("正在唤醒设备...")
                                                               : shell::trNoop("正在连接设备...");
    } else {
      const LivePreviewWaitingSlot& slot = state.livePreviewWaitingSlots.value().at(g);
      title = QString::fromStdString(slot.title);
      status = slot.reason == LivePreviewWaitingReason::waking ? shell::trNoop("正在唤醒设备...")
                                                               : shell::trNoop("正在连接设备...");
    }
    // Only the reconnecting layer asks for buttons alone; the waiting layer makes a second cell
    // for the same slot with everything else.
    cells.push_back(new LiveSlotCell(controller_, g, kind, title, status, tier, kind_ == SlotCellKind::reconnecting));
  }
  if (any) {
    setCells(layout, std::move(cells));
  } else {
    clearCells();
  }
  setVisible(any);
  // Comes after the cells are set, because the mask is built from their geometry.
  updateMask();
}

void TimedOutActionOverlay::resizeEvent(QResizeEvent* event) {
  // The base class goes first, so that the mask is taken from the cells after it has handled the
  // new size.
  PageCellLayer::resizeEvent(event);
  updateMask();
}

void TimedOutActionOverlay::updateMask() {
  // A mask clips drawing as well as input, so it must include everything the layer has to show.
  if (kind_ == SlotCellKind::waiting) return;
  QRegion region;
  for (const QPointer<QWidget>& cell : cellWidgets()) {
    if (!cell) continue;
    if (kind_ == SlotCellKind::ended) {
      region += cell->geometry();
    } else if (auto* slot = qobject_cast<LiveSlotCell*>(cell.data())) {
      // The button's rect is relative to its cell and the mask to the layer, hence the shift.
      // Rounding outwards keeps the button's edges from being cut.
      region += slot->retryButtonRect().toAlignedRect().translated(cell->pos());
    }
  }
  if (region.isEmpty() && kind_ == SlotCellKind::reconnecting) {
    setMask(QRegion(0, 0, 1, 1));  // no button laid out yet: nothing of the grid is covered
  } else if (region.isEmpty()) {
    clearMask();
  } else {
    setMask(region);
  }
}

}  // namespace pages
