/*
 * Value listeners all end in one coalesced call, which reads a CardInputs snapshot, compares it
 * with the one the shown card was built from and swaps in a new card if they differ. The row
 * itself, its hover flag, its long-press timer and the channel list outlive each card. Mouse input
 * reaches the row through an event filter on the current card, which tells selection, long press,
 * context menu, double click and the reorder handle apart. The builders read built_, so it must be
 * assigned before buildCard runs.
 */
#include "pages/app_video_preview/views/right/device_row.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/language_follower.h"
#include "core/layout_swap.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/facets/the_right_logic.h"
#include "pages/app_video_preview/live_cover_file.h"
#include "pages/common/coalesced_call.h"
#include "pages/app_video_preview/views/right/device_avatar_area.h"
#include "pages/app_video_preview/views/right/live_drag_source.h"
#include "pages/app_video_preview/views/right/nvr_channel_row.h"
#include "pages/app_video_preview/views/right/progress_ring.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "pages/app_video_preview/views/right/row_pill.h"
#include "pages/app_video_preview/views/right/row_text.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "video_grid/marquee_widget.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/views/device_network_mode_icon.h"
#include "widgets/device_list/views/list_battery.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/services/video_cell_maps.h"

namespace pages {
namespace device_row {

// The card: radius 8, a 2-pixel primary border and a deeper shadow when selected.
class RowCard final : public QWidget {
 public:
  RowCard(bool selected, QWidget* parent) : QWidget(parent), selected_(selected) {
    setObjectName(QStringLiteral("deviceRowCard"));
    setAttribute(Qt::WA_Hover);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto theme = widgets::currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border pen is 2 pixels wide and centred on the path, so an inset of 1 keeps its outer
    // half inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const int depth = selected_ ? 4 : 1;
    // The shadow is a stack of faint copies, each shifted half a pixel further down: 2, 1.5, 1 and
    // 0.5 pixels when selected, only 0.5 otherwise. Where they overlap the darkness adds up, so it
    // is strongest next to the card, which is then painted over them.
    for (int i = depth; i > 0; --i) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0, 0, 0, 10));
      painter.drawRoundedRect(box.translated(0, i * 0.5), 8, 8);
    }
    painter.setBrush(widgets::colourOf(theme.cardColor));
    painter.setPen(selected_ ? QPen(widgets::colourOf(theme.primary), 2) : Qt::NoPen);
    painter.drawRoundedRect(box, 8, 8);
  }

 private:
  bool selected_;
};

// The second title line: the state badge and the id, the badge kept narrow enough for
// the id (at most 45 % of the line when both do not fit).
class StateIdLine final : public QWidget {
 public:
  StateIdLine(const QString& stateText, const QColor& stateColour, const QString& id, QWidget* parent)
      : QWidget(parent), stateText_(stateText), id_(id) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    badge_ = new RowPill(widgets::withOpacity(stateColour, 0.2), 10, this);
    badge_->setObjectName(QStringLiteral("stateBadge"));
    auto* badgeLayout = new QHBoxLayout(badge_);
    badgeLayout->setContentsMargins(7, 1, 7, 1);
    QLabel* state = rowLabel(stateText, 12, stateColour);
    state->setObjectName(QStringLiteral("stateText"));
    badgeLayout->addWidget(scrolling(
        state, {std::chrono::milliseconds(3000), std::chrono::milliseconds(800), std::chrono::milliseconds(800)}));
    layout->addWidget(badge_);
    idLabel_ = rowLabel(id, 14, widgets::withOpacity(widgets::colourOf(widgets::currentTheme().onSurface), 0.6));
    idLabel_->setObjectName(QStringLiteral("deviceId"));
    idLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    idLabel_->setMinimumWidth(0);
    // With the Ignored policy a long id does not widen the row; the label takes what the layout
    // leaves and resizeEvent shortens the text to fit.
    idLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(idLabel_, 1);
  }
  QLabel* idLabel() const { return idLabel_; }

 protected:
  // The full texts are measured again on each resize, because the label may already hold a
  // shortened id. The 14 is the badge's left and right margins of 7. With an id of 120 and a state
  // of 100, the sum is 254: at a width of 260 the badge gets its full 114 and the id 142, while at
  // 200 the badge is cut to 90 and the id is elided to 106.
  void resizeEvent(QResizeEvent*) override {
    const int idWidth = textWidth(id_, 14);
    const int stateWidth = textWidth(stateText_, 12);
    const int available = width();
    const int widest = idWidth + stateWidth + 20 + 14 > available ? int(available * 0.45) : stateWidth + 14;
    badge_->setFixedWidth(std::min(widest, stateWidth + 14));
    idLabel_->setText(idLabel_->fontMetrics().elidedText(id_, Qt::ElideRight, std::max(0, available - widest - 4)));
  }

 private:
  QString stateText_;
  QString id_;
  RowPill* badge_;
  QLabel* idLabel_;
};

