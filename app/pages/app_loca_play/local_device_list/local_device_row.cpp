#include "pages/app_loca_play/local_device_list/local_device_row.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/language_follower.h"
#include "core/layout_swap.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_loca_play/app_loca_play_logic.h"
#include "pages/app_loca_play/local_device_list/local_channel_row.h"
#include "pages/app_video_preview/views/right/live_cover_picture.h"
#include "pages/app_video_preview/views/right/progress_ring.h"
#include "pages/app_video_preview/views/right/row_icons.h"
#include "pages/app_video_preview/views/right/row_text.h"
#include "pages/common/coalesced_call.h"
#include "pages/common/replay_row_parts.h"
#include "pages/home/tab_icons.h"
#include "translations/tr.h"
#include "widgets/device_list/views/device_network_mode_icon.h"
#include "widgets/device_list/views/list_battery.h"
#include "widgets/device_list/views/nvr_host_avatar.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {

using replay_row::kAvatar;
using replay_row::kGrey;
using replay_row::kOnline;

LocalDeviceRow::LocalDeviceRow(AppLocalPlayLogic& controller, std::shared_ptr<model::DeviceDesktop> entry,
                               std::function<double()> paneWidth, QWidget* parent)
    : QWidget(parent), controller_(controller), entry_(std::move(entry)), paneWidth_(std::move(paneWidth)),
      layout_(new QVBoxLayout(this)), rebuildCall_(new CoalescedCall(this, [this] { buildCard(); })) {
  const model::DeviceModel& device = entry_->ownDevice();
  setObjectName(QString::fromStdString(device.id));
  isNvrHost_ = entry_->isNvr || (device.data && device.data->type() == "NVR");
  layout_->setContentsMargins(8, 4, 8, 4);
  layout_->setSpacing(0);
  buildCard();
  if (isNvrHost_) {
    QWidget* list = measuredChannelList(controller_, entry_, paneWidth_, &channels_);
    layout_->addWidget(list);
  }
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
  recordingState_ = controller_.recordingStateOf(device.id);
  local_play::DeviceRowInputs in;
  in.isNvrHost = isNvrHost_;
  in.selected = !isNvrHost_ && controller_.isDeviceSelected(device);
  in.recordingState = recordingState_;
  in.connect = device.connectState.value();
  in.online = device.onLineStatus.value();
  facts_ = local_play::deviceRowFacts(in);

  QWidget* old = card_;
  cover_ = nullptr;
  auto* card = new replay_row::RowCard(facts_.selected, this);
  card->setObjectName(QStringLiteral("localDeviceRowCard"));
  card_ = card;
  card_->installEventFilter(this);
  auto* tile = new QHBoxLayout(card_);
  tile->setContentsMargins(12, 8, 8, 8 + (facts_.selected ? 3 : 1));
  tile->setSpacing(0);
  tile->addWidget(buildAvatar(), 0, Qt::AlignVCenter);
  tile->addSpacing(12);
  tile->addWidget(buildTitle(), 1);
  tile->addSpacing(4);
  tile->addWidget(buildTrailing(), 0, Qt::AlignVCenter);
  core::swapIntoLayout(*layout_, old, card_, core::OldWidget::deleteLater, 0);
}

QWidget* LocalDeviceRow::buildAvatar() {
  auto* disc = new replay_row::AvatarDisc(facts_.online, nullptr);
  disc->setObjectName(QStringLiteral("localDeviceAvatar"));
  if (isNvrHost_) {
    auto* nvr = new widgets::NvrHostAvatar(entry_->ownDeviceModel(), kAvatar, disc);
    nvr->move(0, 0);
  } else {
    auto fallback = [](QPainter& painter, const QRect& box) {
      drawTabIcon(painter, TabIcon::videoCollection, QRectF(box).adjusted(10, 10, -10, -10), Qt::white);
    };
    cover_ = new LiveCoverPicture(QSize(kAvatar, kAvatar), LiveCoverPicture::Shape::circle, kAvatar / 2, fallback, disc);
    cover_->setObjectName(QStringLiteral("localDeviceCover"));
    std::vector<QString> candidates;
    if (auto file = local_play::localRowCoverFile(entry_->coverDirLive, entry_->ownDevice().id)) candidates.push_back(*file);
    cover_->showCover(candidates, entry_->liveCoverRefreshTick.value());
    cover_->move(0, 0);
  }
  if (facts_.connecting) {
    auto* ring = new ProgressRing(kAvatar, 2, Qt::white, widgets::withOpacity(kOnline, 0.5), disc);
    ring->setObjectName(QStringLiteral("localDeviceConnectingRing"));
    ring->move(0, 0);
  }
  if (facts_.selected) {
    auto* dot = new replay_row::ColourDot(QColor::fromRgba(controller_.getDeviceColorById(entry_->ownDevice().id)), disc);
    dot->setObjectName(QStringLiteral("localDeviceColourDot"));
    dot->move(kAvatar - 10, kAvatar - 10);
  }
  return disc;
}

