/*
 * Builds the channel rows of one NVR entry as short-lived widgets: a row takes a snapshot of its
 * channel in its constructor, and the list replaces all rows when an observed value changes. Those
 * changes go through scheduleRefresh and one coalesced call to refresh, which holds back while a
 * channel is being dragged. Clicks run the other way, into context_.logic with the shared entry,
 * the row index and the channel number. The widgets set no playback or selection state themselves;
 * they see the result as a new live mask or selected channel, and so as another rebuild.
 */
#include "pages/app_video_preview/views/right/nvr_channel_row.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/language_follower.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_model.h"
#include "pages/app_video_preview/app_video_preview_state.h"
#include "pages/app_video_preview/facets/the_right_logic.h"
#include "pages/app_video_preview/live_cover_file.h"
#include "pages/app_video_preview/views/right/clock_height_animator.h"
#include "pages/common/coalesced_call.h"
#include "pages/app_video_preview/views/right/device_row_menu.h"
#include "pages/app_video_preview/views/right/live_cover_picture.h"
#include "pages/app_video_preview/views/right/live_drag_source.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "pages/app_video_preview/views/right/row_text.h"
#include "translations/tr.h"
#include "widgets/device_list/views/device_network_mode_icon.h"
#include "widgets/device_list/views/list_battery.h"
#include "widgets/device_list/views/view_assets.h"