// Returns null for no badge, so the caller has to test it. The box has no parent yet; adding it to
// a layout gives it one.
QWidget* badgeOf(RowBadge badge) {
  if (badge == RowBadge::none) return nullptr;
  const bool watching = badge == RowBadge::watching;
  const QColor dot = watching ? QColor(0xF4, 0x43, 0x36) : QColor(0xFF, 0xC1, 0x07);
  const QColor text = watching ? dot : QColor(0xFF, 0xD5, 0x4F);
  // The key stays an untranslated literal and is looked up by trKey below, so a card built after a
  // language change gets the new text.
  const char* key = watching ? "观看中" : (badge == RowBadge::p2pConnecting ? "P2P 连接中..." : "P2P 未连接");
  auto* box = new RowPill(widgets::withOpacity(dot, 0.2), 10);
  box->setObjectName(QStringLiteral("rowBadge"));
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(6, 1, 8, 1);
  layout->setSpacing(4);
  auto* mark = new RowPill(dot, 6);
  mark->setObjectName(QStringLiteral("rowBadgeDot"));
  mark->setFixedSize(12, 12);
  layout->addWidget(mark);
  QLabel* label = rowLabel(shell::trKey(key), 12, text);
  label->setObjectName(QStringLiteral("rowBadgeText"));
  layout->addWidget(label);
  return box;
}

}  // namespace device_row

using namespace device_row;

LiveDeviceRow::LiveDeviceRow(TheRightContext context, std::shared_ptr<model::DeviceDesktop> entry, bool selected,
                             int rowIndex, QWidget* parent)
    : QWidget(parent),
      context_(std::move(context)),
      entry_(std::move(entry)),
      selected_(selected),
      rowIndex_(rowIndex),
      layout_(new QVBoxLayout(this)),
      rebuildCall_(new CoalescedCall(this, [this] {
        // A drag out of this row holds its source: the rebuild waits for its end.
        if (avatar_ && avatar_->dragStarter() && avatar_->dragStarter()->isDragging()) return;
        // Skipping the refresh during a drag loses no change: buildCard gives the drag source
        // scheduleRebuild as its finish callback, and the refresh then reads the current values.
        refresh();
      })) {
  setObjectName(QString::fromStdString(entry_->ownDevice().id));
  layout_->setContentsMargins(8, 4, 8, 4);
  layout_->setSpacing(0);
  // The first build is unconditional, and the listeners are attached only once there is a card to
  // refresh.
  rebuild();
  listenToValues();
}

// Reachable and playing come from the snapshot, so the menu agrees with the card on screen; the
// cover channels are asked for anew on each call.
DeviceMenuFacts LiveDeviceRow::menuFacts() const {
  return {built_.look.reachable, built_.playing, selected_, context_.logic->getLiveCoverChannels(*entry_)};
}

