/*
 * Shows the channels of an NVR as rows inside a list that folds with an animated height. A row
 * computes its facts once in its constructor and does not follow later changes; the list listens
 * to the host, the channels and the shared state, and replaces all rows when something changes.
 * Clicks go from the row to the controller, and their effect returns through those listeners. Code
 * in a row must therefore expect the row to be replaced soon after it has called the controller.
 */
#include "pages/app_loca_play/local_device_list/local_channel_row.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_enums.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_video_preview/views/measure_size.h"
#include "pages/app_video_preview/views/right/clock_height_animator.h"
#include "pages/app_video_preview/views/right/live_cover_picture.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "pages/app_video_preview/views/right/row_text.h"
#include "pages/common/coalesced_call.h"
#include "pages/common/replay_row_parts.h"
#include "stores/device_manager.h"
#include "translations/tr.h"
#include "widgets/device_list/app_device_logic.h"
#include "widgets/device_list/views/device_network_mode_icon.h"
#include "widgets/device_list/views/list_battery.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace local_channel_row {

constexpr QSize kPictureSize{82, 54};
const QColor kGreen(0x4C, 0xAF, 0x50);
using replay_row::kGrey;
const QColor kStopRed(0xE5, 0x39, 0x35);

void paintPlaceholder(QPainter& painter, const QRect& box) {
  painter.fillRect(box, QColor(0x37, 0x47, 0x4F));
  // Half of the 20 pixel icon is taken off the centre to get its top left corner.
  painter.drawPixmap(box.center() - QPoint(10, 10), rowIconPixmap(RowIcon::videoCamera, QColor(255, 255, 255, 110), 20));
}

QColor toneColour(local_play::RowTone tone) { return tone == local_play::RowTone::green ? kGreen : kGrey; }

}  // namespace local_channel_row

using namespace local_channel_row;

