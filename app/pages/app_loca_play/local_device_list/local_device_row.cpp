/*
 * Shows one device of the list as a card with avatar, title and trailing buttons, and for an NVR
 * host the channel list beneath it. The card is not updated in place: changes in the device, the
 * selection, the colours or the recording states schedule buildCard, which works out the row's
 * facts and swaps in a new card. Clicks go to the controller, and the values it changes come back
 * through the same listeners.
 */
#include "pages/app_loca_play/local_device_list/local_device_row.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/language_follower.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_device_list/local_channel_row.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "pages/common/coalesced_call.h"
#include "pages/common/replay_row_parts.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

namespace {

using replay_row::kGrey;
using replay_row::kOnline;

const QString kLocalRowPrefix = QStringLiteral("local");

}  // namespace

LocalDeviceRow::LocalDeviceRow(AppLocalPlayLogic& controller, std::shared_ptr<model::DeviceDesktop> entry,
                               std::function<double()> paneWidth, QWidget* parent)
    : QWidget(parent), controller_(controller), entry_(std::move(entry)), paneWidth_(std::move(paneWidth)),
      layout_(new QVBoxLayout(this)), rebuildCall_(new CoalescedCall(this, [this] { buildCard(); })) {
  const model::DeviceModel& device = entry_->ownDevice();
  setObjectName(QString::fromStdString(device.id));
  // Settled once for the row's lifetime; it decides between fold button and check box, what a tap
  // does, and whether there is a channel list.
  isNvrHost_ = entry_->isNvr || (device.data && device.data->type() == "NVR");
  layout_->setContentsMargins(8, 4, 8, 4);
  layout_->setSpacing(0);
  // The card is built first and the channel list is added after it. Later rebuilds replace the
  // card alone, so the list keeps its widgets and its own state.
  buildCard();
  if (isNvrHost_) {
    QWidget* list = measuredChannelList(controller_, entry_, paneWidth_, &channels_);
    layout_->addWidget(list);
  }
  // One action can change several of these values, for example the selection and the colour slot,
  // so the listeners share one coalesced rebuild.
  auto again = [this](auto&&...) { rebuildCall_->schedule(); };
  model::DeviceModel& own = entry_->ownDevice();
  own.connectState.listen(this, again);
  own.onLineStatus.listen(this, again);
  own.name.listen(this, again);
  entry_->liveCoverRefreshTick.listen(this, again);
  entry_->isNvrRecordListFold.listen(this, again);
  auto& state = controller_.state();
  state.selectedDevices.listen(this, again);
  state.deviceColorIndices.listen(this, again);
  if (state.syncService) state.syncService->deviceHasRecordFile.listen(this, again);
  core::rebuildAfterLanguageChange(this, [this] { buildCard(); });
}

void LocalDeviceRow::buildCard() {
  const model::DeviceModel& device = entry_->ownDevice();
  // This and facts_ must be set before the three build calls below, which read them.
  recordingState_ = controller_.recordingStateOf(device.id);
  local_play::DeviceRowInputs in;
  in.isNvrHost = isNvrHost_;
  // An NVR host never shows as selected; its channels are selected instead.
  in.selected = !isNvrHost_ && controller_.isDeviceSelected(device);
  in.recordingState = recordingState_;
  in.connect = device.connectState.value();
  in.online = device.onLineStatus.value();
  facts_ = local_play::deviceRowFacts(in);

  QWidget* old = card_;
  QWidget* avatar = buildAvatar();
  QWidget* title = buildTitle();
  QWidget* trailing = buildTrailing();
  card_ = replay_row::swapInCard(*layout_, old, this, kLocalRowPrefix, facts_.selected, avatar, title, trailing);
  // Every new card needs the filter again, or the row would stop reacting to taps after its first
  // rebuild.
  card_->installEventFilter(this);
}

QWidget* LocalDeviceRow::buildAvatar() {
  const std::string& id = entry_->ownDevice().id;
  // An NVR host gets no cover file. The refresh tick is passed along so that the avatar can tell a
  // renewed cover from the one before.
  replay_row::AvatarLook look{.prefix = kLocalRowPrefix,
                              .device = entry_->ownDeviceModel(),
                              .online = facts_.online,
                              .isNvr = isNvrHost_,
                              .coverFile = isNvrHost_ ? std::nullopt : local_play::localRowCoverFile(entry_->coverDirLive, id),
                              .coverTick = entry_->liveCoverRefreshTick.value(),
                              .connecting = facts_.connecting};
  if (facts_.selected) look.dot = QColor::fromRgba(controller_.getDeviceColorById(id));
  return replay_row::avatar(look, &cover_);
}