void LiveDeviceRow::listenToValues() {
  model::DeviceModel& device = entry_->ownDevice();
  // The generic parameter lets one lambda serve values of different types. It drops the new value,
  // since readInputs reads everything again; several changes before the next event loop turn
  // therefore cost one refresh.
  auto again = [this](auto&&) { scheduleRebuild(); };
  device.connectState.listen(this, again);
  device.onLineStatus.listen(this, again);
  device.name.listen(this, again);
  device.isLocalDevice.listen(this, again);
  device.isNvrRelayFold.listen(this, again);
  entry_->liveCoverRefreshTick.listen(this, again);
  entry_->liveNvrPlayAll.listen(this, again);
  if (context_.state) {
    context_.state->currentLayoutMode.listen(this, again);
    context_.state->liveReconnectingSlots.listen(this, again);
  }
  if (context_.cells) {
    // This map changes for other devices too, which is the main case where the comparison in
    // refresh spares a rebuild.
    context_.cells->deviceIdToVideoMapLivePlay.listen(this, again);
  }
  // The card's texts (state, tooltips) are the language's of its building.
  core::rebuildAfterLanguageChange(this, [this] { scheduleRebuild(); });
}

void LiveDeviceRow::scheduleRebuild() { rebuildCall_->schedule(); }

// More than a read: it also writes the page's playing flag and the entry's isNvr, and it does so
// even when refresh then finds nothing to rebuild.
LiveDeviceRow::CardInputs LiveDeviceRow::readInputs() {
  model::DeviceModel& device = entry_->ownDevice();
  const bool playing = context_.isPlaying(device.id);
  if (context_.state) context_.state->isPlayings[device.id] = playing;
  const QString unreachable =
      context_.devices ? QString::fromStdString(context_.devices->getStateStr(device)) : shell::trKey("离线");
  const DeviceRowLook look = deviceRowLookOf(device, playing, unreachable);
  // Once true, isNvr stays true: a later look that does not report an NVR cannot turn the entry
  // back into a plain device, so its channel list and fold button keep their basis.
  entry_->isNvr = look.isNvr || entry_->isNvr;
  const auto theme = widgets::currentTheme();
  // A value the card shows but that is absent here would change without the card being rebuilt, so
  // a new input belongs both in this list and in listenToValues. The cover tick is included
  // because a refreshed cover may keep the same file path, and the path alone would then compare
  // equal.
  return {.look = look,
          .playing = playing,
          .name = device.name.value(),
          .local = device.isLocalDevice.value().value_or(false),
          .isNvr = entry_->isNvr,
          .folded = device.isNvrRelayFold.value(),
          .nvrPlayAll = entry_->liveNvrPlayAll.value(),
          .coverFile = liveCoverFileOf(*entry_),
          .coverTick = entry_->liveCoverRefreshTick.value(),
          .layoutNotSingle = context_.layoutNotSingle(),
          .canDragLive = context_.canDragLive(),
          .coverChannels = context_.logic->getLiveCoverChannels(*entry_),
          .onSurface = widgets::colourOf(theme.onSurface).rgba(),
          .primary = widgets::colourOf(theme.primary).rgba(),
          .language = shell::AppTranslationService::currentLocale()};
}

void LiveDeviceRow::rebuild() {
  built_ = readInputs();
  buildCard();
}

void LiveDeviceRow::refresh() {
  CardInputs now = readInputs();
  // The snapshot is replaced only together with the card, so built_ keeps describing what is on
  // screen.
  if (card_ && now == built_) return;
  built_ = std::move(now);
  buildCard();
}

