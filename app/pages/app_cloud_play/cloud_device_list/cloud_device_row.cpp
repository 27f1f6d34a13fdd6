#include "pages/app_cloud_play/cloud_device_list/cloud_device_row.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/coro.h"
#include "core/language_follower.h"
#include "core/layout_swap.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_cover_file.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_replay_timeline_file_panel_adapter.h"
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
namespace cloud_row {

using replay_row::kAvatar;
using replay_row::kGrey;
using replay_row::kOnline;

QColor toneColour(cloud_play::CloudRowTone tone) {
  switch (tone) {
    case cloud_play::CloudRowTone::green: return kOnline;
    case cloud_play::CloudRowTone::faintGreen: return widgets::withOpacity(kOnline, 0.6);
    case cloud_play::CloudRowTone::grey: break;
  }
  return kGrey;
}

}  // namespace cloud_row

using namespace cloud_row;
using replay_row::AvatarDisc;
using replay_row::ColourDot;
using replay_row::RowCard;

CloudDeviceRow::CloudDeviceRow(AppCloudPlayLogic& controller, widgets::DeviceVideoSyncService* sync,
                               std::shared_ptr<model::DeviceDesktop> entry, std::function<double()> columnWidth,
                               QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      sync_(sync),
      entry_(std::move(entry)),
      columnWidth_(std::move(columnWidth)),
      layout_(new QHBoxLayout(this)),
      rebuildCall_(new CoalescedCall(this, [this] { refresh(); })) {
  setObjectName(QString::fromStdString(entry_->ownDevice().id));
  layout_->setContentsMargins(8, 4, 8, 4);
  rebuild();
  listenToValues();
  core::rebuildAfterLanguageChange(this, [this] { refresh(); });
}

CloudDeviceRow::Inputs CloudDeviceRow::readInputs() const {
  const model::DeviceModel& device = entry_->ownDevice();
  const std::string& id = device.id;
  cloud_play::CloudRowInputs in;
  in.selected = controller_.isDeviceSelected(id);
  in.status = sync_ ? widgets::VideoCellMaps::recordPresenceOf(sync_->deviceHasCloudRecordFile, id) : 1;
  in.connect = device.connectState.value();
  in.online = device.onLineStatus.value();
  in.isNvr = entry_->isNvr || (device.data && device.data->type() == "NVR");
  in.requestsMessageTimeline = controller_.shouldRequestCloudMessageTimeline(device);
  in.hasUnverifiedMessageSummary = controller_.hasUnverifiedMessageSummary(id);
  in.queryPending = controller_.isRecordingQueryPending(id);
  const bool* loading = controller_.state().deviceLoadingStates.find(id);
  in.loadingState = loading && *loading;
  Inputs inputs;
  inputs.facts = cloud_play::cloudRowFacts(in);
  inputs.selected = in.selected;
  inputs.name = device.name.value();
  inputs.isNvr = in.isNvr;
  if (!in.isNvr) inputs.coverFile = cloud_play::cloudCoverFileOf(*entry_, 0);
  inputs.coverTick = entry_->liveCoverRefreshTick.value();
  inputs.deviceColour = cloudDeviceColorById(controller_.state(), id).rgba();
  inputs.language = shell::trKey("有录像");
  return inputs;
}

void CloudDeviceRow::listenToValues() {
  model::DeviceModel& device = entry_->ownDevice();
  auto again = [this](auto&&...) { rebuildCall_->schedule(); };
  device.connectState.listen(this, again);
  device.onLineStatus.listen(this, again);
  device.name.listen(this, again);
  entry_->liveCoverRefreshTick.listen(this, again);
  auto& state = controller_.state();
  state.selectedDevices.listen(this, again);
  state.deviceLoadingStates.listen(this, again);
  state.deviceColorIndices.listen(this, again);
  state.allMessageRecordTimes.listen(this, again);
  controller_.pendingRecordingQueryCounts.listen(this, again);
  if (sync_) sync_->deviceHasCloudRecordFile.listen(this, again);
}

void CloudDeviceRow::rebuild() {
  built_ = readInputs();
  buildCard();
}

void CloudDeviceRow::refresh() {
  Inputs now = readInputs();
  if (card_ && now == built_) return;
  built_ = std::move(now);
  buildCard();
}

void CloudDeviceRow::buildCard() {
  QWidget* old = card_;
  cover_ = nullptr;
  card_ = new RowCard(built_.selected, this);
  card_->setObjectName(QStringLiteral("cloudDeviceRowCard"));
  card_->setEnabled(true);  // the tick and the menu decide for themselves
  card_->installEventFilter(this);
  auto* tile = new QHBoxLayout(card_);
  tile->setContentsMargins(12, 8, 8, 8 + (built_.selected ? 3 : 1));
  tile->setSpacing(0);
  tile->addWidget(buildAvatar(), 0, Qt::AlignVCenter);
  tile->addSpacing(12);
  tile->addWidget(buildTitle(), 1);
  tile->addSpacing(4);
  tile->addWidget(buildTrailing(), 0, Qt::AlignVCenter);
  core::swapIntoLayout(*layout_, old, card_, core::OldWidget::deleteLater, 0);
}

QWidget* CloudDeviceRow::buildAvatar() {
  const auto& facts = built_.facts;
  auto* disc = new AvatarDisc(facts.online, nullptr);
  disc->setObjectName(QStringLiteral("cloudDeviceAvatar"));
  if (built_.isNvr) {
    auto* nvr = new widgets::NvrHostAvatar(entry_->ownDeviceModel(), kAvatar, disc);
    nvr->move(0, 0);
  } else {
    auto fallback = [](QPainter& painter, const QRect& box) {
      drawTabIcon(painter, TabIcon::videoCollection, QRectF(box).adjusted(10, 10, -10, -10), Qt::white);
    };
    cover_ = new LiveCoverPicture(QSize(kAvatar, kAvatar), LiveCoverPicture::Shape::circle, kAvatar / 2, fallback, disc);
    cover_->setObjectName(QStringLiteral("cloudDeviceCover"));
    std::vector<QString> candidates;
    if (built_.coverFile) candidates.push_back(*built_.coverFile);
    cover_->showCover(candidates, built_.coverTick);
    cover_->move(0, 0);
  }
  if (facts.connecting) {
    auto* ring = new ProgressRing(kAvatar, 2, Qt::white, widgets::withOpacity(kOnline, 0.5), disc);
    ring->setObjectName(QStringLiteral("cloudDeviceConnectingRing"));
    ring->move(0, 0);
  }
  if (built_.selected) {
    auto* dot = new ColourDot(QColor::fromRgba(built_.deviceColour), disc);
    dot->setObjectName(QStringLiteral("cloudDeviceColourDot"));
    dot->move(kAvatar - 10, kAvatar - 10);
  }
  return disc;
}

QWidget* CloudDeviceRow::buildTitle() {
  const model::DeviceModel& device = entry_->ownDevice();
  const auto theme = widgets::currentTheme();
  auto* column = new QWidget;
  auto* lines = new QVBoxLayout(column);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(2);
  QLabel* name = rowLabel(QString::fromStdString(built_.name), 14, widgets::colourOf(theme.onSurface), built_.selected);
  name->setObjectName(QStringLiteral("deviceName"));
  lines->addWidget(scrolling(name, {}));

  auto* second = new QHBoxLayout;
  second->setSpacing(4);
  QLabel* status = rowLabel(built_.facts.statusText, 12, toneColour(built_.facts.tone));
  status->setObjectName(QStringLiteral("cloudRecordStatus"));
  second->addWidget(status);
  second->addWidget(new widgets::DeviceNetworkModeIcon(
      entry_->ownDeviceModel(), {.isNvrHost = built_.isNvr, .size = 18, .hideWhenOffline = true, .showUnknown = true}));
  second->addWidget(new widgets::ListBattery(entry_->ownDeviceModel()));
  QLabel* id = rowLabel(QString::fromStdString(device.id), 12,
                        widgets::withOpacity(widgets::colourOf(theme.onSurface), 0.5));
  id->setObjectName(QStringLiteral("deviceId"));
  id->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  second->addWidget(scrolling(id, {}), 1);
  lines->addLayout(second);
  return column;
}

QWidget* CloudDeviceRow::buildTrailing() {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  check_ = new QCheckBox(box);
  const QString id = QString::fromStdString(entry_->ownDevice().id);
  check_->setObjectName(QStringLiteral("cloudDeviceCheck_") + id);
  check_->setChecked(built_.selected);
  check_->setEnabled(built_.facts.enabled);
  if (built_.selected) replay_row::tintCheck(check_, QColor::fromRgba(built_.deviceColour));
  // The selection, not the box, says whether it is ticked: the click asks the controller.
  connect(check_, &QCheckBox::clicked, this, [this] {
    check_->setChecked(built_.selected);
    toggle();
  });
  row->addWidget(check_);
  menuButton_ = nullptr;
  if (built_.facts.showsMenu) {
    menuButton_ = replay_row::menuButton(box, QStringLiteral("cloudDeviceMenuButton_") + id,
                                         [this] { return buildMenu(this); });
    row->addWidget(menuButton_);
  } else {
    row->addWidget(replay_row::busyRing(box, QStringLiteral("cloudDeviceTrailingRing")));
  }
  return box;
}

QMenu* CloudDeviceRow::buildMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("cloudDeviceMenu"));
  const auto device = entry_->ownDeviceModel();
  for (const auto& item : cloud_play::cloudRowMenu(built_.facts, built_.selected, built_.isNvr)) {
    if (!item.shown) continue;
    QAction* action = menu->addAction(shell::trKey(item.text));
    action->setObjectName(QString::fromLatin1(item.value));
    action->setEnabled(item.enabled);
    const std::string value = item.value;
    QPointer<CloudDeviceRow> self(this);
    connect(action, &QAction::triggered, this, [this, value, device] {
      if (value == "showFileList") {
        // In the next turn, once the menu has gone.
        const double width = columnWidth_ ? columnWidth_() : 0.0;
        QPointer<AppCloudPlayLogic> controller(&controller_);
        QTimer::singleShot(0, &controller_, [controller, device, width] {
          if (controller) core::launch(controller->openFileListPanel(device, width), "openFileListPanel");
        });
      } else if (value == "stopPlayRecord") {
        core::launch(controller_.stopPlayCloudRecord(device), "stopPlayCloudRecord");
      } else {
        core::launch(controller_._refreshDeviceRecordingsWithLoadingState(device), "refreshDeviceRecordings");
      }
    });
  }
  return menu;
}

void CloudDeviceRow::toggle() {
  if (!built_.facts.enabled) return;
  controller_.toggleDeviceSelection(entry_->ownDeviceModel());
}

bool CloudDeviceRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == card_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    toggle();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pages