LocalChannelRow::LocalChannelRow(AppLocalPlayLogic& controller, std::shared_ptr<model::DeviceDesktop> host,
                                 std::shared_ptr<model::DeviceModel> channel, std::function<double()> paneWidth,
                                 QWidget* parent)
    : QWidget(parent), controller_(controller), host_(std::move(host)), channel_(std::move(channel)),
      paneWidth_(std::move(paneWidth)) {
  const auto theme = widgets::currentTheme();
  index_ = local_play::channelIndexOf(channel_->nvrId);
  key_ = controller_.appDeviceLogic.getNvrCompatibleInfo(*channel_).deviceId;
  // When the compatible info only returns the channel's own id and there is no nvrId, the key is
  // built from the host id and the index instead. The recording state, the check colour and the
  // object names all use this key, so it has to be settled before them.
  if (key_ == channel_->id && channel_->nvrId.empty()) key_ = host_->ownDevice().id + "_" + std::to_string(index_);
  selected_ = controller_.isDeviceSelected(*channel_);
  const int recording = controller_.recordingStateOf(key_);

  local_play::ChannelRowInputs in;
  in.channelId = channel_->id;
  in.hostId = host_->ownDevice().id;
  in.online = channel_->onLineStatus.value();
  in.offlineTime = channel_->devOfflineTime.value();
  in.hostConnected = host_->ownDevice().connectState.value() == model::DeviceConnectState::connected;
  if (const auto* record = host_->ownDevice().nvrListInfoMap.find(std::to_string(index_))) in.protocol = record->protocol;
  in.recordingState = recording;
  in.selected = selected_;
  // The range test comes first so that getBit is not called with a negative index or one above 63;
  // such a channel counts as not playing.
  in.playing = index_ >= 0 && index_ < 64 && host_->replayPlayMaskNvr.getBit(index_);
  // Everything below reads these facts, so all inputs must be filled in before this call.
  facts_ = local_play::channelRowFacts(in);

  setObjectName(QStringLiteral("localChannelRow_") + QString::fromStdString(key_));
  setAttribute(Qt::WA_Hover);
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(12, 6, 8, 6);
  line->setSpacing(8);

  // The picture with the play button over it.
  auto* holder = new QWidget(this);
  holder->setFixedSize(kPictureSize);
  picture_ = new LiveCoverPicture(kPictureSize, LiveCoverPicture::Shape::rounded, 4, paintPlaceholder, holder);
  picture_->setObjectName(QStringLiteral("localChannelPicture"));
  std::vector<QString> files;
  // An unset or empty path adds nothing, and the picture is then given an empty file list.
  if (const auto& background = channel_->backgroundImage.value(); background && !background->empty())
    files.push_back(QString::fromStdString(*background));
  picture_->showCover(files, host_->liveCoverRefreshTick.value());
  // A channel that cannot be picked gets no play button at all, so play_ must not be used without
  // a check.
  if (facts_.pickable) {
    play_ = new QToolButton(holder);
    play_->setObjectName(QStringLiteral("localChannelPlay"));
    play_->setAutoRaise(true);
    play_->setFixedSize(30, 30);
    play_->setIconSize(QSize(24, 24));
    play_->setIcon(facts_.playing ? rowIcon(RowIcon::stopCircle, kStopRed, 24) : rowIcon(RowIcon::playCircle, Qt::white, 24));
    play_->setToolTip(facts_.playTooltip);
    // Centres the button on the picture: (82 - 30) / 2 = 26 across and (54 - 30) / 2 = 12 down.
    play_->move((kPictureSize.width() - 30) / 2, (kPictureSize.height() - 30) / 2);
    connect(play_, &QToolButton::clicked, this, [this] {
      // Playback can be started or stopped here only for a selected channel; on other rows the
      // click has no effect.
      if (!selected_) return;
      // Looked up at the click rather than at construction, so that playback uses the model which
      // the host holds for this slot now.
      const auto model = slotModel();
      if (!model) return;
      if (facts_.playing)
        controller_.stopNvrRecordPlay(model);
      else
        core::launch(controller_.continueRecordPlay(model), "continueRecordPlay");
    });
  }
  line->addWidget(holder, 0, Qt::AlignVCenter);

  // Name, id and states.
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  // The name is asked from the host by index, not read from the channel model.
  QLabel* name = rowLabel(QString::fromStdString(host_->getName(index_)), 13, widgets::colourOf(theme.onSurface),
                          selected_);
  name->setObjectName(QStringLiteral("channelName"));
  column->addWidget(scrolling(name, {.pause = std::chrono::milliseconds(800)}));
  if (!facts_.idText.isEmpty()) {
    QLabel* id = rowLabel(facts_.idText, 11, widgets::withOpacity(widgets::colourOf(theme.onSurface), 0.5));
    id->setObjectName(QStringLiteral("channelId"));
    id->setWordWrap(true);
    // Wrapping is on, so the height is capped at two text lines to keep a long id from stretching
    // the row.
    id->setMaximumHeight(id->fontMetrics().lineSpacing() * 2);
    column->addWidget(id);
  }
  auto* states = new QHBoxLayout;
  states->setSpacing(4);
  QLabel* status = rowLabel(facts_.statusText, 11, widgets::colourOf(theme.onSurface));
  status->setObjectName(QStringLiteral("channelStatus"));
  states->addWidget(status);
  QLabel* recordingText = rowLabel(LocalDeviceListLogic::getItemSubTitle(recording), 11, toneColour(facts_.tone));
  recordingText->setObjectName(QStringLiteral("channelRecordingState"));
  states->addWidget(recordingText);
  // An offline channel shows only its texts, without network and battery icons.
  if (!facts_.offline) {
    auto* network = new widgets::DeviceNetworkModeIcon(channel_, {.size = 16, .hideWhenOffline = true, .showUnknown = true});
    network->setObjectName(QStringLiteral("channelNetworkIcon"));
    states->addWidget(network);
    auto* battery = new widgets::ListBattery(channel_);
    battery->setObjectName(QStringLiteral("channelBatteryIcon"));
    states->addWidget(battery);
  }
  states->addStretch(1);
  column->addLayout(states);
  line->addLayout(column, 1);

  check_ = new QCheckBox(this);
  check_->setObjectName(QStringLiteral("localChannelCheck_") + QString::fromStdString(key_));
  check_->setChecked(selected_);
  check_->setEnabled(facts_.pickable);
  if (selected_) replay_row::tintCheck(check_, QColor::fromRgba(controller_.getDeviceColorById(key_)));
  connect(check_, &QCheckBox::clicked, this, [this] {
    // Qt has already flipped the box when clicked arrives. It is set back because the selection
    // runs as a coroutine; the new state appears when selectedDevices changes and the list
    // rebuilds the row. setChecked does not emit clicked, so this does not loop.
    check_->setChecked(selected_);
    toggle();
  });
  line->addWidget(check_);

  menuButton_ = replay_row::menuButton(this, QStringLiteral("localChannelMenuButton_") + QString::fromStdString(key_),
                                       [this] {
                                         // The channel is highlighted before the menu is built, as
                                         // it is on a row click, so the menu belongs to the
                                         // highlighted row.
                                         highlight();
                                         return buildMenu(this);
                                       });
  line->addWidget(menuButton_);
}