namespace pages {
namespace nvr_channel_row {

constexpr QSize kCoverSize{82, 54};

// The range check comes before the mask is read: numbers 0 to 63 have a bit, so -1 or 64 counts as
// not live and never reaches getBit.
bool liveBit(const model::DeviceDesktop& nvr, int channel) {
  return channel >= 0 && channel < 64 && nvr.livePlayMaskNvr.getBit(channel);
}

void paintPlaceholder(QPainter& painter, const QRect& box) {
  painter.fillRect(box, QColor(0x37, 0x47, 0x4F));
  // The offset is half the 20 px icon size, so the two must change together. An 82 × 54 box at the
  // origin has its integer centre at (40, 26), which puts the icon at (30, 16).
  painter.drawPixmap(box.center() - QPoint(10, 10), rowIconPixmap(RowIcon::videoCamera, QColor(255, 255, 255, 110), 20));
}

QColor channelIconColour() { return widgets::colourOf(widgets::currentTheme().onSurface); }

}  // namespace nvr_channel_row

using namespace nvr_channel_row;

// ---- cover block ----

NvrChannelCoverBlock::NvrChannelCoverBlock(TheRightContext context, std::shared_ptr<model::DeviceDesktop> nvr,
                                           int nvrRowIndex, std::shared_ptr<model::DeviceModel> channel,
                                           const ChannelRowLook& look, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), nvr_(std::move(nvr)), nvrRowIndex_(nvrRowIndex),
      channel_(look.channel) {
  setObjectName(QStringLiteral("channelCover"));
  setFixedSize(kCoverSize);
  cover_ = new LiveCoverPicture(kCoverSize, LiveCoverPicture::Shape::rounded, 4, paintPlaceholder, this);
  // The live cover file goes in ahead of the channel's background picture. Either can be absent,
  // so the list may hold two, one or no names.
  std::vector<QString> files;
  if (const auto file = liveCoverFileOf(*nvr_, channel_)) files.push_back(*file);
  if (const auto& background = channel->backgroundImage.value()) files.push_back(QString::fromStdString(*background));
  cover_->showCover(files, nvr_->liveCoverRefreshTick.value());

  if (!look.offline) {
    // Icon, colour and tooltip are fixed here for the life of the button. They keep up because the
    // list listens to the live mask and makes new rows, while toggleChannel reads the bit again at
    // the click.
    const bool live = liveBit(*nvr_, channel_);
    play_ = new QToolButton(this);
    play_->setObjectName(QStringLiteral("channelPlayButton"));
    // Works out to x = (82 - 44) / 2 = 19, y = 5 and a size of 44 × 44. The 22 px radius in the
    // style sheet is half of that, so another cover height would need another radius to stay a
    // circle.
    play_->setGeometry((kCoverSize.width() - 44) / 2, 5, 44, kCoverSize.height() - 10);
    play_->setIconSize(QSize(20, 20));
    play_->setIcon(rowIcon(live ? RowIcon::stop : RowIcon::play,
                           live ? QColor(244, 67, 54, 204) : QColor(255, 255, 255, 204), 20));
    play_->setToolTip(shell::trKey(live ? "停止" : "播放"));
    play_->setStyleSheet(QStringLiteral("QToolButton{border:none;border-radius:22px;background:rgba(0,0,0,51);}"));
    // Serves the button when no drag starter exists and it handles its own mouse events. With a
    // starter, a tap gets to toggleChannel through releaseAt.
    connect(play_, &QToolButton::clicked, this, [this] { toggleChannel(); });
  }
  if (!look.offline && context_.canDragLive()) {
    // The payload callback holds its own copies of logic, entry and channel number. The picture
    // callback reads cover_ through this, so the starter must not outlive the block.
    drag_ = new LiveDragStarter(
        this, context_.logic,
        [logic = context_.logic, nvr = nvr_, n = channel_]() -> std::optional<LivePreviewDragPayload> {
          return logic->buildNvrChannelDragPayload(*nvr, n);
        },
        [this] { return cover_->picture(); });
    // A real press on the play button lands on the button: its presses and releases are
    // the block's, so a hold there drags like one on the cover's edges and a tap still
    // plays or stops the channel.
    if (play_) {
      forwardButtonPresses(
          play_, this, [this](QPoint local) { pressAt(local); }, [this](QPoint local) { releaseAt(local); });
    }
  }
}

void NvrChannelCoverBlock::toggleChannel() {
  if (liveBit(*nvr_, channel_)) {
    core::launch(context_.logic->stopNvrSubChannel(channel_, nvr_), "stopNvrSubChannel");
  } else {
    core::launch(context_.logic->playNvrSubChannel(channel_, nvr_, true), "playNvrSubChannel");
  }
}

void NvrChannelCoverBlock::pressAt(QPoint localPos) {
  if (drag_) drag_->press(localPos);
}

void NvrChannelCoverBlock::releaseAt(QPoint localPos) {
  // Asked on every release, before any early return, since the answer also decides whether this
  // was a tap. Without a starter, every release counts as no drag.
  const bool dragged = drag_ && drag_->release();
  // Sliding off the cover before letting go calls the tap off.
  if (dragged || !rect().contains(localPos)) return;
  // Both tests use the block's coordinates. The button covers x 19 to 62 and y 5 to 48, so a tap
  // at (41, 27) toggles the channel and one at (5, 5) previews it.
  if (play_ && play_->geometry().contains(localPos)) {
    toggleChannel();
  } else {
    core::launch(context_.logic->previewByLeadingIcon(nvr_, nvrRowIndex_, channel_), "previewByLeadingIcon");
  }
}

void NvrChannelCoverBlock::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressAt(event->position().toPoint());
  // Accepting keeps the press from the parent row, which would otherwise begin a row tap and
  // select the channel on release.
  event->accept();
}

void NvrChannelCoverBlock::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  releaseAt(event->position().toPoint());
  event->accept();
}

// ---- channel row ----

