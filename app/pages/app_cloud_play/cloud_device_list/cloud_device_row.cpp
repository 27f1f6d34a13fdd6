/*
 * Shows one device of the cloud list as a card and turns clicks into calls on the controller.
 * readInputs() gathers the values the card depends on into one comparable struct; a change in a
 * listened value schedules refresh(), which builds a new card only if that struct differs from the
 * last one. The build functions work from this stored copy, so the tick, the menu and the status
 * text agree with each other. The row does not change the selection itself: it asks the
 * controller, and the result comes back through the listeners.
 */
#include "pages/app_cloud_play/cloud_device_list/cloud_device_row.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "core/coro.h"
#include "core/language_follower.h"
#include "model/pc_utils/device_desktop_model.h"
#include "model/view_model/device_info.h"
#include "model/view_model/device_model.h"
#include "pages/app_cloud_play/app_cloud_play_logic.h"
#include "pages/app_cloud_play/cloud_cover_file.h"
#include "pages/app_cloud_play/cloud_device_list/cloud_replay_timeline_file_panel_adapter.h"
#include "pages/common/coalesced_call.h"
#include "pages/common/replay_row_parts.h"
#include "translations/app_translation_service.h"
#include "translations/tr.h"
#include "widgets/device_list/views/view_assets.h"
#include "widgets/services/device_video_sync_service.h"

namespace pages {
namespace cloud_row {

using replay_row::kGrey;
using replay_row::kOnline;

const QString kCloudRowPrefix = QStringLiteral("cloud");

QColor toneColour(cloud_play::CloudRowTone tone) {
  switch (tone) {
    case cloud_play::CloudRowTone::green: return kOnline;
    case cloud_play::CloudRowTone::faintGreen: return widgets::withOpacity(kOnline, 0.6);
    // Grey leaves the switch and shares the return below, which also covers a value outside the
    // three tones.
    case cloud_play::CloudRowTone::grey: break;
  }
  return kGrey;
}

}  // namespace cloud_row

using namespace cloud_row;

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
  // The first card is built directly, before any listener exists; from then on changes go through
  // the comparison in refresh().
  rebuild();
  listenToValues();
  core::rebuildAfterLanguageChange(this, [this] { refresh(); });
}

CloudDeviceRow::Inputs CloudDeviceRow::readInputs() const {
  const model::DeviceModel& device = entry_->ownDevice();
  const std::string& id = device.id;
  cloud_play::CloudRowInputs in;
  in.selected = controller_.isDeviceSelected(id);
  // Without a sync service the row takes status 1, the value of a device with nothing to replay.
  in.status = sync_ ? widgets::VideoCellMaps::recordPresenceOf(sync_->deviceHasCloudRecordFile, id) : 1;
  in.connect = device.connectState.value();
  in.online = device.onLineStatus.value();
  // Either source is enough: the entry's own flag or the type in the device data, which may be
  // null.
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
  // Part of the comparison so that a new cover picture leads to a new card even when the file path
  // stays the same.
  inputs.coverTick = entry_->liveCoverRefreshTick.value();
  inputs.deviceColour = cloudDeviceColorById(controller_.state(), id).rgba();
  // Needed for the language change: the names and states may all be equal, and without this value
  // refresh() would keep the card with the old texts.
  inputs.language = shell::AppTranslationService::currentLocale();
  return inputs;
}

void CloudDeviceRow::listenToValues() {
  model::DeviceModel& device = entry_->ownDevice();
  // Takes any arguments, because the listened values hand over different ones and none are used:
  // the refresh reads everything afresh.
  auto again = [this](auto&&...) { rebuildCall_->schedule(); };
  device.connectState.listen(this, again);
  device.onLineStatus.listen(this, again);
  device.name.listen(this, again);
  entry_->liveCoverRefreshTick.listen(this, again);
  // These collections cover all devices, so a change to another device arrives here as well. The
  // comparison in refresh() then finds nothing new for this row and keeps its card.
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
  QWidget* avatar = buildAvatar();
  QWidget* title = buildTitle();
  QWidget* trailing = buildTrailing();
  card_ = replay_row::swapInCard(*layout_, old, this, kCloudRowPrefix, built_.selected, avatar, title, trailing);
  card_->setEnabled(true);  // the tick and the menu decide for themselves
  // Each build makes a new card widget, so the filter has to be installed again every time, or
  // clicks on the new card would go unnoticed.
  card_->installEventFilter(this);
}