QWidget* LocalDeviceRow::buildTitle() {
  const model::DeviceModel& device = entry_->ownDevice();
  const auto theme = widgets::currentTheme();
  auto* column = new QWidget;
  auto* lines = new QVBoxLayout(column);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(2);
  QLabel* name = rowLabel(QString::fromStdString(device.name.value()), 14, widgets::colourOf(theme.onSurface),
                          facts_.selected);
  name->setObjectName(QStringLiteral("deviceName"));
  lines->addWidget(scrolling(name, {}));
  auto* second = new QHBoxLayout;
  second->setSpacing(4);
  QLabel* status = rowLabel(LocalDeviceListLogic::getItemSubTitle(recordingState_), 12,
                            facts_.tone == local_play::RowTone::green ? kOnline : kGrey);
  status->setObjectName(QStringLiteral("localRecordStatus"));
  second->addWidget(status);
  second->addWidget(new widgets::DeviceNetworkModeIcon(
      entry_->ownDeviceModel(), {.isNvrHost = isNvrHost_, .size = 18, .hideWhenOffline = true, .showUnknown = true}));
  second->addWidget(new widgets::ListBattery(entry_->ownDeviceModel()));
  QLabel* id = rowLabel(QString::fromStdString(device.id), 12,
                        widgets::withOpacity(widgets::colourOf(theme.onSurface), 0.5));
  id->setObjectName(QStringLiteral("deviceId"));
  id->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  second->addWidget(scrolling(id, {}), 1);
  lines->addLayout(second);
  return column;
}

QWidget* LocalDeviceRow::buildTrailing() {
  const QColor ink = widgets::colourOf(widgets::currentTheme().onSurface);
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  const QString id = QString::fromStdString(entry_->ownDevice().id);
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
      check_->setChecked(facts_.selected);
      core::launch(controller_.toggleDeviceSelection(entry_->ownDeviceModel()), "toggleDeviceSelection");
    });
    row->addWidget(check_);
  }
  menuButton_ = nullptr;
  if (facts_.showsMenu) {
    menuButton_ = replay_row::menuButton(box, QStringLiteral("localDeviceMenuButton_") + id,
                                         [this] { return buildMenu(this); });
    menuButton_->setEnabled(facts_.enabled);
    row->addWidget(menuButton_);
  } else {
    row->addWidget(replay_row::busyRing(box, QStringLiteral("localDeviceTrailingRing")));
  }
  return box;
}

QMenu* LocalDeviceRow::buildMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("localDeviceMenu"));
  const auto device = entry_->ownDeviceModel();
  for (const auto& item : local_play::deviceRowMenu(facts_, isNvrHost_)) {
    if (!item.shown) continue;
    QAction* action = menu->addAction(shell::trKey(item.text));
    action->setObjectName(QString::fromLatin1(item.value));
    action->setEnabled(item.enabled);
    const std::string value = item.value;
    connect(action, &QAction::triggered, this, [this, value, device] {
      if (value == "showFileList") {
        // In the next turn, once the menu has gone.
        const double width = paneWidth_ ? paneWidth_() : 0.0;
        QPointer<AppLocalPlayLogic> controller(&controller_);
        QTimer::singleShot(0, &controller_, [controller, device, width] {
          if (controller) controller->openFileListPanel(device, width);
        });
      } else if (value == "stopPlayRecord") {
        controller_.stopRecord(device);
      } else {
        controller_.refreshDeviceRecordings(device);
      }
    });
  }
  return menu;
}

void LocalDeviceRow::tap() {
  if (!facts_.enabled) return;
  if (isNvrHost_) {
    controller_.selectedNvrDevice(*entry_);
    return;
  }
  core::launch(controller_.toggleDeviceSelection(entry_->ownDeviceModel()), "toggleDeviceSelection");
}

bool LocalDeviceRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == card_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    tap();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pages