NvrChannelRow::NvrChannelRow(TheRightContext context, std::shared_ptr<model::DeviceDesktop> nvr, int nvrRowIndex,
                             std::shared_ptr<model::DeviceModel> channel, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), nvr_(std::move(nvr)), nvrRowIndex_(nvrRowIndex),
      channel_(std::move(channel)), look_(channelRowLookOf(*channel_, nvr_->ownDevice())) {
  // look_ was built from channel_ and nvr_, as the parameters had already been moved from. That
  // relies on both members being declared before look_.
  setObjectName(QStringLiteral("channel_%1").arg(look_.channel));
  const auto theme = widgets::currentTheme();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 6, 4, 6);
  row->setSpacing(0);
  cover_ = new NvrChannelCoverBlock(context_, nvr_, nvrRowIndex_, channel_, look_, this);
  row->addWidget(cover_);
  row->addSpacing(6);

  auto* column = new QVBoxLayout;
  column->setSpacing(1);
  QLabel* name = rowLabel(QString::fromStdString(nvr_->getName(look_.channel)), 14, widgets::colourOf(theme.onSurface),
                          false, true);
  name->setObjectName(QStringLiteral("channelName"));
  column->addWidget(scrolling(name, {std::chrono::milliseconds(3000), std::chrono::milliseconds(800),
                                     std::chrono::milliseconds(800)}));
  const QColor faded = widgets::withOpacity(widgets::colourOf(theme.onSurface), 0.5);
  // With an empty id the label stays null, which also turns off the long press in mousePressEvent;
  // the copy item in fillMenu is disabled by the same test.
  if (!look_.idText.empty()) {
    idLabel_ = rowLabel(QString::fromStdString(look_.idText), 12, faded);
    idLabel_->setObjectName(QStringLiteral("channelId"));
    column->addWidget(idLabel_);
  }
  auto* statusLine = new QHBoxLayout;
  statusLine->setSpacing(4);
  // Two separate flags are at work: online picks the green colour, while offline leaves out the
  // network and battery icons, the play button and the drag.
  QLabel* status = rowLabel(look_.statusText, 12, look_.online ? QColor(0x4C, 0xAF, 0x50) : faded);
  status->setObjectName(QStringLiteral("channelStatus"));
  statusLine->addWidget(status);
  if (!look_.offline) {
    statusLine->addWidget(new widgets::DeviceNetworkModeIcon(channel_, {.isNvrHost = false, .size = 18}));
    statusLine->addWidget(new widgets::ListBattery(channel_));
  }
  statusLine->addStretch(1);
  column->addLayout(statusLine);
  row->addLayout(column, 1);

  menuButton_ = new QToolButton(this);
  menuButton_->setObjectName(QStringLiteral("channelMenuButton"));
  menuButton_->setFixedSize(30, 32);
  menuButton_->setIconSize(QSize(20, 20));
  menuButton_->setIcon(rowIcon(RowIcon::moreVertical, channelIconColour(), 20));
  menuButton_->setToolTip(shell::trKey("显示菜单"));
  menuButton_->setAutoRaise(true);
  menuButton_->setPopupMode(QToolButton::InstantPopup);
  menuButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator{image:none;}"));
  auto* menu = new QMenu(menuButton_);
  menuButton_->setMenu(menu);
  // The items are made at each opening, so their texts and enabled states match the audio state of
  // that moment. Without clear() every opening would append another set. Opening also selects the
  // channel, passing true where a tap on the row passes false.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    core::launch(context_.logic->onDeviceSelected(nvr_, nvrRowIndex_, true, look_.channel), "onDeviceSelected");
    menu->clear();
    fillMenu(*menu);
  });
  row->addWidget(menuButton_, 0, Qt::AlignVCenter);
  if (look_.offline) setToolTip(look_.statusText);
}