QWidget* CloudDeviceRow::buildAvatar() {
  const auto& facts = built_.facts;
  replay_row::AvatarLook look{.prefix = kCloudRowPrefix,
                              .device = entry_->ownDeviceModel(),
                              .online = facts.online,
                              .isNvr = built_.isNvr,
                              .coverFile = built_.coverFile,
                              .coverTick = built_.coverTick,
                              .connecting = facts.connecting};
  // Only a selected row gets a dot, in the same colour as its check box.
  if (built_.selected) look.dot = QColor::fromRgba(built_.deviceColour);
  return replay_row::avatar(look, &cover_);
}

QWidget* CloudDeviceRow::buildTitle() {
  return replay_row::titleColumn({.prefix = kCloudRowPrefix,
                                  .device = entry_->ownDeviceModel(),
                                  .name = QString::fromStdString(built_.name),
                                  .bold = built_.selected,
                                  .status = built_.facts.statusText,
                                  .statusColour = toneColour(built_.facts.tone),
                                  .isNvr = built_.isNvr,
                                  .id = QString::fromStdString(entry_->ownDevice().id)});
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
    // The box has already flipped itself when clicked() arrives, so it is put back first. If the
    // controller refuses, no false tick remains; if it accepts, the change in selectedDevices
    // brings a new card. setChecked() does not emit clicked(), so this cannot call itself.
    check_->setChecked(built_.selected);
    toggle();
  });
  row->addWidget(check_);
  menuButton_ = replay_row::addMenuOrRing(*row, box, kCloudRowPrefix, id, built_.facts.showsMenu,
                                          [this] { return buildMenu(this); });
  return box;
}

QMenu* CloudDeviceRow::buildMenu(QWidget* parent) {
  const auto device = entry_->ownDeviceModel();
  const auto items = cloud_play::cloudRowMenu(built_.facts, built_.selected, built_.isNvr);
  return replay_row::rowMenu(parent, this, kCloudRowPrefix, items, [this, device](const std::string& value) {
    if (value == "showFileList") {
      // In the next turn, once the menu has gone.
      const double width = columnWidth_ ? columnWidth_() : 0.0;
      // By the next turn the row may have been replaced, so the call keeps nothing of it: the
      // width is already read, the device is held by shared pointer and the controller is checked
      // through a QPointer.
      QPointer<AppCloudPlayLogic> controller(&controller_);
      QTimer::singleShot(0, &controller_, [controller, device, width] {
        if (controller) core::launch(controller->openFileListPanel(device, width), "openFileListPanel");
      });
    } else if (value == "stopPlayRecord") {
      core::launch(controller_.stopPlayCloudRecord(device), "stopPlayCloudRecord");
    } else {
      // Every other menu value ends here as a refresh, so a new menu item needs a branch of its
      // own above.
      core::launch(controller_._refreshDeviceRecordingsWithLoadingState(device), "refreshDeviceRecordings");
    }
  });
}

void CloudDeviceRow::toggle() {
  // Tested here as well as on the check box, because a click on the card reaches this method even
  // when the box is disabled.
  if (!built_.facts.enabled) return;
  controller_.toggleDeviceSelection(entry_->ownDeviceModel());
}

bool CloudDeviceRow::eventFilter(QObject* watched, QEvent* event) {
  // Acts on the release of the left button only, leaving other buttons to the default handling. An
  // enabled check box accepts its own clicks, so they do not travel up to the card and toggle the
  // device twice.
  if (watched == card_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    toggle();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace pages