// Prefers the model in the host's slot; an index outside nvrList or an empty slot falls back to
// the channel this row was built with.
std::shared_ptr<model::DeviceModel> LocalChannelRow::slotModel() const {
  if (index_ >= 0 && index_ < static_cast<int>(host_->nvrList.size()) && host_->nvrList[static_cast<size_t>(index_)])
    return host_->nvrList[static_cast<size_t>(index_)];
  return channel_;
}

QMenu* LocalChannelRow::buildMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("localChannelMenu"));
  QAction* files = menu->addAction(shell::trKey("文件列表"));
  files->setObjectName(QStringLiteral("showFileList"));
  files->setEnabled(facts_.pickable);
  const auto channel = channel_;
  // The pane width is read while the row still exists. The delayed call captures only copies and
  // uses the controller as its context, because the row may be replaced before the timer fires.
  connect(files, &QAction::triggered, this, [this, channel] {
    // In the next turn, once the menu has gone.
    const double width = paneWidth_ ? paneWidth_() : 0.0;
    QPointer<AppLocalPlayLogic> controller(&controller_);
    QTimer::singleShot(0, &controller_, [controller, channel, width] {
      if (controller) controller->openFileListPanel(channel, width);
    });
  });
  QAction* copy = menu->addAction(rowIcon(RowIcon::copy, widgets::colourOf(widgets::currentTheme().onSurface), 16),
                                  shell::trKey("复制ID"));
  copy->setObjectName(QStringLiteral("copyId"));
  // Without an id text there is nothing to copy, so the entry is greyed out.
  copy->setEnabled(!facts_.idText.isEmpty());
  const QString id = facts_.idText;
  connect(copy, &QAction::triggered, this, [this, id] { controller_.copyDeviceId(id); });
  return menu;
}

// Highlighting is separate from selecting: opening the menu highlights a channel without changing
// whether it is checked.
void LocalChannelRow::highlight() { controller_.selectedNvrDevice(*host_, index_); }

// Shared by a click on the row and a click on its check box, so both highlight the channel first
// and then change the selection.
void LocalChannelRow::toggle() {
  highlight();
  core::launch(controller_.toggleDeviceSelection(channel_), "toggleDeviceSelection");
}

void LocalChannelRow::paintEvent(QPaintEvent*) {
  const auto theme = widgets::currentTheme();
  QPainter painter(this);
  // Read from the host at each paint, unlike the facts, which are fixed at construction.
  const bool highlighted = host_->deviceReplaySelectedNvrChannel.value() == index_;
  painter.fillRect(rect(), highlighted ? QColor(0x80, 0x80, 0x80, 60) : widgets::colourOf(theme.cardColor));
  // Drawn over the background at 5 percent, so a highlighted row stays recognisable under the
  // mouse.
  if (hovered_) painter.fillRect(rect(), widgets::withOpacity(widgets::colourOf(theme.primary), 0.05));
}

void LocalChannelRow::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void LocalChannelRow::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

void LocalChannelRow::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the row does nothing, so a press can be abandoned by dragging away.
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  toggle();
  event->accept();
}

// ---- the list ----