// Works on whatever menu the caller passes, so the handlers capture logic, entry and channel
// number by value and don't refer to the row. logic is a plain pointer and has to outlive the
// menu.
void NvrChannelRow::fillMenu(QMenu& menu) {
  TheRightLogic* logic = context_.logic;
  const int n = look_.channel;
  const auto nvr = nvr_;
  menu.setToolTipsVisible(true);
  auto add = [&menu](const char* value, RowIcon icon, const QString& text, bool enabled) {
    QAction* action = menu.addAction(rowIcon(icon, channelIconColour(), 18), text);
    action->setData(QString::fromLatin1(value));
    // The untranslated value doubles as the object name, so an item can be found whatever the
    // language.
    action->setObjectName(QString::fromLatin1(value));
    action->setEnabled(enabled);
    return action;
  };
  QAction* copy = add("copyId", RowIcon::copy, shell::trKey("复制ID"), !look_.idText.empty());
  connect(copy, &QAction::triggered, &menu, [logic, id = look_.idText] { logic->copyDeviceId(id); });

  if (channel_->haveMic.value()) {
    const bool listening = logic->getAudioState(*nvr, n).value_or(false);
    QAction* listen = add("switchAudio", listening ? RowIcon::speakerOff : RowIcon::speakerOn,
                          shell::trKey(listening ? "关闭监听" : "打开监听"), !look_.offline);
    // The state is read again when the item is triggered, because it may have changed while the
    // menu was open; a state that isn't known counts as off.
    connect(listen, &QAction::triggered, &menu, [logic, nvr, n] {
      logic->switchPlayAudio(nvr, !logic->getAudioState(*nvr, n).value_or(false), n);
    });
  }
  if (channel_->haveMic.value() && channel_->haveHorn.value()) {
    QAction* talk = add("switchInputAudio", RowIcon::microphone, {}, !look_.offline);
    followTalkEntry(menu, *talk, context_, nvr, n);
    connect(talk, &QAction::triggered, &menu, [logic, nvr, n] {
      // A click while the input is still opening is dropped, so it can't send a second switch
      // based on the old state.
      if (logic->isOpeningInputAudio(*nvr, n)) return;
      logic->switchPlayInputAudio(nvr, !logic->getAudioInputState(nvr->ownDevice()).value_or(false), n);
    });
  }
  // Unlike the listen and talk items, this one stays enabled for an offline channel.
  QAction* cover = add("refreshCover", RowIcon::picture, shell::trKey("更新封面"), true);
  connect(cover, &QAction::triggered, &menu,
          [logic, nvr, n] { core::launch(logic->refreshDeviceCover(nvr, n), "refreshDeviceCover"); });
}

void NvrChannelRow::paintEvent(QPaintEvent*) {
  const auto theme = widgets::currentTheme();
  QPainter painter(this);
  const bool selected = nvr_->deviceLiveSelectedNvrChannel.value() == look_.channel;
  QColor background = theme.isDark() ? widgets::colourOf(theme.cardColor) : QColor(0xFB, 0xFB, 0xFB);
  painter.fillRect(rect(), background);
  // The grey has an alpha of 77 out of 255, about 30 %, so it tints the background painted before
  // it instead of hiding it. The divider comes last and stays visible over both.
  if (selected) painter.fillRect(rect(), QColor(158, 158, 158, 77));
  painter.setPen(widgets::colourOf(theme.dividerColor));
  painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}

void NvrChannelRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // Also cleared at the press, so a mark left by a press whose release never arrived can't swallow
  // this tap.
  longPressed_ = false;
  // A long press on the id line copies it.
  if (idLabel_ && idLabel_->geometry().contains(event->position().toPoint())) {
    // The label sits directly in the row through the nested layouts, so its geometry and the event
    // position share the row's coordinates.
    longPress_ = core::Clock::instance().singleShot(kIdLongPress, this, [this] {
      longPressed_ = true;
      context_.logic->copyDeviceId(look_.idText);
    });
  }
  event->accept();
}

void NvrChannelRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  // Stops the timer before the tap is judged. Let go after 400 ms, the id line selects the channel
  // and copies nothing; after 600 ms the id has been copied and the release selects nothing.
  longPress_.cancel();
  if (!longPressed_ && rect().contains(event->position().toPoint())) {
    core::launch(context_.logic->onDeviceSelected(nvr_, nvrRowIndex_, false, look_.channel), "onDeviceSelected");
  }
  longPressed_ = false;
  event->accept();
}

// ---- channel list ----