void LiveDeviceRow::buildCard() {
  // Only the card is built again; the channel list follows its own values.
  QWidget* old = card_;
  // The old avatar goes away with the old card, so the pointer is cleared before the new one is
  // built.
  avatar_ = nullptr;

  card_ = new RowCard(selected_, this);
  // The filter is tied to this card; eventFilter compares against card_, so late events of a
  // replaced card that still awaits deletion are not acted on.
  card_->installEventFilter(this);
  auto* tile = new QHBoxLayout(card_);
  tile->setContentsMargins(12, 8, 8, 8);
  tile->setSpacing(0);
  avatar_ = new DeviceAvatarArea(context_, entry_, rowIndex_, built_.look, built_.playing, card_);
  // The hover state lives in the row, so a card rebuilt under a resting pointer shows its preview
  // button without waiting for another Enter event.
  avatar_->setHovered(hovered_);
  if (avatar_->dragStarter()) avatar_->dragStarter()->setOnFinished([this] { scheduleRebuild(); });
  tile->addWidget(avatar_, 0, Qt::AlignVCenter);
  tile->addSpacing(12);
  tile->addWidget(buildTitle(), 1);
  tile->addSpacing(4);
  tile->addWidget(buildTrailing(), 0, Qt::AlignVCenter);
  // Index 0 keeps the card above the channel list. The old card is deleted later, not at once,
  // because a rebuild may be asked for while one of its children is still handling an event.
  core::swapIntoLayout(*layout_, old, card_, core::OldWidget::deleteLater, 0);  // the row keeps its height meanwhile

  // The list is made once, on the first build that finds an NVR, and is kept across card rebuilds.
  if (entry_->isNvr && !channels_) {
    channels_ = new NvrChannelList(context_, entry_, rowIndex_, this);
    layout_->addWidget(channels_);
  }
}

// The returned column has no parent until the card's layout takes it, and the same holds for the
// box from buildTrailing.
QWidget* LiveDeviceRow::buildTitle() {
  model::DeviceModel& device = entry_->ownDevice();
  const auto theme = widgets::currentTheme();
  auto* column = new QWidget;
  auto* lines = new QVBoxLayout(column);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(2);

  auto* first = new QHBoxLayout;
  first->setSpacing(4);
  QLabel* name =
      rowLabel(QString::fromStdString(device.name.value()), 14, widgets::colourOf(theme.onSurface), selected_);
  name->setObjectName(QStringLiteral("deviceName"));
  // The name alone has a stretch factor, so it takes the spare width and scrolls when too long,
  // while the marks and icons after it keep their size.
  first->addWidget(scrolling(name, {}), 1);
  if (device.isLocalDevice.value().value_or(false)) {
    QLabel* mark = rowLabel(QStringLiteral("⌂"), 16, widgets::colourOf(theme.primary));
    mark->setObjectName(QStringLiteral("localMark"));
    first->addWidget(mark);
  }
  first->addWidget(
      new widgets::DeviceNetworkModeIcon(entry_->ownDeviceModel(), {.isNvrHost = entry_->isNvr, .size = 18}));
  first->addWidget(new widgets::ListBattery(entry_->ownDeviceModel()));
  if (QWidget* badge = badgeOf(built_.look.badge)) first->addWidget(badge);
  lines->addLayout(first);

  auto* second = new StateIdLine(built_.look.stateText, rowStateColour(built_.look.kind),
                                 QString::fromStdString(device.id), column);
  lines->addWidget(second);
  return column;
}