LocalChannelList::LocalChannelList(AppLocalPlayLogic& controller, std::shared_ptr<model::DeviceDesktop> host,
                                   std::function<double()> paneWidth, QWidget* parent)
    : QWidget(parent), controller_(controller), host_(std::move(host)), paneWidth_(std::move(paneWidth)),
      animator_(new ClockHeightAnimator(this, kSizeAnimation)), refreshCall_(new CoalescedCall(this, [this] { refresh(); })) {
  setObjectName(QStringLiteral("localChannelList_") + QString::fromStdString(host_->ownDevice().id));
  // Starts closed; the first refresh lets the animator open it to the height of the rows.
  setFixedHeight(0);
  // Takes any arguments because the listened values differ in type. Changes go through the
  // coalesced call, so that several in a row need not each rebuild the rows.
  const auto again = [this](auto&&...) { scheduleRefresh(); };
  host_->isNvrRecordListFold.listen(this, again);
  host_->ownDevice().connectState.listen(this, again);
  host_->deviceReplaySelectedNvrChannel.listen(this, again);
  host_->replayPlayMaskNvr.flags.listen(this, again);
  host_->liveCoverRefreshTick.listen(this, again);
  auto& state = controller_.state();
  state.selectedDevices.listen(this, again);
  state.deviceColorIndices.listen(this, again);
  // The sync service may be absent; the list then works without updates about record files.
  if (state.syncService) state.syncService->deviceHasRecordFile.listen(this, again);
  // Called directly rather than scheduled, so rows() already returns the rows when the constructor
  // ends.
  refresh();
}

void LocalChannelList::scheduleRefresh() { refreshCall_->schedule(); }

void LocalChannelList::refresh() {
  // Deleted later, not at once, because the change may come from a handler of a row inside the old
  // content.
  if (content_) content_->deleteLater();
  content_ = new QWidget(this);
  auto* layout = new QVBoxLayout(content_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (!host_->isNvrRecordListFold.value()) {
    const auto again = [this](auto&&...) { scheduleRefresh(); };
    // The pointer is null when the manager has no models for this host; the list is then built
    // empty.
    if (const auto* models = stores::DeviceManager::getInstance().deviceModels(host_->ownDevice().id)) {
      for (const auto& held : *models) {
        auto channel = std::dynamic_pointer_cast<model::DeviceModel>(held);
        // Entries of another type and channels in connect state none get no row.
        if (!channel || channel->connectState.value() == model::DeviceConnectState::none) continue;
        layout->addWidget(new LocalChannelRow(controller_, host_, channel, paneWidth_, content_));
        // Registered with content_ as the owner, since it is replaced together with its rows;
        // registered with the list itself, these listeners would pile up at each rebuild.
        channel->connectState.listen(content_, again);
        channel->onLineStatus.listen(content_, again);
        channel->name.listen(content_, again);
        channel->backgroundImage.listen(content_, again);
      }
    }
  }
  // Folded or without rows the target is 0, which closes the list.
  const int target = layout->count() ? content_->sizeHint().height() : 0;
  // The content gets its full height at once while only the list's own height is animated, so rows
  // are uncovered or cut off, not squeezed.
  content_->setGeometry(0, 0, width(), target);
  // A child created after its parent became visible stays hidden until it is shown.
  content_->show();
  animator_->animateTo(target);
}

// Looks only in the current content, so rows of an old one still waiting for deletion are left
// out.
std::vector<LocalChannelRow*> LocalChannelList::rows() const {
  if (!content_) return {};
  const auto found = content_->findChildren<LocalChannelRow*>(Qt::FindDirectChildrenOnly);
  return {found.begin(), found.end()};
}

void LocalChannelList::resizeEvent(QResizeEvent*) {
  // While the list is still growing, the content keeps its wanted height: with the list at 40 and
  // a hint of 200 it stays 200. The width follows the list.
  if (content_) content_->setGeometry(0, 0, width(), std::max(content_->sizeHint().height(), height()));
}

// Returns the measuring box, which is what a layout should hold, and hands out the inner list
// through the optional pointer.
QWidget* measuredChannelList(AppLocalPlayLogic& controller, std::shared_ptr<model::DeviceDesktop> host,
                             std::function<double()> paneWidth, LocalChannelList** list) {
  std::weak_ptr<model::DeviceDesktop> reported = host;
  auto* channels = new LocalChannelList(controller, host, std::move(paneWidth));
  if (list) *list = channels;
  auto* box = new MeasureSize(
      [reported](QSize size) {
        // The callback holds the host weakly, so a size reported after the host has gone is
        // dropped.
        if (auto entry = reported.lock()) entry->nvrListHeightReplay.set(size.height());
      },
      channels);
  box->setObjectName(QStringLiteral("localChannelListSize"));
  return box;
}

}  // namespace pages