NvrChannelList::NvrChannelList(TheRightContext context, std::shared_ptr<model::DeviceDesktop> nvr, int nvrRowIndex,
                               QWidget* parent)
    : QWidget(parent), context_(std::move(context)), nvr_(std::move(nvr)), nvrRowIndex_(nvrRowIndex),
      animator_(new ClockHeightAnimator(this, kSizeAnimation)), refreshCall_(new CoalescedCall(this, [this] {
        // A channel's drag holds its source: the refresh waits for its end.
        for (NvrChannelRow* row : rows()) {
          const LiveDragStarter* drag = row->coverBlock()->dragStarter();
          // One dragged row drops the whole run. Nothing is lost, as the callback set in refresh
          // schedules a new run when the drag finishes.
          if (drag && drag->isDragging()) return;
        }
        refresh();
      })) {
  setObjectName(QStringLiteral("nvrChannelList"));
  // Starting from zero lets the first refresh, at the end of this constructor, unfold the list
  // with the animation.
  setFixedHeight(0);
  auto again = [this](auto&&) { scheduleRefresh(); };
  model::DeviceModel& own = nvr_->ownDevice();
  own.isNvrRelayFold.listen(this, again);
  own.connectState.listen(this, again);
  nvr_->liveCoverRefreshTick.listen(this, again);
  nvr_->deviceLiveSelectedNvrChannel.listen(this, again);
  nvr_->livePlayMaskNvr.flags.listen(this, again);
  // The state is optional here; without it the list just doesn't follow the layout mode.
  if (context_.state) context_.state->currentLayoutMode.listen(this, again);
  core::rebuildAfterLanguageChange(this, [this] { scheduleRefresh(); });  // the rows' texts
  refresh();
}

void NvrChannelList::scheduleRefresh() { refreshCall_->schedule(); }

// Calling this directly skips the drag check of the coalesced call, so changes should go through
// scheduleRefresh.
void NvrChannelList::refresh() {
  // The old rows stay alive until the event loop deletes them, but content_ moves to the new
  // widget at once, so rows() doesn't return them.
  if (content_) content_->deleteLater();
  content_ = new QWidget(this);
  auto* layout = new QVBoxLayout(content_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (!nvr_->ownDevice().isNvrRelayFold.value()) {
    auto again = [this](auto&&) { scheduleRefresh(); };
    for (const auto& channel : nvr_->nvrList) {
      // Empty slots and channels without a connection state get no row. The others keep their
      // numbers, since a row takes its number from look_ and not from its position in this loop.
      if (!channel || channel->connectState.value() == model::DeviceConnectState::none) continue;
      auto* row = new NvrChannelRow(context_, nvr_, nvrRowIndex_, channel, content_);
      if (LiveDragStarter* drag = row->coverBlock()->dragStarter()) drag->setOnFinished([this] { scheduleRefresh(); });
      layout->addWidget(row);
      // The listeners belong to content_ and not to the list, so they go away with the rows they
      // were made for and don't pile up over rebuilds.
      channel->connectState.listen(content_, again);
      channel->onLineStatus.listen(content_, again);
      channel->name.listen(content_, again);
    }
  }
  // A folded list, or one whose channels were all skipped, has no items and shrinks to 0.
  const int target = layout->count() ? content_->sizeHint().height() : 0;
  // The content gets its full height at once and only the list's own height is animated, so the
  // rows are uncovered and not squeezed.
  content_->setGeometry(0, 0, width(), target);
  content_->show();
  animator_->animateTo(target);
}

// Only direct children of the current content are searched, which gives the rows in the order
// refresh created them.
std::vector<NvrChannelRow*> NvrChannelList::rows() const {
  if (!content_) return {};
  const auto found = content_->findChildren<NvrChannelRow*>(Qt::FindDirectChildrenOnly);
  return {found.begin(), found.end()};
}

void NvrChannelList::resizeEvent(QResizeEvent*) {
  // Keeps the rows at full size while the list is shorter: with 200 px of rows and a list at 60
  // px, the content stays 200 px high and is clipped.
  if (content_) content_->setGeometry(0, 0, width(), std::max(content_->sizeHint().height(), height()));
  // The lower corners are rounded.
  QPainterPath path;
  // The shape starts 8 px above the widget, so its upper curves fall outside. At a height of 100
  // it runs from -8 to 100, and only the curves between 92 and 100 cut anything off.
  path.addRoundedRect(QRectF(0, -8, width(), height() + 8), 8, 8);
  setMask(QRegion(path.toFillPolygon().toPolygon()));
  // Reported on every resize, so the value passes through the steps of the animation and doesn't
  // jump to the target.
  nvr_->nvrListHeight.set(height());
}

}  // namespace pages