QWidget* LocalDeviceRow::buildTitle() {
  const model::DeviceModel& device = entry_->ownDevice();
  return replay_row::titleColumn({.prefix = kLocalRowPrefix,
                                  .device = entry_->ownDeviceModel(),
                                  .name = QString::fromStdString(device.name.value()),
                                  .bold = facts_.selected,
                                  .status = LocalDeviceListLogic::getItemSubTitle(recordingState_),
                                  .statusColour = facts_.tone == local_play::RowTone::green ? kOnline : kGrey,
                                  .isNvr = isNvrHost_,
                                  .id = QString::fromStdString(device.id)});
}

QWidget* LocalDeviceRow::buildTrailing() {
  const QColor ink = widgets::colourOf(widgets::currentTheme().onSurface);
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  const QString id = QString::fromStdString(entry_->ownDevice().id);
  // Both still point into the previous card. Only one is created below, so the other must read as
  // null: a host has no check box and a camera has no fold button.
  check_ = nullptr;
  fold_ = nullptr;
  if (isNvrHost_) {
    fold_ = new QToolButton(box);
    fold_->setObjectName(QStringLiteral("localNvrFold_") + id);
    fold_->setAutoRaise(true);
    fold_->setFixedSize(30, 30);
    const bool folded = entry_->isNvrRecordListFold.value();
    fold_->setIcon(rowIcon(folded ? RowIcon::expandMore : RowIcon::expandLess, ink, 20));
    fold_->setToolTip(shell::trKey(folded ? "展开设备列表" : "折叠设备列表"));
    // The click changes only the host's fold value; the listener on that value rebuilds the card
    // with the other icon and tooltip.
    connect(fold_, &QToolButton::clicked, this, [this] { controller_.expandedToggledNvrDevice(*entry_); });
    row->addWidget(fold_);
  } else {
    check_ = new QCheckBox(box);
    check_->setObjectName(QStringLiteral("localDeviceCheck_") + id);
    check_->setChecked(facts_.selected);
    check_->setEnabled(facts_.enabled);
    if (facts_.selected)
      replay_row::tintCheck(check_, QColor::fromRgba(controller_.getDeviceColorById(entry_->ownDevice().id)));
    // The selection, not the box, says whether it is ticked: the click asks the list.
    connect(check_, &QCheckBox::clicked, this, [this] {
      // Qt flips the box before it sends clicked, so the flip is undone here. If the request is
      // refused, say at the selection limit, the box is already right; if it is accepted, the
      // selection listener rebuilds the card. setChecked does not send clicked, so this does not
      // loop.
      check_->setChecked(facts_.selected);
      core::launch(controller_.toggleDeviceSelection(entry_->ownDeviceModel()), "toggleDeviceSelection");
    });
    row->addWidget(check_);
  }
  // The menu is built by the callback and so reflects the facts at that moment. The result can be
  // null, hence the check that follows.
  menuButton_ = replay_row::addMenuOrRing(*row, box, kLocalRowPrefix, id, facts_.showsMenu, [this] { return buildMenu(this); });
  if (menuButton_) menuButton_->setEnabled(facts_.enabled);
  return box;
}

QMenu* LocalDeviceRow::buildMenu(QWidget* parent) {
  const auto device = entry_->ownDeviceModel();
  const auto items = local_play::deviceRowMenu(facts_, isNvrHost_);
  return replay_row::rowMenu(parent, this, kLocalRowPrefix, items, [this, device](const std::string& value) {
    if (value == "showFileList") {
      // In the next turn, once the menu has gone.
      const double width = paneWidth_ ? paneWidth_() : 0.0;
      // The callback holds the guarded controller, the device and a width already read, but not
      // the row, so it does not depend on the row still being there.
      QPointer<AppLocalPlayLogic> controller(&controller_);
      QTimer::singleShot(0, &controller_, [controller, device, width] {
        if (controller) controller->openFileListPanel(device, width);
      });
    } else if (value == "stopPlayRecord") {
      controller_.stopRecord(device);
    } else {
      // Takes every value not named above, so a new menu entry needs its own branch or it will
      // trigger a reload.
      controller_.refreshDeviceRecordings(device);
    }
  });
}

void LocalDeviceRow::tap() {
  if (!facts_.enabled) return;
  if (isNvrHost_) {
    // Uses the default channel -1, so tapping the host clears the highlighted channel.
    controller_.selectedNvrDevice(*entry_);
    return;
  }
  core::launch(controller_.toggleDeviceSelection(entry_->ownDeviceModel()), "toggleDeviceSelection");
}

bool LocalDeviceRow::eventFilter(QObject* watched, QEvent* event) {
  // Only releases that reach the card itself count: a click taken by the check box or a button
  // does not also tap the row. Comparing with card_ leaves out a card that has been replaced.
  if (watched == card_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    tap();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pages