// The first matching case wins: a ring while connecting or reachable but not yet connected, then
// the fold button for an NVR, then the menu. An NVR that is still connecting therefore shows the
// ring and cannot be folded from here, while an unreachable one that is not connecting keeps its
// fold button. Each of the three is 30 pixels wide, so the handle does not move when the state
// changes.
QWidget* LiveDeviceRow::buildTrailing() {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  const QColor stateColour = rowStateColour(built_.look.kind);
  const QColor iconColour = widgets::colourOf(widgets::currentTheme().onSurface);
  if (built_.look.connecting || (!built_.look.connected && built_.look.reachable)) {
    auto* ring = new ProgressRing(20, 2, stateColour);
    ring->setObjectName(QStringLiteral("trailingRing"));
    auto* holder = new QWidget;
    holder->setFixedSize(30, 30);
    ring->setParent(holder);
    // Centres the 20-pixel ring in its 30-pixel holder: (30 - 20) / 2 = 5.
    ring->move(5, 5);
    row->addWidget(holder);
  } else if (entry_->isNvr) {
    const bool folded = entry_->ownDevice().isNvrRelayFold.value();
    auto* fold = new QToolButton;
    fold->setObjectName(QStringLiteral("foldButton"));
    fold->setFixedSize(30, 30);
    fold->setIconSize(QSize(20, 20));
    fold->setAutoRaise(true);
    fold->setIcon(rowIcon(folded ? RowIcon::arrowDropDown : RowIcon::arrowDropUp, iconColour, 20));
    fold->setToolTip(shell::trKey(folded ? "展开设备列表" : "折叠设备列表"));
    connect(fold, &QToolButton::clicked, this,
            [logic = context_.logic, entry = entry_] { logic->expandedToggledNvrDevice(entry); });
    row->addWidget(fold);
  } else {
    // The button keeps these facts as they are now; a change in them makes a new card and with it
    // a new button.
    row->addWidget(new CompactDeviceMenuButton(context_, entry_, menuFacts()));
  }
  // The reorder handle: a press here goes on to the list's row slot, which lifts the row.
  auto* handle = new QLabel;
  // The QPointer turns null when the card holding this label is deleted, which eventFilter tests
  // before using it.
  handle_ = handle;
  handle->setObjectName(QStringLiteral("reorderHandle"));
  handle->setFixedSize(28, 32);
  handle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  handle->setPixmap(
      rowIconPixmap(RowIcon::dragHandle, widgets::withOpacity(iconColour, 0.55), 20, handle->devicePixelRatioF()));
  handle->setToolTip(shell::trKey("长按排序"));
  handle->setAttribute(Qt::WA_TransparentForMouseEvents, false);
  handle->setCursor(Qt::OpenHandCursor);
  row->addWidget(handle);
  return box;
}

void LiveDeviceRow::setHovered(bool hovered) {
  hovered_ = hovered;
  if (avatar_) avatar_->setHovered(hovered);
}

// Returning true ends an event here; returning false passes it to the card, whose default handling
// ignores mouse presses, so they travel on to the row's parents.
bool LiveDeviceRow::eventFilter(QObject* watched, QEvent* event) {
  // A long press anywhere on the card (the id included) copies the id.
  const bool onCard = watched == card_;
  if (!onCard) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Enter:
      // Qt sends the card no Leave when the pointer moves onto one of its children, so the whole
      // card counts as one hover area.
      setHovered(true);
      break;
    case QEvent::Leave:
      setHovered(false);
      break;
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::RightButton) {
        showDeviceContextMenu(this, context_, entry_, rowIndex_, menuFacts(), mouse->globalPosition().toPoint());
        return true;
      }
      if (mouse->button() != Qt::LeftButton) break;
      // The handle's press goes on to the list, which lifts the row for reordering.
      if (handle_ && handle_->geometry().contains(handle_->parentWidget()->mapFrom(card_, mouse->position().toPoint())))
        return false;
      if (context_.quickActions) context_.logic->selectDeviceRowImmediately(rowIndex_);
      longPressed_ = false;
      // Firing only sets the flag and copies the id; the release reads the flag. Let go after 300
      // ms, the timer is cancelled and the row is selected; let go after 600 ms, the id has been
      // copied and the selection is skipped.
      longPress_ = core::Clock::instance().singleShot(kLongPress, this, [this] {
        longPressed_ = true;
        context_.logic->copyDeviceId(entry_->ownDevice().id);
      });
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      // Cancelled before the flag is read, so a short press cannot copy the id after it has
      // already selected the row.
      longPress_.cancel();
      if (!longPressed_) core::launch(context_.logic->onDeviceSelected(entry_, rowIndex_, false), "onDeviceSelected");
      longPressed_ = false;
      return true;
    }
    // Qt sends this event in place of the second press, so the first click has already gone
    // through onDeviceSelected and no long-press timer starts for the second. The release that
    // follows goes through the selection once more.
    case QEvent::MouseButtonDblClick:
      if (context_.quickActions && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        core::launch(context_.logic->togglePreviewByRowDoubleTap(entry_, rowIndex_, built_.playing),
                     "togglePreviewByRowDoubleTap");
        return true;
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pages
